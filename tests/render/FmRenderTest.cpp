// Phase modulation of the built plug-in, measured on host renders: a sine
// modulating a sine puts its sidebands where FM theory does, at the levels of
// the Bessel functions of one modulation index, an index that grows in step
// with the matrix amount.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "presets/ZentarilParamIds.h"
#include "tests/render/RenderHarness.h"
#include "tests/render/SignalMeasures.h"

namespace
{
constexpr double kRate = 48000.0;

size_t At(double seconds) { return size_t(std::lround(seconds * kRate)); }

// The index whose first sideband stands to the carrier as `ratio` (J1/J0
// rises steadily up to the first zero of J0).
double IndexFromFirstSideband(double ratio)
{
  double lo = 0.0, hi = 2.3;
  for (int n = 0; n < 60; ++n)
  {
    const double mid = 0.5 * (lo + hi);
    (std::cyl_bessel_j(1.0, mid) / std::cyl_bessel_j(0.0, mid) < ratio ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Oscillator 2 at three times the carrier's frequency, heard only through
// oscillator 1's phase: the sidebands of order n fall at fc + 3n fc and
// |fc - 3n fc|, no two on one frequency.
TEST(FmRender, SidebandsFollowTheBesselFunctionsOfOneIndex)
{
  constexpr int kKey = 57; // 220 Hz
  constexpr double kCarrier = 220.0, kModulator = 3.0 * kCarrier;
  double indexPerAmount[2] = {};
  const double amounts[2] = {20.0, 45.0};
  for (int a = 0; a < 2; ++a)
  {
    const double amount = amounts[a];
    std::string error;
    const Rendered r = Render("fm_sidebands", {{0.05, kKey, 100}, {1.5, kKey, 0}}, 1.6,
                              {{kTuning, 0},
                               {OscParam(0, kOscWaveMode), 0},
                               {OscParam(0, kOscCosine), 0},
                               {OscParam(1, kOscWaveMode), 0},
                               {OscParam(1, kOscCosine), 0},
                               {OscParam(1, kOscCoarse), 3},
                               {PhaseMatrixParam(1, 2), amount}},
                              error);
    ASSERT_TRUE(error.empty()) << error;
    const size_t from = At(0.4), to = At(1.4);
    const auto level = [&](double hz) { return ToneAmplitude(r.left, from, to, std::abs(hz), kRate); };
    const double carrier = level(kCarrier);
    double side[4] = {carrier};
    for (int n = 1; n <= 3; ++n)
    {
      const double up = level(kCarrier + n * kModulator), down = level(kCarrier - n * kModulator);
      EXPECT_NEAR(up / down, 1.0, 0.02) << "order " << n << ", amount " << amount;
      side[n] = 0.5 * (up + down);
    }
    const double index = IndexFromFirstSideband(side[1] / carrier);
    indexPerAmount[a] = index / amount;
    for (int n = 2; n <= 3; ++n)
    {
      const double expected = std::abs(std::cyl_bessel_j(double(n), index) / std::cyl_bessel_j(0.0, index));
      EXPECT_NEAR(side[n] / carrier / expected, 1.0, 0.03)
        << "order " << n << ", amount " << amount << ", index " << index;
    }
  }
  EXPECT_GT(indexPerAmount[0], 0.0);
  EXPECT_NEAR(indexPerAmount[1] / indexPerAmount[0], 1.0, 0.01);
}
} // namespace
