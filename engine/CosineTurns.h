#pragma once
#include <cmath>

#include "engine/WaveInterpolation.h"

// cos(2 pi x) for a phase x in turns, by a polynomial instead of a table read:
// no gathers, so the oscillators' vector loop reads it at a fraction of the
// cost. Within 1e-15 of the true cosine (the table's Catmull-Rom read is
// within 1e-12). The lane kernel evaluates a shorter polynomial in single
// precision, as exact as its rounding allows.
namespace zcos
{
// sin(2 pi h) / h as a polynomial in h * h for |h| <= 1/4, highest term first
// (a Chebyshev fit of degree 7).
inline constexpr double kSinTerms[] = {-0.6925067010720717, 3.817365633469135, -15.09450614073429,  42.05868995395094,
                                       -76.70585968962867,  81.60524927557977, -41.341702240398284, 6.283185307179585};
inline constexpr int kSinTermCount = sizeof kSinTerms / sizeof kSinTerms[0];

// cos(2 pi f) = sin(2 pi (|f - 1/2| - 1/4)) for f in [0, 1): the argument
// stays within a quarter turn of 0, where the odd polynomial converges fast.
inline double CosTurns(double x)
{
  const double h = std::fabs(zlut::PhaseFraction(x) - 0.5) - 0.25;
  const double z = h * h;
  double p = kSinTerms[0];
  for (int n = 1; n < kSinTermCount; ++n) p = p * z + kSinTerms[n];
  return h * p;
}
} // namespace zcos
