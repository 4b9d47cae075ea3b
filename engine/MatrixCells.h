#pragma once
#include <bit>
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

// An amplitude cell prepared for its amount: AM and Ring gains are
// base + slope x source (|source| for AM), the same figures AmpGain gives.
struct AmpCell
{
  double a = 0;
  double base = 1, slope = 0;
  uint64_t sourceMask = ~uint64_t{0}; // clears the sign bit for AM
  uint8_t mode = kModeRing;
};

inline AmpCell MakeAmpCell(uint8_t mode, double a)
{
  AmpCell c;
  c.a = a;
  c.mode = mode;
  if (mode == kModeAM)
  {
    c.sourceMask = ~(uint64_t{1} << 63);
    c.base = a > 0 ? 1.0 - a : 1.0;
    c.slope = a > 0 ? a : -std::fabs(a);
  }
  else if (mode != kModePong)
  {
    c.base = 1.0 - std::fabs(a);
    c.slope = a;
  }
  return c;
}

// The gain of an AM or Ring cell.
inline double AmpCellLinearGain(const AmpCell& c, double m)
{
  return c.base + c.slope * std::bit_cast<double>(std::bit_cast<uint64_t>(m) & c.sourceMask);
}

inline double AmpCellGain(const AmpCell& c, double x, double m)
{
  if (c.mode == kModePong) return AmpGain(kModePong, c.a, x, m);
  return AmpCellLinearGain(c, m);
}
} // namespace matrixcell
