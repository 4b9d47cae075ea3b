#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "framework/clap/clap_abi.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/support/ZentarilTestAccess.h"

// One Zentaril built the way the factory builds it, driven directly: parameter
// changes as the host delivers them, MIDI messages and blocks on the test thread.
class ZentarilInstance
{
public:
  static constexpr double kRate = 48000.0;
  static constexpr int kMaxBlock = 256;

  ZentarilInstance()
  {
    iplug::InstanceInfo info;
    info.pHost = &mHost;
    info.pDescriptor = GetClapDescriptor();
    mPlug.reset(static_cast<Zentaril*>(MakePlug(info)));
    mPlug->ClapInit();
    mLeft.assign(kMaxBlock, 1.0);
    mRight.assign(kMaxBlock, 1.0);
    mOuts[0] = mLeft.data();
    mOuts[1] = mRight.data();
  }
  ~ZentarilInstance()
  {
    if (mPlug->IsActive()) mPlug->ClapDeactivate();
  }

  Zentaril* operator->() const { return mPlug.get(); }
  Zentaril& operator*() const { return *mPlug; }
  EngineShared& Shared() const { return ZentarilTestAccess::Dsp(*mPlug).shared; }
  // The voice tables published last (the voices take them at their next audio call).
  const VoiceTables& Tables() const { return *ZentarilTestAccess::Dsp(*mPlug).voiceTables.Latest(); }

  bool Activate(double rate = kRate) { return mPlug->ClapActivate(rate, 1, kMaxBlock); }
  // Activation and the silent block that takes the posted settings.
  void ActivateAndSettle(double rate = kRate)
  {
    ASSERT_TRUE(Activate(rate));
    Run();
  }

  // A host parameter event: plain value stored, then the dispatch.
  void Set(int index, double value)
  {
    mPlug->GetParam(index)->Set(value);
    mPlug->OnParamChange(index);
  }
  double Value(int index) const { return mPlug->ParamValue(index); }

  // One idle tick the way the task thread runs it: under the task lock, so it never
  // overlaps the instance's own idle timer.
  void Idle()
  {
    IPlugTaskThread::ScopeLock lock;
    mPlug->OnIdle();
  }

  void Run(int frames = 64)
  {
    std::fill(mLeft.begin(), mLeft.end(), 1.0);
    std::fill(mRight.begin(), mRight.end(), 1.0);
    AudioCall([&] { mPlug->ProcessBlock(nullptr, mOuts, frames); });
  }
  // The last block's channels.
  const std::vector<double>& Left() const { return mLeft; }
  const std::vector<double>& Right() const { return mRight; }
  // Runs f the way the glue runs the audio thread's calls: the engine takes the
  // published tables first.
  template <class F>
  void AudioCall(F&& f)
  {
    mPlug->OnAudioCallBegin();
    f();
    mPlug->OnAudioCallEnd();
  }
  bool Silent(int frames = 64) const
  {
    for (int i = 0; i < frames; ++i)
      if (mLeft[i] != 0.0 || mRight[i] != 0.0) return false;
    return true;
  }

  bool Finite(int frames = 64) const
  {
    for (int i = 0; i < frames; ++i)
      if (!std::isfinite(mLeft[i]) || !std::isfinite(mRight[i])) return false;
    return true;
  }
  double Peak(int frames = 64) const
  {
    double peak = 0.0;
    for (int i = 0; i < frames; ++i) peak = std::max({peak, std::abs(mLeft[i]), std::abs(mRight[i])});
    return peak;
  }

  void NoteOn(int key, int velocity = 100, int offset = 0)
  {
    AudioCall([&] {
      mPlug->ProcessMidiMsg(iplug::IMidiMsg(offset, 0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)));
    });
  }
  void NoteOff(int key, int offset = 0)
  {
    AudioCall([&] { mPlug->ProcessMidiMsg(iplug::IMidiMsg(offset, 0x80, static_cast<uint8_t>(key), 0)); });
  }
  void Controller(int number, int value)
  {
    mPlug->ProcessMidiMsg(iplug::IMidiMsg(0, 0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(value)));
  }

  // Voices that sound; parked voices (beyond "Max Voices") report busy but never play.
  int BusyVoices() const
  {
    int busy = 0;
    for (int i = 0; i < Zentaril::DSP::kNumVoices; ++i)
    {
      const auto* voice = ZentarilTestAccess::Dsp(*mPlug).GetVoice(i);
      busy += (voice->GetBusy() && !voice->IsParked()) ? 1 : 0;
    }
    return busy;
  }
  // The voice whose gate is open on the key, -1 when none.
  int VoiceOf(int key) const
  {
    for (int i = 0; i < Zentaril::DSP::kNumVoices; ++i)
    {
      const auto& in = ZentarilTestAccess::Dsp(*mPlug).GetVoice(i)->GetInputs();
      if (in.key == key && in.gate) return i;
    }
    return -1;
  }
  int64_t Generation() const { return Shared().paramGeneration.load(); }

private:
  clap_host_t mHost{};
  std::unique_ptr<Zentaril> mPlug;
  std::vector<double> mLeft, mRight;
  double* mOuts[2] = {};
};

// The root note and tuning shared by the process start unset in every test.
inline void ResetSharedTuning()
{
  sSharedRootNote.store(kSharedUnset);
  sSharedTuning.store(kSharedUnset);
}
