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
#if ZEN_LANE_BYTES == 64
  I32 i[N];
  for (int s = 0; s < N; ++s) i[s] = frame[s] + at[s].i;
  V e[N][4];
  FourRows<N>(frames, i, e);
  for (int s = 0; s < N; ++s) out[s] = Interpolate(at[s].w, e[s][0], e[s][1], e[s][2], e[s][3]);
#else
  // Sixteen registers hold one vector's rows and points, not four vectors':
  // one vector at a time keeps them out of the stack.
  for (int s = 0; s < N; ++s)
  {
    V e[1][4];
    FourRows<1>(frames, {frame[s] + at[s].i}, e);
    out[s] = Interpolate(at[s].w, e[0][0], e[0][1], e[0][2], e[0][3]);
  }
#endif
}

// The frames each lane of N vectors reads for its A/B and how far it blends
// from the first to the second: it moves only with the A/B, so a chunk that
// holds the A/B works it out once.
template <int N>
struct DrawnFrames
{
  I32 f0[N], f1[N];
  V w[N];
  M blend[N];
  bool anyBlend;
};
template <int N>
ZEN_INLINE void DrawnFramesOf(bool morph, const W<N>& ab, DrawnFrames<N>& d)
{
  d.anyBlend = false;
  for (int s = 0; s < N; ++s)
  {
    const V mixed = morph ? Select(Splat(1.0) < ab.v[s], Splat(1.0), ab.v[s]) : ab.v[s];
    const V q = (1.0f - mixed) * float(kMorphFrameCount - 1);
    I32 j = __builtin_convertvector(q, I32);
    j = SelectI(j < 0, I32{}, j);
    j = SelectI(j > kMorphFrameCount - 1, I32{} + (kMorphFrameCount - 1), j);
    d.w[s] = q - __builtin_convertvector(j, V);
    d.f0[s] = j * kWaveFrameLength;
    // The next frame; the last frame blends with itself.
    d.f1[s] = d.f0[s] + SelectI(j < kMorphFrameCount - 1, I32{} + kWaveFrameLength, I32{});
    d.blend[s] = d.w[s] > 0.0;
    d.anyBlend = d.anyBlend || Any(d.blend[s]);
  }
}

// One channel of wavesources::DrawnWave on every lane of N vectors at the
// frames d: the frames read at the fractions f, blended from the cosines c
// by amount (taken whole without them).
template <int N>
ZEN_INLINE void DrawnChannel(const FrameSample* frames, const DrawnFrames<N>& d, const W<N>& amount, const W<N>& c,
                             const W<N>& f, bool whole, W<N>& out)
{
  FramePoint at[N];
  for (int s = 0; s < N; ++s) at[s] = FramePointAt(f.v[s]);
  V a[N], b[N];
  FrameReads<N>(frames, d.f0, at, a);
  if (d.anyBlend)
  {
    FrameReads<N>(frames, d.f1, at, b);
    for (int s = 0; s < N; ++s) a[s] = Select(d.blend[s], a[s] + (b[s] - a[s]) * d.w[s], a[s]);
  }
  for (int s = 0; s < N; ++s) out.v[s] = whole ? a[s] : c.v[s] + (a[s] - c.v[s]) * amount.v[s];
}

// Whether every lane of a and b holds the same bits: reads from them give the same values.
template <int N>
ZEN_INLINE bool SameBits(const W<N>& a, const W<N>& b)
{
  M differ{};
  for (int s = 0; s < N; ++s) differ |= (M)a.v[s] != (M)b.v[s];
  return !Any(differ);
}

// What a slice knows of an oscillator's reads before its samples run, so
// that the reads' tests need not run every sample: no lane reads its channels
// at phases apart (no phase cells), or every lane reads the cosine's value at
// the first channel's phase (bit for bit).
struct DrawnPlan
{
  bool apartKnownNone = false, thirdAtFirst = false;
};

// wavesources::DrawnWave on every lane of N vectors at the frames d: c0..c2
// the cosine reads, f0..f2 their phases' fractions; without apart the second
// channel reads the first one's phase, so it shares its value. Frames taken
// whole (an amount of 1 on every lane) need no cosines. The channels are
// written out one by one: a loop over pointers to them stays a loop, its
// tests and loads paid every sample. plan: what the slice knows of apart
// and of the third read (the tests below give the same where it knows).
template <int N>
ZEN_INLINE void DrawnWaveAt(const FrameSample* frames, const DrawnFrames<N>& d, const W<N>& amount, const W<N>& c0,
                            const W<N>& c1, const W<N>& c2, const W<N>& f0, const W<N>& f1, const W<N>& f2,
                            const bool (&apart)[N], bool third, bool whole, DrawnPlan plan, W<N> (&out)[3])
{
  bool anyApart = false;
  if (!plan.apartKnownNone)
    for (int s = 0; s < N; ++s) anyApart = anyApart || apart[s];
  DrawnChannel<N>(frames, d, amount, c0, f0, whole, out[0]);
  if (anyApart)
  {
    DrawnChannel<N>(frames, d, amount, c1, f1, whole, out[1]);
    for (int s = 0; s < N; ++s)
      if (!apart[s]) out[1].v[s] = out[0].v[s];
  }
  else
    out[1] = out[0];
  if (!third)
    out[2] = W<N>{};
  else if (plan.thirdAtFirst || (SameBits<N>(f2, f0) && SameBits<N>(c2, c0)))
    out[2] = out[0]; // read at the first channel's phase (no cosine phase offset)
  else
    DrawnChannel<N>(frames, d, amount, c2, f2, whole, out[2]);
}

// Three of the caller's vectors, by reference: a braced list of them binds
// here without the copies an array of them would take.
template <int N>
struct ThreeW
{
  const W<N>&a, &b, &c;
};

// The same, working out the frames from the lanes' A/B.
template <int N>
ZEN_INLINE void DrawnWave(const FrameSample* frames, bool morph, const W<N>& ab, const W<N>& amount, ThreeW<N> c,
                          ThreeW<N> f, const bool (&apart)[N], bool third, bool whole, W<N> (&out)[3])
{
  DrawnFrames<N> d;
  DrawnFramesOf<N>(morph, ab, d);
  DrawnWaveAt<N>(frames, d, amount, c.a, c.b, c.c, f.a, f.b, f.c, apart, third, whole, {}, out);
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
