#include "tests/core/ZentarilFixture.h"
#include "tests/space/FakeSpaceHost.h"
#include "tests/space/SpcFixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/SpacePremixes.h"
#include "tests/core/ProcessingSideFlush.h"

// Space tables through the plug-in: requests from the parameter dispatch, the pointer
// the voices read, and averaged stacks from a recalled slot.

namespace
{
constexpr int kOsc = 2;

void WriteTableFor(const SpaceTableKey& key, int frames)
{
  spctest::SpcLayout fixture;
  fixture.frames = frames;
  spctest::WriteBankTable(key, fixture);
}

const SpaceTableView* Published(ZentarilInstance& plug, int osc) { return plug.Shared().spaceTables[osc].load(); }
} // namespace

TEST(ZentarilSpace, SpaceModeOscillatorPlaysItsBankTable)
{
  spctest::TempHome home;
  ZentarilInstance plug;
  // The instance's own idle timer would find the file written below before the mode is set.
  IPlugTaskThread::ScopeLock noTimerTicks;
  const SpaceTableKey key = plug->SpaceTables().OscSpaceKeyFromParams(kOsc);
  WriteTableFor(key, 3);

  EXPECT_EQ(Published(plug, kOsc), nullptr);
  plug.Set(OscParam(kOsc, kOscWaveMode), 3);
  ASSERT_TRUE(plug->SpaceTables().HasOscSpaceTable(kOsc));
  const SpaceTableView* view = Published(plug, kOsc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, &plug->SpaceTables().OscSpaceTable(kOsc)->view);
  EXPECT_EQ(plug->SpaceTables().SpaceFallbackText(kOsc), "");

  // Another planet without a file: the voices fall back and the message waits.
  plug.Set(OscParam(kOsc, kOscSpacePlanet), 6);
  EXPECT_EQ(Published(plug, kOsc), nullptr);
  EXPECT_NE(plug->SpaceTables().SpaceFallbackText(kOsc), "");

  plug.Idle();
  plug->ReleaseSpaceTables();
  for (int k = 0; k < kNumOscs; ++k) EXPECT_EQ(Published(plug, k), nullptr);
}

