// The oscillators of up to 32 voices, one lane each, sample by sample: the
// voices' only sample loop. The lanes compute in single precision (twice the
// lanes per vector) with fused multiply-adds where the processor has them;
// the phase steps in double, so pitch stays exact. The tests' plain per-voice
// loop in double (tests/engine/VoiceLoopOracle.cpp) checks every copy within
// a tolerance far below hearing.
// Included once per instruction set, with ZEN_GROUP_ISA naming its
// namespace; its pieces, each inline in this copy:
//   VoiceGroupKernelLanes.h       the vectors and their arithmetic
//   VoiceGroupKernelPointReads.h  cubic reads at each lane's own point
//   VoiceGroupKernelDrawnWave.h   the "Table" and "Morph" waves
//   VoiceGroupKernelSpaceWave.h   the "Space" wave and its premixes
//   VoiceGroupKernelRoutes.h      routes, smoothing, levels and blends
//   VoiceGroupKernelMatrix.h      the phase and amplitude cells
//   VoiceGroupKernelPhase.h       the phase's steps and offsets
//   VoiceGroupKernelOutput.h      the channels, Speed section and limits
//   VoiceGroupKernelOsc.h         one oscillator for one sample
// Here, the chunk's sample loop over slices of lanes.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/VoiceGroupKernelOsc.h"
#include "engine/VoiceGroupKernelRestart.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
template <int N>
ZEN_INLINE void SumPairs(const W<N> (&outs)[2][kNumOscs], W<N> (&sum)[kNumOscs])
{
  for (int j = 0; j < kNumOscs; ++j) sum[j] = outs[0][j] + outs[1][j];
}

// Oscillator k by its kind: a plain chunk's lean oscillators take their own
// copies (see HeldValues), those without phase cells (a held chord's
// default) copies of their own again.
template <int N, bool Plain>
ZEN_INLINE void RenderOscOf(GroupState& g, int o, int k, const SampleCtx<N>& sx, W<N> (&outs)[2][kNumOscs],
                            W<N> (&lfoOuts)[2][kNumOscs], W<N> (&stripNow)[kNumOscs], const HeldValues<N>& held)
{
  const bool bare = g.phaseCount[k] == 0;
  if (Plain && held.kind[k] == kLeanSine && bare)
    RenderOsc<N, Plain, Plain, Plain, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
  else if (Plain && held.kind[k] == kLeanSine)
    RenderOsc<N, Plain, Plain, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
  else if (Plain && held.kind[k] == kLean && bare)
    RenderOsc<N, Plain, Plain, false, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
  else if (Plain && held.kind[k] == kLean)
    RenderOsc<N, Plain, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
  else
    RenderOsc<N, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
}

// A plain single-vector slice (a few voices) runs each oscillator through a
// copy of its own, so its arrays' offsets are constants instead of pointers
// stepped on the stack.
template <int N, int... I>
ZEN_INLINE void RenderOscsDown(GroupState& g, int o, const SampleCtx<N>& sx, W<N> (&outs)[2][kNumOscs],
                               W<N> (&lfoOuts)[2][kNumOscs], W<N> (&stripNow)[kNumOscs], const HeldValues<N>& held,
                               std::integer_sequence<int, I...>)
{
  (RenderOscOf<N, true>(g, o, kNumOscs - 1 - I, sx, outs, lfoOuts, stripNow, held), ...);
}

// Whether each oscillator of a plain chunk can run the whole chunk through
// before the next: no cell reads another's output, and every oscillator
// that sounds is lean and bare (see RenderOscOf).
template <int N>
ZEN_INLINE bool OscsApart(const GroupState& g, const HeldValues<N>& held)
{
  for (int k = 0; k < kNumOscs; ++k)
    if (HasCells(g, k) || (g.on[k] && held.kind[k] != kLean && held.kind[k] != kLeanSine)) return false;
  return true;
}

// Oscillator k of such a chunk through all its samples, its outputs added
// into the chunk's sums: its values stay in registers from sample to
// sample, where the six side by side spill them.
template <int N, bool Sine>
ZEN_INLINE void RenderOscThroughChunk(GroupState& g, int o, int k, SampleCtx<N>& sx, W<N> (&outs)[2][kNumOscs],
                                      W<N> (&lfoOuts)[2][kNumOscs], W<N> (&stripNow)[kNumOscs],
                                      const HeldValues<N>& held)
{
  const bool summed = g.summed[k], restarts = g.restartInChunk[k];
  for (int ci = 0; ci < g.frames; ++ci)
  {
    sx.ci = ci;
    // A restart clears only its own oscillator's state.
    if (restarts) RestartOsc<N>(g, o, ci, k, outs, lfoOuts);
    RenderOsc<N, true, true, Sine, true>(g, o, k, sx, outs, lfoOuts, stripNow, held);
    if (!summed) continue;
    W<N> left = LoadW<N>(g.outL[ci] + o), right = LoadW<N>(g.outR[ci] + o);
    left += stripNow[k] * outs[0][k];
    right += stripNow[k] * outs[1][k];
    StoreW<N>(g.outL[ci] + o, left);
    StoreW<N>(g.outR[ci] + o, right);
  }
}

