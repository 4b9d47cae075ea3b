/*
 * Checks the pure conversions from stored parameter values to ratios, frequencies, thresholds,
 * coefficients and velocities against hand-derived results, without building a plug-in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ZentarilTransforms.h"

using namespace zentaril;

namespace
{
// One detune step is 2 cents, so 7 steps are 14 of the 1200 cents in an octave.
const double kDetune7 = std::exp2(14.0 / 1200.0);
}

TEST(ZentarilTransforms, OscRatio)
{
  struct Case
  {
    int coarse, denom, detune;
    double ratio;
  };
  // Coarse 0 counts as one half, so 0 over 4 gives 0.125.
  const Case cases[] = {
    {1, 1, 0, 1.0},   {0, 1, 0, 0.5},      {0, 4, 0, 0.125},           {3, 2, 0, 1.5},
    {64, 32, 0, 2.0}, {1, 1, 7, kDetune7}, {2, 1, -7, 2.0 / kDetune7},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(OscRatio(c.coarse, c.denom, c.detune), c.ratio) << c.coarse << "/" << c.denom << " " << c.detune;
}

TEST(ZentarilTransforms, FixedFrequencyDecadesComeFromTheLowBitsOfCoarse)
{
  EXPECT_DOUBLE_EQ(OscFixedFrequency(0.0, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(OscFixedFrequency(0.0, 4, 0), 1.0); // 4 AND 3 = 0
  EXPECT_DOUBLE_EQ(OscFixedFrequency(0.0, 2, 0), 100.0);
  // The exponent is the decade plus fine / 100: 3 + 0.5.
  EXPECT_NEAR(OscFixedFrequency(50.0, 3, 0), std::pow(10.0, 3.5), 1e-9);
  EXPECT_NEAR(OscFixedFrequency(0.0, 1, 7), 10.0 * kDetune7, 1e-12);
}

TEST(ZentarilTransforms, CompThresholdOffAtZero)
{
  // The decibel formula would give 1.0 at zero; 2.0 lies above full scale instead.
  EXPECT_EQ(CompThreshold(0.0), 2.0);
  EXPECT_DOUBLE_EQ(CompThreshold(-6.0), std::pow(10.0, -0.3));
  EXPECT_DOUBLE_EQ(CompThreshold(-60.0), 0.001);
}

TEST(ZentarilTransforms, SpeedCoefficientFollowsRateAndFactor)
{
  const double p = std::pow(10.0, -6.0 / 20.0);
  // 192 kHz in total: the coefficient is the value itself.
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-6.0, 2, 48000.0), p);
  // Choice n means a factor of 2^n. At 48 kHz in total the exponent is 192 / 48 = 4, which turns
  // 0.501 into about 0.938.
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-6.0, 0, 48000.0), 1.0 - std::pow(1.0 - p, 4.0));
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-6.0, 4, 48000.0), 1.0 - std::pow(1.0 - p, 0.25));
  // An unknown choice counts as 4x.
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-6.0, 9, 48000.0), SpeedCoefficient(-6.0, 2, 48000.0));
  EXPECT_DOUBLE_EQ(SpeedCoefficient(0.0, 1, 44100.0), 1.0);
  const double low = SpeedCoefficient(-48.0, 1, 44100.0);
  EXPECT_GT(low, 0.0);
  EXPECT_LT(low, 1.0);
}

TEST(ZentarilTransforms, DynVelocityCurve)
{
  struct Case
  {
    double d;
    int in, out;
  };
  // Positive d moves the velocity by that share towards 127, negative d towards 1. For 64 and 0.5
  // that is 64 + 31.5 = 95.5, rounded to 96.
  const Case cases[] = {
    {0.5, 1, 64}, {0.5, 127, 127}, {0.5, 64, 96},   {-0.5, 127, 64}, {-0.5, 1, 1},   {-0.5, 64, 33},
    {0.0, 1, 1},  {0.0, 90, 90},   {0.0, 127, 127}, {1.0, 1, 127},   {-1.0, 127, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapeVelocity(c.in, c.d), c.out) << "d " << c.d << " velocity " << c.in;
}
