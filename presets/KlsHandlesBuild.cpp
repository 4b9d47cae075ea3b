/*
 * Turns a break key with a depth and curve per side into eleven handle values: the break position,
 * the levels at both ends, then x and level pairs at the thirds of each side. A level starts as a
 * distance in octaves, is bent by CurveShape, scaled by the side's depth into decibels and mapped
 * by LevelOfDb to 0 to 1.
 */
#include "presets/KlsHandlesBuild.h"

#include <algorithm>
#include <cmath>

namespace
{
// Curve shape over D octaves: logarithmic at -100, linear at 0, exponential toward +100.
double CurveShape(double octaves, double curve)
{
  // Written as a negated test so that a NaN distance also gives 0.
  if (!(octaves > 0.0))
    return 0.0;
  if (curve <= 0.0)
  {
    // At curve -50 w is 0.5, so three octaves give 2 * 0.5 + 0.5 * 3 = 2.5.
    const double w = 1.0 + curve / 100.0;
    return std::log2(1.0 + octaves) * (1.0 - w) + w * octaves;
  }
  return (1.0 - curve / 100.0) * octaves + (std::exp2(octaves) - 1.0) * curve / 100.0;
}

// 0.5 is 0 dB; +12 dB reaches 1 and -48 dB reaches 0.
double LevelOfDb(double db)
{
  if (db > 12.0)
    return 1.0;
  if (db < -48.0)
    return 0.0;
  return db >= 0.0 ? 0.5 + 0.5 * db / 12.0 : 0.5 + 0.5 * db / 48.0;
}
} // namespace

void ZentarilBuildKlsHandles(double breakKey, double leftDepth, double rightDepth, double leftCurve,
                             double rightCurve, float (&out)[11])
{
  // The clamp leaves both sides some width for their inner handles; k is derived from the clamped
  // value so that the curves start exactly at the break handle.
  const float b = std::clamp(static_cast<float>(breakKey / 127.0), 0.02f, 0.98f);
  const double breakX = b;
  const double k = breakX * 127.0;
  const double left = leftDepth / 100.0;
  const double right = rightDepth / 100.0;
  auto leftLevel = [&](double x) { return LevelOfDb(CurveShape((k - x * 127.0) / 12.0, leftCurve) * left * 12.0); };
  auto rightLevel = [&](double x) { return LevelOfDb(CurveShape((x * 127.0 - k) / 12.0, rightCurve) * right * 12.0); };

  const double x3 = breakX / 3.0;
  const double x5 = 2.0 * breakX / 3.0;
  const double x7 = breakX + (1.0 - breakX) / 3.0;
  const double x9 = breakX + 2.0 * (1.0 - breakX) / 3.0;
  out[0] = b;
  out[1] = static_cast<float>(leftLevel(0.0));
  out[2] = static_cast<float>(rightLevel(1.0));
  out[3] = static_cast<float>(x3);
  out[4] = static_cast<float>(leftLevel(x3));
  out[5] = static_cast<float>(x5);
  out[6] = static_cast<float>(leftLevel(x5));
  out[7] = static_cast<float>(x7);
  out[8] = static_cast<float>(rightLevel(x7));
  out[9] = static_cast<float>(x9);
  out[10] = static_cast<float>(rightLevel(x9));
}
