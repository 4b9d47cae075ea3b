#pragma once

// Where the sample loop finds its control routes, and the clamp it applies
// to routed amounts; shared by the voice's own loop and the group render.
namespace voiceroute
{
// Per oscillator k: 6k phase, 6k+1 sine, 6k+2 cosine, 6k+3 cosine phase,
// 6k+4 A/B mix, 6k+5 AB/C mix.
constexpr int kPerOsc = 6;
constexpr int kAmDyn = 36, kFmDyn = 37, kSpeedDyn = 38, kTimeDyn = 39, kStrip = 40;

// Decibels to a power of two: 10^(x/20) = 2^(x * this).
constexpr double kLog2Of10Over20 = 0.1660964047443681;

// Clamp that maps NaN to the low end.
inline double ClampTo(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }
} // namespace voiceroute
