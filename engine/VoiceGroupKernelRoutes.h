// What moves within a chunk: each route's value per sample (mixed before the
// chunk; an oscillator law's factor applied here), the values still smoothing
// toward their targets, and the levels, blends and amounts they drive.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/VoiceGroupKernelLanes.h"
#include "engine/VoiceRoutes.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// A row of a chunk laid out in time: up to four voices' samples (see TimeRows).
constexpr int kTimeLength = 4 * kChunk;

// What one sample of a slice shares among its oscillators.
template <int N>
struct SampleCtx
{
  int ci;
  const float* timeRoutes = nullptr; // in time: the moving routes' rows, kTimeLength apart
  W<N> master[2];
  W<N> prevSum[kNumOscs]; // the previous sample's output pairs summed (oscillator laws)
  W<N> fm, am;            // the FM and AM amounts while their routes move or values smooth
  W<N> f;                 // while smoothing: each lane's factor of this sample
  uint64_t live;          // bit l: the slice's lane l holds a voice (see LiveLanes)
};

// Route r's value on lanes o.. at this sample. In time no oscillator law runs.
template <int N>
ZEN_INLINE W<N> RouteNow(const GroupState& g, int o, const SampleCtx<N>& x, int r)
{
  if (x.timeRoutes) return LoadW<N>(x.timeRoutes + r * kTimeLength + x.ci);
  const W<N> pre = LoadW<N>(g.routePre[r][x.ci] + o);
  const int j = g.routeOscLaw[r];
  return j < 0 ? pre : pre * x.prevSum[j];
}

// Route r's value on lanes o..: moving, or held for the stretch.
template <int N>
ZEN_INLINE W<N> RouteOf(const GroupState& g, int o, const SampleCtx<N>& x, int r)
{
  return g.routeMoves[r] ? RouteNow<N>(g, o, x, r) : LoadW<N>(g.routeValue[r] + o);
}

// A smoothed value of lanes o.. at this sample: its target plus its distance times the factor.
template <int N>
ZEN_INLINE W<N> SmoothedNow(const Lanes& target, const Lanes& distance, int o, const SampleCtx<N>& x)
{
  return LoadW<N>(target + o) + LoadW<N>(distance + o) * x.f;
}

// The lanes where every one of the distances is 0: their values hold while
// others smooth, and they take what a plain chunk gives them. False on every
// lane leaves `held` unset.
template <int N>
ZEN_INLINE bool HeldLanes(int o, std::initializer_list<const Lanes*> distances, WM<N>& held)
{
  for (int s = 0; s < N; ++s) held.m[s] = ~M{};
  for (const Lanes* d : distances)
  {
    const W<N> distance = LoadW<N>(*d + o);
    for (int s = 0; s < N; ++s) held.m[s] &= distance.v[s] == 0.0f;
  }
  M any{};
  for (int s = 0; s < N; ++s) any |= held.m[s];
  return Any(any);
}

// Each lane of `smoothed` where `held` is false, of `plain` where it is true.
template <int N>
ZEN_INLINE W<N> SelectHeld(const WM<N>& held, const W<N>& plain, const W<N>& smoothed)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = Select(held.m[s], plain.v[s], smoothed.v[s]);
  return r;
}

// An angle in degrees back into -180..180, as the smoothing keeps it.
template <int N>
ZEN_INLINE W<N> WrapDegrees(W<N> a)
{
  for (int s = 0; s < N; ++s)
    a.v[s] = Select(a.v[s] > 180.0f, a.v[s] - 360.0f, Select(a.v[s] < -180.0f, a.v[s] + 360.0f, a.v[s]));
  return a;
}

// LevelsOf from the parts of values that smooth: strip level, sine and cosine amounts.
template <int N>
ZEN_INLINE void LevelsFromParts(const GroupState& g, int o, const SampleCtx<N>& x, int k, W<N>& strip, W<N>& sine,
                                W<N>& cosine)
{
  using X = W<N>;
  const int at = voiceroute::kPerOsc * k;
  X level = SmoothedNow<N>(g.strip[k], g.stripD[k], o, x);
  if (g.stripRouted[k])
  {
    X r = RouteOf<N>(g, o, x, voiceroute::kStrip + k);
    if (g.stripScaleNeg[k]) r = 1.0 - r;
    const float half = g.stripWidth[k] * 0.5f;
    for (int s = 0; s < N; ++s)
    {
      const V a = Abs(level.v[s]);
      const V lo = Max(a - half, V{}), hi = Min(a + half, Splat(1.0f));
      const V v = lo + (hi - lo) * r.v[s];
      level.v[s] = Select(level.v[s] < 0.0f, Neg(v), v);
    }
  }
  strip = level;
  const X sineAmp = SmoothedNow<N>(g.sine[k], g.sineD[k], o, x) +
                    SmoothedNow<N>(g.sineDyn[k], g.sineDynD[k], o, x) * RouteOf<N>(g, o, x, at + 1);
  const X c = SmoothedNow<N>(g.cosine[k], g.cosineD[k], o, x);
  const X cosineDyn = SmoothedNow<N>(g.cosineDyn[k], g.cosineDynD[k], o, x) * RouteOf<N>(g, o, x, at + 2);
  for (int s = 0; s < N; ++s)
  {
    const V sign = Select(c.v[s] < 0.0f, Splat(-1.0f), Splat(1.0f));
    sine.v[s] = ClampV(sineAmp.v[s], 0.0, 1.0);
    cosine.v[s] = sign * ClampV(Abs(c.v[s]) + sign * cosineDyn.v[s], 0.0, 1.0);
  }
  if (g.levelAbs[k])
  {
    const X oscLevel = Each(level, [](V v) { return Abs(v); });
    sine *= oscLevel;
    cosine *= oscLevel;
  }
}

