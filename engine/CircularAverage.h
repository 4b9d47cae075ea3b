#pragma once
// The circular moving average of BakeKernels.h, written once over a set of
// vector operations L, so that each instruction set gets its own copy.
#include "engine/WaveFrames.h"

namespace circularaverage
{
// Sum of in[first .. last - 1], summed the same way by every copy's width
// (L::kWidth side by side, then lane by lane).
template <typename L>
double Sum(const double* in, int first, int last)
{
  typename L::V acc = L::Set1(0.0);
  int j = first;
  for (; j + L::kWidth <= last; j += L::kWidth) acc = L::Add(acc, L::Load(in + j));
  double lanes[L::kWidth];
  L::Store(lanes, acc);
  double sum = 0;
  for (double v : lanes) sum += v;
  for (; j < last; ++j) sum += in[j];
  return sum;
}

// The window sums s[j] = in[j - w] + ... + in[j + w] follow one another by
// steps: s[j + 1] = s[j] + in[j + w + 1] - in[j - w]. The steps are added up
// a register at a time (a running sum within the register, then the carry
// from the one before), in two chains, each half of the cycle starting
// from its own window sum: one chain would wait on every carry in turn.
template <typename L>
void Pass(const double* in, double* out, int w)
{
  using V = typename L::V;
  constexpr int kHalf = kWavePoints / 2;
  static_assert(kHalf % L::kWidth == 0);
  const V scale = L::Set1(1.0 / (2 * w + 1));
  V carry[2] = {L::Set1(Sum<L>(in, -w, w + 1)), L::Set1(Sum<L>(in, kHalf - w, kHalf + w + 1))};
  for (int j = 0; j < kHalf; j += L::kWidth)
    for (int c = 0; c < 2; ++c)
    {
      const int at = j + c * kHalf;
      const V step = L::Sub(L::Load(in + at + w + 1), L::Load(in + at - w));
      const V upTo = L::RunningSum(step); // steps at .. at + k, for each lane k
      L::Store(out + at, L::Mul(L::Add(carry[c], L::Sub(upTo, step)), scale));
      carry[c] = L::Add(carry[c], L::BroadcastLast(upTo));
    }
}
} // namespace circularaverage
