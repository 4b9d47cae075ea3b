#include "framework/dsp/HalfBandFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace iplug
{
namespace
{
// Theta-series sums for the elliptic half-band pole positions; q is the nome, well
// below 0.1 for any useful transition band, so a few terms reach double precision.
double ThetaNumerator(double q, int order, int index)
{
  double sum = 0.0;
  for (int m = 0; m < 32; ++m)
  {
    const double weight = std::pow(q, m * (m + 1));
    const double term = weight * std::sin((2 * m + 1) * std::numbers::pi * index / order);
    sum += (m % 2 == 0) ? term : -term;
    if (weight < 1e-20) break;
  }
  return sum;
}

double ThetaDenominator(double q, int order, int index)
{
  double sum = 0.0;
  for (int m = 1; m < 32; ++m)
  {
    const double weight = std::pow(q, m * m);
    const double term = weight * std::cos(2.0 * m * std::numbers::pi * index / order);
    sum += (m % 2 == 0) ? term : -term;
    if (weight < 1e-20) break;
  }
  return sum;
}

HalfBandCoefs DesignStage(int stage)
{
  // Stage s runs between 2^(s+1) and 2^s times the base rate. The band 0..passband
  // of the base rate must stay flat; everything folding onto it must be rejected.
  // At the higher rate of the stage the passband edge is passband / 2^(s+1), and the
  // half-band's stopband mirrors it around a quarter of that rate.
  const double passbandAtStageRate = kOverSamplerPassband / static_cast<double>(2 << stage);
  const double transition = 0.25 - passbandAtStageRate;
  HalfBandCoefs coefs;
  for (int n = 1; n <= kMaxHalfBandCoefs; ++n)
  {
    coefs = DesignHalfBand(n, transition);
    // The elliptic stopband is equiripple: its largest value sits at the stopband edge
    // or at one of the ripple peaks; scan it finely.
    double worst = 0.0;
    const double stopEdge = 0.25 + transition;
    constexpr int kScan = 512;
    for (int i = 0; i <= kScan; ++i)
      worst = std::max(worst, HalfBandMagnitude(coefs, stopEdge + (0.5 - stopEdge) * i / kScan));
    if (worst > 0.0 && -20.0 * std::log10(worst) >= kHalfBandStopbandDb) break;
  }
  return coefs;
}
} // namespace

HalfBandCoefs DesignHalfBand(int numCoefs, double transition)
{
  HalfBandCoefs coefs;
  const int n = std::clamp(numCoefs, 1, kMaxHalfBandCoefs);
  const double tbw = std::clamp(transition, 1e-6, 0.25 - 1e-6);
  const int order = 2 * n + 1;

  // Selectivity of the half-band: passband edge wp, stopband edge pi - wp.
  const double wp = 2.0 * std::numbers::pi * (0.25 - tbw);
  const double k = std::pow(std::tan(0.5 * wp), 2.0);
  const double kPrimeRoot = std::sqrt(std::sqrt(1.0 - k * k));
  const double e = 0.5 * (1.0 - kPrimeRoot) / (1.0 + kPrimeRoot);
  const double q = e + 2.0 * std::pow(e, 5) + 15.0 * std::pow(e, 9) + 150.0 * std::pow(e, 13);

  for (int i = 1; i <= n; ++i)
  {
    const double w =
      2.0 * std::pow(q, 0.25) * ThetaNumerator(q, order, i) / (1.0 + 2.0 * ThetaDenominator(q, order, i));
    const double w2 = w * w;
    const double beta = std::sqrt((1.0 - k * w2) * (1.0 - w2 / k)) / (1.0 + w2);
    coefs.a[i - 1] = (1.0 - beta) / (1.0 + beta);
  }
  coefs.count = n;
  std::sort(coefs.a.begin(), coefs.a.begin() + n);
  return coefs;
}

double HalfBandMagnitude(const HalfBandCoefs& coefs, double f)
{
  const double w = 2.0 * std::numbers::pi * f;
  const std::complex<double> z2 = std::polar(1.0, -2.0 * w);
  std::complex<double> a0 = 1.0;
  std::complex<double> a1 = 1.0;
  for (int i = 0; i < coefs.count; ++i)
  {
    const std::complex<double> section = (coefs.a[i] + z2) / (1.0 + coefs.a[i] * z2);
    if (i % 2 == 0)
      a0 *= section;
    else
      a1 *= section;
  }
  return std::abs(0.5 * (a0 + std::polar(1.0, -w) * a1));
}

const HalfBandCoefs& OverSamplerStageCoefs(int stage)
{
  static const std::array<HalfBandCoefs, kNumHalfBandStages> sStages = [] {
    std::array<HalfBandCoefs, kNumHalfBandStages> stages;
    for (int s = 0; s < kNumHalfBandStages; ++s) stages[s] = DesignStage(s);
    return stages;
  }();
  return sStages[std::clamp(stage, 0, kNumHalfBandStages - 1)];
}
} // namespace iplug