// An oscillator's strip level and sine and cosine amounts when a route moves one (LevelsOf).
template <int N>
ZEN_INLINE void MovingLevels(const GroupState& g, int o, const SampleCtx<N>& x, int k, W<N>& strip, W<N>& sine,
                             W<N>& cosine)
{
  using X = W<N>;
  const int at = voiceroute::kPerOsc * k;
  const int stripRoute = voiceroute::kStrip + k;
  X level;
  if (g.stripRouted[k] && g.routeMoves[stripRoute])
  {
    X r = RouteNow<N>(g, o, x, stripRoute);
    if (g.stripScaleNeg[k]) r = 1.0 - r;
    const X lo = LoadW<N>(g.stripLo[k] + o), hi = LoadW<N>(g.stripHi[k] + o), base = LoadW<N>(g.strip[k] + o);
    level = MulAdd(hi - lo, r, lo);
    for (int s = 0; s < N; ++s) level.v[s] = Select(base.v[s] < 0.0, Neg(level.v[s]), level.v[s]);
  }
  else
    level = LoadW<N>(g.stripLevel[k] + o);
  strip = level;
  X sineAmp = LoadW<N>(g.sine[k] + o);
  if (g.routeMoves[at + 1]) sineAmp = MulAdd(LoadW<N>(g.sineDyn[k] + o), RouteNow<N>(g, o, x, at + 1), sineAmp);
  X cosMag = LoadW<N>(g.cosine[k] + o);
  if (g.routeMoves[at + 2]) cosMag = MulAdd(LoadW<N>(g.cosineDyn[k] + o), RouteNow<N>(g, o, x, at + 2), cosMag);
  const X sign = LoadW<N>(g.cosSign[k] + o);
  for (int s = 0; s < N; ++s)
  {
    sine.v[s] = ClampV(sineAmp.v[s], 0.0, 1.0);
    cosine.v[s] = sign.v[s] * ClampV(cosMag.v[s], 0.0, 1.0);
  }
  if (g.levelAbs[k])
  {
    const X oscLevel = Each(level, [](V v) { return Abs(v); });
    sine *= oscLevel;
    cosine *= oscLevel;
  }
}

// The levels of a chunk where they smooth on some lane: a smoothing lane's
// from their parts, a lane whose levels hold as a plain chunk gives them.
template <int N>
ZEN_INLINE void SmoothedLevels(const GroupState& g, int o, const SampleCtx<N>& x, int k, W<N>& strip, W<N>& sine,
                               W<N>& cosine)
{
  LevelsFromParts<N>(g, o, x, k, strip, sine, cosine);
  WM<N> held;
  if (!HeldLanes<N>(o, {&g.stripD[k], &g.sineD[k], &g.sineDynD[k], &g.cosineD[k], &g.cosineDynD[k]}, held)) return;
  W<N> plainStrip, plainSine, plainCosine;
  if (g.levelsMove[k])
    MovingLevels<N>(g, o, x, k, plainStrip, plainSine, plainCosine);
  else
  {
    plainStrip = LoadW<N>(g.stripLevel[k] + o);
    plainSine = LoadW<N>(g.sineAmp[k] + o);
    plainCosine = LoadW<N>(g.cosineAmp[k] + o);
  }
  strip = SelectHeld<N>(held, plainStrip, strip);
  sine = SelectHeld<N>(held, plainSine, sine);
  cosine = SelectHeld<N>(held, plainCosine, cosine);
}

// A wave blend (A/B or AB/C): its fixed value, or its base plus the moving
// route; while it smooths on some lane, that lane's sum of the parts.
template <int N, bool Plain>
ZEN_INLINE W<N> Blend(const GroupState& g, int o, const SampleCtx<N>& x, const Lanes& base, const Lanes& dyn, int r,
                      bool smooths, const Lanes& baseD, const Lanes& dynD)
{
  W<N> v = LoadW<N>(base + o);
  if (!Plain && g.routeMoves[r]) v = MulAdd(LoadW<N>(dyn + o), RouteNow<N>(g, o, x, r), v);
  WM<N> held;
  if (!Plain && smooths && !HeldLanes<N>(o, {&baseD, &dynD}, held))
    v = MulAdd(SmoothedNow<N>(dyn, dynD, o, x), RouteOf<N>(g, o, x, r), SmoothedNow<N>(base, baseD, o, x));
  else if (!Plain && smooths)
    v = SelectHeld<N>(
      held, v, MulAdd(SmoothedNow<N>(dyn, dynD, o, x), RouteOf<N>(g, o, x, r), SmoothedNow<N>(base, baseD, o, x)));
  return Each(v, [](V u) { return ClampV(u, 0.0, 2.0); });
}

// The AM or FM amount of this sample when its route moves.
template <int N>
ZEN_INLINE W<N> MovingAmount(const GroupState& g, int o, const SampleCtx<N>& x, const Lanes& base, const Lanes& dyn,
                             int r, const Lanes& baseD)
{
  W<N> v = g.mastersSmooth ? SmoothedNow<N>(base, baseD, o, x) : LoadW<N>(base + o);
  if (g.routeMoves[r]) v += LoadW<N>(dyn + o) * RouteNow<N>(g, o, x, r);
  return Each(v, [](V u) { return ClampV(u, 0.0, 2.0); });
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
