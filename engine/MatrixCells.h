#pragma once
#include <cmath>
#include <cstdint>

// What one cell of the phase or amplitude matrix does to a source value.
namespace matrixcell
{
enum EPhaseScale : uint8_t
{
  kScaleTenth = 0, // "x0.1"
  kScaleOne,       // "x1"
  kScaleTen,       // "x10"
  kScaleSqrt,      // "sqrt"
  kScaleISqrt      // "isqrt"
};

enum EAmpMode : uint8_t
{
  kModeAM = 0,
  kModeRing = 1,
  kModePong = 2
};

inline double SignOf(double u) { return u < 0 ? -1.0 : 1.0; }

// A phase cell's scale applied to its source value; unknown scales act as "x1".
inline double PhaseScaled(uint8_t scale, double u)
{
  if (scale == kScaleOne) return u; // the usual cell
  switch (scale)
  {
    case kScaleTenth: return 0.1 * u;
    case kScaleTen: return 10.0 * u;
    case kScaleSqrt: return SignOf(u) * std::sqrt(std::fabs(u));
    case kScaleISqrt:
    {
      const double a = std::fabs(u);
      return a <= 1.0 ? SignOf(u) * (1.0 - std::sqrt(1.0 - a)) : SignOf(u);
    }
    default: return u;
  }
}

// Gain an amplitude cell of amount a (-1..1, not 0) puts on a destination
// value x for a source value m. A stored mode other than AM and Pong acts as Ring.
inline double AmpGain(uint8_t mode, double a, double x, double m)
{
  if (mode == kModeAM) return a > 0 ? 1.0 - a + a * std::fabs(m) : 1.0 - std::fabs(a) * std::fabs(m);
  if (mode == kModePong)
  {
    const bool same = (x > 0 && m > 0) || (x < 0 && m < 0);
    const bool opposite = (x > 0 && m < 0) || (x < 0 && m > 0);
    if ((a > 0 && same) || (a < 0 && opposite)) return 1.0 - std::fabs(a) * std::fabs(m);
    return 1.0;
  }
  return 1.0 - std::fabs(a) + a * m;
}
} // namespace matrixcell
