// The "Space" wave: each lane's place in a space table (its frame counter and
// the cross-fade of the loop), the reads of the table's arrays, and the
// premixes that hold their sums.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/VoiceGroupKernelPointReads.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Where each lane stands in a space table for one sample. Positions are
// whole samples plus a fraction: a float holds a long table's position only
// to a few hundredths of a sample.
struct SpaceLanes
{
  I32 pos; // the frame counter
  V weight;
  int length; // samples
  int offset; // samples from the first cross-fade point back to the second
  bool fade;  // some lane cross-fades
};

// Where an array read falls: wavereads::SpaceArrayAt's element and the
// weights of its fraction, for the position a + t.
struct SpacePoint
{
  I32 j;
  CubicWeights w;
  M in; // within the array after one wrap (the others read its first sample)
};
// The element a wrapped once into the array, and whether it falls within.
struct SpaceElement
{
  I32 a;
  M in;
};
ZEN_INLINE SpaceElement SpaceElementAt(const SpaceLanes& r, I32 a)
{
  a = SelectI(a >= r.length, a - r.length, a);
  a = SelectI(a < 0, a + r.length, a);
  return {a, (a >= 0) & (a < r.length)};
}
ZEN_INLINE SpacePoint SpacePointAt(SpaceElement e, V t)
{
  return {SelectI(e.in, e.a, I32{}), CatmullRomWeights(Select(e.in, t, V{})), e.in};
}

// A read's elements at phase x and their fraction, before the lanes outside
// the array are set to read its first sample.
struct SpaceElements
{
  SpaceElement first, second;
  V t;
};
ZEN_INLINE SpaceElements SpaceElementsAt(const SpaceLanes& r, V x)
{
  // The phase's samples split into whole ones (rounded down) and the fraction.
  const V s = x * float(SpaceTableView::kFrameSamples);
#if ZEN_LANE_BYTES == 64 || defined(__SSE4_1__)
  // Rounded down in one step. Past the integers' range the lane falls
  // outside the table, which leaves its fraction unread.
  const V below = FloorOf(s);
  const I32 whole = __builtin_convertvector(below, I32);
  const V t = s - below;
#else
  I32 whole = __builtin_convertvector(s, I32);
  whole = SelectI(__builtin_convertvector(whole, V) > s, whole - 1, whole);
  const V t = s - __builtin_convertvector(whole, V);
#endif
  const I32 a = r.pos * SpaceTableView::kFrameSamples + whole;
  SpaceElements e;
  e.first = SpaceElementAt(r, a);
  if (r.fade) e.second = SpaceElementAt(r, a - r.offset);
  e.t = t;
  return e;
}

// The points of wavereads::SpaceTableRead at phase x: every array read at x
// falls there (and at the cross-fade's second point).
struct SpaceReadAt
{
  SpacePoint first, second;
};
ZEN_INLINE SpaceReadAt SpaceReadAtPhase(const SpaceLanes& r, V x)
{
  const SpaceElements e = SpaceElementsAt(r, x);
  SpaceReadAt at;
  at.first = SpacePointAt(e.first, e.t);
  if (r.fade) at.second = SpacePointAt(e.second, e.t);
  return at;
}

// Both points' reads, then the cross-fade of the two.
template <typename T>
ZEN_INLINE V SpaceFadeOfReads(const T* arr, const SpaceLanes& r, const SpaceReadAt& at, M fading)
{
  const V first = ReadRows(arr, at.first.j, at.first.w);
  const V second = ReadRows(arr, at.second.j, at.second.w, GatherLanes(fading));
  return Select(fading, first + (second - first) * r.weight, first);
}
#if ZEN_LANE_BYTES == 64
// Kept out of line: rare, and inlined it crowds the kernel.
[[gnu::noinline]] V SpaceFadeOfReadsApart(const float* arr, const SpaceLanes& r, const SpaceReadAt& at, M fading)
{
  return SpaceFadeOfReads(arr, r, at, fading);
}
#endif