// The chunk's samples oscillator by oscillator (see OscsApart); the sums
// add the oscillators in the order the sample loop adds them.
template <int N>
ZEN_INLINE void RenderOscsApart(GroupState& g, int o, W<N> (&outs)[2][kNumOscs], W<N> (&lfoOuts)[2][kNumOscs],
                                W<N> (&stripNow)[kNumOscs], const HeldValues<N>& held)
{
  SampleCtx<N> sx;
  sx.live = LiveLanes<N>(g.lanes, o);
  const W<N> zero = SplatW<N>(0.0);
  for (int ci = 0; ci < g.frames; ++ci)
  {
    StoreW<N>(g.outL[ci] + o, zero);
    StoreW<N>(g.outR[ci] + o, zero);
  }
  for (int k = 0; k < kNumOscs; ++k)
    if (!g.on[k])
      outs[0][k] = outs[1][k] = zero;
    else if (held.kind[k] == kLeanSine)
      RenderOscThroughChunk<N, true>(g, o, k, sx, outs, lfoOuts, stripNow, held);
    else
      RenderOscThroughChunk<N, false>(g, o, k, sx, outs, lfoOuts, stripNow, held);
}

// The chunk's samples on lanes o... A plain chunk runs its lean oscillators
// (see HeldValues) through their own copies. One loop serves chunks with and
// without them: a loop of its own for the latter fuses other products.
template <int N, bool Plain>
ZEN_INLINE void RenderSamples(GroupState& g, int o, W<N> (&outs)[2][kNumOscs], W<N> (&lfoOuts)[2][kNumOscs],
                              W<N> (&stripNow)[kNumOscs], const HeldValues<N>& held, bool anyRestart)
{
  // Only in the widest copy: with half its registers, the AVX2 copy ran
  // slower so, for all its fewer instructions.
  if constexpr (Plain && kRegisterBytes == 64)
    if (OscsApart<N>(g, held))
    {
      RenderOscsApart<N>(g, o, outs, lfoOuts, stripNow, held);
      return;
    }
  SampleCtx<N> sx;
  sx.live = LiveLanes<N>(g.lanes, o);
  for (int ci = 0; ci < g.frames; ++ci)
  {
    sx.ci = ci;
    sx.master[0] = SplatW<N>(static_cast<float>(g.master[0][ci]));
    sx.master[1] = SplatW<N>(static_cast<float>(g.master[1][ci]));
    // The amounts' routes read the outputs before a restart clears them.
    if (!Plain && g.keepPrevSum)
    {
      SumPairs<N>(outs, sx.prevSum);
      for (int j = 0; j < kNumOscs; ++j) StoreW<N>(g.prevSum[j] + o, sx.prevSum[j]);
    }
    // A plain chunk smooths only its cells.
    if (g.smoothing) sx.f = LoadW<N>(g.smoothFactor[ci] + o);
    if (!Plain && g.cellsMove)
    {
      if (g.anyOscLaw) SumPairs<N>(outs, sx.prevSum);
      sx.fm = MovingAmount<N>(g, o, sx, g.fmMaster, g.fmDyn, voiceroute::kFmDyn, g.fmMasterD);
      sx.am = MovingAmount<N>(g, o, sx, g.amMaster, g.amDyn, voiceroute::kAmDyn, g.amMasterD);
    }
    if (anyRestart) Restarts<N>(g, o, ci, outs, lfoOuts);
    if (!Plain && g.anyOscLaw) SumPairs<N>(outs, sx.prevSum);
    if constexpr (Plain && N == 1)
      RenderOscsDown<N>(g, o, sx, outs, lfoOuts, stripNow, held, std::make_integer_sequence<int, kNumOscs>{});
    else
      for (int k = kNumOscs - 1; k >= 0; --k) RenderOscOf<N, Plain>(g, o, k, sx, outs, lfoOuts, stripNow, held);
    W<N> left = SplatW<N>(0.0), right = SplatW<N>(0.0);
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.summed[k]) continue;
      left += stripNow[k] * outs[0][k];
      right += stripNow[k] * outs[1][k];
    }
    StoreW<N>(g.outL[ci] + o, left);
    StoreW<N>(g.outR[ci] + o, right);
  }
}

