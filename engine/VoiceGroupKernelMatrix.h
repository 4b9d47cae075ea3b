// The two matrices on every lane: the phase cells (FM, from the oscillators'
// last outputs, the master and the LFOs) and the amplitude cells (AM, ring
// and pong), with their amounts fixed or moving.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/MatrixCells.h"
#include "engine/VoiceGroupKernelRoutes.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// matrixcell::PhaseScaled on every lane.
ZEN_INLINE V PhaseScaled(uint8_t scale, V u)
{
  switch (scale)
  {
    case matrixcell::kScaleTenth: return 0.1f * u;
    case matrixcell::kScaleTen: return 10.0f * u;
    case matrixcell::kScaleSqrt:
    {
      const V s = Sqrt(Abs(u));
      return Select(u < 0.0f, Neg(s), s);
    }
    case matrixcell::kScaleISqrt:
    {
      const V a = Abs(u);
      const V s = Sqrt(1.0f - a); // NaN past 1, where the sign is taken instead
      const V sign = Select(u < 0.0f, Splat(-1.0f), Splat(1.0f));
      return Select(a <= 1.0f, sign * (1.0f - s), sign);
    }
    default: return u;
  }
}

// A lane-wise value of the group: the same for every lane, or each its own.
template <int N>
ZEN_INLINE W<N> Lanewise(bool uniform, const float* lanes, int o)
{
  return uniform ? SplatW<N>(lanes[0]) : LoadW<N>(lanes + o);
}

template <int N>
ZEN_INLINE const W<N>& Source(const W<N>* outs, const W<N>& master, int source)
{
  return source < kNumOscs ? outs[source] : master;
}

// A cell's figure as it lies on every lane (see OnEveryLane).
template <int N, typename T>
ZEN_INLINE W<N> EveryLaneW(const OnEveryLane<T>& x)
{
  static_assert(sizeof(V) <= sizeof x.lanes);
  V one;
  std::memcpy(&one, x.lanes, sizeof one);
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = one;
  return r;
}

// An amplitude cell whose amount moves: matrixcell::MakeAmpCell and its gain
// on lanes o.., for the amount a (the cell's value times the AM amount, clamped).
template <int N>
ZEN_INLINE W<N> MovingAmpGain(uint8_t mode, const W<N>& a, const W<N>& x, const W<N>& m)
{
  W<N> r;
  for (int s = 0; s < N; ++s)
  {
    const V as = a.v[s], ms = m.v[s];
    if (mode == matrixcell::kModePong)
    {
      const V xs = x.v[s];
      const M same = ((xs > 0.0) & (ms > 0.0)) | ((xs < 0.0) & (ms < 0.0));
      const M opposite = ((xs > 0.0) & (ms < 0.0)) | ((xs < 0.0) & (ms > 0.0));
      const M damp = ((as > 0.0) & same) | ((as < 0.0) & opposite);
      r.v[s] = Select(damp, 1.0 - Abs(as) * Abs(ms), Splat(1.0));
    }
    else if (mode == matrixcell::kModeAM)
    {
      const M up = as > 0.0;
      r.v[s] = Select(up, 1.0 - as, Splat(1.0)) + Select(up, as, Neg(Abs(as))) * Abs(ms);
    }
    else
      r.v[s] = (1.0 - Abs(as)) + as * ms;
  }
  return r;
}

// An AM or Ring cell's gain base + slope x m, where the mask keeps m's sign
// bit or clears it (the source's magnitude).
template <int N>
ZEN_INLINE W<N> MaskedGain(const W<N>& base, const W<N>& slope, M mask, const W<N>& m)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = base.v[s] + slope.v[s] * (V)((M)m.v[s] & mask);
  return r;
}

