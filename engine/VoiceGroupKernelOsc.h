// One oscillator of a slice of lanes for one sample: its matrix inputs, its
// phase, its wave read at that phase, its levels and its output.
#pragma once
#include <cstdint>

#include "engine/VoiceGroupKernelDrawnWave.h"
#include "engine/VoiceGroupKernelMatrix.h"
#include "engine/VoiceGroupKernelOutput.h"
#include "engine/VoiceGroupKernelPhase.h"
#include "engine/VoiceGroupKernelRoutes.h"
#include "engine/VoiceGroupKernelSpaceWave.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Which of its reads oscillator k's wave needs, from its blends and its
// cosine level cosLevel on the live lanes: lanes without a voice hold an
// earlier voice's values (or none), so a slice with a few voices decides as
// a full one with the same voices would.
struct WaveNeeds
{
  bool cosines, third;
  bool thirdAtFirst = false; // see ThirdAtFirst
};
template <int N>
ZEN_INLINE WaveNeeds WaveNeedsOf(const GroupState& g, int k, const W<N>& ab, const W<N>& mix, const W<N>& cosLevel,
                                 uint64_t live)
{
  const uint8_t wave = g.wave[k];
  // Drawn frames mixed in whole (the default) leave nothing of the cosines.
  bool cosines = true;
  if (wave == 1 || wave == 2)
  {
    const W<N> amount = wave == 2 ? mix : ab;
    WM<N> partly;
    for (int s = 0; s < N; ++s) partly.m[s] = amount.v[s] != 1.0f;
    cosines = AnyLive<N>(partly, live);
  }
  // The third value only counts where its level is not 0.
  WM<N> cosOn;
  for (int s = 0; s < N; ++s) cosOn.m[s] = cosLevel.v[s] != 0.0f;
  return {cosines, AnyLive<N>(cosOn, live)};
}

// Whether oscillator k's cosine reads at its first channel's phase, bit for
// bit, on every lane of a plain chunk: without phase cells both channels and
// the centre sit at the stepped phase, and a cosine phase of 0 adds nothing.
template <int N>
ZEN_INLINE bool ThirdAtFirst(const GroupState& g, int o, int k)
{
  if (g.phaseCount[k] != 0 || g.cosPhaseDynOn[k]) return false;
  const W<N> offset = LoadW<N>(g.cosPhase[k] + o);
  M moved{};
  for (int s = 0; s < N; ++s) moved |= offset.v[s] != 0.0f;
  return !Any(moved);
}