// Lanes o .. o + N x kWidth through the chunk. Plain: the chunk holds
// still (see PlainChunk), so its copy leaves out every test of what moves.
template <int N, bool Plain>
ZEN_INLINE void RenderSlice(GroupState& g, int o)
{
  W<N> outs[2][kNumOscs], lfoOuts[2][kNumOscs], stripNow[kNumOscs];
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k)
    {
      outs[ch][k] = LoadW<N>(g.oscOut[ch][k] + o);
      // Without LFOs every oscillator's LFO pair is 0 from the first sample on.
      lfoOuts[ch][k] = Plain ? SplatW<N>(0.0) : LoadW<N>(g.lfoOut[ch][k] + o);
    }
  for (int k = 0; k < kNumOscs; ++k) stripNow[k] = LoadW<N>(g.stripLevel[k] + o);

  const bool anyRestart = AnyRestart(g);
  // Only a plain chunk reads it, and only what HoldValues sets: zeroing
  // its kilobytes cost a string store a slice.
  HeldValues<N> held;
  if constexpr (Plain) HoldValues<N>(g, o, LiveLanes<N>(g.lanes, o), held);
  RenderSamples<N, Plain>(g, o, outs, lfoOuts, stripNow, held, anyRestart);

  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k)
    {
      StoreW<N>(g.oscOut[ch][k] + o, outs[ch][k]);
      StoreW<N>(g.lfoOut[ch][k] + o, lfoOuts[ch][k]);
    }
  if (!Plain)
    for (int k = 0; k < kNumOscs; ++k)
      if (g.levelsMove[k] || g.smooths[k].levels) StoreW<N>(g.stripLevel[k] + o, stripNow[k]);
}

// Whether any of n bytes from p is not zero, eight at a time.
ZEN_INLINE bool AnyByteSet(const void* p, size_t n)
{
  const auto* b = static_cast<const unsigned char*>(p);
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
  {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= b[i];
  return any != 0;
}

// Whether nothing in the chunk moves or smooths but matrix cells and the
// routes an oscillator reads sample by sample (its levels, phases and
// blends, or amounts no cell reads), no route reads the outputs, no LFO runs
// and every Speed section follows at once.
bool MovesOnlyRoutes(const GroupState& g)
{
  if (g.anyOscLaw || g.keepPrevSum) return false;
  // Every oscillator's flags at once, as the bytes that hold them: the tests
  // rarely stop early.
  static_assert(sizeof(GroupState::OscSmooths) == 7 && sizeof(bool) == 1);
  if (AnyByteSet(g.isLFO, sizeof g.isLFO) || AnyByteSet(g.lfoLock, sizeof g.lfoLock) ||
      AnyByteSet(g.speedInVoice, sizeof g.speedInVoice) || AnyByteSet(g.smooths, sizeof g.smooths))
    return false;
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (g.cellsMove && HasCells(g, k)) return false;
    for (int n = 0; n < g.phaseCount[k]; ++n)
      if (g.phaseCells[k][n].lfo) return false;
  }
  return true;
}

// Whether nothing in the chunk moves or smooths but matrix cells (see
// MovesOnlyRoutes): what a held note plays (a lane may restart, a knob may
// turn a cell).
bool PlainChunk(const GroupState& g)
{
  if (g.cellsMove || g.anyRouteMoves) return false;
  for (int k = 0; k < kNumOscs; ++k)
    if (g.levelsMove[k]) return false;
  return MovesOnlyRoutes(g);
}

// A general slice of each width in a function of its own: inlined side by
// side in one, the three copies share one frame and one register allocation,
// and the rare paths of one crowd the others.
template <int N, bool Plain>
[[gnu::noinline]] void RenderSliceApart(GroupState& g, int o)
{
  RenderSlice<N, Plain>(g, o);
}

template <bool Plain>
void RenderSlices(GroupState& g)
{
  // Four vectors at a time while the voices fill them, then two, then one;
  // lanes past the last voice are not rendered beyond that.
  int o = 0;
  // (Four vectors only where the lanes can fill more than two: the widest
  // copy's four would stand unused and cost minutes of every build.)
  if constexpr (kLanes > 2 * kWidth)
    for (; g.lanes - o > 2 * kWidth; o += 4 * kWidth) RenderSliceApart<4, Plain>(g, o);
  for (; g.lanes - o > kWidth; o += 2 * kWidth) RenderSliceApart<2, Plain>(g, o);
  for (; o < g.lanes; o += kWidth) RenderSliceApart<1, Plain>(g, o);
}
} // namespace

void RenderChunk(GroupState& g)
{
  if (PlainChunk(g))
    RenderSlices<true>(g);
  else
    RenderSlices<false>(g);
}
} // namespace voicegroup::ZEN_GROUP_ISA
