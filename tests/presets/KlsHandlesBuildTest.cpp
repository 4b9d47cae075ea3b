#include "presets/KlsHandlesBuild.h"

#include <gtest/gtest.h>

namespace
{
TEST(KlsHandlesBuild, FlatCurveWithoutDepth)
{
  float h[11];
  ZentarilBuildKlsHandles(60, 0, 0, -100, 100, h);
  EXPECT_FLOAT_EQ(h[0], 60.0f / 127.0f);
  for (int i : {1, 2, 4, 6, 8, 10}) EXPECT_EQ(h[i], 0.5f) << i;
  EXPECT_FLOAT_EQ(h[3], h[0] / 3);
  EXPECT_FLOAT_EQ(h[5], 2 * h[0] / 3);
  EXPECT_FLOAT_EQ(h[7], h[0] + (1 - h[0]) / 3);
  EXPECT_FLOAT_EQ(h[9], h[0] + 2 * (1 - h[0]) / 3);
}

TEST(KlsHandlesBuild, BreakKeyIsHeldInsideTheKeyboard)
{
  float h[11];
  ZentarilBuildKlsHandles(0, 0, 0, 0, 0, h);
  EXPECT_EQ(h[0], 0.02f);
  ZentarilBuildKlsHandles(127, 0, 0, 0, 0, h);
  EXPECT_EQ(h[0], 0.98f);
}

TEST(KlsHandlesBuild, DepthsReachTheLevelLimits)
{
  float h[11];
  // Five octaves left of key 60 at full depth: +60 dB, held at +12 dB.
  ZentarilBuildKlsHandles(60, 100, -100, 0, 0, h);
  EXPECT_EQ(h[1], 1.0f);
  // Right: -100 reaches -48 dB beyond four octaves (key 127 is 5.6 octaves away).
  EXPECT_EQ(h[2], 0.0f);
  // One octave at depth 50, linear: +6 dB.
  ZentarilBuildKlsHandles(60, 0, 50, 0, 0, h);
  const double x = h[7] * 127.0;
  EXPECT_NEAR(h[8], 0.5 + 0.5 * ((x - 60.0) / 12.0 * 0.5 * 12.0) / 12.0, 1e-6);
  // Curves bend the same depth: exponential above linear above logarithmic.
  float lin[11], expo[11], loga[11];
  ZentarilBuildKlsHandles(60, 0, 10, 0, 0, lin);
  ZentarilBuildKlsHandles(60, 0, 10, 0, 100, expo);
  ZentarilBuildKlsHandles(60, 0, 10, 0, -100, loga);
  EXPECT_GT(expo[10], lin[10]);
  EXPECT_LT(loga[10], lin[10]);
}
} // namespace