template <typename T>
ZEN_INLINE V SpaceArrayRead(const T* arr, const SpaceLanes& r, const SpaceReadAt& at)
{
  if (!r.fade) return ReadRows(arr, at.first.j, at.first.w);
  // Only the lanes in the cross-fade read its second point.
  const M fading = r.weight > 0.0f;
#if ZEN_LANE_BYTES == 64
  // Sixteen lanes: a narrower copy's per-lane tests cost more than its second read.
  if constexpr (sizeof(T) == 4)
  {
    // Both points share a fraction (and its weights) unless one of them falls outside.
    if (Any(fading & (at.first.in ^ at.second.in))) [[unlikely]]
      return SpaceFadeOfReadsApart(arr, r, at, fading);
    V e[4];
    FadedRows(arr, at.first.j, at.second.j, r.weight, LaneBits(fading), e);
    return Interpolate(at.first.w, e[0], e[1], e[2], e[3]);
  }
#endif
  return SpaceFadeOfReads(arr, r, at, fading);
}
// Array n of the table, from its single-precision copy where it has one.
ZEN_INLINE V SpaceTableRead(const SpaceTableView& table, int n, const SpaceLanes& r, const SpaceReadAt& at)
{
  return table.singles[n] ? SpaceArrayRead(table.singles[n], r, at) : SpaceArrayRead(table.arr[n], r, at);
}

ZEN_INLINE V SpaceMix(V a, float sa, V b, float sb, V c, V ab, V mix)
{
  const V A = a * sa + c;
  const V B = b * sb;
  const V abv = Select(ab <= 1.0, A + ab * B, (A + B) * (2.0 - ab) + b * (ab - 1.0));
  return Select(mix <= 1.0, c + (abv - c) * mix, abv * (2.0 - mix) + a * (mix - 1.0));
}

// One array of a premix at phase x plus the cosine times its gain.
ZEN_INLINE V PremixRead(const std::vector<float>& arr, float cosineGain, V c, const SpaceLanes& r, V x)
{
  return SpaceArrayRead(arr.data(), r, SpaceReadAtPhase(r, x)) + cosineGain * c;
}

// Both values of a premix's pairs, cosines included, read at one point on
// N vectors, cross-fade included. The read is linear in its points, so the
// cross-fade blends the points and each array takes one interpolation
// instead of two. False (nothing read) where a lane falls outside the table:
// it reads the first sample, where the pairs' cosine is not the lane's.
// Every lane reads within the table here, so their elements and fractions
// serve as they are. lanesOf(s): where read s's lanes stand (reads at several
// phases of one vector share them, not copied).
template <int N, typename LanesOf>
ZEN_INLINE bool PairRead(const float* pairs, LanesOf lanesOf, const SpaceElements (&at)[N], V (&first)[N],
                         V (&third)[N])
{
  M outside{};
  PairRowsAt rows[N];
  for (int s = 0; s < N; ++s)
  {
    const SpaceLanes& r = lanesOf(s);
    const M fading = r.weight > 0.0f;
    outside |= ~at[s].first.in | (r.fade ? fading & ~at[s].second.in : M{});
    // Elements in pairs: the rows start at twice the element.
    rows[s] = {at[s].first.a * 2, r.fade ? at[s].second.a * 2 : I32{}, r.weight, r.fade ? LaneBits(fading) : 0u};
  }
  if (Any(outside)) [[unlikely]]
    return false;
#if ZEN_LANE_BYTES == 64
  V e[N][8];
  PairRows<N>(pairs, rows, e);
  for (int s = 0; s < N; ++s)
  {
    const CubicWeights w = CatmullRomWeights(at[s].t);
    first[s] = Interpolate(w, e[s][0], e[s][2], e[s][4], e[s][6]);
    third[s] = Interpolate(w, e[s][1], e[s][3], e[s][5], e[s][7]);
  }
#else
  // Sixteen registers hold one vector's rows, not four vectors': one at a time.
  for (int s = 0; s < N; ++s)
  {
    V e[1][8];
    PairRows<1>(pairs, &rows[s], e);
    const CubicWeights w = CatmullRomWeights(at[s].t);
    first[s] = Interpolate(w, e[0][0], e[0][2], e[0][4], e[0][6]);
    third[s] = Interpolate(w, e[0][1], e[0][3], e[0][5], e[0][7]);
  }
#endif
  return true;
}

