// A few voices fill a few lanes of a vector and pay for all of them. In a
// chunk where nothing moves but the routes of levels, phases and blends, and
// whose matrix cells feed each oscillator only from those rendered before it
// in the same sample (a stack) or from itself, nothing carries from one
// sample to the next but the phases and an oscillator's own output, so the
// lanes can hold successive samples instead (the moving routes' rows laid
// out alike):
// each voice takes a slot of T lanes, the phases step ahead one by one in
// double, exactly as on a lane, and the oscillators run through the same
// code as on lanes, T samples of every voice a vector. A chunk that doesn't
// fit goes to the lanes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/RouteRowCopies.h"
#include "engine/VoiceGroupKernelChunk.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// The slots of a vector for a group's voices (one, two or four), or 0 where
// each voice's slot would hold fewer than two samples.
int SlotsFor(int voices)
{
  const int slots = voices == 1 ? 1 : voices == 2 ? 2 : voices <= 4 ? 4 : 0;
  return slots > 0 && kWidth / slots >= 2 ? slots : 0;
}

// Whether oscillator k's cells of one matrix fit a run of samples side by
// side: plain, each from an oscillator rendered before it (a higher one),
// from the master or from itself (see RunFedOscInTime). A cell from a lower
// oscillator reads that one's sample before, which the run does not have.
template <typename Cell>
bool CellsFit(bool plain, const Cell* cells, int count, int k)
{
  if (count == 0) return true;
  if (!plain) return false;
  for (int n = 0; n < count; ++n)
    if (cells[n].source < k) return false;
  return true;
}

// Whether one of oscillator k's cells reads its own output.
template <typename Cell>
bool FeedsItself(const Cell* cells, int count, int k)
{
  for (int n = 0; n < count; ++n)
    if (cells[n].source == k) return true;
  return false;
}
ZEN_INLINE bool FeedsItself(const GroupState& g, int k)
{
  const PlainCells& plain = g.plainCells;
  return FeedsItself(plain.phaseCells[k], g.phaseCount[k], k) || FeedsItself(plain.ampCells[k], g.ampCount[k], k);
}

// How a chunk runs in time: not at all, plain, or with routes moving (see
// MovesOnlyRoutes): no restart, its cells (if any) from above or from itself.
enum class TimeFit
{
  kNone,
  kPlain,
  kMoving
};
TimeFit TimeFitOf(const GroupState& g)
{
  if (SlotsFor(g.lanes) == 0) return TimeFit::kNone;
  const TimeFit fit = PlainChunk(g) ? TimeFit::kPlain : MovesOnlyRoutes(g) ? TimeFit::kMoving : TimeFit::kNone;
  const PlainCells& plain = g.plainCells;
  for (int k = 0; k < kNumOscs && fit != TimeFit::kNone; ++k)
    if (!CellsFit(plain.phase[k], plain.phaseCells[k], g.phaseCount[k], k) ||
        !CellsFit(plain.amp[k], plain.ampCells[k], g.ampCount[k], k))
      return TimeFit::kNone;
  return fit;
}

// Each slot's voice on every lane of its slot, for what a lean oscillator
// reads by lane (a slot past the voices keeps what its lane held), and back.
template <int Slots, typename T>
ZEN_INLINE void Spread(T* lanes)
{
  constexpr int span = kWidth / Slots;
  if constexpr (Slots == 1 && sizeof(T) == sizeof(float))
    Store(lanes, Splat(lanes[0]));
  else if constexpr (Slots == 1)
  {
    const D first = D{} + lanes[0];
    StoreD(lanes, first);
    StoreD(lanes + kHalf, first);
  }
  else
  {
    T v[Slots];
    for (int s = 0; s < Slots; ++s) v[s] = lanes[s];
    for (int s = 0; s < Slots; ++s)
      for (int j = 0; j < span; ++j) lanes[s * span + j] = v[s];
  }
}
template <int Slots, typename T>
ZEN_INLINE void Gather(T* lanes)
{
  constexpr int span = kWidth / Slots;
  for (int s = 1; s < Slots; ++s) lanes[s] = lanes[s * span];
}
template <typename F>
ZEN_INLINE void ForEachSpreadRow(GroupState& g, F f)
{
  f(g.noteHold);
  for (int k = 0; k < kNumOscs; ++k)
  {
    for (double* lanes : {g.envHold[k], g.ratio[k], g.fixedInc[k], g.phase[k]}) f(lanes);
    for (float* lanes : {g.phaseAdd[k], g.cosPhase[k], g.sineAmp[k], g.cosineAmp[k], g.cosineMod[k], g.keyGain[k],
                         g.stripLevel[k], g.mixAB[k], g.mixABC[k]})
      f(lanes);
  }
}
// And what the routes move.
template <typename F>
ZEN_INLINE void ForEachMovingRow(GroupState& g, F f)
{
  for (int k = 0; k < kNumOscs; ++k)
    for (float* lanes : {g.phaseDyn[k], g.phaseDynRoute[k], g.cosPhaseDyn[k], g.cosPhaseDynAdd[k], g.strip[k],
                         g.stripLo[k], g.stripHi[k], g.sine[k], g.sineDyn[k], g.cosine[k], g.cosineDyn[k], g.cosSign[k],
                         g.mixABDyn[k], g.mixABCDyn[k]})
      f(lanes);
}