// Oscillator k's values on lanes o..: w[0] and w[1] the two channels'
// reads, w[2] the cosine's, from its wave (cosines, drawn frames or a space
// table) at its phases p. Sine: the wave is known to be the cosines.
// frames: drawn frames chosen once for the chunk (or null: chosen here).
// Bare: known to have no phase cells.
// Timed: the frame counters were stepped ahead (counters, see TimeRows).
template <int N, bool Sine = false, bool Bare = false, bool Timed = false>
ZEN_INLINE void ReadWaves(GroupState& g, int o, int k, const W<N>& ph, const WM<N>& wrapped, const OscPhases<N>& p,
                          const W<N>& ab, const W<N>& mix, WaveNeeds needs, const DrawnFrames<N>* frames, W<N> (&w)[3],
                          const float* counters = nullptr)
{
  using X = W<N>;
  const X zero = SplatW<N>(0.0);
  const uint8_t wave = Sine ? 0 : g.wave[k];
  const X &p1 = p.p1, &p2 = p.p2, &pc = p.pc, &p3 = p.p3;
  const bool cosines = needs.cosines;
  const auto cosOf = [cosines](V f) { return cosines ? CosOfFraction(f) : V{}; };

  // Without a stereo phase input both channels read the same phase (and
  // without phase cells there is none).
  bool apart[N] = {};
  const bool noCells = Bare || g.phaseCount[k] == 0;
  if (!noCells)
    for (int s = 0; s < N; ++s) apart[s] = Any(p2.v[s] != p1.v[s]);
  // A space table's stacked arrays make the third value without its cosine.
  const bool third = needs.third, thirdAtFirst = needs.thirdAtFirst;
  const bool stackedThird = wave == 3 && g.space[k]->arr[3] && g.space[k]->arr[4];
  // A premix's pairs hold both values with their cosines for the vectors
  // that read them at the first value's phase: those need no cosines.
  // The others read them at each of their phases (a centre third's at pc).
  bool folded[N] = {}, paired[N] = {}, centre = false;
  if (const SpacePremix* pm = wave == 3 ? g.premix[k] : nullptr; pm && !pm->pairs.empty() && third)
  {
    centre = pm->thirdRead == SpacePremix::Third::Centre;
    if (!(centre && g.cosPhaseDynOn[k])) // a moving cosine phase is not the one mixed in
      for (int s = 0; s < N; ++s)
      {
        folded[s] = !apart[s] && !Any((centre ? pc.v[s] : p3.v[s]) != p1.v[s]);
        paired[s] = true;
      }
  }
  X f1 = zero, f2 = zero, f3 = zero, w0 = zero, w1 = zero, w2 = zero;
  for (int s = 0; s < N; ++s)
  {
    if (paired[s]) continue;
    f1.v[s] = PhaseFraction(p1.v[s]);
    w0.v[s] = cosOf(f1.v[s]);
    f2.v[s] = apart[s] ? PhaseFraction(p2.v[s]) : f1.v[s];
    w1.v[s] = apart[s] ? cosOf(f2.v[s]) : w0.v[s];
    if (third && !stackedThird && thirdAtFirst)
    {
      f3.v[s] = f1.v[s];
      w2.v[s] = w0.v[s];
    }
    else if (third && !stackedThird)
    {
      f3.v[s] = PhaseFraction(p3.v[s]);
      w2.v[s] = cosOf(f3.v[s]);
    }
  }

  if (wave == 3)
  {
    // A space table turns the three cosine reads into the wave.
    SpaceLanes pos[N];
    for (int s = 0; s < N; ++s)
      pos[s] = Timed ? SpaceAt(g, k, Load(counters + s * kWidth), ph.v[s])
                     : SpaceStep(g, k, o + s * kWidth, wrapped.m[s], ph.v[s]);
    bool allFolded = true;
    for (int s = 0; s < N; ++s) allFolded = allFolded && folded[s];
    if (!allFolded || !FoldedSpaceWave<N>(*g.premix[k], pos, p1, w0, w2))
      for (int s = 0; s < N; ++s)
      {
        if (paired[s] && !folded[s])
        {
          if (ApartSpaceWave(*g.premix[k], pos[s], p1.v[s], p2.v[s], centre ? pc.v[s] : p3.v[s], w0.v[s], w1.v[s],
                             w2.v[s])) [[likely]]
            continue;
          // Some lane falls outside the table: the cosines for the arrays' reads.
          w0.v[s] = cosOf(PhaseFraction(p1.v[s]));
          w1.v[s] = apart[s] ? cosOf(PhaseFraction(p2.v[s])) : w0.v[s];
          w2.v[s] = stackedThird ? zero.v[s] : thirdAtFirst ? w0.v[s] : cosOf(PhaseFraction(p3.v[s]));
        }
        const V c[3] = {w0.v[s], w1.v[s], w2.v[s]};
        const V p[3] = {p1.v[s], p2.v[s], p3.v[s]};
        V out[3]{};
        SpaceWave(*g.space[k], g.premix[k], pos[s], ab.v[s], mix.v[s], c, p, pc.v[s], apart[s], third, folded[s], out);
        w0.v[s] = out[0];
        w1.v[s] = out[1];
        w2.v[s] = out[2];
      }
    else
      w1 = w0;
  }
  else if (wave != 0)
  {
    // Drawn frames turn the three cosine reads into the wave. The amount is
    // a copy: a choice between references keeps both blends in memory.
    const X amount = wave == 2 ? mix : ab;
    W<N> out[3];
    if (frames)
      DrawnWaveAt<N>(g.frameSet[k], *frames, amount, w0, w1, w2, f1, f2, f3, apart, third, !cosines,
                     {noCells, thirdAtFirst}, out);
    else
      DrawnWave<N>(g.frameSet[k], wave == 2, ab, amount, {w0, w1, w2}, {f1, f2, f3}, apart, third, !cosines, out);
    w0 = out[0];
    w1 = out[1];
    w2 = out[2];
  }
  w[0] = w0;
  w[1] = w1;
  w[2] = w2;
}

