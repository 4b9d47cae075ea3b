#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/KlsCurve.h"
#include "tests/core/ProcessingSideFlush.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// Key-scaling gains and baked frame sets through the plug-in.

namespace
{
// Idle ticks until the oscillator's frames are handed over, or a generous limit.
bool PumpUntilDelivered(ZentarilInstance& plug, int osc)
{
  for (int tick = 0; tick < 400; ++tick)
  {
    plug.Idle();
    if (plug.Shared().morphFrames[osc].load() != nullptr) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
} // namespace

TEST(ZentarilTables, KeyScalingParametersRebuildTheGains)
{
  ZentarilInstance plug;
  const double before = plug.Tables().klsGain[3][0];
  plug.Set(OscParam(3, kOscKbdLDepth), -100.0);
  EXPECT_NE(plug.Tables().klsGain[3][0], before);
  EXPECT_EQ(plug.Tables().klsGain[2][0], before);
}

TEST(ZentarilTables, TableAndMorphOscillatorsReceiveBakedFrames)
{
  ZentarilInstance plug;
  EXPECT_EQ(plug.Shared().morphFrames[1].load(), nullptr);
  plug.Set(OscParam(1, kOscWaveMode), 1);
  ASSERT_TRUE(PumpUntilDelivered(plug, 1));
  plug.Set(OscParam(4, kOscWaveMode), 2);
  ASSERT_TRUE(PumpUntilDelivered(plug, 4));
  EXPECT_NE(plug.Shared().morphFrames[4].load(), plug.Shared().morphFrames[1].load());
}

// A preset or state load starts its bakes at once: the frames arrive with no idle tick
// (the task lock held throughout keeps the instance's idle timer out).
TEST(ZentarilTables, ALoadedSoundStartsItsBakesWithoutWaitingForTheIdleTick)
{
  ZentarilInstance source;
  source.Set(OscParam(2, kOscWaveMode), 1);
  source.Set(OscParam(5, kOscWaveMode), 2);
  iplug::IByteChunk state;
  ASSERT_TRUE(source->SerializeState(state));
  const auto delivered = [](ZentarilInstance& plug) {
    for (int wait = 0; wait < 400; ++wait)
    {
      if (plug.Shared().morphFrames[2].load() && plug.Shared().morphFrames[5].load()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  ZentarilInstance restored, recalled; // made and destroyed outside the task lock, as hosts do
  ZentarilPreset record;
  source->Slots().CaptureLiveState(record);
  {
    IPlugTaskThread::ScopeLock lock;
    ASSERT_EQ(restored->UnserializeState(state, 0), state.Size());
    EXPECT_TRUE(delivered(restored)) << "state load";

    recalled->Slots().StoreSlot(1, record);
    recalled->Slots().RecallSlot(1);
    EXPECT_TRUE(delivered(recalled)) << "slot recall";
  }
}

TEST(ZentarilTables, DestroyingDuringABakeJoinsIt)
{
  for (int round = 0; round < 3; ++round)
  {
    ZentarilInstance plug;
    for (int osc = 0; osc < kNumOscs; ++osc) plug.Set(OscParam(osc, kOscWaveMode), 2);
    plug.Idle(); // starts a bake
  }
}

TEST(ZentarilTables, KeyScalingSurvivesASlotRoundTrip)
{
  ZentarilInstance plug;
  plug.Set(OscParam(3, kOscKbdLDepth), -100.0);
  const double scaled = plug.Tables().klsGain[3][0];
  plug->Slots().SetActiveSlot(1);
  EXPECT_NE(plug.Tables().klsGain[3][0], scaled);
  plug->Slots().SetActiveSlot(0);
  EXPECT_EQ(plug.Tables().klsGain[3][0], scaled);
}

namespace
{
void KlsHandlesOfParams(const ZentarilInstance& plug, int osc, KlsHandles& out)
{
  auto value = [&](int offset) { return plug.Value(OscParam(osc, offset)); };
  ZentarilBuildKlsHandles(value(kOscKbdBreak), value(kOscKbdLDepth), value(kOscKbdRDepth), value(kOscKbdLCurve),
                          value(kOscKbdRCurve), out);
}

} // namespace

// The handles and the published tables belong to the task thread; the voices
// take the new gains at once, from a row the audio thread builds itself.
TEST(ZentarilTables, KbdAutomationOnTheAudioThreadReachesTheVoicesAtOnce)
{
  ZentarilInstance plug;
  plug.ActivateAndSettle();
  const std::vector<double> before(plug.Tables().klsGain[2], plug.Tables().klsGain[2] + kKlsTableSize);
  FlushOnProcessingSide(*plug, OscParam(2, kOscKbdLDepth), -100.0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), plug.Tables().klsGain[2]));
  KlsHandles handles;
  KlsHandlesOfParams(plug, 2, handles);
  double rebuilt[kKlsKeys];
  BuildKlsLut(handles, rebuilt);
  EXPECT_TRUE(std::equal(rebuilt, rebuilt + kKlsKeys, plug.Shared().klsGain[2]));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), plug.Shared().klsGain[1]));

