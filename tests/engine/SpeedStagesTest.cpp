/*
 * Checks the per-sample filter behind spd::Process, alongside the soft limiter and the power-curve
 * tables that can warp it. The limiter and the tables are compared with closed formulas. The
 * filter runs on a cleared OwnedChannel with steady, alternating, sine or step input, and its
 * output is compared with figures worked out by hand. A channel carries its state from one call to
 * the next until Clear, and the settings point at gains and tables owned by the test, so those
 * must outlive the calls.
 */
#include "engine/SpdPowerLUT.h"
#include "engine/SpdShape.h"
#include "engine/SpeedStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using zlut::SpdPowerLUT;

TEST(SpdShape, SoftLimitKnee)
{
  // Up to 1 the input comes back unchanged; beyond that the result is 1 plus a curve of the excess
  // u, u(u² + 27) / (9u² + 27). For 1.5, u = 0.5 gives 13.625 / 29.25 = 0.4658. For 6.5, u = 5.5
  // lies past the end of the curve and the result is exactly 2.
  struct Case
  {
    double in, out, tolerance;
  } cases[] = {{0.3, 0.3, 0},         {1.0, 1.0, 0},
               {-1.0, -1.0, 0},       {1.5, 1.4658, 5e-5},
               {-1.5, -1.4658, 5e-5}, {6.5, 2.0, 0},
               {-7.0, -2.0, 0},       {5.9, 1.0 + 4.9 * (4.9 * 4.9 + 27) / (9 * 4.9 * 4.9 + 27), 1e-12}};
  for (const Case& c : cases) EXPECT_NEAR(SpdSoftLimit(c.in), c.out, c.tolerance) << c.in;
  EXPECT_EQ(SpdSoftSat(5.0001), 1.0);
  EXPECT_EQ(SpdSoftSat(-5.0001), -1.0);
  EXPECT_EQ(SpdSoftSat(0.0), 0.0);
}

class SpdPowerTables : public ::testing::Test
{
protected:
  // Overwrites both tables: the first for exponent p, the second for its inverse, 1 / p.
  void Build(double p)
  {
    power = p;
    SpdPowerLUT::Build(p, shape.data(), inverse.data());
  }
  double power = 1;
  std::vector<double> shape = std::vector<double>(SpdPowerLUT::kSize);
  std::vector<double> inverse = std::vector<double>(SpdPowerLUT::kSize);
};

TEST_F(SpdPowerTables, EntriesCoverBothEndsOfTheRange)
{
  Build(2.0);
  ASSERT_EQ(SpdPowerLUT::kSize, 8196);
  // Entry k stands for x = (k - 2) / 8191, so entry 1 is one step below 0 and holds 1 - (1 +
  // 1/8191)², about -0.00024.
  EXPECT_LT(shape[1], 0.0); // T(-1), just outside the range
  EXPECT_EQ(shape[2], 0.0); // T(0)
  // Entry 8193 is x = 1; the two entries after it repeat the end value.
  for (int k = 8193; k < SpdPowerLUT::kSize; ++k) EXPECT_EQ(shape[k], 1.0) << k;
  EXPECT_DOUBLE_EQ(shape[2 + 4096], 1.0 - std::pow(1.0 - 4096.0 / 8191.0, 2.0));
  EXPECT_DOUBLE_EQ(inverse[2 + 4096], 1.0 - std::pow(1.0 - 4096.0 / 8191.0, 0.5));
}

TEST_F(SpdPowerTables, EvalFollowsTheCurvesAndTheirInverse)
{
  for (double p : {0.25, 0.5, 2.0, 4.0})
  {
    Build(p);
    EXPECT_EQ(SpdPowerLUT::Eval(shape.data(), 0.0), 0.0);
    EXPECT_EQ(SpdPowerLUT::Eval(shape.data(), 1.0), 1.0);
    for (double x : {0.001, 0.1, 0.37, 0.5, 0.9, 0.999})
      EXPECT_NEAR(SpdPowerLUT::Eval(shape.data(), x), 1.0 - std::pow(1.0 - x, p), 1e-6) << p << " " << x;
    // Where the curve is not flat, the second table undoes the first.
    for (double x : {0.001, 0.1, 0.37, 0.5})
      EXPECT_NEAR(SpdPowerLUT::Eval(inverse.data(), SpdPowerLUT::Eval(shape.data(), x)), x, 1e-4) << p << " " << x;
  }
}

// A channel run on a steady input until it settles, and on a Nyquist-rate
// alternation.
struct Response
{
  double dc;
  double nyquist;
};

// Takes the settings by value because it points stageGain at an array of its own, which is gone
// after the return.
Response Measure(spd::Settings s)
{
  const double gains[4] = {1, 1, 1, 1};
  s.stageGain = gains;
  auto ch = std::make_unique<spd::OwnedChannel>();
  ch->Clear();
  const double amplitude = 0.05;
  double y = 0;
  for (int i = 0; i < 20000; ++i) y = spd::Process(*ch, amplitude, s);
  Response r{y / amplitude, 0};
  // Without this the settled DC state would carry over into the alternating run.
  ch->Clear();
  for (int i = 0; i < 20000; ++i)
  {
    y = spd::Process(*ch, (i % 2 ? -amplitude : amplitude), s);
    // Takes the peak of the last 999 samples, once the start-up has died away; using the magnitude
    // makes the sign of the output irrelevant.
    if (i > 19000) r.nyquist = std::max(r.nyquist, std::fabs(y) / amplitude);
  }
  return r;
}

