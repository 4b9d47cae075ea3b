#pragma once
#include <cmath>

// The rational soft knee shared by the Speed sections, the resonator and the
// soft clipper: t(u) = u (u^2 + 27) / (9 u^2 + 27), close to tanh near 0 and
// flattening toward 1; beyond 5 it is taken as 1 (the caller's sign kept).
inline double SpdSoftSat(double u)
{
  if (u > 5.0) return 1.0;
  if (u < -5.0) return -1.0;
  const double u2 = u * u;
  return u * (u2 + 27.0) / (9.0 * u2 + 27.0);
}

// Leaves |x| <= 1 alone and bends the excess above 1 toward a ceiling of 2.
inline double SpdSoftLimit(double x)
{
  const double m = std::fabs(x);
  if (m <= 1.0) return x;
  const double d = m - 1.0;
  const double y = d > 5.0 ? 2.0 : 1.0 + SpdSoftSat(d);
  return x < 0 ? -y : y;
}

// "SoftClip": unchanged up to the threshold h (and everywhere from 0.9999 on),
// then a soft knee toward 1.
inline double SpdSoftClip(double y, double h)
{
  const double m = std::fabs(y);
  if (h >= 0.9999 || m <= h) return y;
  const double ratio = (m - h) / (1.0 - h);
  const double out = ratio > 5.0 ? 1.0 : h + (1.0 - h) * SpdSoftSat(ratio);
  return y < 0 ? -out : out;
}