  plug.Idle();
  EXPECT_TRUE(std::equal(handles, handles + kKlsRecordSize, ZentarilTestAccess::Live(*plug).oscKlsHandles[2]));
  EXPECT_TRUE(std::equal(handles, handles + kKlsRecordSize, plug->Slots().Slot(plug->ActiveSlot()).oscKlsHandles[2]));
  double gains[kKlsKeys];
  BuildKlsLut(handles, gains);
  EXPECT_TRUE(std::equal(gains, gains + kKlsKeys, plug.Tables().klsGain[2]));
  // The voices take the new gains at their next call.
  plug.Run();
  EXPECT_EQ(plug.Shared().klsGain, plug.Tables().klsGain);
}

// Under ThreadSanitizer this is the race check: the host automates Kbd parameters and
// plays notes on the audio thread while the editor drags another oscillator's handle
// on the task thread and the host saves the state on its main thread.
TEST(ZentarilTables, KbdAutomationWhileAHandleIsDraggedAndTheStateSaved)
{
  ZentarilInstance plug;
  plug.ActivateAndSettle();
  std::atomic<bool> done{false};
  constexpr int kDragged = 1, kAutomated = 4;

  std::thread drag([&] {
    for (int step = 0; !done.load(); ++step)
    {
      IPlugTaskThread::ScopeLock lock;
      ZentarilTestAccess::Live(*plug).oscKlsHandles[kDragged][1] = 0.2f + 0.001f * static_cast<float>(step % 500);
      plug->RebuildOscKlsLut(kDragged);
      plug->SyncActiveSlotNonParamState();
    }
  });
  std::thread save([&] {
    while (!done.load())
    {
      iplug::IByteChunk chunk;
      EXPECT_TRUE(plug->SerializeState(chunk));
    }
  });

  bool finite = true;
  for (int block = 0; block < 400; ++block)
  {
    FlushOnProcessingSide(*plug, OscParam(kAutomated, kOscKbdBreak), 20.0 + block % 90);
    if (block % 50 == 0) plug.NoteOn(40 + block / 50 * 3);
    plug.Run(128);
    finite = finite && plug.Finite(128);
  }
  done.store(true);
  drag.join();
  save.join();
  EXPECT_TRUE(finite);

  // Each oscillator ends with the table of its own latest handles.
  plug.Idle();
  for (int osc : {kDragged, kAutomated})
  {
    double gains[kKlsKeys];
    BuildKlsLut(ZentarilTestAccess::Live(*plug).oscKlsHandles[osc], gains);
    EXPECT_TRUE(std::equal(gains, gains + kKlsKeys, plug.Tables().klsGain[osc])) << "osc " << osc;
  }
  KlsHandles automated;
  KlsHandlesOfParams(plug, kAutomated, automated);
  EXPECT_TRUE(
    std::equal(automated, automated + kKlsRecordSize, ZentarilTestAccess::Live(*plug).oscKlsHandles[kAutomated]));
}

// A Kbd change from the host lands in the block it comes with, without an
// idle tick (offline there may be none for the whole render); a second one
// rebuilds the same rows in place and is heard too. One oscillator at the
// host rate: the output follows its gain, block for block against a bounce
// without changes.
TEST(ZentarilTables, KbdAutomationLandsInItsBlock)
{
  ZentarilInstance changed, plain;
  for (ZentarilInstance* plug : {&changed, &plain})
  {
    for (int osc = 0; osc < kNumOscs; ++osc) plug->Set(OscParam(osc, kOscOn), osc == 0 ? 1 : 0);
    plug->Set(kOversample, 0); // no decimation filter to spread the change over the next block
    (*plug)->SetRenderingOffline(true);
    plug->ActivateAndSettle();
    plug->NoteOn(48); // an octave below the break key
    for (int block = 0; block < 100; ++block) plug->Run();
  }
  // The level of a block of the changed bounce over the same block without changes.
  auto blockGain = [&] {
    changed.Run();
    plain.Run();
    const double reference = plain.Peak();
    EXPECT_GT(reference, 1e-3) << "the note should sound";
    return changed.Peak() / reference;
  };
  EXPECT_NEAR(blockGain(), 1.0, 0.02);
  FlushOnProcessingSide(*changed, OscParam(0, kOscKbdLDepth), -100.0);
  // Within what the section after the voice sum (filters with memory) leaves of the step.
  EXPECT_NEAR(blockGain(), std::pow(10.0, -12.0 / 20.0), 0.05);
  FlushOnProcessingSide(*changed, OscParam(0, kOscKbdLDepth), -50.0);
  EXPECT_NEAR(blockGain(), std::pow(10.0, -6.0 / 20.0), 0.07);
}
