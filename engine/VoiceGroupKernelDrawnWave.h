// The "Table" and "Morph" waves: drawn frames read at each lane's phases and
// blended between the two frames the lane's A/B falls between.
#pragma once
#include <cstdint>

#include "engine/VoiceGroupKernelPointReads.h"
#include "engine/WaveFrames.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Where a frame read at phase x falls within any frame: a point and the
// weights of the fraction past it (wavereads::FrameRead's, shared by the
// frames read there).
struct FramePoint
{
  I32 i;
  CubicWeights w;
};
ZEN_INLINE FramePoint FramePointAt(V f)
{
  const V p = f * float(kWavePoints);
  const I32 i = __builtin_convertvector(p, I32);
  return {i, CatmullRomWeights(p - __builtin_convertvector(i, V))};
}
// The frame starting at frames + frame[l] on every lane of N vectors at their points.
template <int N>
ZEN_INLINE void FrameReads(const FrameSample* frames, const I32 (&frame)[N], const FramePoint (&at)[N], V (&out)[N])
{
  I32 i[N];
  for (int s = 0; s < N; ++s) i[s] = frame[s] + at[s].i;
  V e[N][4];
  FourRows<N>(frames, i, e);
  for (int s = 0; s < N; ++s) out[s] = Interpolate(at[s].w, e[s][0], e[s][1], e[s][2], e[s][3]);
}

// wavesources::DrawnWave on every lane of N vectors: c the cosine reads, f their
// phases' fractions; without apart the second channel reads the first one's
// phase, so it shares its value. Frames taken whole (an amount of 1 on every
// lane) need no cosines.
template <int N>
ZEN_INLINE void DrawnWave(const FrameSample* frames, bool morph, const W<N>& ab, const W<N>& amount, const W<N> (&c)[3],
                          const W<N> (&f)[3], const bool (&apart)[N], bool third, bool whole, W<N> (&out)[3])
{
  // The frames each lane reads and how far it blends from the first to the second.
  I32 f0[N], f1[N];
  V w[N];
  M blend[N];
  bool anyBlend = false, anyApart = false;
  for (int s = 0; s < N; ++s)
  {
    const V mixed = morph ? Select(Splat(1.0) < ab.v[s], Splat(1.0), ab.v[s]) : ab.v[s];
    const V q = (1.0f - mixed) * float(kMorphFrameCount - 1);
    I32 j = __builtin_convertvector(q, I32);
    j = SelectI(j < 0, I32{}, j);
    j = SelectI(j > kMorphFrameCount - 1, I32{} + (kMorphFrameCount - 1), j);
    w[s] = q - __builtin_convertvector(j, V);
    f0[s] = j * kWaveFrameLength;
    f1[s] = (SelectI(j < kMorphFrameCount - 2, j, I32{} + (kMorphFrameCount - 2)) + 1) * kWaveFrameLength;
    blend[s] = w[s] > 0.0;
    anyBlend = anyBlend || Any(blend[s]);
    anyApart = anyApart || apart[s];
  }
  for (int n = 0; n < 3; ++n)
  {
    if (n == 1 && !anyApart)
    {
      out[1] = out[0];
      continue;
    }
    if (n == 2 && !third)
    {
      out[2] = W<N>{};
      continue;
    }
    FramePoint at[N];
    for (int s = 0; s < N; ++s) at[s] = FramePointAt(f[n].v[s]);
    V a[N], b[N];
    FrameReads<N>(frames, f0, at, a);
    if (anyBlend)
    {
      FrameReads<N>(frames, f1, at, b);
      for (int s = 0; s < N; ++s) a[s] = Select(blend[s], a[s] + (b[s] - a[s]) * w[s], a[s]);
    }
    for (int s = 0; s < N; ++s)
    {
      out[n].v[s] = whole ? a[s] : c[n].v[s] + (a[s] - c[n].v[s]) * amount.v[s];
      if (n == 1 && !apart[s]) out[1].v[s] = out[0].v[s];
    }
  }
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
