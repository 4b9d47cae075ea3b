// An oscillator's phase: stepped in double per sample (pitch, LFO rate,
// restarts on the host's beat), then offset into the phases its wave reads.
#pragma once
#include <cstdint>

#include "engine/VoiceGroupKernelMatrix.h"
#include "engine/VoiceGroupKernelPointReads.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Steps oscillator k's phase on lanes o.. by one sample and gives it in
// float. It steps in double, so pitch stays exact; a lane without LFO input
// steps by exactly its increment. wrapped: the lanes that passed a turn
// (set for space waves only). heldInc: where a plain chunk holds the note,
// its step, worked out once a slice (or null). Lean: a held note whose
// phases and steps lie within a turn, so one subtraction wraps it.
template <int N, bool Plain, bool Lean = false>
ZEN_INLINE W<N> StepPhase(GroupState& g, int o, int k, int ci, const PhaseInputs<N>& in, WM<N>& wrapped,
                          const D (*heldInc)[2])
{
  if constexpr (Lean)
  {
    const bool space = g.wave[k] == 3;
    W<N> ph;
    for (int s = 0; s < N; ++s)
    {
      D p[2];
      DM wraps[2];
      for (int h = 0; h < 2; ++h)
      {
        const int at = o + s * kWidth + h * kHalf;
        const D q = LoadD(g.phase[k] + at) + heldInc[s][h];
        wraps[h] = q >= 1.0;
        p[h] = SelectD(wraps[h], q - 1.0, q);
        StoreD(g.phase[k] + at, p[h]);
      }
      ph.v[s] = Narrow(p[0], p[1]);
      if (space) wrapped.m[s] = NarrowMask(wraps[0], wraps[1]);
    }
    return ph;
  }
  using X = W<N>;
  const bool lfoRate = !Plain && in.lfoRate;
  const W<N>& lfoFm = in.lfoFm;
  const uint8_t wave = g.wave[k];
  const bool ratioSmooths = !Plain && g.smooths[k].ratio;
  const bool lfo = !Plain && g.isLFO[k];
  const double* note = (g.noteHeld ? g.noteHold : g.noteFreq[ci]) + o;
  X ph;
  for (int s = 0; s < N; ++s)
  {
    D rate[2] = {};
    if (lfoRate)
    {
      const V r = 1.0f + lfoFm.v[s];
      Widen(Select(0.0f < r, r, V{}), rate[0], rate[1]);
    }
    D p[2];
    DM wraps[2];
    for (int h = 0; h < 2; ++h)
    {
      const int at = o + s * kWidth + h * kHalf;
      D inc;
      if (lfo)
        inc = ratioSmooths ? LoadD(g.lfoInc[k] + at) + LoadD(g.lfoIncD[k] + at) * LoadD(g.smoothFactor[ci] + at)
                           : LoadD(g.lfoInc[k] + at);
      else if (g.fixed[k])
        inc = LoadD(g.fixedInc[k] + at);
      else if (Plain && heldInc)
        inc = heldInc[s][h];
      else
      {
        // The ratio of this very sample: the phase sums the smoothing's steps.
        D ratio = LoadD(g.ratio[k] + at);
        if (ratioSmooths) ratio += LoadD(g.ratioD[k] + at) * LoadD(g.smoothFactor[ci] + at);
        inc = LoadD(note + s * kWidth + h * kHalf) * ratio * g.invRate;
      }
      if (lfoRate) inc *= rate[h];
      D q = LoadD(g.phase[k] + at) + inc;
      wraps[h] = q >= 1.0;
      q = SelectD(q >= 1.0, q - 1.0, q);
      // A step of a turn or more: what floor leaves, 0 from 2^52 on (and for infinity).
      if (AnyD(q >= 1.0)) q = SelectD(q >= 1.0, SelectD(q < 4503599627370496.0, FractionTowardZeroD(q), D{}), q);
      q = SelectD((q >= 0.0) & (q < 1.0), q, D{});
      if (!Plain && g.lfoLock[k])
      {
        // A restarted LFO in DAW mode starts on the host's beat instead of stepping.
        const DM lanes = LoadD(g.lfoLockAt[k] + at) == double(ci);
        q = SelectD(lanes, LoadD(g.lfoLockPhase[k] + at), q);
        wraps[h] &= ~lanes;
      }
      StoreD(g.phase[k] + at, q);
      p[h] = q;
    }
    ph.v[s] = Narrow(p[0], p[1]);
    if (wave == 3) wrapped.m[s] = NarrowMask(wraps[0], wraps[1]);
  }
  return ph;
}