// A frame counter's step on a sample, as SpaceStep takes it: a fresh one
// (-1) starts at init; a wrap counts a frame, past the last into the cross-fade.
float StepFrameCounter(const SpaceLoop& loop, float cnt, bool wrapped, float init)
{
  if (cnt < 0.0f) return init;
  if (!wrapped) return cnt;
  cnt = cnt + 1.0f;
  return cnt >= loop.frames ? loop.xfadeFrames : cnt;
}

// How a chunk's samples lie in the rows: sample ci of slot s at
// (ci / kSpan) * kWidth + s * kSpan + ci % kSpan, kSpan = kWidth / Slots.
template <int Slots>
struct TimeLayout
{
  static constexpr int kSpan = kWidth / Slots;
  int voices, vectors;
  static constexpr int At(int s, int ci)
  {
    // One slot: the samples in order (the compiler keeps the division's
    // round trip for a signed index).
    if constexpr (Slots == 1) return ci;
    return (ci / kSpan) * kWidth + s * kSpan + ci % kSpan;
  }
};

// Where a slot's phases and frame counters end the chunk.
struct SlotEnd
{
  double phase[kNumOscs];
  float counter[kNumOscs];
};

// The sample where slot s's oscillator k restarts in the chunk, or -1.
ZEN_INLINE int RestartOf(const GroupState& g, int k, int s)
{
  return g.restartInChunk[k] ? static_cast<int>(g.restartAt[k][s]) : -1;
}

// Slot s's phases for the chunk, stepped as StepPhase's lean path steps
// them (every oscillator on a lane of its own), a moving note's (a glide,
// an envelope on the pitch) by its own step each sample, as StepPhase takes
// it: false where such a step falls outside 0..1 (below 1), which the lean
// step would not wrap as StepPhase does. From 0 where one restarts, and its
// space tables' frame counters with them; the samples past the chunk repeat
// the last ones. (A restart's other clearings leave nothing else a chunk in
// time reads: its cells read the outputs of the same sample or, feeding
// itself, its own before (see OwnOutputsBefore), and KeepLastSample makes
// the Speed stages.)
template <int Slots>
bool StepPhasesAhead(const GroupState& g, const HeldValues<1>& held, const TimeLayout<Slots>& lay, int s, TimeRows& t,
                     SlotEnd& end)
{
  constexpr int kVectors = (kNumOscs + kHalf - 1) / kHalf, kSpan = TimeLayout<Slots>::kSpan;
  const int lane = s * kSpan;
  alignas(64) double phase[kVectors * kHalf] = {}, inc[kVectors * kHalf] = {};
  alignas(64) int64_t wraps[kVectors * kHalf];
  float counter[kNumOscs];
  int restart[kNumOscs], spaces[kNumOscs];
  int spaceCount = 0;
  bool anySpace = false, anyRestart = false, fresh = false;
  for (int k = 0; k < kNumOscs; ++k)
  {
    restart[k] = s < lay.voices ? RestartOf(g, k, s) : -1;
    anyRestart = anyRestart || restart[k] >= 0;
    phase[k] = g.phase[k][lane];
    inc[k] = held.inc[k][lane / kWidth][lane % kWidth / kHalf][lane % kHalf];
    counter[k] = g.spaceCounter[k][s];
    anySpace = anySpace || (g.on[k] && g.wave[k] == 3);
    if (g.wave[k] != 3) continue;
    spaces[spaceCount++] = k;
    fresh = fresh || counter[k] < 0.0f;
  }
  // A moving note's phases start within a turn, as a held one's (see StepsWithinTurn).
  const bool moving = !g.noteHeld && s < lay.voices;
  for (int k = 0; k < kNumOscs && moving; ++k)
    if (g.on[k] && !(phase[k] >= 0.0 && phase[k] < 1.0)) return false;
  D p[kVectors], step[kVectors];
  for (int v = 0; v < kVectors; ++v)
  {
    p[v] = LoadD(phase + v * kHalf);
    step[v] = LoadD(inc + v * kHalf);
  }
  const int samples = lay.vectors * kSpan;
  // A held note's loop apart from a moving one's: its steps stay in registers.
  const auto run = [&](auto movingNote) {
    for (int ci = 0; ci < samples; ++ci)
    {
      const int at = lay.At(s, ci);
      if (ci >= g.frames)
      {
        for (int k = 0; k < kNumOscs; ++k)
        {
          t.phase[k][at] = phase[k];
          t.counter[k][at] = counter[k];
        }
        continue;
      }
      if constexpr (decltype(movingNote)::value)
      {
        bool within = true;
        for (int k = 0; k < kNumOscs; ++k)
        {
          inc[k] = g.fixed[k] ? g.fixedInc[k][lane] : g.noteFreq[ci][s] * g.ratio[k][lane] * g.invRate;
          within = within && (!g.on[k] || (inc[k] >= 0.0 && inc[k] < 1.0));
        }
        if (!within) return false;
        for (int v = 0; v < kVectors; ++v) step[v] = LoadD(inc + v * kHalf);
      }
      if (anyRestart)
        for (int k = 0; k < kNumOscs; ++k)
          if (restart[k] == ci) p[k / kHalf][k % kHalf] = 0.0;
      DM anyWrap{};
      for (int v = 0; v < kVectors; ++v)
      {
        const D q = p[v] + step[v];
        const DM wrapped = q >= 1.0;
        p[v] = SelectD(wrapped, q - 1.0, q);
        StoreD(phase + v * kHalf, p[v]);
        std::memcpy(wraps + v * kHalf, &wrapped, sizeof wrapped);
        anyWrap |= wrapped;
      }
      for (int k = 0; k < kNumOscs; ++k) t.phase[k][at] = phase[k];
      if (!anySpace) continue;
      // A counter moves only where it starts or its phase wraps: once a
      // period, so most samples just repeat it. (Any oscillator's wrap lets
      // them step: a mask of the space tables' lanes crowds the SSE2 copy's
      // registers.)
      if (fresh || AnyD(anyWrap))
      {
        fresh = false;
        for (int j = 0; j < spaceCount; ++j)
        {
          const int k = spaces[j];
          counter[k] = StepFrameCounter(g.spaceLoop[k], counter[k], wraps[k] != 0, g.spaceCounterInit[k][s]);
          fresh = fresh || counter[k] < 0.0f;
        }
      }
      // Every oscillator's (the others' go unread): no list to walk a sample.
      for (int k = 0; k < kNumOscs; ++k) t.counter[k][at] = counter[k];
    }
    return true;
  };
  if (!(moving ? run(std::true_type{}) : run(std::false_type{}))) return false;
  for (int k = 0; k < kNumOscs; ++k)
  {
    end.phase[k] = phase[k];
    end.counter[k] = counter[k];
  }
  return true;
}