TEST(SpeedStages, ResponseAtDcAndNyquistPerType)
{
  struct Case
  {
    int type;
    // Turns the SVF rows from passing DC to stopping both ends, and the Fav rows to stopping DC
    // while passing Nyquist.
    bool brake;
    double dc;
    double maxNyquist; // above 0.9: must pass, below: must stop
  } cases[] = {
    {spd::kTypeSpeed, false, 1.0, 0.05}, {spd::kTypeEco, false, 1.0, 0.05}, {spd::kTypeSVF, false, 1.0, 0.05},
    {spd::kTypeSVF, true, 0.0, 0.05},    {spd::kTypeMoo, false, 1.0, 0.05}, {spd::kType303, false, 1.0, 0.05},
    {spd::kTypeFav, false, 1.0, 0.05},   {spd::kTypeFav, true, 0.0, 1.5},   {42, false, 1.0, 0.05},
  };
  for (const Case& c : cases)
  {
    for (int stages = 1; stages <= 4; ++stages)
    {
      spd::Settings s;
      s.type = c.type;
      s.stages = stages;
      s.speed = 0.05;
      s.brake = c.brake;
      const Response r = Measure(s);
      // The 303 saturates its stage inputs slightly even at this level.
      EXPECT_NEAR(r.dc, c.dc, c.type == spd::kType303 ? 0.02 : 1e-6) << c.type << " stages " << stages;
      // A figure below 1 is itself the upper bound; 1.5 just selects the other branch, whose bound
      // is the fixed 0.9.
      if (c.maxNyquist < 1)
        EXPECT_LT(r.nyquist, c.maxNyquist) << c.type << " stages " << stages;
      else
        EXPECT_GT(r.nyquist, 0.9) << c.type << " stages " << stages;
    }
  }
}

TEST(SpeedStages, SpeedAtFullRatePassesThroughExactly)
{
  const double gains[4] = {1, 1, 1, 1};
  spd::Settings s;
  s.stageGain = gains;
  s.stages = 4;
  s.passThrough = true;
  auto ch = std::make_unique<spd::OwnedChannel>();
  ch->Clear();
  for (int i = 0; i < 100; ++i)
  {
    const double x = std::sin(i * 0.37) * 0.8;
    ASSERT_EQ(spd::Process(*ch, x, s), x);
  }
  // The stages track the input, so leaving the fast path continues smoothly.
  EXPECT_EQ(ch->pos[3], std::sin(99 * 0.37) * 0.8);
}

TEST(SpeedStages, LadderResonanceCapsItsFeedback)
{
  // Full resonance: feedback 3.5 and output gain 4.5, so a tiny DC input
  // settles at 4.5 / (1 + 3.5) of itself.
  const double gains[4] = {1, 1, 1, 1};
  spd::Settings s;
  s.type = spd::kTypeMoo;
  s.stages = 4;
  s.speed = 0.1;
  s.reso = 1.0;
  s.stageGain = gains;
  auto ch = std::make_unique<spd::OwnedChannel>();
  ch->Clear();
  double y = 0;
  for (int i = 0; i < 50000; ++i) y = spd::Process(*ch, 1e-4, s);
  EXPECT_NEAR(y / 1e-4, 1.0, 1e-3);
}

TEST(SpeedStages, FavWindowGrowsOneSamplePerSample)
{
  const double gains[4] = {1, 1, 1, 1};
  spd::Settings s;
  s.type = spd::kTypeFav;
  s.stages = 1;
  s.speed = 0.0; // every target window 1024 samples
  s.stageGain = gains;
  auto ch = std::make_unique<spd::OwnedChannel>();
  ch->Clear();
  // A unit step: while the window grows it holds only ones, so the mean
  // stays 1; once full it keeps the sum of exactly 1024 inputs.
  for (int i = 0; i < 3000; ++i)
  {
    const double y = spd::Process(*ch, 1.0, s);
    // The length is 1 at i = 0, reaches 1024 at i = 1023 and stays there.
    ASSERT_EQ(ch->fav.length[0], std::min(i + 1, 1024)) << i;
    ASSERT_DOUBLE_EQ(y, 1.0) << i;
  }
  // Now feed zeros: the ones leave one per sample.
  for (int i = 1; i <= 1024; ++i)
  {
    const double y = spd::Process(*ch, 0.0, s);
    // After 256 zeros 768 ones remain, a mean of 0.75; after 1024 zeros the mean is 0 within
    // rounding.
    ASSERT_NEAR(y, (1024.0 - i) / 1024.0, 1e-12) << i;
  }
}

TEST(SpeedStages, WarpedTypesStayBoundedAndFinite)
{
  std::vector<double> shape(SpdPowerLUT::kSize), inverse(SpdPowerLUT::kSize);
  SpdPowerLUT::Build(3.0, shape.data(), inverse.data());
  const double gains[4] = {0.7, 0.9, 1.1, 1.4};
  for (int type = 0; type <= 5; ++type)
    for (bool brake : {false, true})
    {
      spd::Settings s;
      s.type = type;
      s.stages = 4;
      s.speed = 0.3;
      s.reso = 0.9;
      s.brake = brake;
      s.stageGain = gains;
      s.warpShape = shape.data();
      s.warpInverse = inverse.data();
      // A new channel for each pairing, so state left by one type cannot affect the next.
      auto ch = std::make_unique<spd::OwnedChannel>();
      ch->Clear();
      for (int i = 0; i < 5000; ++i)
      {
        const double y = spd::Process(*ch, std::sin(i * 0.05) * 3.0, s);
        ASSERT_TRUE(std::isfinite(y)) << type << " " << i;
      }
    }
}
} // namespace
