/*
 * Checks the gain a key gets from its distance to a break key, with a depth and a curve on either
 * side. GainsFor takes the path most tests share: settings become handles, and BuildKlsLut turns
 * the handles into one gain a key. The last test feeds handles in directly.
 */
#include "engine/KlsCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const double kPlus12 = std::pow(10.0, 12.0 / 20.0);
const double kMinus48 = std::pow(10.0, -48.0 / 20.0);

struct Gains
{
  double g[kKlsKeys];
};

Gains GainsFor(double breakKey, double lDepth, double rDepth, double lCurve, double rCurve)
{
  KlsHandles h;
  ZentarilBuildKlsHandles(breakKey, lDepth, rDepth, lCurve, rCurve, h);
  Gains out;
  BuildKlsLut(h, out.g);
  return out;
}

TEST(KlsCurve, LevelMappingBothWays)
{
  // Level 0.5 is 0 dB, with a different slope on each side: 6 dB gives 0.5 + 6/24 = 0.75, -24 dB
  // gives 0.5 - 24/96 = 0.25. Values past either end are clamped.
  struct Case
  {
    double db, level;
  } cases[] = {{0, 0.5}, {12, 1.0}, {6, 0.75}, {-48, 0.0}, {-24, 0.25}, {20, 1.0}, {-60, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(KlsDbToLevel(c.db), c.level) << c.db;
  EXPECT_DOUBLE_EQ(KlsLevelToDb(0.25), -24.0);
  EXPECT_NEAR(KlsLevelToGain(1.0), kPlus12, 1e-12);
  EXPECT_NEAR(KlsLevelToGain(0.0), kMinus48, 1e-12);
  EXPECT_EQ(KlsLevelToGain(0.5), 1.0);
}

TEST(KlsCurve, NoDepthGivesUnityEverywhere)
{
  for (double breakKey : {0.0, 60.0, 127.0})
    for (double curve : {-100.0, 0.0, 100.0})
    {
      const Gains g = GainsFor(breakKey, 0, 0, curve, -curve);
      for (int k = 0; k < kKlsKeys; ++k) ASSERT_EQ(g.g[k], 1.0) << breakKey << " " << curve << " " << k;
    }
}

TEST(KlsCurve, GainsAtTheBreakAndTheExtremes)
{
  // Depth 100 asks for 12 dB an octave, so -100 over the 67 keys above the break asks for about
  // -67 dB and stops at -48.
  struct Case
  {
    double breakKey, lDepth, rDepth;
    double atKey0, atBreak, atKey127;
  } cases[] = {
    {60, 100, 0, kPlus12, 1.0, 1.0},                   // 60 dB asked, +12 reached
    {60, 0, -100, 1.0, 1.0, kMinus48},                 // beyond four octaves: -48
    {60, 10, 0, std::pow(10.0, 6.0 / 20.0), 1.0, 1.0}, // 5 octaves x 1.2 dB
    {60, -100, 100, kMinus48, 1.0, kPlus12},
  };
  for (const Case& c : cases)
  {
    const Gains g = GainsFor(c.breakKey, c.lDepth, c.rDepth, 0, 0);
    EXPECT_NEAR(g.g[0], c.atKey0, 1e-5) << c.lDepth << " " << c.rDepth;
    EXPECT_NEAR(g.g[static_cast<int>(c.breakKey)], c.atBreak, 1e-6);
    EXPECT_NEAR(g.g[127], c.atKey127, 1e-5) << c.lDepth << " " << c.rDepth;
  }
}

TEST(KlsCurve, GainsFollowTheSideMonotonically)
{
  // The left side lifts and the right side cuts, so the gain falls or holds across the whole
  // keyboard.
  const Gains g = GainsFor(48, 50, -50, -60, 60);
  for (int k = 1; k <= 48; ++k) EXPECT_LE(g.g[k], g.g[k - 1]) << k;
  for (int k = 49; k < kKlsKeys; ++k) EXPECT_LE(g.g[k], g.g[k - 1]) << k;
}

TEST(KlsCurve, CrossedHandlesStillGiveEveryKeyAGain)
{
  // Dragged so that control points lie on the wrong side of the break.
  const KlsHandles h = {0.3f, 0.9f, 0.1f, 0.9f, 0.0f, 0.05f, 1.0f, 0.1f, 1.0f, 0.2f, 0.0f};
  double gains[kKlsKeys];
  // A key the build skips keeps -1 and fails the lower bound below.
  for (double& g : gains) g = -1;
  BuildKlsLut(h, gains);
  for (int k = 0; k < kKlsKeys; ++k)
  {
    ASSERT_TRUE(std::isfinite(gains[k])) << k;
    EXPECT_GE(gains[k], kMinus48 * (1 - 1e-12)) << k;
    EXPECT_LE(gains[k], kPlus12 * (1 + 1e-12)) << k;
  }
  // h[2] is 0.1, which is 0.4 x 96 = 38.4 dB below unity.
  EXPECT_NEAR(gains[127], KlsLevelToGain(h[2]), 1e-12);
}
} // namespace
