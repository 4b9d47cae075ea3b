#pragma once

#include <algorithm>
#include <cmath>

#include "engine/SpeedStages.h"

// One channel of the master section's samples once its smoothed copies stand
// on their targets and nothing routed moves the gain: the values the section
// would take each sample are then the same for the whole stretch, and the
// stretch runs as one loop. Each sample comes out as the per-sample chain
// makes it, to the bit.
namespace mastersteady
{
struct ChannelRun
{
  const double* monoEnv = nullptr; // the stretch's mono-envelope values, or null for 0
  double monoToAmp = 0;
  int stages = 0;                       // 0: no filter, mix or soft limit
  const spd::Settings* speed = nullptr; // the stretch's settings, its speed already set
  double mixSign = 1, mix = 0, gain = 1, softClip = 1;
};

// The filter input of sample i: the voice sum scaled by the mono amplitude.
inline double FilterInput(const ChannelRun& r, const double* in, int i)
{
  const double e = r.monoEnv ? r.monoEnv[i] : 0.0;
  const double a = std::max(0.0, 1.0 + r.monoToAmp * (e - 1.0));
  return a * in[i] * 0.5 + 0.0;
}

// Samples i.. of a stretch one by one, past a copy's whole vectors, as the
// copies compute theirs; true when one needs the soft limit or the clip.
template <bool kMixed>
inline bool ShapedFrom(const double* in, double* out, int i, int n, const ChannelRun& r)
{
  bool any = false;
  for (; i < n; ++i)
  {
    const double x = FilterInput(r, in, i);
    double y = x;
    if constexpr (kMixed)
    {
      y = x + (x * r.mixSign - x) * r.mix;
      any = any || !(std::fabs(y) <= 1.0);
    }
    y *= r.gain;
    any = any || (!(r.softClip >= 0.9999) && !(std::fabs(y) <= r.softClip));
    out[i] = y;
  }
  return any;
}

// Runs n samples of the voice sum in into out (which may not be in) and moves the
// channel's Speed stages; returns the largest soft-clip amount |y - out|.
double RunChannel(const double* in, double* out, int n, const ChannelRun& run, spd::Channel& ch);
} // namespace mastersteady
