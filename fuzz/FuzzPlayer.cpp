/*
 * Drives one plug-in instance through the fuzz checks and aborts the process at the first one that
 * fails. The constructor builds and activates the instance, runs one block and saves the state
 * that Restore later loads. Callers compare saved states around a refused input, or play notes
 * after an accepted one and then restore. Blocks run on the calling thread, while changes to slots
 * take the task lock.
 */
#include "fuzz/FuzzPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/support/ZentarilTestAccess.h"

namespace
{
constexpr int kBlock = 64;
constexpr double kRate = 48000.0;

void UseEmptyHome()
{
  char folder[] = "/tmp/zen-fuzz-home-XXXXXX";
  if (mkdtemp(folder) == nullptr) FuzzFail("setup", "no temporary folder");
  setenv("HOME", folder, 1);
}
} // namespace

void FuzzFail(const char* what, const char* detail)
{
  std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail);
  std::abort();
}

FuzzPlayer& FuzzPlayer::Get()
{
  static FuzzPlayer player;
  return player;
}

FuzzPlayer::FuzzPlayer()
{
  // Must precede MakePlug, so that the instance never sees the user's own HOME.
  UseEmptyHome();
  // Static, so the host pointer handed over in info stays valid for the whole run.
  static clap_host_t host{};
  iplug::InstanceInfo info;
  info.pHost = &host;
  info.pDescriptor = GetClapDescriptor();
  mPlug = static_cast<Zentaril*>(MakePlug(info));
  mPlug->ClapInit();
  if (!mPlug->ClapActivate(kRate, 1, kBlock)) FuzzFail("setup", "activation refused");
  mLeft.assign(kBlock, 0.0);
  mRight.assign(kBlock, 0.0);
  mOuts[0] = mLeft.data();
  mOuts[1] = mRight.data();
  Run(); // the block that takes the posted settings
  mInitial = Save();
}

iplug::IByteChunk FuzzPlayer::Save() const
{
  iplug::IByteChunk chunk;
  if (!mPlug->SerializeState(chunk)) FuzzFail("save", "SerializeState failed");
  return chunk;
}

void FuzzPlayer::ExpectUnchanged(const iplug::IByteChunk& before, const char* what) const
{
  if (!Save().IsEqual(before)) FuzzFail(what, "a refused input changed the state");
}

void FuzzPlayer::Run() { mPlug->ProcessBlock(nullptr, mOuts, kBlock); }

void FuzzPlayer::ExpectFiniteOutput(const char* what)
{
  // Posted settings (oversampling, voice limit) take one silent block.
  Run();
  for (const int key : {36, 84})
    mPlug->ProcessMidiMsg(iplug::IMidiMsg(0, 0x90, static_cast<uint8_t>(key), key == 84 ? 127 : 90));
  for (int block = 0; block < 3; ++block)
  {
    Run();
    for (int i = 0; i < kBlock; ++i)
      if (!std::isfinite(mLeft[i]) || !std::isfinite(mRight[i])) FuzzFail(what, "a sample that is not finite");
  }
  // Both keys are released and one more block is run, so the note-offs are followed by processing
  // before the next check.
  for (const int key : {36, 84}) mPlug->ProcessMidiMsg(iplug::IMidiMsg(0, 0x80, static_cast<uint8_t>(key), 0));
  Run();
}

void FuzzPlayer::ExpectFiniteOutputInEverySlot(const char* what)
{
  const int active = mPlug->ActiveSlot();
  for (int slot = 0; slot < Zentaril::kNumSlots; ++slot)
  {
    {
      IPlugTaskThread::ScopeLock lock;
      // Starts after the active slot and wraps round to it last: with four slots and slot 1
      // active, the order is 2, 3, 0, 1.
      mPlug->Slots().SetActiveSlot((active + 1 + slot) % Zentaril::kNumSlots);
    }
    ExpectFiniteOutput(what);
  }
}

void FuzzPlayer::ApplyRecord(const ZentarilPreset& record)
{
  // Held across both calls, so no timed task runs between storing and recalling.
  IPlugTaskThread::ScopeLock lock;
  const int active = mPlug->ActiveSlot();
  mPlug->Slots().StoreSlot(active, record);
  mPlug->Slots().RecallSlot(active);
}

void FuzzPlayer::Restore()
{
  // Reading starts at 0, so a full read must end at the chunk's size.
  if (mPlug->UnserializeState(mInitial, 0) != mInitial.Size()) FuzzFail("restore", "the first state was refused");
  ZentarilTestAccess::Dsp(*mPlug).HardResetAllVoices();
}