// What a plain chunk holds through it, worked out once a slice instead of
// every sample: envelopes held on every lane, read and scaled by the key
// gains, held notes' phase steps, the wave blends and the reads they need,
// and which oscillators step within a turn on a held note (kStepped), lean
// besides without phase routes (kLean), and sines of those (kLeanSine),
// whose envelopes may move.
template <int N>
struct HeldValues
{
  W<N> env[kNumOscs], e[kNumOscs];
  D inc[kNumOscs][N][2];
  W<N> ab[kNumOscs], mix[kNumOscs];
  WaveNeeds needs[kNumOscs];
  DrawnFrames<N> frames[kNumOscs];
  uint8_t kind[kNumOscs];
};
enum OscKind : uint8_t
{
  kFull,
  kStepped,
  kLean,
  kLeanSine
};
// Whether every lane's phase and step lie in 0..1 (below 1), so a step
// passes at most one turn and needs no more than one subtraction.
template <int N>
ZEN_INLINE bool StepsWithinTurn(const GroupState& g, int o, int k, const D (&inc)[N][2])
{
  DM inside{};
  for (int s = 0; s < N; ++s)
    for (int half = 0; half < 2; ++half)
    {
      const int at = o + s * kWidth + half * kHalf;
      const D p = LoadD(g.phase[k] + at), i = inc[s][half];
      inside |= ~((p >= 0.0) & (p < 1.0) & (i >= 0.0) & (i < 1.0));
    }
  return !AnyD(inside);
}
// ahead: the phases are stepped ahead of the samples (see StepPhasesAhead),
// which checks a moving note's steps sample by sample.
template <int N>
ZEN_INLINE void HoldValues(const GroupState& g, int o, uint64_t live, HeldValues<N>& h, bool ahead = false)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (g.envHeld[k])
    {
      h.env[k] = LoadW<N>(g.envHold[k] + o);
      h.e[k] = h.env[k] * LoadW<N>(g.keyGain[k] + o);
    }
    // A fixed pitch holds its step whatever the note does, as StepPhase takes it.
    const bool heldNote = g.noteHeld;
    if (heldNote)
      for (int s = 0; s < N; ++s)
        for (int half = 0; half < 2; ++half)
        {
          const int at = o + s * kWidth + half * kHalf;
          h.inc[k][s][half] =
            g.fixed[k] ? LoadD(g.fixedInc[k] + at) : LoadD(g.noteHold + at) * LoadD(g.ratio[k] + at) * g.invRate;
        }
    // As Blend gives them while no route moves them.
    const auto clamp = [](V u) { return ClampV(u, 0.0, 2.0); };
    h.ab[k] = Each(LoadW<N>(g.mixAB[k] + o), clamp);
    h.mix[k] = Each(LoadW<N>(g.mixABC[k] + o), clamp);
    h.needs[k] = WaveNeedsOf<N>(g, k, h.ab[k], h.mix[k], LoadW<N>(g.cosineAmp[k] + o), live);
    h.needs[k].thirdAtFirst = ThirdAtFirst<N>(g, o, k);
    if (g.wave[k] == 1 || g.wave[k] == 2) DrawnFramesOf<N>(g.wave[k] == 2, h.ab[k], h.frames[k]);
    const bool stepped = g.on[k] && (heldNote ? StepsWithinTurn<N>(g, o, k, h.inc[k]) : ahead);
    const bool lean = stepped && !g.phaseDynOn[k] && !g.cosPhaseDynOn[k];
    h.kind[k] = !stepped ? kFull : !lean ? kStepped : g.wave[k] == 0 ? kLeanSine : kLean;
  }
}

// A few voices' chunk laid out in time: a vector holds a run of
// successive samples of each voice (see TimeLayout), a row the chunk's
// vectors one after the other. The phases are stepped one by one ahead, in
// the same double arithmetic as on a lane, a space table's frame counters
// with them; the envelope rows are the voices' lanes of the chunk's rows;
// l and r keep each sample's channels before the soft limit, for the Speed
// stages' last two samples. Four voices at most.
struct TimeRows
{
  static constexpr int kLength = kTimeLength;
  alignas(64) double phase[kNumOscs][kLength];
  alignas(64) float counter[kNumOscs][kLength];
  alignas(64) double env[kNumOscs][kLength];
  alignas(64) float l[kNumOscs][kLength];
  alignas(64) float r[kNumOscs][kLength];
  // For the cells (see CopyCellRows).
  alignas(64) float master[2][kLength];
  alignas(64) double smooth[kLength];
  // The routes that move, by route (see CopyRouteRows).
  alignas(64) float route[kNumModRoutes][kLength];
};