// The even lanes of lo then hi: each slot's first lane where a slot spans two.
template <size_t... I>
ZEN_INLINE D EvenLanes(D lo, D hi, std::index_sequence<I...>)
{
  return __builtin_shufflevector(lo, hi, int(2 * I)...);
}
// Lanes From.. of a and b (kHalf each) taken in turn (a0 b0 a1 b1 ...).
template <size_t From, typename Vec, size_t... I>
ZEN_INLINE Vec InTurn(Vec a, Vec b, std::index_sequence<I...>)
{
  return __builtin_shufflevector(a, b, int((From + I) % 2 ? kHalf + (From + I) / 2 : (From + I) / 2)...);
}

// Whether a running oscillator reads a space table: the counters then step.
ZEN_INLINE bool AnySpace(const GroupState& g)
{
  for (int k = 0; k < kNumOscs; ++k)
    if (g.on[k] && g.wave[k] == 3) return true;
  return false;
}

// Every slot's phases at once where a vector of doubles holds one a slot (a
// slot spans two samples of a vector): a held note's phases and frame
// counters, stepped as StepPhasesAhead steps them, bit for bit, an
// oscillator a pass instead of a slot, its two samples of each slot side by
// side in a vector. False, with nothing done, where StepPhasesAhead must
// take them: a moving note.
template <int Slots>
bool StepSlotsAhead(const GroupState& g, const HeldValues<1>& held, const TimeLayout<Slots>& lay, TimeRows& t,
                    SlotEnd (&ends)[Slots])
{
  if constexpr (Slots != kHalf)
    return false;
  else
  {
    if (!g.noteHeld) return false;
    const bool anySpace = AnySpace(g);
    constexpr auto lanes = std::make_index_sequence<kHalf>{};
    for (int k = 0; k < kNumOscs; ++k)
    {
      D p = EvenLanes(LoadD(g.phase[k]), LoadD(g.phase[k] + kHalf), lanes);
      const D step = EvenLanes(held.inc[k][0][0], held.inc[k][0][1], lanes);
      DM restartAt{};
      float cnt[Slots];
      bool restarts = false, fresh = false;
      for (int s = 0; s < Slots; ++s)
      {
        restartAt[s] = s < lay.voices ? RestartOf(g, k, s) : -1;
        restarts = restarts || restartAt[s] >= 0;
        cnt[s] = g.spaceCounter[k][s];
        fresh = fresh || cnt[s] < 0.0f;
      }
      // Every space table's counters step (a table on an oscillator that is off too).
      const bool counts = anySpace && g.wave[k] == 3;
      for (int c = 0; c < lay.vectors; ++c)
      {
        D two[2];
        for (int j = 0; j < 2; ++j)
        {
          // The samples past the chunk repeat its last.
          if (const int ci = 2 * c + j; ci < g.frames)
          {
            if (restarts) p = SelectD(restartAt == ci, D{}, p);
            const D q = p + step;
            const DM wrapped = q >= 1.0;
            p = SelectD(wrapped, q - 1.0, q);
            // A counter moves where it starts or its phase wraps: once a period.
            if (counts && (fresh || AnyD(wrapped)))
            {
              fresh = false;
              for (int s = 0; s < Slots; ++s)
              {
                cnt[s] = StepFrameCounter(g.spaceLoop[k], cnt[s], wrapped[s] != 0, g.spaceCounterInit[k][s]);
                fresh = fresh || cnt[s] < 0.0f;
              }
            }
          }
          two[j] = p;
          if (anySpace)
            for (int s = 0; s < Slots; ++s) t.counter[k][c * kWidth + 2 * s + j] = cnt[s];
        }
        StoreD(t.phase[k] + c * kWidth, InTurn<0>(two[0], two[1], lanes));
        StoreD(t.phase[k] + c * kWidth + kHalf, InTurn<kHalf>(two[0], two[1], lanes));
      }
      for (int s = 0; s < Slots; ++s)
      {
        ends[s].phase[k] = p[s];
        ends[s].counter[k] = cnt[s];
      }
    }
    return true;
  }
}