// The gain of an amplitude cell on lanes o.. of every vector.
template <int N>
ZEN_INLINE W<N> AmpGain(const AmpCellLanes& c, int o, const W<N>& x, const W<N>& m)
{
  if (c.mode == matrixcell::kModePong) return MovingAmpGain<N>(c.mode, Lanewise<N>(c.uniform, c.a, o), x, m);
  return MaskedGain<N>(Lanewise<N>(c.uniform, c.base, o), Lanewise<N>(c.uniform, c.slope, o),
                       M{} + static_cast<int32_t>(c.sourceMask), m);
}

// A plain phase cell on a channel's sum. Smooth: some cell of the
// oscillator smooths, and this sample's amount is the general loop's.
template <int N, bool Smooth>
ZEN_INLINE void AddPlainPhase(const PlainPhaseCell& c, const SampleCtx<N>& sx, const W<N>& u1, const W<N>& u2, W<N>& s1,
                              W<N>& s2)
{
  W<N> a = SplatW<N>(c.a);
  if (Smooth && c.smooths) a += SplatW<N>(c.d) * sx.f;
  // Fused as written (see MulAdd): left to the compiler, the master's
  // product after an oscillator's own (two splats on the lanes) was made
  // apart from its sum, and fused where the samples lie side by side.
  s1 = MulAdd<N>(a, u1, s1);
  s2 = MulAdd<N>(a, u2, s2);
}

// A plain amplitude cell on both channels: AmpGain's AM and Ring gain, or
// while the cell smooths the general loop's gain at this sample's amount.
template <int N, bool Smooth>
ZEN_INLINE void ApplyPlainAmp(const PlainAmpCell& c, const SampleCtx<N>& sx, const W<N>& m1, const W<N>& m2, W<N>& l,
                              W<N>& r)
{
  if (Smooth && c.smooths)
  {
    const W<N> a = Each(SplatW<N>(c.a) + SplatW<N>(c.d) * sx.f, [](V u) { return ClampV(u, -1.0, 1.0); });
    l *= MovingAmpGain<N>(c.mode, a, l, m1);
    r *= MovingAmpGain<N>(c.mode, a, r, m2);
    return;
  }
  const W<N> base = EveryLaneW<N>(c.baseLanes), slope = EveryLaneW<N>(c.slopeLanes);
  M mask;
  std::memcpy(&mask, c.maskLanes.lanes, sizeof mask);
  l *= MaskedGain<N>(base, slope, mask, m1);
  r *= MaskedGain<N>(base, slope, mask, m2);
}

// Whether a lone vector's cells run unrolled (see PlainCellsOn): in the AVX2
// copies; the baseline copy's unrolled cells spilled more and ran slower.
#if defined(__AVX2__)
constexpr bool kUnrollLoneCells = true;
#else
constexpr bool kUnrollLoneCells = false;
#endif

// An oscillator's plain cells of one matrix, each on its source's output
// pair: Cell is AddPlainPhase or ApplyPlainAmp, on the pair a, b. The first
// oscCells come from oscillators (bit j of `sources`: one from oscillator
// j), a master cell after them. Unrolled: only a lone vector's cells that
// do not smooth, where the loop costs most (unrolled on wider slices, or in
// the smoothing copies too, the kernels grew and ran slower).
template <int N, auto Cell, bool Unrolled, typename Cells>
ZEN_INLINE void PlainCellsOn(const Cells* cells, int oscCells, unsigned sources, int count, const SampleCtx<N>& sx,
                             const W<N> (&outs)[2][kNumOscs], W<N>& a, W<N>& b)
{
  if constexpr (Unrolled)
  {
    // On the sources, each source's outputs stand at a place fixed in the
    // code. The pair is worked on as locals, which stay in registers through
    // the branches (the references went to memory and back at every cell).
    W<N> x = a, y = b;
#pragma GCC unroll 6
    for (int j = 0; j < kNumOscs; ++j)
      if (sources & (1u << j)) Cell(*cells++, sx, outs[0][j], outs[1][j], x, y);
    if (oscCells < count) Cell(*cells, sx, sx.master[0], sx.master[1], x, y);
    a = x;
    b = y;
  }
  else
  {
    for (int n = 0; n < oscCells; ++n) Cell(cells[n], sx, outs[0][cells[n].source], outs[1][cells[n].source], a, b);
    if (oscCells < count) Cell(cells[oscCells], sx, sx.master[0], sx.master[1], a, b);
  }
}

