// An oscillator's output: its channels from its values and levels, the Speed
// section, the soft limit and the bound on what the matrices read back.
#pragma once
#include "engine/VoiceGroupKernelRoutes.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
constexpr float kSqrtHalf = 0.70710678f;
constexpr float kOscOutLimit = 8.0f;

// SpdSoftLimit on every lane of both channels; one test finds them both in range.
template <int N>
ZEN_INLINE void SoftLimit(W<N>& l, W<N>& r)
{
  M anyOver{};
  for (int s = 0; s < N; ++s) anyOver |= !(Max(Abs(l.v[s]), Abs(r.v[s])) <= 1.0);
  if (!Any(anyOver)) return;
  for (W<N>* x : {&l, &r})
    for (int s = 0; s < N; ++s)
    {
      const V v = x->v[s];
      const V m = Abs(v);
      const M over = !(m <= 1.0);
      const V d = m - 1.0;
      // Divided, and fused as written: every copy rounds alike, so a lane's
      // sound does not turn on how many voices share its group.
      const V sat = d * MulAdd(d, d, Splat(27.0f)) / MulAdd(d * d, Splat(9.0f), Splat(27.0f));
      const V y = Select(d > 5.0, Splat(2.0), 1.0 + sat);
      x->v[s] = Select(over, Select(v < 0.0, Neg(y), y), v);
    }
}

// NaN to 0, then a max and a min.
ZEN_INLINE V Bound(V v)
{
  const V r = Select(v == v, v, V{});
  return ClampV(r, -kOscOutLimit, kOscOutLimit);
}

// Oscillator k's two channels from its values w (sine pair, cosine) and
// levels, e its envelope times its key gain.
template <int N, bool Plain>
ZEN_INLINE void OscChannels(const GroupState& g, int o, int k, const SampleCtx<N>& sx, const W<N>& sineAmp,
                            const W<N>& cosineAmp, const W<N> (&w)[3], const W<N>& e, W<N>& l, W<N>& r)
{
  using X = W<N>;
  const X &w0 = w[0], &w1 = w[1], &w2 = w[2];
  // Which products fuse is written out (see MulAdd): a copy that knows its
  // channels read alike shares their products, and would round apart.
  if (!g.cosineModOn[k])
  {
    l = MulAdd(cosineAmp, w2, sineAmp * w0) * e * kSqrtHalf;
    r = NegMulAdd(cosineAmp, w2, sineAmp * w1) * e * kSqrtHalf;
  }
  else
  {
    const X cm = !Plain && g.smooths[k].cosineMod ? SmoothedNow<N>(g.cosineMod[k], g.cosineModD[k], o, sx)
                                                  : LoadW<N>(g.cosineMod[k] + o);
    const auto abs = [](V v) { return Abs(v); };
    const X cosPart = cosineAmp * w2;
    l = MulAdd(sineAmp, w0, cosPart * (1.0 + cm * (Each(w0, abs) - 1.0))) * e * kSqrtHalf;
    r = MulSub(sineAmp, w1, cosPart * (1.0 + cm * (Each(w1, abs) - 1.0))) * e * kSqrtHalf;
  }
}

// The Speed section on oscillator k's channels l and r.
template <int N, bool Plain>
ZEN_INLINE void SpeedSection(GroupState& g, int o, int k, int ci, const W<N>& env, W<N>& l, W<N>& r)
{
  if (!Plain && g.speedInVoice[k])
  {
    // A filtering Speed section keeps its state in the voice: lane by lane.
    // A lane whose stages follow at once takes the soft limit below, as it
    // would in a group where no lane filters: its sound does not turn on
    // which voices share its group.
    WM<N> atOnce{};
    bool anyAtOnce = false;
    for (int s = 0; s < N; ++s)
      for (int w = 0; w < kWidth; ++w)
      {
        const int lane = o + s * kWidth + w;
        if (lane >= g.lanes) break;
        double a = l.v[s][w], b = r.v[s][w];
        const bool limitHere = g.oscSpeed(g.voices[lane], k, ci, g, lane, env.v[s][w], a, b);
        l.v[s][w] = a;
        r.v[s][w] = b;
        atOnce.m[s][w] = limitHere ? -1 : 0;
        anyAtOnce = anyAtOnce || limitHere;
      }
    if (anyAtOnce)
    {
      W<N> limitedL = l, limitedR = r;
      SoftLimit(limitedL, limitedR);
      for (int s = 0; s < N; ++s)
      {
        l.v[s] = Select(atOnce.m[s], limitedL.v[s], l.v[s]);
        r.v[s] = Select(atOnce.m[s], limitedR.v[s], r.v[s]);
      }
    }
  }
  else if (g.stages[k] > 0)
  {
    // The Speed section with the stages following their input at once: they
    // keep its last two values, so only the chunk's last two samples leave a
    // trace (a restart on the last one clears the one before).
    const int last = g.frames - 1;
    if (ci >= last - 1)
      for (int j = 0; j < g.stages[k]; ++j)
      {
        if (ci == last)
        {
          StoreW<N>(g.spdVel[k][0][j] + o, l - LoadW<N>(g.spdPos[k][0][j] + o));
          StoreW<N>(g.spdVel[k][1][j] + o, r - LoadW<N>(g.spdPos[k][1][j] + o));
        }
        StoreW<N>(g.spdPos[k][0][j] + o, l);
        StoreW<N>(g.spdPos[k][1][j] + o, r);
      }
    SoftLimit(l, r);
  }
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
