/*
 * Stateless conversions from parameter and MIDI values to frequencies, coefficients and
 * velocities, each in closed form with no stored state.
 */
#include "core/ZentarilTransforms.h"

#include <algorithm>
#include <cmath>

namespace zentaril
{
namespace
{
double DetuneFactor(int detune) { return std::exp2(2.0 * detune / 1200.0); }
} // namespace

double OscRatio(int coarse, int denom, int detune)
{
  const double c = coarse != 0 ? coarse : 0.5;
  return c / denom * DetuneFactor(detune);
}

double OscFixedFrequency(double fine, int coarse, int detune)
{
  // Only coarse & 3 counts, so Coarse 6 acts as 2: with Fine 50 and no detune that is 10^2.5,
  // about 316 Hz.
  return std::pow(10.0, fine / 100.0 + (coarse & 3)) * DetuneFactor(detune);
}

double SpeedCoefficient(double db, int oversampleChoice, double sampleRate)
{
  static constexpr int kFactors[5] = {1, 2, 4, 8, 16};
  const int factor = (oversampleChoice >= 0 && oversampleChoice <= 4) ? kFactors[oversampleChoice] : 4;
  const double p = std::pow(10.0, db / 20.0);
  const double e = 192000.0 / (factor * sampleRate);
  // Factor 4 at 48000 Hz gives e = 1, the reference rate where p applies unchanged. Above 0 dB, 1
  // - p is negative and a fractional e yields NaN, which becomes 1 below.
  const double coefficient = e == 1.0 ? p : 1.0 - std::pow(1.0 - p, e);
  return std::isfinite(coefficient) ? std::clamp(coefficient, 0.0, 1.0) : 1.0;
}

double CompThreshold(double db) { return db < 0.0 ? std::pow(10.0, db / 20.0) : 2.0; }

int ShapeVelocity(int velocity, double d)
{
  if (d == 0.0) return velocity;
  const double g = (velocity - 1) / 126.0;
  // Positive d lifts the bottom, negative d lowers the top: 0.5 turns velocity 1 into 64, -0.5
  // turns 127 into 64.
  const double shaped = d > 0.0 ? (1.0 - d) * g + d : (1.0 + d) * g;
  return std::clamp(static_cast<int>(std::lround(shaped * 126.0 + 1.0)), 1, 127);
}
} // namespace zentaril