// kHalf samples of kHalf lanes, a vector a sample, turned into a vector a
// lane (a template: each copy compiles the shuffles of its width only).
template <typename Vec>
ZEN_INLINE void Transpose(Vec (&d)[kHalf])
{
  if constexpr (kHalf == 4)
  {
    const Vec a = __builtin_shufflevector(d[0], d[1], 0, 4, 2, 6), b = __builtin_shufflevector(d[0], d[1], 1, 5, 3, 7),
              c = __builtin_shufflevector(d[2], d[3], 0, 4, 2, 6), e = __builtin_shufflevector(d[2], d[3], 1, 5, 3, 7);
    d[0] = __builtin_shufflevector(a, c, 0, 1, 4, 5);
    d[1] = __builtin_shufflevector(b, e, 0, 1, 4, 5);
    d[2] = __builtin_shufflevector(a, c, 2, 3, 6, 7);
    d[3] = __builtin_shufflevector(b, e, 2, 3, 6, 7);
  }
  else if constexpr (kHalf == 2)
  {
    const Vec a = d[0];
    d[0] = __builtin_shufflevector(a, d[1], 0, 2);
    d[1] = __builtin_shufflevector(a, d[1], 1, 3);
  }
  else
  {
    for (int i = 0; i < kHalf; ++i)
      for (int j = i + 1; j < kHalf; ++j)
      {
        const auto x = d[i][j];
        d[i][j] = d[j][i];
        d[j][i] = x;
      }
  }
}

// The same where a slot spans a vector of doubles or more (one voice or
// two): each oscillator's phase of each slot a lane, every lane stepped at
// once a sample, kHalf samples turned into a run of each slot's row. Not
// with a space table: its counters, a slot's lane at a time, cost more
// than the slot's own loop.
template <int Slots>
bool StepUnitsAhead(const GroupState& g, const HeldValues<1>& held, const TimeLayout<Slots>& lay, TimeRows& t,
                    SlotEnd (&ends)[Slots])
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  if constexpr (kSpan < kHalf)
    return false;
  else
  {
    if (!g.noteHeld || AnySpace(g)) return false;
    // Lane u of the vectors: oscillator u / Slots of slot u % Slots.
    constexpr int kUnits = kNumOscs * Slots, kVectors = (kUnits + kHalf - 1) / kHalf;
    D p[kVectors] = {}, step[kVectors] = {};
    DM restartAt[kVectors];
    bool restarts = false;
    for (int u = 0; u < kVectors * kHalf; ++u)
    {
      const int v = u / kHalf, i = u % kHalf, k = u / Slots, s = u % Slots, lane = s * kSpan;
      restartAt[v][i] = u < kUnits && s < lay.voices ? RestartOf(g, k, s) : -1;
      restarts = restarts || restartAt[v][i] >= 0;
      if (u >= kUnits) continue;
      p[v][i] = g.phase[k][lane];
      step[v][i] = held.inc[k][0][lane / kHalf][lane % kHalf];
    }
    for (int from = 0; from < lay.vectors * kSpan; from += kHalf)
    {
      D d[kVectors][kHalf];
      for (int j = 0; j < kHalf; ++j)
      {
        // The samples past the chunk repeat its last.
        const int ci = from + j;
        for (int v = 0; v < kVectors; ++v)
        {
          if (ci < g.frames)
          {
            if (restarts) p[v] = SelectD(restartAt[v] == ci, D{}, p[v]);
            const D q = p[v] + step[v];
            p[v] = SelectD(q >= 1.0, q - 1.0, q);
          }
          d[v][j] = p[v];
        }
      }
      for (int v = 0; v < kVectors; ++v)
      {
        Transpose(d[v]);
        for (int i = 0; i < kHalf && v * kHalf + i < kUnits; ++i)
        {
          const int u = v * kHalf + i;
          StoreD(t.phase[u / Slots] + lay.At(u % Slots, from), d[v][i]);
        }
      }
    }
    for (int u = 0; u < kUnits; ++u)
    {
      const int k = u / Slots, s = u % Slots;
      ends[s].phase[k] = p[u / kHalf][u % kHalf];
      ends[s].counter[k] = g.spaceCounter[k][s];
    }
    return true;
  }
}

// The voices' running state where the chunk ends, once the lanes are theirs again.
template <int Slots>
void KeepEnds(GroupState& g, const TimeLayout<Slots>& lay, const SlotEnd (&ends)[Slots])
{
  for (int s = 0; s < lay.voices; ++s)
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.on[k]) continue;
      g.phase[k][s] = ends[s].phase[k];
      if (g.wave[k] == 3) g.spaceCounter[k][s] = ends[s].counter[k];
    }
}

// n lanes of floats.
template <int n>
struct FloatLanes;
#define ZEN_FLOAT_LANES(n)                                                                                             \
  template <>                                                                                                          \
  struct FloatLanes<n>                                                                                                 \
  {                                                                                                                    \
    using Type = float __attribute__((vector_size(n * sizeof(float))));                                                \
  };
ZEN_FLOAT_LANES(2)
ZEN_FLOAT_LANES(4)
ZEN_FLOAT_LANES(8)
ZEN_FLOAT_LANES(16)
#undef ZEN_FLOAT_LANES

// Two vectors one after the other in one.
template <typename Vec, size_t... I>
ZEN_INLINE auto Concatenated(Vec a, Vec b, std::index_sequence<I...>)
{
  return __builtin_shufflevector(a, b, int(I)...);
}