// Whether oscillator k has cells of either kind.
ZEN_INLINE bool HasCells(const GroupState& g, int k) { return g.phaseCount[k] != 0 || g.ampCount[k] != 0; }

// The phase cells into oscillator k on lanes o..: each channel's phase input,
// and the LFOs' input to the rate where some LFO feeds it.
template <int N>
struct PhaseInputs
{
  W<N> s1, s2, lfoFm;
  bool lfoRate;
};
template <int N, bool Plain>
ZEN_INLINE PhaseInputs<N> PhaseCells(const GroupState& g, int o, int k, const SampleCtx<N>& sx,
                                     const W<N> (&outs)[2][kNumOscs], const W<N> (&lfoOuts)[2][kNumOscs])
{
  using X = W<N>;
  const X zero = SplatW<N>(0.0);
  if (g.phaseCount[k] == 0) return {zero, zero, zero, false};
  const X(&master)[2] = sx.master;
  X s1 = zero, s2 = zero, lfoFm = zero;
  bool lfoRate = false;
  if ((Plain || !g.cellsMove) && g.plainCells.phase[k])
  {
    const PlainPhaseCell* cells = g.plainCells.phaseCells[k];
    const int from = g.plainCells.phaseFromOscs[k];
    const unsigned sources = g.plainCells.phaseSources[k];
    if (g.smoothing && g.plainCells.phaseSmooths[k])
      PlainCellsOn<N, AddPlainPhase<N, true>, false>(cells, from, sources, g.phaseCount[k], sx, outs, s1, s2);
    else
      PlainCellsOn<N, AddPlainPhase<N, false>, N == 1 && kUnrollLoneCells>(cells, from, sources, g.phaseCount[k], sx,
                                                                           outs, s1, s2);
    return {s1, s2, lfoFm, lfoRate};
  }
  const bool smoothing = g.smoothing;
  const PhaseCellLanes* phaseCells = g.phaseCells[k];
  for (int n = 0; n < g.phaseCount[k]; ++n)
  {
    const PhaseCellLanes& c = phaseCells[n];
    X a = Lanewise<N>(c.uniform, c.a, o);
    if (smoothing && c.smooths) a += Lanewise<N>(c.uniform, c.d, o) * sx.f;
    if (!Plain && g.cellsMove) a = a * sx.fm;
    if (!Plain && c.lfo)
    {
      // An LFO's first channel moves the rate, its second the two phases apart.
      const uint8_t scale = c.scale;
      lfoFm += a * Each(lfoOuts[0][c.source], [scale](V u) { return PhaseScaled(scale, u); });
      const X v2 = a * Each(lfoOuts[1][c.source], [scale](V u) { return PhaseScaled(scale, u); });
      s1 += v2;
      s2 -= v2;
      lfoRate = true;
      continue;
    }
    const X& u1 = Source<N>(outs[0], master[0], c.source);
    const X& u2 = Source<N>(outs[1], master[1], c.source);
    // Fused as written, as the plain cells are (see AddPlainPhase).
    if (c.scale == matrixcell::kScaleOne)
    {
      s1 = MulAdd<N>(a, u1, s1);
      s2 = MulAdd<N>(a, u2, s2);
    }
    else
    {
      const uint8_t scale = c.scale;
      s1 = MulAdd<N>(a, Each(u1, [scale](V u) { return PhaseScaled(scale, u); }), s1);
      s2 = MulAdd<N>(a, Each(u2, [scale](V u) { return PhaseScaled(scale, u); }), s2);
    }
  }
  return {s1, s2, lfoFm, lfoRate};
}

