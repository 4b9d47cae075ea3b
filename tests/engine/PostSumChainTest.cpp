#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace
{
// The post-sum chain as the engine runs it: after the voices, with the
// block's mono envelope and the Speed power tables of the block processing.
class PostSumChainTest : public EngineFixture
{
protected:
  // A held note through the master section; returns the left channel.
  std::vector<double> Render(int blocks)
  {
    dsp->Reset(kRate, kMaxBlock);
    NoteOn(60, 127);
    std::vector<double> out;
    for (int b = 0; b < blocks; ++b)
    {
      Run(kMaxBlock);
      out.insert(out.end(), left.begin(), left.end());
    }
    return out;
  }

  void SetUpSound()
  {
    for (int k = 0; k < kNumOscs; ++k) dsp->shared.osc[k].sine = k == 0 ? 1.0 : 0.0;
    dsp->shared.spdMasterPoles = 4;
    dsp->shared.spdMix = 1.0;
    dsp->shared.speed = 0.2;
    dsp->shared.spdReso = 0.7;
  }
};

TEST_F(PostSumChainTest, PowerTablesWarpTheMasterFilter)
{
  SetUpSound();
  dsp->shared.spdType = 1; // "Eco"
  const std::vector<double> plain = Render(20);
  dsp->shared.spdPower = 2.0;
  dsp->RebuildSpdPowerLUT(2.0);
  const std::vector<double> warped = Render(20);
  double energy = 0, difference = 0;
  for (size_t i = 0; i < plain.size(); ++i)
  {
    energy += plain[i] * plain[i];
    difference += (plain[i] - warped[i]) * (plain[i] - warped[i]);
  }
  EXPECT_GT(energy, 0.0);
  EXPECT_GT(difference, 1e-6 * energy);

  // Tables built for another power are not used.
  dsp->shared.spdPower = 3.0;
  const std::vector<double> stale = Render(20);
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(stale[i], plain[i]) << i;
}

TEST_F(PostSumChainTest, EveryTypeStaysFiniteAndBounded)
{
  SetUpSound();
  dsp->shared.spdPower = 0.3;
  dsp->RebuildSpdPowerLUT(0.3);
  dsp->shared.spdPoleSpread = 1.0;
  dsp->shared.spdFollowSpd = 1.0;
  dsp->shared.resoFeedback = 2.0;
  dsp->shared.resoMix = 1.0;
  for (int type = 0; type <= 5; ++type)
    for (int brake = 0; brake <= 1; ++brake)
    {
      dsp->shared.spdType = type;
      dsp->shared.spdBrake = static_cast<uint8_t>(brake);
      for (double v : Render(10)) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 2.0) << type << " " << brake;
    }
}
} // namespace
