#pragma once
// The point loops of the "Morph" bake (BakeKernels.h), written once over a
// set of vector operations L, so that each instruction set gets its own copy.
#include "engine/WaveFrames.h"

namespace morphrun
{
// points[j] = 2 (y0 + rise clamp(j / 4096 - x0, 0, width)) for j in
// first .. last - 1, a register at a time.
template <typename L>
void Fill(double x0, double y0, double rise, double width, int first, int last, double* points)
{
  using V = typename L::V;
  const V from = L::Set1(x0), level = L::Set1(y0), slope = L::Set1(rise), zero = L::Set1(0.0), end = L::Set1(width),
          two = L::Set1(2.0);
  const V ramp = L::Mul(L::Ramp(), L::Set1(1.0 / kWavePoints)), step = L::Set1(L::kWidth * (1.0 / kWavePoints));
  V x = L::Add(L::Set1(first * (1.0 / kWavePoints)), ramp); // multiples of 1 / 4096: the steps are exact
  for (int j = first; j < last; j += L::kWidth, x = L::Add(x, step))
  {
    const V u = L::Min(L::Max(L::Sub(x, from), zero), end);
    L::Store(points + j, L::Mul(two, L::Add(level, L::Mul(slope, u))));
  }
}

// out[j] = in[j] in single precision, count a multiple of L::kWidth.
template <typename L>
void ToFloats(const double* in, float* out, int count)
{
  for (int j = 0; j < count; j += L::kWidth) L::StoreFloats(out + j, L::Load(in + j));
}
} // namespace morphrun
