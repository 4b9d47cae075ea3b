#include <chrono>
#include <thread>

#include "tests/core/ZentarilFixture.h"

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
  const double before = plug.Shared().klsGain[3][0];
  plug.Set(OscParam(3, kOscKbdLDepth), -100.0);
  EXPECT_NE(plug.Shared().klsGain[3][0], before);
  EXPECT_EQ(plug.Shared().klsGain[2][0], before);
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
  const double scaled = plug.Shared().klsGain[3][0];
  plug->mSlots.SetActiveSlot(1);
  EXPECT_NE(plug.Shared().klsGain[3][0], scaled);
  plug->mSlots.SetActiveSlot(0);
  EXPECT_EQ(plug.Shared().klsGain[3][0], scaled);
}
