#pragma once
#include <algorithm>
#include <cmath>

// The Speed power curves T1(a) = 1 - (1 - a)^p and T2(a) = 1 - (1 - a)^(1/p),
// tabulated at 8191ths of the unit range so the audio thread never calls pow.
// A table holds T(j) for j = -2..8193 at entry j + 2: the entries in front lie
// just outside the range (T(-1) < 0) and those from j = 8191 on are exactly 1,
// so a four-point read needs no bounds check anywhere in [0, 1].
namespace zlut
{
struct SpdPowerLUT
{
  static constexpr int kSteps = 8191;
  static constexpr int kSize = kSteps + 5; // 8196

  // Fills T1 into shape and T2 into inverse for the power p (p > 0).
  static void Build(double power, double* shape, double* inverse)
  {
    for (int k = 0; k < kSize; ++k)
    {
      const double x = std::max(0.0, 1.0 - (k - 2) / double(kSteps));
      shape[k] = 1.0 - std::pow(x, power);
      inverse[k] = 1.0 - std::pow(x, 1.0 / power);
    }
  }

  // Four-point Lagrange read at x in [0, 1] (callers pass min(1, |value|)).
  static double Eval(const double* table, double x)
  {
    const double scaled = x * kSteps;
    const int i = std::clamp(static_cast<int>(scaled), 0, kSteps);
    const double f = scaled - i;
    const double* t = table + i + 1; // T(i - 1)
    const double w0 = -f * (f - 1.0) * (f - 2.0) / 6.0;
    const double w1 = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
    const double w2 = -(f + 1.0) * f * (f - 2.0) / 2.0;
    const double w3 = (f + 1.0) * f * (f - 1.0) / 6.0;
    return w0 * t[0] + w1 * t[1] + w2 * t[2] + w3 * t[3];
  }
};
} // namespace zlut
