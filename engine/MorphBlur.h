#pragma once
// The blur of the "Morph" bake (BakeKernels.h), written once over a set of
// vector operations L, so that each instruction set gets its own copy.
#include "engine/BakeKernels.h"
#include "engine/WaveFrames.h"

namespace morphblur
{
// The double prefix sums of the stretches' points less mean, then the cycle
// repeated on either side (PP of a cycle without mean gains the same amount,
// PP[4095], over every cycle).
template <typename L>
void Prefix(const BlurStretch* stretches, int count, double mean, int w, double* q)
{
  using V = typename L::V;
  const V ramp = L::Ramp(), step = L::Set1(L::kWidth);
  double p = 0.0, pp = 0.0; // the sums before the stretch at hand
  for (const BlurStretch* s = stretches; s < stretches + count; ++s)
  {
    // PP[first + m] = pp + n p + a n (n + 1) / 2 + b (n - 1) n (n + 1) / 6, n = m + 1
    const double a = s->a - mean, b = s->b;
    const double c1 = p + 0.5 * a - b / 6.0, c2 = 0.5 * a, c3 = b / 6.0;
    const V k0 = L::Set1(pp), k1 = L::Set1(c1), k2 = L::Set1(c2), k3 = L::Set1(c3);
    const int n = s->last - s->first;
    double* out = q + s->first;
    V x = L::Add(L::Set1(1.0), ramp); // whole numbers: the steps are exact
    for (int m = 0; m < n; m += L::kWidth, x = L::Add(x, step))
      L::Store(out + m, L::Add(k0, L::Mul(x, L::Add(k1, L::Mul(x, L::Add(k2, L::Mul(x, k3)))))));
    pp = out[n - 1];
    p += a * n + b * (0.5 * n * (n - 1.0));
  }
  const V cycle = L::Set1(q[kWavePoints - 1]);
  for (int j = 0; j < 2 * w; j += L::kWidth) L::Store(q + kWavePoints + j, L::Add(L::Load(q + j), cycle));
  const int before = (2 * w + 2 + L::kWidth - 1) / L::kWidth * L::kWidth; // ends exactly at q[0]
  for (int j = -before; j < 0; j += L::kWidth) L::Store(q + j, L::Sub(L::Load(q + kWavePoints + j), cycle));
}

// out[j] = (q[j + 2w] - 2 q[j - 1] + q[j - 2w - 2]) / (2w + 1)^2 + level in
// single precision, for the 4096 points of a cycle.
template <typename L>
void Triangle(const double* q, int w, double level, float* out)
{
  using V = typename L::V;
  const V scale = L::Set1(1.0 / (double(2 * w + 1) * (2 * w + 1))), mean = L::Set1(level);
  const double* ahead = q + 2 * w;
  const double* behind = q - 2 * w - 2;
  for (int j = 0; j < kWavePoints; j += L::kWidth)
  {
    const V middle = L::Load(q + j - 1);
    const V sum = L::Sub(L::Add(L::Load(ahead + j), L::Load(behind + j)), L::Add(middle, middle));
    L::StoreFloats(out + j, L::Add(L::Mul(sum, scale), mean));
  }
}
} // namespace morphblur