// The values of a premix (every lane holds its A/B and AB/C): the first two,
// and the third where the premix holds its arrays; false leaves the third to
// the table's arrays. A value whose two arrays share a point reads one array.
// Folded: the lanes read both values at the first one's phase from the pairs,
// and their cosines c were left out (they are made here where the pairs
// cannot serve).
ZEN_INLINE bool PremixWave(const SpacePremix& pm, const SpaceLanes& at, const V (&cosines)[3], const V (&p)[3], V pc,
                           bool apart, bool third, bool folded, V (&out)[3])
{
  using Third = SpacePremix::Third;
  const SpaceElements e1 = SpaceElementsAt(at, p[0]);
  const SpaceReadAt at1 = {SpacePointAt(e1.first, e1.t), at.fade ? SpacePointAt(e1.second, e1.t) : SpacePoint{}};
  V c[3] = {cosines[0], cosines[1], cosines[2]};
  if (folded)
  {
    V first[1], third[1];
    const auto lanes = [&at](int) -> const SpaceLanes& { return at; };
    if (PairRead<1>(pm.pairs.data(), lanes, {e1}, first, third)) [[likely]]
    {
      out[0] = out[1] = first[0];
      out[2] = third[0];
      return true;
    }
    c[0] = c[1] = CosOfFraction(PhaseFraction(p[0]));
    c[2] = CosOfFraction(PhaseFraction(p[2]));
  }
  out[0] = SpaceArrayRead(pm.first.data(), at, at1) + pm.firstCosine * c[0];
  out[1] = apart ? PremixRead(pm.first, pm.firstCosine, c[1], at, p[1]) : out[0];
  if (!third)
  {
    out[2] = V{};
    return true;
  }
  switch (pm.thirdRead)
  {
    case Third::First:
      // At the first value's phase the third is the same read.
      out[2] = !Any(p[2] != p[0]) ? out[0] : PremixRead(pm.first, pm.firstCosine, c[2], at, p[2]);
      return true;
    case Third::Centre: out[2] = PremixRead(pm.third, pm.thirdCosine, c[2], at, pc); return true;
    case Third::Stacked: out[2] = PremixRead(pm.third, 0.0f, V{}, at, p[2]); return true;
    case Third::Plain: break;
  }
  return false;
}

// wavesources::SpaceWave on every lane: p holds p1, p2, p3 and pc the centre phase;
// without apart p2 is p1, so the second value is the first; without third the
// third value is not wanted (its level is 0).
ZEN_INLINE void SpaceWave(const SpaceTableView& table, const SpacePremix* premix, const SpaceLanes& at, V ab, V mix,
                          const V (&c)[3], const V (&p)[3], V pc, bool apart, bool third, bool folded, V (&out)[3])
{
  if (premix && PremixWave(*premix, at, c, p, pc, apart, third, folded, out)) return;
  const double* const* arr = table.arr;
  float sc[6];
  for (int n = 0; n < 6; ++n) sc[n] = static_cast<float>(table.scale[n]);
  if (!premix)
  {
    const SpaceReadAt at1 = SpaceReadAtPhase(at, p[0]);
    const V a1 = SpaceTableRead(table, 0, at, at1);
    const V b1 = arr[1] ? SpaceTableRead(table, 1, at, at1) : V{};
    out[0] = SpaceMix(a1, sc[0], b1, sc[1], c[0], ab, mix);
    if (apart)
    {
      const SpaceReadAt at2 = SpaceReadAtPhase(at, p[1]);
      const V a2 = SpaceTableRead(table, 0, at, at2);
      const V b2 = arr[1] ? SpaceTableRead(table, 1, at, at2) : V{};
      out[1] = SpaceMix(a2, sc[0], b2, sc[1], c[1], ab, mix);
    }
    else
      out[1] = out[0];
    if (!third)
    {
      out[2] = V{};
      return;
    }
  }
  const SpaceReadAt at3 = SpaceReadAtPhase(at, p[2]);
  if (arr[3] && arr[4])
  {
    // The third value comes from these two arrays alone.
    const V d3 = SpaceTableRead(table, 3, at, at3) * sc[3];
    const V d4 = SpaceTableRead(table, 4, at, at3) * sc[4];
    out[2] = Select(ab <= 1.0, d3 + ab * d4, (d3 + d4) * (2.0 - ab) + d4 * (ab - 1.0));
    return;
  }
  // Where the cosine phase goes unread it takes at3's place (a cleared one
  // cost a string store every sample).
  const SpaceReadAt atc = arr[5] || (arr[1] && arr[2]) ? SpaceReadAtPhase(at, pc) : at3;
  const V a3 = arr[5] ? SpaceTableRead(table, 5, at, atc) : SpaceTableRead(table, 0, at, at3);
  const float sa3 = arr[5] ? sc[5] : sc[0];
  V b3{};
  float sb3 = sc[1];
  if (arr[1] && arr[2])
  {
    b3 = SpaceTableRead(table, 2, at, atc);
    sb3 = sc[2];
  }
  else if (arr[1])
    b3 = SpaceTableRead(table, 1, at, at3);
  out[2] = SpaceMix(a3, sa3, b3, sb3, c[2], ab, mix);
}