// The lanes of `count` samples' rows from slot 0 on, one sample after the
// other, in one vector of count x Slots lanes (loaded, not put together in
// memory: a wide load of narrow stores waits for them).
template <int Slots, int count>
ZEN_INLINE typename FloatLanes<count * Slots>::Type SlotsOfSamples(const Lanes* rows)
{
  if constexpr (count == 1)
    return LoadVector<typename FloatLanes<Slots>::Type>(rows[0]);
  else
  {
    constexpr int half = count / 2;
    return Concatenated(SlotsOfSamples<Slots, half>(rows), SlotsOfSamples<Slots, half>(rows + half),
                        std::make_index_sequence<count * Slots>{});
  }
}

// One vector of a row laid out in time from its kSpan samples' rows: a
// transpose, lane s * kSpan + j taking lane s of sample j.
template <int Slots, size_t... I>
ZEN_INLINE void CopyVectorInTime(const Lanes* rows, float* row, std::index_sequence<I...>)
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  const auto v = SlotsOfSamples<Slots, kSpan>(rows);
  const auto out = __builtin_shufflevector(v, v, int(I % kSpan * Slots + I / kSpan)...);
  std::memcpy(row, &out, sizeof out);
}

// A row of per-sample lanes laid out in time: the samples past `last` (the
// chunk's last, or a route's last row written) repeat it.
template <int Slots, typename T, typename R>
void CopyLaneRows(const T* rows, int last, const TimeLayout<Slots>& lay, R* row)
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  if constexpr (Slots == 1)
  {
    // One voice: the row holds the samples in order.
    const int n = lay.vectors * kWidth, written = std::min(last + 1, n);
#pragma GCC unroll 4
    for (int i = 0; i < written; ++i) row[i] = rows[i][0];
    for (int i = written; i < n; ++i) row[i] = rows[last][0];
    return;
  }
  else if constexpr (std::is_same_v<T, Lanes> && std::is_same_v<R, float>)
  {
    // Every vector's samples written (a whole chunk): vectors at a time.
    // (Not the envelopes' doubles: so transposed, a decay of four voices
    // took 12 % longer than with the copy below.)
    if (lay.vectors * kSpan <= last + 1)
    {
      for (int c = 0; c < lay.vectors; ++c)
        CopyVectorInTime<Slots>(rows + c * kSpan, row + c * kWidth, std::make_index_sequence<kWidth>{});
      return;
    }
  }
  else if constexpr (std::is_same_v<T, WideLanes> && std::is_same_v<R, double> && Slots == kHalf)
  {
    // A vector of doubles a slot (a slot spans two samples): each vector's
    // two samples' lanes in turn, where the chunk wrote them all.
    if (lay.vectors * kSpan <= last + 1)
    {
      for (int c = 0; c < lay.vectors; ++c)
      {
        const D a = LoadD(rows[2 * c]), b = LoadD(rows[2 * c + 1]);
        StoreD(row + c * kWidth, InTurn<0>(a, b, std::make_index_sequence<kHalf>{}));
        StoreD(row + c * kWidth + kHalf, InTurn<kHalf>(a, b, std::make_index_sequence<kHalf>{}));
      }
      return;
    }
  }
  for (int c = 0; c < lay.vectors; ++c)
    for (int j = 0; j < kSpan; ++j)
    {
      const auto& lanes = rows[std::min(c * kSpan + j, last)];
      for (int s = 0; s < Slots; ++s) row[c * kWidth + s * kSpan + j] = lanes[s];
    }
}

// What the cells read besides the outputs, laid out in time: the master's
// two channels, as a sample splats them for every lane, and the smoothing's
// factors. Called, not inlined: a chunk without cells keeps a smaller frame.
template <int Slots>
[[gnu::noinline]] void CopyCellRows(const GroupState& g, const TimeLayout<Slots>& lay, TimeRows& t)
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  for (int ch = 0; ch < 2; ++ch)
    for (int c = 0; c < lay.vectors; ++c)
      for (int j = 0; j < kSpan; ++j)
      {
        const float m = 0.0f + static_cast<float>(g.master[ch][std::min(c * kSpan + j, g.frames - 1)]);
        for (int s = 0; s < Slots; ++s) t.master[ch][c * kWidth + s * kSpan + j] = m;
      }
  if (g.smoothing) CopyLaneRows(g.smoothFactor, g.frames - 1, lay, t.smooth);
}

// The routes that move and a running oscillator reads, laid out in time,
// from the rows they were left in (see FillRouteRows).
template <int Slots>
void CopyRouteRows(const GroupState& g, const TimeLayout<Slots>& lay, TimeRows& t)
{
  const auto copy = [&](int r) {
    if (g.routeMoves[r]) CopyLaneRows(g.routePre[r - g.routeRowsBack[r]], LastRouteRow(g, r), lay, t.route[r]);
  };
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (!g.on[k]) continue;
    const int at = voiceroute::kPerOsc * k;
    for (int r = at; r < at + voiceroute::kPerOsc; ++r) copy(r);
    copy(voiceroute::kStrip + k);
  }
}

// Each oscillator's outputs through the chunk's vectors, for the sum, and
// its strip level where a route moves it.
struct TimeOuts
{
  alignas(64) float l[kNumOscs][TimeRows::kLength];
  alignas(64) float r[kNumOscs][TimeRows::kLength];
  alignas(64) float strip[kNumOscs][TimeRows::kLength];
};