// The idle tick mixes the table's arrays for the oscillator's A/B and AB/C once
// they held for a tick, again when either turned, and lets the premix go as soon
// as the oscillator leaves Space mode.
TEST(ZentarilSpace, IdleTickMixesTheTableForTheHeldBlend)
{
  spctest::TempHome home;
  ZentarilInstance plug;
  // The ticks are counted here: the instance's own idle timer waits meanwhile.
  IPlugTaskThread::ScopeLock noTimerTicks;
  WriteTableFor(plug->SpaceTables().OscSpaceKeyFromParams(kOsc), 3);
  const SpacePremixes& premixes = *plug.Shared().spacePremixes;
  plug.Set(OscParam(kOsc, kOscWaveMode), 3);
  const SpaceTableView* view = Published(plug, kOsc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(premixes.Latest(kOsc), nullptr);

  const auto matches = [&](double ab, double mix) {
    const SpacePremix* p = premixes.Latest(kOsc);
    return p && spacepremix::Matches(*p, *view, float(ab), float(mix),
                                     spacepremix::CosPhaseLane(plug.Shared().osc[kOsc].cosPhase.Get()));
  };
  const OscEngineValues& o = plug.Shared().osc[kOsc];
  plug.Idle();
  EXPECT_EQ(premixes.Latest(kOsc), nullptr) << "the first sight of the table and values";
  plug.Idle();
  EXPECT_TRUE(matches(o.mixAB.Get(), o.mixABC.Get()));
  for (int other = 0; other < kNumOscs; ++other)
    EXPECT_EQ(premixes.Latest(other) != nullptr, other == kOsc) << "osc " << other;

  // Turned on every tick: nothing is mixed for values that keep moving.
  const double heldAB = o.mixAB.Get(), heldMix = o.mixABC.Get();
  for (double ab : {120.0, 130.0, 150.0})
  {
    plug.Set(OscParam(kOsc, kOscAB), ab);
    plug.Idle();
    EXPECT_TRUE(matches(heldAB, heldMix)) << ab;
  }
  plug.Set(OscParam(kOsc, kOscABC), 40);
  plug.Idle();
  plug.Idle();
  EXPECT_DOUBLE_EQ(o.mixAB.Get(), 1.5);
  EXPECT_TRUE(matches(1.5, 0.4));

  // A new cosine phase: a centre third's cosines are mixed again for it.
  const bool centre = premixes.Latest(kOsc)->thirdRead == SpacePremix::Third::Centre;
  const uint64_t serial = premixes.Latest(kOsc)->serial;
  plug.Set(OscParam(kOsc, kOscCosPhase), 45);
  plug.Idle();
  plug.Idle();
  EXPECT_TRUE(matches(1.5, 0.4));
  EXPECT_EQ(premixes.Latest(kOsc)->serial != serial, centre);

  plug.Set(OscParam(kOsc, kOscWaveMode), 0);
  plug.Idle();
  EXPECT_EQ(premixes.Latest(kOsc), nullptr);
}

// A/B automated on the processing side while the task thread's idle ticks
// rebuild the premix: the voices only ever read one that is alive.
TEST(ZentarilSpace, PremixesTurnOverWhileTheVoicesPlay)
{
  spctest::TempHome home;
  ZentarilInstance plug;
  WriteTableFor(plug->SpaceTables().OscSpaceKeyFromParams(kOsc), 3);
  plug.Set(OscParam(kOsc, kOscWaveMode), 3);
  plug.Idle();
  plug.Idle();
  ASSERT_NE(plug.Shared().spacePremixes->Latest(kOsc), nullptr);

  std::atomic<bool> done{false};
  std::thread idle([&] {
    while (!done.load()) plug.Idle();
  });
  bool finite = true;
  for (int block = 0; block < 300; ++block)
  {
    // Held for a few blocks at a time, so some premixes are read before the next turn.
    FlushOnProcessingSide(*plug, OscParam(kOsc, kOscAB), 40.0 + 10.0 * (block / 8 % 12));
    if (block % 40 == 0) plug.NoteOn(48 + block / 40 * 5);
    plug.Run(128);
    finite = finite && plug.Finite(128);
  }
  done.store(true);
  idle.join();
  EXPECT_TRUE(finite);
}

TEST(ZentarilSpace, RecalledStackPlaysItsAverage)
{
  spctest::TempHome home;
  ZentarilInstance plug;
  const SpaceTableKey first = spctest::PlanetKey(1), second = spctest::PlanetKey(4);
  WriteTableFor(first, 2);
  WriteTableFor(second, 2);

  ZentarilPreset record;
  plug->Slots().CopySlot(1, record);
  first.ToBytes(record.spaceStack[kOsc][0]);
  second.ToBytes(record.spaceStack[kOsc][1]);
  record.spaceStackCount[kOsc] = 2;
  record.params[OscParam(kOsc, kOscWaveMode)] = 3;
  plug->Slots().StoreSlot(1, record);

  plug->Slots().SetActiveSlot(1);
  EXPECT_EQ(plug->SpaceTables().WaveStackCount(kOsc), 2);
  ASSERT_NE(Published(plug, kOsc), nullptr);
  EXPECT_EQ(Published(plug, kOsc), &plug->SpaceTables().OscSpaceTable(kOsc)->view);

  // Changing the planet empties the stack of the live slot and of its record.
  plug.Set(OscParam(kOsc, kOscSpacePlanet), 2);
  EXPECT_EQ(plug->SpaceTables().WaveStackCount(kOsc), 0);
  EXPECT_EQ(plug->Slots().Slot(1).spaceStackCount[kOsc], 0);
}

TEST(ZentarilSpace, StateChunkRestoresStacksAndRequestsTheirTables)
{
  spctest::TempHome home;
  const SpaceTableKey first = spctest::PlanetKey(1), second = spctest::PlanetKey(4);
  WriteTableFor(first, 2);
  WriteTableFor(second, 2);
  iplug::IByteChunk saved;
  {
    ZentarilInstance source;
    source.Set(OscParam(kOsc, kOscWaveMode), 3);
    source->SpaceTables().SetWaveStack(kOsc, {first, second});
    source->SyncActiveSlotNonParamState();
    ASSERT_TRUE(source->SerializeState(saved));
  }
  ZentarilInstance plug;
  ASSERT_EQ(plug->UnserializeState(saved, 0), saved.Size());
  EXPECT_EQ(plug->SpaceTables().WaveStackCount(kOsc), 2);
  EXPECT_NE(Published(plug, kOsc), nullptr);
}

// Two offline bounces of the same notes and automation give the same samples:
// a table wave, a morph and a bank table, while the idle ticks come when they
// come (the instance's own timer, and here at another cadence each time).
TEST(ZentarilSpace, OfflineRendersRepeatBitForBit)
{
  spctest::TempHome home;
  auto bounce = [](int idleEvery) {
    ZentarilInstance plug;
    WriteTableFor(plug->SpaceTables().OscSpaceKeyFromParams(kOsc), 8);
    for (int osc = 0; osc < 3; ++osc) plug.Set(OscParam(osc, kOscOn), 1);
    plug.Set(OscParam(0, kOscWaveMode), 1);
    plug.Set(OscParam(1, kOscWaveMode), 2);
    plug.Set(OscParam(kOsc, kOscWaveMode), 3);
    plug->SetRenderingOffline(true);
    plug.ActivateAndSettle();
    plug.NoteOn(60);
    plug.NoteOn(67);
    std::vector<double> out;
    for (int block = 0; block < 160; ++block)
    {
      if (block == 50) FlushOnProcessingSide(*plug, OscParam(kOsc, kOscAB), 150.0);
      if (block == 90) FlushOnProcessingSide(*plug, OscParam(kOsc, kOscKbdLDepth), -60.0);
      if (block == 120) FlushOnProcessingSide(*plug, OscParam(0, kOscAB), 40.0);
      plug.Run();
      out.insert(out.end(), plug.Left().begin(), plug.Left().begin() + 64);
      out.insert(out.end(), plug.Right().begin(), plug.Right().begin() + 64);
      if (block % idleEvery == 0) plug.Idle();
    }
    EXPECT_NE(plug.Shared().spaceTables[kOsc].load(), nullptr) << "the bank table should play";
    return out;
  };
  const std::vector<double> first = bounce(3), second = bounce(7);
  double peak = 0;
  for (double v : first) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01) << "the bounce should sound";
  EXPECT_TRUE(first == second);
}