// The amplitude cells on oscillator k's channels l and r.
template <int N, bool Plain>
ZEN_INLINE void AmpCells(const GroupState& g, int o, int k, const SampleCtx<N>& sx, const W<N> (&outs)[2][kNumOscs],
                         W<N>& l, W<N>& r)
{
  using X = W<N>;
  if (g.ampCount[k] == 0) return;
  const X(&master)[2] = sx.master;
  if ((Plain || !g.cellsMove) && g.plainCells.amp[k])
  {
    const PlainAmpCell* cells = g.plainCells.ampCells[k];
    const int from = g.plainCells.ampFromOscs[k];
    const unsigned sources = g.plainCells.ampSources[k];
    if (g.smoothing && g.plainCells.ampSmooths[k])
      PlainCellsOn<N, ApplyPlainAmp<N, true>, false>(cells, from, sources, g.ampCount[k], sx, outs, l, r);
    else
      PlainCellsOn<N, ApplyPlainAmp<N, false>, N == 1 && kUnrollLoneCells>(cells, from, sources, g.ampCount[k], sx,
                                                                           outs, l, r);
    return;
  }
  const AmpCellLanes* ampCells = g.ampCells[k];
  const bool smoothing = g.smoothing;
  // A lane whose cell and amounts hold while others move takes the gain a
  // plain chunk gives it (its cells were scaled at the load).
  const auto gains = [&](const AmpCellLanes& c, const X& a, bool anyHeld, WM<N> held) {
    const X& m1 = Source<N>(outs[0], master[0], c.source);
    const X& m2 = Source<N>(outs[1], master[1], c.source);
    X gl = MovingAmpGain<N>(c.mode, a, l, m1), gr = MovingAmpGain<N>(c.mode, a, r, m2);
    if (anyHeld && c.smooths)
    {
      const X d = Lanewise<N>(c.uniform, c.d, o);
      M any{};
      for (int s = 0; s < N; ++s)
      {
        held.m[s] &= d.v[s] == 0.0f;
        any |= held.m[s];
      }
      anyHeld = Any(any);
    }
    if (anyHeld)
    {
      gl = SelectHeld<N>(held, AmpGain<N>(c, o, l, m1), gl);
      gr = SelectHeld<N>(held, AmpGain<N>(c, o, r, m2), gr);
    }
    l *= gl;
    r *= gr;
  };
  if (!Plain && g.cellsMove)
  {
    WM<N> mastersHeld{};
    const bool anyMastersHeld =
      smoothing && !g.amountsMove && HeldLanes<N>(o, {&g.amMasterD, &g.fmMasterD}, mastersHeld);
    for (int n = 0; n < g.ampCount[k]; ++n)
    {
      const AmpCellLanes& c = ampCells[n];
      X a = Lanewise<N>(c.uniform, c.a, o);
      if (c.smooths) a += Lanewise<N>(c.uniform, c.d, o) * sx.f;
      a = Each(a * sx.am, [](V u) { return ClampV(u, -1.0, 1.0); });
      gains(c, a, anyMastersHeld, mastersHeld);
    }
  }
  else
    for (int n = 0; n < g.ampCount[k]; ++n)
    {
      const AmpCellLanes& c = ampCells[n];
      if (smoothing && c.smooths)
      {
        // Scaled by the AM amount already; clamped at each sample's value.
        const X a = Each(Lanewise<N>(c.uniform, c.a, o) + Lanewise<N>(c.uniform, c.d, o) * sx.f,
                         [](V u) { return ClampV(u, -1.0, 1.0); });
        WM<N> all;
        for (int s = 0; s < N; ++s) all.m[s] = ~M{};
        gains(c, a, !c.uniform, all);
        continue;
      }
      l *= AmpGain<N>(c, o, l, Source<N>(outs[0], master[0], c.source));
      r *= AmpGain<N>(c, o, r, Source<N>(outs[1], master[1], c.source));
    }
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