// What oscillator k's cells read in vector c besides its own output: the
// outputs above it that the vector already has, the master and the
// smoothing's factors.
ZEN_INLINE void LoadCellInputs(const GroupState& g, int k, const TimeRows& t, const TimeOuts& kept,
                               W<1> (&outs)[2][kNumOscs], SampleCtx<1>& sx)
{
  for (int j = k + 1; j < kNumOscs; ++j)
  {
    outs[0][j] = LoadW<1>(kept.l[j] + sx.ci);
    outs[1][j] = LoadW<1>(kept.r[j] + sx.ci);
  }
  sx.master[0] = LoadW<1>(t.master[0] + sx.ci);
  sx.master[1] = LoadW<1>(t.master[1] + sx.ci);
  if (g.smoothing) sx.f = LoadW<1>(t.smooth + sx.ci);
}

// Each lane of x from the lane before it (lane 0 from itself).
template <size_t... I>
ZEN_INLINE V FromLaneBefore(V x, std::index_sequence<I...>)
{
  return __builtin_shufflevector(x, x, int(I == 0 ? 0 : I - 1)...);
}

// What the cells of an oscillator that feeds itself read of its own output
// on a vector of samples: each sample's from the sample before (`made`: this
// vector's outputs; `before`, on each slot's first lane, the one before the
// vector), 0 where it restarts, as a restart clears it on the lanes.
ZEN_INLINE V OwnOutputsBefore(V made, V before, M firsts, M restarts)
{
  const V moved = FromLaneBefore(made, std::make_index_sequence<kWidth>{});
  return Select(restarts, V{}, Select(firsts, before, moved));
}

// One run of a vector of an oscillator that feeds itself (see RunFedOscInTime),
// a call of its own: inlined in the runs' loop, a product of values that
// stand through the runs would be made once ahead of them, apart from its
// sum, and round apart from the lanes' fused one (see MulAdd).
template <bool Moving>
[[gnu::noinline]] void RunFedVector(GroupState& g, int k, const SampleCtx<1>& sx, W<1> (&outs)[2][kNumOscs],
                                    W<1> (&lfoOuts)[2][kNumOscs], W<1> (&stripNow)[kNumOscs], const HeldValues<1>& held,
                                    TimeRows& t)
{
  RenderOsc<1, !Moving, true, false, false, true>(g, 0, k, sx, outs, lfoOuts, stripNow, held, &t);
}

// Oscillator k of one kind through the chunk's vectors, each kept for the
// sum. Bare: no cells; otherwise the cells read the outputs above it that
// this vector already has (see CellsFit). Moving: its routes move (the
// lanes of live slots hold voices).
template <bool Sine, bool Bare, bool Moving = false>
ZEN_INLINE void RunOscInTime(GroupState& g, int k, int vectors, W<1> (&outs)[2][kNumOscs], W<1> (&lfoOuts)[2][kNumOscs],
                             W<1> (&stripNow)[kNumOscs], const HeldValues<1>& held, TimeRows& t, TimeOuts& kept,
                             int liveLanes = kWidth)
{
  SampleCtx<1> sx{};
  sx.live = LiveLanes<1>(liveLanes, 0);
  if (Moving) sx.timeRoutes = t.route[0];
  const bool cells = HasCells(g, k);
  for (int c = 0; c < vectors; ++c)
  {
    sx.ci = c * kWidth;
    if (!Bare && cells) LoadCellInputs(g, k, t, kept, outs, sx);
    RenderOsc<1, !Moving, true, Sine, Bare, true>(g, 0, k, sx, outs, lfoOuts, stripNow, held, &t);
    StoreW<1>(kept.l[k] + sx.ci, outs[0][k]);
    StoreW<1>(kept.r[k] + sx.ci, outs[1][k]);
    if (Moving && g.levelsMove[k]) StoreW<1>(kept.strip[k] + sx.ci, stripNow[k]);
  }
}

// An oscillator whose cells read its own output (see FeedsItself), through
// the chunk's vectors as RunOscInTime runs them; span: a slot's samples in a
// vector. Each sample needs the output of the one before: a vector runs once
// for each sample of a slot, each run making one more sample exact from the
// run before, so the last reads on every lane what the lanes would have read.
template <bool Moving>
void RunFedOscInTime(GroupState& g, int k, int vectors, W<1> (&outs)[2][kNumOscs], W<1> (&lfoOuts)[2][kNumOscs],
                     W<1> (&stripNow)[kNumOscs], const HeldValues<1>& held, TimeRows& t, TimeOuts& kept, int liveLanes,
                     int span)
{
  SampleCtx<1> sx{};
  sx.live = LiveLanes<1>(liveLanes, 0);
  if (Moving) sx.timeRoutes = t.route[0];
  // Each slot's first lane, and the output before its vector (the chunk's
  // first: the lanes' last).
  M firsts{};
  V before[2] = {}, made[2] = {};
  for (int l = 0; l < kWidth; l += span)
  {
    firsts[l] = -1;
    for (int ch = 0; ch < 2; ++ch) before[ch][l] = g.oscOut[ch][k][l / span];
  }
  for (int c = 0; c < vectors; ++c)
  {
    sx.ci = c * kWidth;
    LoadCellInputs(g, k, t, kept, outs, sx);
    M restarts{};
    if (g.restartInChunk[k])
      for (int l = 0; l < kWidth; ++l) restarts[l] = RestartOf(g, k, l / span) == c * span + l % span ? -1 : 0;
    for (int run = 0; run < span; ++run)
    {
      for (int ch = 0; ch < 2; ++ch) outs[ch][k].v[0] = OwnOutputsBefore(made[ch], before[ch], firsts, restarts);
      RunFedVector<Moving>(g, k, sx, outs, lfoOuts, stripNow, held, t);
      for (int ch = 0; ch < 2; ++ch) made[ch] = outs[ch][k].v[0];
    }
    for (int l = 0; l < kWidth; l += span)
      for (int ch = 0; ch < 2; ++ch) before[ch][l] = made[ch][l + span - 1];
    StoreW<1>(kept.l[k] + sx.ci, outs[0][k]);
    StoreW<1>(kept.r[k] + sx.ci, outs[1][k]);
    if (Moving && g.levelsMove[k]) StoreW<1>(kept.strip[k] + sx.ci, stripNow[k]);
  }
}

