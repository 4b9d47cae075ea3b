/*
 * Implements the curves between a normalised position and a real value as pairs of inverse
 * functions. A change to one direction needs the matching change in the other, or values shift on
 * a round trip.
 */
#include "framework/plug/IParamShape.h"

#include <cmath>

namespace iplug
{
double ShapeLinear::NormalizedToValue(double n, double min, double max) const { return min + n * (max - min); }

double ShapeLinear::ValueToNormalized(double v, double min, double max) const
{
  return max > min ? (v - min) / (max - min) : 0.0;
}

double ShapePowCurve::NormalizedToValue(double n, double min, double max) const
{
  // With exponent 2 and range 0..100, n = 0.5 gives 25.
  return min + std::pow(n, mShape) * (max - min);
}

double ShapePowCurve::ValueToNormalized(double v, double min, double max) const
{
  if (max <= min) return 0.0;
  const double x = (v - min) / (max - min);
  return x <= 0.0 ? 0.0 : std::pow(x, 1.0 / mShape);
}

// A range that reaches zero or below falls back to the linear map.
double ShapeExp::NormalizedToValue(double n, double min, double max) const
{
  if (min <= 0.0 || max <= min) return ShapeLinear().NormalizedToValue(n, min, max);
  // Equal moves multiply by equal factors: for 20..20000, n = 0.5 gives about 632.
  return min * std::exp(n * std::log(max / min));
}

double ShapeExp::ValueToNormalized(double v, double min, double max) const
{
  if (min <= 0.0 || max <= min) return ShapeLinear().ValueToNormalized(v, min, max);
  // Also keeps zero and negative values away from the logarithm.
  if (v <= min) return 0.0;
  return std::log(v / min) / std::log(max / min);
}
} // namespace iplug