// Where lanes at frame counters cnt and phases ph stand in oscillator k's table.
ZEN_INLINE SpaceLanes SpaceAt(const GroupState& g, int k, V cnt, V ph)
{
  const SpaceLoop& loop = g.spaceLoop[k];
  SpaceLanes r;
  r.length = loop.length;
  r.offset = loop.offset;
  r.pos = __builtin_convertvector(cnt, I32);
  r.weight = V{};
  r.fade = false;
  if (loop.xfade >= 1)
  {
    // How far into the cross-fade, from its start (whole frames exact).
    const V through = (cnt - loop.fadeStart) + ph;
    const V w = through * loop.fadeScale;
    r.weight = Select(through > 0.0f, Select(w < 1.0f, w, Splat(1.0f)), V{});
    r.fade = Any(r.weight > 0.0f);
  }
  return r;
}

// Steps oscillator k's frame counters on lanes at.. on this sample's wraps
// (they loop into the cross-fade) and tells where the lanes stand in its table.
ZEN_INLINE SpaceLanes SpaceStep(GroupState& g, int k, int at, M wrapped, V ph)
{
  const SpaceLoop& loop = g.spaceLoop[k];
  float* counter = g.spaceCounter[k] + at;
  V cnt = Load(counter);
  // Most samples no lane wraps or starts.
  if (const M fresh = cnt < 0.0f; Any(wrapped | fresh))
  {
    const M step = ~fresh & wrapped;
    cnt = Select(step, cnt + 1.0f, cnt);
    cnt = Select(step & (cnt >= loop.frames), Splat(loop.xfadeFrames), cnt);
    cnt = Select(fresh, Load(g.spaceCounterInit[k] + at), cnt);
    Store(counter, cnt);
  }
  return SpaceAt(g, k, cnt, ph);
}

// Both channels' value and the third of every vector from a premix's pairs
// at the first value's phase p, all vectors at once; false where some lane
// cannot read them (SpaceWave reads it instead).
template <int N>
ZEN_INLINE bool FoldedSpaceWave(const SpacePremix& pm, const SpaceLanes (&r)[N], const W<N>& p, W<N>& first,
                                W<N>& third)
{
  SpaceElements at[N];
  for (int s = 0; s < N; ++s) at[s] = SpaceElementsAt(r[s], p.v[s]);
  const auto lanes = [&r](int s) -> const SpaceLanes& { return r[s]; };
  return PairRead<N>(pm.pairs.data(), lanes, at, first.v, third.v);
}
// A vector whose values stand at different phases (a stereo phase input):
// the pairs read at each of p1, p2 and the third's phase q3, all three at
// once; false where some lane cannot read them.
ZEN_INLINE bool ApartSpaceWave(const SpacePremix& pm, const SpaceLanes& r, V p1, V p2, V q3, V& first, V& second,
                               V& third)
{
  const SpaceElements at[3] = {SpaceElementsAt(r, p1), SpaceElementsAt(r, p2), SpaceElementsAt(r, q3)};
  V firsts[3], thirds[3];
  // All three reads stand at the vector's one place in the table.
  const auto lanes = [&r](int) -> const SpaceLanes& { return r; };
  if (!PairRead<3>(pm.pairs.data(), lanes, at, firsts, thirds)) return false;
  first = firsts[0];
  second = firsts[1];
  third = thirds[2];
  return true;
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