// One oscillator of lanes o.. for one sample; outs hold the pairs by channel.
// Lean: a plain chunk's lean oscillator (see HeldValues), its tests left out;
// Sine: a lean sine; Bare: a lean one without phase cells (its phases and
// their tests known at compile time). Timed: its samples laid out in time
// (see TimeRows), its phases stepped ahead; not Plain, its routes move.
template <int N, bool Plain, bool Lean = false, bool Sine = false, bool Bare = false, bool Timed = false>
ZEN_INLINE void RenderOsc(GroupState& g, int o, int k, const SampleCtx<N>& sx, W<N> (&outs)[2][kNumOscs],
                          W<N> (&lfoOuts)[2][kNumOscs], W<N> (&stripNow)[kNumOscs], const HeldValues<N>& held,
                          TimeRows* time = nullptr)
{
  using X = W<N>;
  const int ci = sx.ci;
  const X zero = SplatW<N>(0.0);
  static_assert((Plain || Timed || !Lean) && (Lean || !Sine) && (Lean || !Bare) && (Lean || !Timed));
  if (!Lean && !g.on[k])
  {
    outs[0][k] = outs[1][k] = zero;
    if (!Plain) lfoOuts[0][k] = lfoOuts[1][k] = zero;
    return;
  }
  const bool envHeld = g.envHeld[k];
  const X env = (Plain || Timed) && envHeld ? held.env[k]
                : Timed                     ? LoadW<N>(time->env[k] + ci)
                                            : LoadW<N>((envHeld ? g.envHold[k] : g.env[k][ci]) + o);
  const int at = voiceroute::kPerOsc * k;
  const uint8_t wave = Sine ? 0 : g.wave[k];

  // A bare oscillator's phases take no cells' inputs (PhasesOf adds zeros):
  // clearing them in memory cost a store of their size every sample.
  PhaseInputs<N> in;
  if constexpr (!Bare) in = PhaseCells<N, Plain>(g, o, k, sx, outs, lfoOuts);
  // Set and read only for space waves; zeroed so that gcc sees it set on every path.
  WM<N> wrapped{};
  const X ph = Timed ? LoadW<N>(time->phase[k] + ci)
                     : StepPhase<N, Plain, Lean>(g, o, k, ci, in, wrapped, Plain && g.noteHeld ? held.inc[k] : nullptr);
  const OscPhases<N> p = PhasesOf<N, Plain, Lean, Bare>(g, o, k, sx, ph, env, in);

  // Fixed levels are loaded where they are used: held through the wave reads, they crowd the registers.
  X sineAmp, cosineAmp;
  const bool levelsNow = !Plain && (g.levelsMove[k] || g.smooths[k].levels);
  if (!Plain && g.smooths[k].levels)
    SmoothedLevels<N>(g, o, sx, k, stripNow[k], sineAmp, cosineAmp);
  else if (!Plain && g.levelsMove[k])
    MovingLevels<N>(g, o, sx, k, stripNow[k], sineAmp, cosineAmp);

  X ab = zero, mix = zero;
  if (Plain)
  {
    if (wave != 0) ab = held.ab[k];
    if (wave >= 2) mix = held.mix[k];
  }
  else if (wave != 0)
  {
    ab = Blend<N, Plain>(g, o, sx, g.mixAB[k], g.mixABDyn[k], at + 4, g.smooths[k].ab, g.mixABD[k], g.mixABDynD[k]);
    if (wave >= 2)
      mix =
        Blend<N, Plain>(g, o, sx, g.mixABC[k], g.mixABCDyn[k], at + 5, g.smooths[k].mix, g.mixABCD[k], g.mixABCDynD[k]);
  }
  X w[3];
  const WaveNeeds needs =
    Sine    ? WaveNeeds{true, held.needs[k].third, held.needs[k].thirdAtFirst}
    : Plain ? held.needs[k]
            : WaveNeedsOf<N>(g, k, ab, mix, levelsNow ? cosineAmp : LoadW<N>(g.cosineAmp[k] + o), sx.live);
  ReadWaves<N, Sine, Bare, Timed>(g, o, k, ph, wrapped, p, ab, mix, needs, Plain ? &held.frames[k] : nullptr, w,
                                  Timed ? time->counter[k] + ci : nullptr);

  if (!levelsNow)
  {
    sineAmp = LoadW<N>(g.sineAmp[k] + o);
    cosineAmp = LoadW<N>(g.cosineAmp[k] + o);
  }
  const X e = Plain && envHeld ? held.e[k] : env * LoadW<N>(g.keyGain[k] + o);
  if (!Plain && g.isLFO[k])
  {
    lfoOuts[0][k] = (w[0] + w[1]) * 0.5 * sineAmp * e;
    lfoOuts[1][k] = w[2] * cosineAmp * e;
  }
  else if (!Plain)
    lfoOuts[0][k] = lfoOuts[1][k] = zero;
  X l, r;
  // Through the cosine modulation's test even where it is off: the branch
  // decides which products the compiler fuses, so every path sounds the same.
  OscChannels<N, Plain>(g, o, k, sx, sineAmp, cosineAmp, w, e, l, r);
  if constexpr (Timed)
  {
    StoreW<N>(time->l[k] + ci, l);
    StoreW<N>(time->r[k] + ci, r);
    if (g.stages[k] > 0) SoftLimit(l, r);
  }
  else
    SpeedSection<N, Plain>(g, o, k, ci, env, l, r);
  AmpCells<N, Plain>(g, o, k, sx, outs, l, r);
  outs[0][k] = Each(l, Bound);
  outs[1][k] = Each(r, Bound);
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
