#pragma once
#include <algorithm>

#include "engine/EngineShared.h"
#include "engine/ModLaw.h"

namespace modsrc
{
// Raw value of a user controller slot; a number outside 0..127 reads as 0.
inline double UserCCValue(const EngineShared& shared, int slot)
{
  const int cc = shared.userCCs[slot];
  return (cc >= 0 && cc <= 127) ? shared.ccValues[cc].Get() : 0.0;
}

// Target of smoother k (pressure, CC1, CC2, CC4, CC11, user CC 1..3).
inline double SmootherTarget(const EngineShared& shared, int k)
{
  static constexpr int kCC[5] = {kPressureCCIndex, 1, 2, 4, 11};
  return k < 5 ? shared.ccValues[kCC[k]].Get() : UserCCValue(shared, k - 5);
}

// Controller source bit 2..9 at a block index: the smoothed buffer when
// published and the index lies inside it, else the raw controller value.
inline double ControllerValue(const EngineShared& shared, int bit, int index)
{
  const int n = bit - kSrcModWheel;
  const double* smoothed = shared.modSourceOut[kSourceSmootherIndex[n]];
  if (smoothed && index >= 0 && index < shared.modSourceCount) return smoothed[index];
  const int cc = kSourceCCIndex[n];
  return cc >= 0 ? shared.ccValues[cc].Get() : UserCCValue(shared, bit - kSrcUser1);
}

// The controller part of a mask's sum at block indices start..start+n-1, the
// same for every voice: one pass a controller, added in SumSources' order.
inline void ControllerSums(const EngineShared& shared, uint16_t mask, int start, int n, double* out)
{
  for (int ci = 0; ci < n; ++ci) out[ci] = 0.0;
  for (int bit = kSrcModWheel; bit <= kSrcUser3; ++bit)
  {
    if (!(mask & (1u << bit))) continue;
    const double* smoothed = shared.modSourceOut[kSourceSmootherIndex[bit - kSrcModWheel]];
    const int inside = smoothed ? std::clamp(shared.modSourceCount - start, 0, n) : 0;
    for (int ci = 0; ci < inside; ++ci) out[ci] += smoothed[start + ci];
    if (inside == n) continue;
    const double raw = ControllerValue(shared, bit, -1);
    for (int ci = inside; ci < n; ++ci) out[ci] += raw;
  }
}

// Summed sources of a mask, clamped at 1; a mask of 0 means full amount.
// velocity, key (0..1) and random are the caller's values of bits 0, 1, 10.
inline double SumSources(const EngineShared& shared, uint16_t mask, double velocity, double key, double random,
                         int index)
{
  if (mask == 0) return 1.0;
  double sum = 0.0;
  if (mask & (1u << kSrcVelocity)) sum += velocity;
  if (mask & (1u << kSrcKey)) sum += key;
  if (mask & kControllerSourceMask)
    for (int bit = kSrcModWheel; bit <= kSrcUser3; ++bit)
      if (mask & (1u << bit)) sum += ControllerValue(shared, bit, index);
  if (mask & (1u << kSrcRandom)) sum += random;
  return std::min(sum, 1.0);
}
} // namespace modsrc
