#pragma once
#include <algorithm>
#include <cstddef>

#include "engine/LUTEnvelope.h"

// Retrigger fades that start together (a voice's oscillators, taken over by
// one note) step down the same ramp: it is worked out once, from the first
// fade's ramp and step, and each fade with that ramp and step only scales
// it. Each sample as LUTEnvelope::RunFade gives it.
template <typename T, int kMost>
class SharedFadeRamp
{
public:
  // RunFade of e, up to n samples (at most kMost).
  int Run(LUTEnvelope<T>& e, T* out, std::ptrdiff_t stride, int n)
  {
    if (e.stage != LUTEnvelope<T>::kRetriggerFade) return 0;
    n = std::min(n, kMost);
    if (mCount < 0 || e.ramp != mFrom || e.retriggerStep != mStep || n != mLimit) Build(e.ramp, e.retriggerStep, n);
    if (mCount == 0) return 0;
    T level = e.value;
    for (int i = 0; i < mCount; ++i)
    {
      level = e.releaseLevel * mRamp[i];
      out[i * stride] = e.gain * level;
    }
    e.ramp = mRamp[mCount - 1];
    e.value = level;
    e.output = e.gain * level;
    return mCount;
  }

private:
  // The ramp's values up to n, stopping before the one that ends the fade.
  void Build(T from, T step, int n)
  {
    mFrom = from;
    mStep = step;
    mLimit = n;
    mCount = 0;
    T r = from;
    while (mCount < n)
    {
      const T next = r - step;
      if (next <= 0) break;
      r = next;
      mRamp[mCount++] = r;
    }
  }

  T mRamp[kMost];
  T mFrom = 0, mStep = 0;
  int mLimit = -1, mCount = -1;
};
