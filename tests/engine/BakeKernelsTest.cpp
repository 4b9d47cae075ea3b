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

TEST(BakeKernels, CircularAverageMatchesTheWindowByWindowMean)
{
  const std::vector<double> in = Cycle();
  for (int w : {1, 7, 100, 511, 512})
  {
    std::vector<double> want(kWavePoints);
    for (int j = 0; j < kWavePoints; ++j)
    {
      double sum = 0;
      for (int k = -w; k <= w; ++k) sum += in[(j + k + kWavePoints) % kWavePoints];
      want[j] = sum / (2 * w + 1);
    }
    for (BakeIsa isa : kSets)
    {
      const BakeKernels* kernels = BakeKernelsFor(isa);
      if (!kernels) continue; // not on this processor
      // The cycle with its ends repeated beyond it, as far as the window reaches.
      std::vector<double> wrapped(in.end() - w, in.end());
      wrapped.insert(wrapped.end(), in.begin(), in.end());
      wrapped.insert(wrapped.end(), in.begin(), in.begin() + w + 1);
      std::vector<double> out(kWavePoints, kUntouched);
      kernels->circularAverage(wrapped.data() + w, out.data(), w);
      for (int j = 0; j < kWavePoints; ++j)
        ASSERT_NEAR(out[j], want[j], 1e-12) << "w " << w << " set " << int(isa) << " point " << j;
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
        const double u = std::clamp(j / 4096.0 - c.x0, 0.0, c.width);
        ASSERT_EQ(points[j], 2.0 * (c.y0 + c.rise * u)) << c.name << " set " << int(isa) << " point " << j;
      }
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