// Where oscillator k reads its wave: each channel's phase, the centre between
// them and the cosine's.
template <int N>
struct OscPhases
{
  W<N> p1, p2, pc, p3;
};
template <int N, bool Plain, bool Lean = false, bool Bare = false>
ZEN_INLINE OscPhases<N> PhasesOf(const GroupState& g, int o, int k, const SampleCtx<N>& sx, const W<N>& ph,
                                 const W<N>& env, const PhaseInputs<N>& in)
{
  using X = W<N>;
  const int at = voiceroute::kPerOsc * k;
  // Bare: no cells, so `in` is unset and its inputs are zeros.
  const X zero = SplatW<N>(0.0);
  const X& s1 = Bare ? zero : in.s1;
  const X& s2 = Bare ? zero : in.s2;
  const X phaseMod = (s1 + s2) * 0.5;
  const GroupState::OscSmooths& smooths = g.smooths[k];
  X x;
  if (!Plain && smooths.phase)
  {
    x = ph + SmoothedNow<N>(g.phaseAdd[k], g.phaseAddD[k], o, sx);
    if (g.phaseDynOn[k])
    {
      X amount = WrapDegrees<N>(SmoothedNow<N>(g.phaseDyn[k], g.phaseDynD[k], o, sx)) * RouteOf<N>(g, o, sx, at);
      // A lane whose amount holds takes the product a plain chunk takes.
      WM<N> held;
      if (!g.routeMoves[at] && HeldLanes<N>(o, {&g.phaseDynD[k]}, held))
        amount = SelectHeld<N>(held, LoadW<N>(g.phaseDynRoute[k] + o), amount);
      x += amount * env / 360.0;
    }
  }
  else
  {
    x = ph + LoadW<N>(g.phaseAdd[k] + o);
    if (!Plain && g.phaseDynOn[k] && g.routeMoves[at])
      x += LoadW<N>(g.phaseDyn[k] + o) * RouteNow<N>(g, o, sx, at) * env / 360.0;
    else if ((!Lean || !Plain) && g.phaseDynOn[k])
      x += LoadW<N>(g.phaseDynRoute[k] + o) * env / 360.0;
  }
  const X p1 = x + s1;
  const X p2 = x + s2;
  const X pc = x + phaseMod;
  X p3 = pc + (!Plain && smooths.cosPhase ? SmoothedNow<N>(g.cosPhase[k], g.cosPhaseD[k], o, sx)
                                          : LoadW<N>(g.cosPhase[k] + o));
  if (!Plain && smooths.cosPhase)
  {
    if (g.cosPhaseDynOn[k])
    {
      X add = SmoothedNow<N>(g.cosPhaseDyn[k], g.cosPhaseDynD[k], o, sx) * RouteOf<N>(g, o, sx, at + 3) / 360.0;
      WM<N> held;
      if (!g.routeMoves[at + 3] && HeldLanes<N>(o, {&g.cosPhaseDynD[k]}, held))
        add = SelectHeld<N>(held, LoadW<N>(g.cosPhaseDynAdd[k] + o), add);
      p3 += add;
    }
  }
  else if ((!Lean || !Plain) && g.cosPhaseDynOn[k])
  {
    if (!Plain && g.routeMoves[at + 3])
      p3 += LoadW<N>(g.cosPhaseDyn[k] + o) * RouteNow<N>(g, o, sx, at + 3) / 360.0;
    else
      p3 += LoadW<N>(g.cosPhaseDynAdd[k] + o);
  }
  return {p1, p2, pc, p3};
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