// A running oscillator of a chunk whose routes move, for every kind and with
// or without cells: one copy, called.
[[gnu::noinline]] void RenderMovingOscInTime(GroupState& g, int k, int vectors, W<1> (&outs)[2][kNumOscs],
                                             W<1> (&lfoOuts)[2][kNumOscs], W<1> (&stripNow)[kNumOscs],
                                             const HeldValues<1>& held, TimeRows& t, TimeOuts& kept, int liveLanes,
                                             int span)
{
  if (FeedsItself(g, k))
    RunFedOscInTime<true>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept, liveLanes, span);
  else
    RunOscInTime<false, false, true>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept, liveLanes);
}

// An oscillator with cells through the chunk's vectors, for every kind (each
// copy costs build time). Called, not inlined: the others keep a smaller frame.
[[gnu::noinline]] void RenderCellOscInTime(GroupState& g, int k, int vectors, W<1> (&outs)[2][kNumOscs],
                                           W<1> (&lfoOuts)[2][kNumOscs], W<1> (&stripNow)[kNumOscs],
                                           const HeldValues<1>& held, TimeRows& t, TimeOuts& kept, int span)
{
  if (FeedsItself(g, k))
    RunFedOscInTime<false>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept, kWidth, span);
  else
    RunOscInTime<false, false>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept);
}

// Oscillator k without cells through the chunk's vectors: in a chunk that
// runs in time an oscillator reads only the outputs above it (see
// CellsFit), so each runs its vectors on its own, in turn from the
// top, and leaves its last in outs. Called, not inlined: one copy serves
// the three layouts (each inlined copy cost minutes of the sanitizer build).
[[gnu::noinline]] void RenderOscInTime(GroupState& g, int k, int vectors, W<1> (&outs)[2][kNumOscs],
                                       W<1> (&lfoOuts)[2][kNumOscs], W<1> (&stripNow)[kNumOscs],
                                       const HeldValues<1>& held, TimeRows& t, TimeOuts& kept)
{
  if (!g.on[k])
  {
    outs[0][k] = outs[1][k] = SplatW<1>(0.0);
    for (int c = 0; c < vectors * kWidth; c += kWidth)
    {
      StoreW<1>(kept.l[k] + c, outs[0][k]);
      StoreW<1>(kept.r[k] + c, outs[1][k]);
    }
  }
  else if (held.kind[k] == kLeanSine)
    RunOscInTime<true, true>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept);
  else
    RunOscInTime<false, true>(g, k, vectors, outs, lfoOuts, stripNow, held, t, kept);
}

// What the chunk leaves on each voice's lane: the last sample's outputs and
// the Speed stages as the lanes' SpeedSection leaves them.
template <int Slots>
void KeepLastSample(GroupState& g, const TimeRows& t, const TimeLayout<Slots>& lay, const W<1> (&lastOuts)[2][kNumOscs])
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  const int last = g.frames - 1;
  for (int s = 0; s < lay.voices; ++s)
    for (int k = 0; k < kNumOscs; ++k)
    {
      const int lane = s * kSpan + last % kSpan;
      g.oscOut[0][k][s] = lastOuts[0][k].v[0][lane];
      g.oscOut[1][k][s] = lastOuts[1][k].v[0][lane];
      g.lfoOut[0][k][s] = g.lfoOut[1][k][s] = 0.0f;
      if (!g.on[k]) continue;
      for (int ch = 0; ch < 2; ++ch)
      {
        const float* pre = ch == 0 ? t.l[k] : t.r[k];
        const float now = pre[lay.At(s, last)];
        // A restart on the last sample cleared the stages before it.
        const bool restarted = RestartOf(g, k, s) == last;
        for (int j = 0; j < g.stages[k]; ++j)
        {
          const float before = restarted ? 0.0f : last >= 1 ? pre[lay.At(s, last - 1)] : g.spdPos[k][ch][j][s];
          g.spdVel[k][ch][j][s] = now - before;
          g.spdPos[k][ch][j][s] = now;
        }
      }
    }
}

// The voices' sum through the chunk's vectors: each summed oscillator's
// outputs times its strip level (its row where a route moves it).
template <bool Moving>
ZEN_INLINE void SumInTime(const GroupState& g, int vectors, const W<1> (&stripNow)[kNumOscs], const TimeOuts& kept,
                          float* left, float* right)
{
  for (int c = 0; c < vectors * kWidth; c += kWidth)
  {
    W<1> l = SplatW<1>(0.0), r = SplatW<1>(0.0);
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.summed[k]) continue;
      const W<1> strip = Moving && g.on[k] && g.levelsMove[k] ? LoadW<1>(kept.strip[k] + c) : stripNow[k];
      l += strip * LoadW<1>(kept.l[k] + c);
      r += strip * LoadW<1>(kept.r[k] + c);
    }
    StoreW<1>(left + c, l);
    StoreW<1>(right + c, r);
  }
}

