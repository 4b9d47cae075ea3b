#pragma once
#include <cmath>
#include <cstdint>

// Four-point Catmull-Rom interpolation between e1 and e2 (t in [0, 1)), with
// e0 and e3 the outer neighbours. Every table and frame read of the oscillators uses it.
namespace zlut
{
inline double CatmullRom(double e0, double e1, double e2, double e3, double t)
{
  return e1 +
         t * ((e2 - e0) * 0.5 + t * (e0 - 2.5 * e1 + 2.0 * e2 - e3 * 0.5 + t * ((e3 - e0) * 0.5 + 1.5 * (e1 - e2))));
}

// Fractional part of a phase in turns, always in [0, 1). A tiny negative
// phase rounds x - floor(x) up to exactly 1, and a non-finite one gives NaN;
// both read as phase 0 so an index can never leave its table. Truncation
// through an integer avoids a library call to floor in the sample loop; a
// magnitude from 2^52 on has no fraction.
inline double PhaseFraction(double x)
{
  if (!(std::fabs(x) < 4503599627370496.0)) return 0.0;
  double f = x - static_cast<double>(static_cast<int64_t>(x));
  if (f < 0.0) f += 1.0;
  return f < 1.0 ? f : 0.0;
}

// Catmull-Rom read of a one-cycle wave of `points` points stored with one
// guard in front and two behind (entry n + 1 = point n).
template <typename T>
inline double GuardedCycleRead(const T* table, int points, double x)
{
  const double p = PhaseFraction(x) * points;
  int i = static_cast<int>(p);
  if (i >= points) i = points - 1; // p rounds up to `points` only for f just below 1
  const double t = p - i;
  const T* e = table + i;
  return CatmullRom(e[0], e[1], e[2], e[3], t);
}
} // namespace zlut
