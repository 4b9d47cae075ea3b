/*
 * Compares the blur, morph fill and float conversion kernels with plain scalar arithmetic. Each
 * test runs through kSets and skips an instruction set for which BakeKernelsFor returns null, so
 * what is covered depends on the processor. Output buffers hold the value 7 beforehand, which
 * makes a write outside the permitted range visible.
 */
#include "engine/BakeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/WaveFrames.h"

namespace
{
constexpr BakeIsa kSets[] = {BakeIsa::kSse2, BakeIsa::kAvx2, BakeIsa::kAvx512};
constexpr double kUntouched = 7.0;

// A cycle with steps, a ramp and a wiggle, so every window sees different sums.
std::vector<double> Cycle()
{
  std::vector<double> in(kWavePoints);
  for (int j = 0; j < kWavePoints; ++j)
    in[j] = (j < 300 ? 1.0 : -0.25) + j / 4096.0 + 0.3 * std::sin(0.037 * j * j / 4096.0);
  return in;
}

// A cycle of stretches: a step, a long ramp, single points, a fall and a
// short rise, so every window sees different sums.
std::vector<BlurStretch> Stretches()
{
  return {{0, 300, 1.0, 0.0},         {300, 301, 0.4, 0.0},     {301, 1800, -0.25, 0.0007},   {1800, 1801, -0.9, 0.0},
          {1801, 3000, 0.8, -0.0012}, {3000, 3007, -0.6, 0.03}, {3007, kWavePoints, 0.3, 0.0}};
}

TEST(BakeKernels, BlurFromPrefixSumsMatchesTwoWindowByWindowMeans)
{
  const std::vector<BlurStretch> stretches = Stretches();
  std::vector<double> points(kWavePoints);
  // The slope counts from the stretch's own first point: in the stretch from 301, point 401 is
  // -0.25 + 0.0007 x 100 = -0.18.
  for (const BlurStretch& s : stretches)
    for (int j = s.first; j < s.last; ++j) points[j] = s.a + s.b * (j - s.first);
  double mean = 0;
  for (double v : points) mean += v;
  mean /= kWavePoints;
  for (int w : {1, 7, 100, 511, 512})
  {
    std::vector<double> want = points;
    for (int pass = 0; pass < 2; ++pass)
    {
      std::vector<double> out(kWavePoints);
      for (int j = 0; j < kWavePoints; ++j)
      {
        double sum = 0;
        // The cycle wraps at both ends. Adding kWavePoints keeps the index from going negative: j
        // = 0 with k = -1 reads the last point.
        for (int k = -w; k <= w; ++k) sum += want[(j + k + kWavePoints) % kWavePoints];
        out[j] = sum / (2 * w + 1);
      }
      // The second pass averages the first pass's means, so a point draws on inputs up to 2w away.
      want = out;
    }
    for (BakeIsa isa : kSets)
    {
      const BakeKernels* kernels = BakeKernelsFor(isa);
      if (!kernels) continue; // not on this processor
      // Two passes at the widest w reach 2 x 512 = 1024 points; with 8 spare, 1032 entries lie
      // before q[0] and as many after the cycle.
      constexpr int kReach = 2 * 512 + 8;
      std::vector<double> prefix(kReach + kWavePoints + 2 * 512 + 8, kUntouched);
      double* q = prefix.data() + kReach;
      kernels->fillPrefix(stretches.data(), static_cast<int>(stretches.size()), mean, w, q);
      std::vector<float> out(kWavePoints + 1, 7.0f);
      kernels->triangleFromPrefix(q, w, mean, out.data());
      for (int j = 0; j < kWavePoints; ++j)
        ASSERT_NEAR(out[j], want[j], 2e-7) << "w " << w << " set " << int(isa) << " point " << j;
      EXPECT_EQ(out[kWavePoints], 7.0f);
    }
  }
}

// Pieces of an outline: rising, falling, starting after the first point (the
// level holds), ending past the last one, and one without width.
TEST(BakeKernels, MorphRunFillFollowsThePieceAndStaysInItsRun)
{
  struct Case
  {
    const char* name;
    double x0, y0, rise, width;
    int first, last;
  } cases[] = {
    {"rising", 0.1, 0.0, 2.0, 0.25, 410, 1434},   {"falling", 0.5, 0.5, -1.5, 0.3, 2048, 3277},
    {"starts late", 0.02, -0.5, 4.0, 0.1, 3, 91}, {"ends early", 0.9, 0.25, -2.5, 0.05, 3686, 4096},
    {"no width", 0.3, 0.5, 0.0, 0.0, 1229, 1230},
  };
  constexpr int kSpill = 8;
  for (const Case& c : cases)
    for (BakeIsa isa : kSets)
    {
      const BakeKernels* kernels = BakeKernelsFor(isa);
      if (!kernels) continue;
      std::vector<double> points(kWavePoints + kSpill, kUntouched);
      kernels->fillMorphRun(c.x0, c.y0, c.rise, c.width, c.first, c.last, points.data());
      for (int j = 0; j < c.first; ++j) ASSERT_EQ(points[j], kUntouched) << c.name << " " << j;
      for (int j = c.first; j < c.last; ++j)
      {
        // Clamping holds the level outside the piece. "starts late" begins at point 3, but x0 =
        // 0.02 is point 81.92, so points 3 to 81 have u = 0 and expect 2 x -0.5 = -1.
        const double u = std::clamp(j / 4096.0 - c.x0, 0.0, c.width);
        ASSERT_EQ(points[j], 2.0 * (c.y0 + c.rise * u)) << c.name << " set " << int(isa) << " point " << j;
      }
      // The fill may run over by up to seven points, so the check starts at last + 7. For a run
      // ending at 4096 only the final spare entry is checked.
      for (int j = c.last + kSpill - 1; j < kWavePoints + kSpill; ++j) ASSERT_EQ(points[j], kUntouched) << c.name;
    }
}

TEST(BakeKernels, ToFloatsRoundsEachValue)
{
  std::vector<double> in = Cycle();
  in[5] = 1.0 + 1e-9; // rounds to 1
  for (BakeIsa isa : kSets)
  {
    const BakeKernels* kernels = BakeKernelsFor(isa);
    if (!kernels) continue;
    std::vector<float> out(kWavePoints + 1, 7.0f);
    kernels->toFloats(in.data(), out.data(), kWavePoints);
    for (int j = 0; j < kWavePoints; ++j) ASSERT_EQ(out[j], static_cast<float>(in[j])) << j;
    EXPECT_EQ(out[kWavePoints], 7.0f);
  }
}
} // namespace