// Each sample's slots summed in double, in the order the voice sum adds a
// few lanes (see AddLanes): the first two, then the third, or the third and
// fourth summed. A vector's slots hold kSpan samples each, side by side.
template <int Slots>
void SumSlots(const TimeLayout<Slots>& lay, const float* in, double* out)
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  for (int c = 0; c < lay.vectors; ++c)
  {
    const float* v = in + c * kWidth;
    double* o = out + c * kSpan;
    if (Slots == 1 || lay.voices == 1)
      for (int j = 0; j < kSpan; ++j) o[j] = double(v[j]);
    else if (lay.voices == 2)
      for (int j = 0; j < kSpan; ++j) o[j] = double(v[j]) + double(v[kSpan + j]);
    else if (lay.voices == 3)
      for (int j = 0; j < kSpan; ++j) o[j] = (double(v[j]) + double(v[kSpan + j])) + double(v[2 * kSpan + j]);
    else
      for (int j = 0; j < kSpan; ++j)
        o[j] = (double(v[j]) + double(v[kSpan + j])) + (double(v[2 * kSpan + j]) + double(v[3 * kSpan + j]));
  }
}

// The chunk's voices in time, or false where it doesn't fit (nothing
// changed but lanes past the voices). Moving: its routes move; every running
// oscillator then steps within a turn, lean or not.
template <int Slots>
bool RenderInTimeWith(GroupState& g, bool moving)
{
  constexpr int kSpan = TimeLayout<Slots>::kSpan;
  const TimeLayout<Slots> lay{g.lanes, (g.frames + kSpan - 1) / kSpan};
  ForEachSpreadRow(g, [](auto* lanes) { Spread<Slots>(lanes); });
  HeldValues<1> held{};
  HoldValues<1>(g, 0, LiveLanes<1>(g.lanes * kSpan, 0), held, true);
  const OscKind least = moving ? kStepped : kLean;
  bool fits = true;
  for (int k = 0; k < kNumOscs; ++k) fits = fits && !(g.on[k] && held.kind[k] < least);
  TimeRows t;
  SlotEnd ends[Slots];
  if (fits && !StepSlotsAhead(g, held, lay, t, ends) && !StepUnitsAhead(g, held, lay, t, ends))
    for (int s = 0; s < Slots && fits; ++s) fits = StepPhasesAhead(g, held, lay, s, t, ends[s]);
  if (!fits)
  {
    ForEachSpreadRow(g, [](auto* lanes) { Gather<Slots>(lanes); });
    return false;
  }
  if (moving) ForEachMovingRow(g, [](auto* lanes) { Spread<Slots>(lanes); });

  bool anyCells = false;
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (g.on[k] && !g.envHeld[k]) CopyLaneRows(g.env[k], g.frames - 1, lay, t.env[k]);
    anyCells = anyCells || (g.on[k] && HasCells(g, k));
  }
  if (anyCells) CopyCellRows(g, lay, t);
  if (moving) CopyRouteRows(g, lay, t);

  W<1> outs[2][kNumOscs], lfoOuts[2][kNumOscs], stripNow[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k)
  {
    lfoOuts[0][k] = lfoOuts[1][k] = SplatW<1>(0.0);
    stripNow[k] = LoadW<1>(g.stripLevel[k]);
  }
  TimeOuts kept;
  for (int k = kNumOscs - 1; k >= 0; --k)
    if (moving && g.on[k])
      RenderMovingOscInTime(g, k, lay.vectors, outs, lfoOuts, stripNow, held, t, kept, lay.voices * kSpan, kSpan);
    else if (g.on[k] && HasCells(g, k))
      RenderCellOscInTime(g, k, lay.vectors, outs, lfoOuts, stripNow, held, t, kept, kSpan);
    else
      RenderOscInTime(g, k, lay.vectors, outs, lfoOuts, stripNow, held, t, kept);
  alignas(64) float left[TimeRows::kLength], right[TimeRows::kLength];
  if (moving)
    SumInTime<true>(g, lay.vectors, stripNow, kept, left, right);
  else
    SumInTime<false>(g, lay.vectors, stripNow, kept, left, right);
  if (moving)
  {
    // The strip levels the routes leave, as the lanes keep them.
    for (int k = 0; k < kNumOscs; ++k)
      if (g.on[k] && g.levelsMove[k])
        for (int s = 0; s < lay.voices; ++s) g.stripLevel[k][s * kSpan] = kept.strip[k][lay.At(s, g.frames - 1)];
    ForEachMovingRow(g, [](auto* lanes) { Gather<Slots>(lanes); });
  }
  ForEachSpreadRow(g, [](auto* lanes) { Gather<Slots>(lanes); });
  KeepEnds(g, lay, ends);
  SumSlots(lay, left, g.sumOut[0]);
  SumSlots(lay, right, g.sumOut[1]);
  g.outSummed = true;
  KeepLastSample(g, t, lay, outs);
  return true;
}

[[maybe_unused]] bool RenderInTime(GroupState& g)
{
  const TimeFit fit = TimeFitOf(g);
  if (fit == TimeFit::kNone) return false;
  const bool moving = fit == TimeFit::kMoving;
  switch (SlotsFor(g.lanes))
  {
    case 1: return RenderInTimeWith<1>(g, moving);
    case 2: return RenderInTimeWith<2>(g, moving);
    default:
      if constexpr (kWidth / 4 >= 2) return RenderInTimeWith<4>(g, moving);
      return false;
  }
}
} // namespace

bool RenderFewVoicesInTime(GroupState& g) { return RenderInTime(g); }
} // namespace voicegroup::ZEN_GROUP_ISA
