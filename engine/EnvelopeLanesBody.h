// The envelope lanes' sample loop, included once per instruction set with
// ZEN_ENVELOPE_ISA naming its namespace, in the widest vectors the copy has.
// Built without contraction: every lane rounds as LUTEnvelope::Process does,
// bit for bit.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

#include "engine/EnvelopeLanesCopy.h"
#include "engine/LaneVectors.h"

#ifndef ZEN_ENVELOPE_ISA
#error "ZEN_ENVELOPE_ISA names the instruction set this copy is built for"
#endif

namespace voicegroup::ZEN_ENVELOPE_ISA
{
namespace
{
using namespace lanevectors;
constexpr int kWidth = kRegisterBytes / sizeof(double);
using V = Doubles;
using M = DoubleMask;
constexpr int kSize = LUTEnvelope<double>::kTableSize;

inline V Splat(double x) { return V{} + x; }

// A table's Catmull-Rom segment on every column: the index it was read at
// and the curve's coefficients, each worked out as SampleLUT works it out, so
// a read within the segment needs no table access and rounds the same.
struct Segment
{
  M at = M{} - 2; // read nowhere yet
  V c0{}, c1{}, c2{}, c3{};
};

// Each column's four neighbours of its index.
struct Neighbours
{
  V y0, y1, y2, y3;
};

// A stage table and its rows where built; a missing table reads as a
// straight line.
struct TableRef
{
  const double* values = nullptr;
  LUTEnvelope<double>::Rows rows = nullptr;
  explicit operator bool() const { return values != nullptr; }
};

inline V Gather(const double* table, M i)
{
#if defined(__AVX512F__)
  return (V)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)i, table, 8);
#elif defined(__AVX2__)
  return (V)_mm256_i64gather_pd(table, (__m256i)i, 8);
#else
  V y;
  for (int e = 0; e < kWidth; ++e) y[e] = table[i[e]];
  return y;
#endif
}

inline M Clamped(M i) { return i < kSize - 1 ? i : kSize - 1; }

// Any index: the neighbours past the table's ends are clamped to it.
inline Neighbours Gathered(const double* table, M i)
{
  return {Gather(table, i - 1 > 0 ? i - 1 : 0), Gather(table, i), Gather(table, Clamped(i + 1)),
          Gather(table, Clamped(i + 2))};
}

// Four doubles from each column's address, turned into a vector of each.
ZEN_INLINE Neighbours Transposed(const double* const (&r)[kWidth])
{
#if ZEN_LANE_BYTES == 64
  // Each column's four and those of the column four on side by side, the
  // second four inserted from memory. gcc's intrinsics for these start from
  // undefined registers, which it reports as read uninitialised: its
  // builtins with every input given instead, and plain vector shuffles.
  auto pair = [&](int e) {
#if defined(__clang__)
    return V(_mm512_insertf64x4(_mm512_zextpd256_pd512(_mm256_loadu_pd(r[e])), _mm256_loadu_pd(r[e + 4]), 1));
#else
    const __v8df zero = (__v8df)_mm512_setzero_pd();
    const __v8df low = __builtin_ia32_insertf64x4_mask(zero, (__v4df)_mm256_loadu_pd(r[e]), 0, zero, 0xFF);
    return V(__builtin_ia32_insertf64x4_mask(low, (__v4df)_mm256_loadu_pd(r[e + 4]), 1, low, 0xFF));
#endif
  };
  const V z0 = pair(0), z1 = pair(1), z2 = pair(2), z3 = pair(3);
  const V t0 = __builtin_shufflevector(z0, z1, 0, 8, 2, 10, 4, 12, 6, 14),
          t1 = __builtin_shufflevector(z0, z1, 1, 9, 3, 11, 5, 13, 7, 15),
          t2 = __builtin_shufflevector(z2, z3, 0, 8, 2, 10, 4, 12, 6, 14),
          t3 = __builtin_shufflevector(z2, z3, 1, 9, 3, 11, 5, 13, 7, 15);
  return {__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
          __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
          __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
          __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15)};
#elif ZEN_LANE_BYTES == 32
  // Halves of columns 0 and 2 (1 and 3) side by side, taken from memory into
  // place, so that one shuffle within the halves finishes each vector.
  auto halves = [&](int e, int at) {
    return V(_mm256_insertf128_pd(_mm256_zextpd128_pd256(_mm_loadu_pd(r[e] + at)), _mm_loadu_pd(r[e + 2] + at), 1));
  };
  const V t0 = halves(0, 0), t1 = halves(1, 0), t2 = halves(0, 2), t3 = halves(1, 2);
  return {__builtin_shufflevector(t0, t1, 0, 4, 2, 6), __builtin_shufflevector(t0, t1, 1, 5, 3, 7),
          __builtin_shufflevector(t2, t3, 0, 4, 2, 6), __builtin_shufflevector(t2, t3, 1, 5, 3, 7)};
#else
  Neighbours y;
  for (int e = 0; e < kWidth; ++e)
  {
    y.y0[e] = r[e][0];
    y.y1[e] = r[e][1];
    y.y2[e] = r[e][2];
    y.y3[e] = r[e][3];
  }
  return y;
#endif
}

// Indices from 1 to kSize - 3, whose neighbours lie inside the table: one
// load of four a column.
inline Neighbours Loaded(const double* table, const int64_t (&at)[kWidth])
{
  const double* r[kWidth];
  for (int e = 0; e < kWidth; ++e) r[e] = table + at[e] - 1;
  return Transposed(r);
}

// Every column takes its segment at index i (0 to kSize - 1) from the rows,
// a load a column: a column whose segment was already there gets the same
// bits again.
ZEN_INLINE Neighbours RowsAt(LUTEnvelope<double>::Rows rows, M i)
{
  // Byte offsets worked out in the vector: one shift instead of one a column.
  const M bytes = i * int64_t(sizeof rows[0]);
  int64_t at[kWidth];
  std::memcpy(at, &bytes, sizeof at);
  const double* r[kWidth];
  for (int e = 0; e < kWidth; ++e) r[e] = reinterpret_cast<const double*>(reinterpret_cast<const char*>(rows) + at[e]);
  return Transposed(r);
}

inline void TakeRows(LUTEnvelope<double>::Rows rows, M i, Segment& s)
{
  const Neighbours c = RowsAt(rows, i);
  s.c0 = c.y0;
  s.c1 = c.y1;
  s.c2 = c.y2;
  s.c3 = c.y3;
  s.at = i;
}

// The columns in `moved` take the segment of neighbours y, at index i.
inline void Take(const Neighbours& y, M i, M moved, Segment& s)
{
  s.c0 = Select(moved, y.y1, s.c0);
  s.c1 = Select(moved, 0.5 * (y.y2 - y.y0), s.c1);
  s.c2 = Select(moved, y.y0 - 2.5 * y.y1 + 2.0 * y.y2 - 0.5 * y.y3, s.c2);
  s.c3 = Select(moved, 0.5 * (y.y3 - y.y0) + 1.5 * (y.y1 - y.y2), s.c3);
  s.at = moved ? i : s.at;
}

// The columns in `moved` take the segments at index i of table a and (if
// given) table b.
inline void MoveTo(const double* a, Segment& sa, const double* b, Segment* sb, M i, M moved)
{
  // A column at either end of the table (rare: where a stage starts or ends)
  // reads clamped neighbours; the others load where the load is safe.
  const M inside = (i >= 1) & (i <= kSize - 3);
  if (Any(moved & ~inside))
  {
    Take(Gathered(a, i), i, moved, sa);
    if (sb) Take(Gathered(b, i), i, moved, *sb);
    return;
  }
  const M safe = moved ? i : M{} + 1;
  int64_t at[kWidth];
  std::memcpy(at, &safe, sizeof at);
  Take(Loaded(a, at), i, moved, sa);
  if (sb) Take(Loaded(b, at), i, moved, *sb);
}

// Truncation of positions within the table (0 to kSize - 1) to their index,
// and that index as a double. Where the vectors lack a 64-bit conversion it
// goes through 32 bits, which hold every index.
inline void Truncate(V p, M& i, V& whole)
{
#if ZEN_LANE_BYTES == 64
  i = __builtin_convertvector(p, M);
  whole = __builtin_convertvector(i, V);
#elif ZEN_LANE_BYTES == 32
  const __m128i narrow = _mm256_cvttpd_epi32((__m256d)p);
  i = (M)_mm256_cvtepi32_epi64(narrow);
  whole = (V)_mm256_cvtepi32_pd(narrow);
#else
  const __m128i narrow = _mm_cvttpd_epi32((__m128d)p);
  i = (M)_mm_unpacklo_epi32(narrow, _mm_setzero_si128()); // indices are never negative
  whole = (V)_mm_cvtepi32_pd(narrow);
#endif
}

// The table index and fraction of positions x, as SampleLUT has them.
struct Place
{
  M i;
  V f;
  V x; // clamped
};
inline Place PlaceOf(V x)
{
  x = Select(x > 0, x, Splat(0.0)); // also catches NaN
  x = Select(x > 1, Splat(1.0), x);
  M i;
  V whole;
  const V p = x * double(kSize - 1);
  Truncate(p, i, whole); // at most kSize - 1 already
  return {i, p - whole, x};
}

// The same for positions known to lie in [0, 1], where the clamps change nothing.
inline Place PlaceInside(V x)
{
  M i;
  V whole;
  const V p = x * double(kSize - 1);
  Truncate(p, i, whole);
  return {i, p - whole, x};
}

// The columns in `use` whose segment is not the one at index i.
inline M Moved(const Segment& s, M i, M use) { return (i != s.at) & use; }

// The decay's two tables' sum held to [0, 1], as std::clamp holds it.
inline V ClampUnit(V mixed) { return Select(mixed < 0.0, Splat(0.0), Select(1.0 < mixed, Splat(1.0), mixed)); }

inline V Curve(const Segment& s, V f) { return s.c0 + f * (s.c1 + f * (s.c2 + f * s.c3)); }
// The same from a row's coefficients as RowsAt gives them.
inline V Curve(const Neighbours& c, V f) { return c.y0 + f * (c.y1 + f * (c.y2 + f * c.y3)); }

// LUTEnvelope::SampleLUT on one vector of positions (a missing table reads
// as a straight line). The table is read again only when a column in `use`
// has moved to another segment; the other columns' results are not used.
template <bool kInside = false>
inline V ReadTable(TableRef table, Segment& s, V x, M use)
{
  const Place at = kInside ? PlaceInside(x) : PlaceOf(x);
  if (!table) return at.x;
  const M moved = Moved(s, at.i, use);
  if (Any(moved))
  {
    if (table.rows)
      TakeRows(table.rows, at.i, s);
    else
      MoveTo(table.values, s, nullptr, nullptr, at.i, moved);
  }
  return Curve(s, at.f);
}

// The decay table and its second one at the same positions: one index for
// both, whose segments always move together.
template <bool kInside = false>
inline void ReadPair(TableRef a, Segment& sa, TableRef b, Segment& sb, V x, M use, V& ya, V& yb)
{
  if (!a || !b)
  {
    ya = ReadTable<kInside>(a, sa, x, use);
    yb = ReadTable<kInside>(b, sb, x, use);
    return;
  }
  const Place at = kInside ? PlaceInside(x) : PlaceOf(x);
  const M moved = Moved(sa, at.i, use);
  if (Any(moved))
  {
    if (a.rows && b.rows)
    {
      TakeRows(a.rows, at.i, sa);
      TakeRows(b.rows, at.i, sb);
    }
    else
      MoveTo(a.values, sa, b.values, &sb, at.i, moved);
  }
  ya = Curve(sa, at.f);
  yb = Curve(sb, at.f);
}

// The long stages' loop, split in two: samples whose columns all stay in
// their segments (no table access, so the table's addresses stay out of the
// loop's registers), and the move to new segments between them, each read
// as ReadTable and ReadPair read it.
inline bool Leaves(TableRef t, const Segment& s, M i, M use) { return t && Any(Moved(s, i, use)); }

inline void Enter(TableRef t, Segment& s, M i, M use)
{
  if (t.rows)
    TakeRows(t.rows, i, s);
  else
    MoveTo(t.values, s, nullptr, nullptr, i, Moved(s, i, use));
}

inline void EnterPair(TableRef a, Segment& sa, TableRef b, Segment& sb, M i, M use)
{
  if (a.rows && b.rows)
  {
    TakeRows(a.rows, i, sa);
    TakeRows(b.rows, i, sb);
  }
  else
    MoveTo(a.values, sa, b.values, &sb, i, Moved(sa, i, use));
}

inline V ValueAt(TableRef t, const Segment& s, const Place& at) { return t ? Curve(s, at.f) : at.x; }

// Whether the columns in `use`, stepping `step`, together move to another
// segment on about every other sample or more: a short stage, or a chord's
// columns each crossing its segments at its own sample.
inline bool MovesOften(V step, M use)
{
  const V moves = Select(use, step * double(kSize - 1), Splat(0.0));
  double sum = 0;
  for (int e = 0; e < kWidth; ++e) sum += moves[e];
  return sum >= 0.5;
}

// A vector of columns' fixed inputs through one stage.
struct StageInputs
{
  V attackStart, attackSpan, sustain, releaseFrom, gain, step;
};

// One stage of every column from sample ci on, its segments taken from the
// rows (`second`: the second decay table's, or null), as ReadTable and
// ReadPair give them; stops before the sample that ends a column's stage.
// kEvery reads every column's row every sample (the columns together move
// on most samples), with no test; otherwise the segments stay in registers
// until a column in `use` moves. kPair: a decay with its second table, or
// kPairAtZero, one whose columns in `use` all sustain at 0. Its own function,
// with its state in registers: inlined, it would keep the stage lambda below
// from being inlined, whose other loops then reach their captures through
// memory.
enum PairKind
{
  kOneTable,
  kPair,
  kPairAtZero
};
template <int kStage, bool kInside, bool kEvery, int kTables>
__attribute__((noinline)) void RunRows(LUTEnvelope<double>::Rows rows, LUTEnvelope<double>::Rows second,
                                       const StageInputs& in, V& pos, V& level, double (*out)[kEnvelopeLanes], int j,
                                       int& ci, int n, M use)
{
  using E = LUTEnvelope<double>;
  const V from = in.attackStart, span = in.attackSpan, held = in.sustain, rest = 1.0 - in.sustain,
          fading = in.releaseFrom, scale = in.gain, step = in.step;
  V p = pos, now = level;
  Neighbours a{}, b{};
  M at = M{} - 2; // read nowhere yet
  int c = ci;
  for (; c < n; ++c)
  {
    const Place place = kInside ? PlaceInside(p) : PlaceOf(p);
    if (kEvery || Any(M((place.i != at) & use)))
    {
      a = RowsAt(rows, place.i);
      if constexpr (kTables == kPair) b = RowsAt(second, place.i);
      at = place.i;
    }
    const V curve = Curve(a, place.f);
    V value;
    if constexpr (kStage == E::kAttack)
      value = from + span * curve;
    else if constexpr (kTables == kPair)
      value = ClampUnit(curve + Curve(b, place.f) * held);
    else if constexpr (kTables == kPairAtZero)
    {
      // The second curve times a zero sustain adds a zero: it changes
      // nothing but the sign of a first curve at zero.
      V mixed = curve;
      if (Any(M(curve == 0.0))) mixed = curve + Curve(RowsAt(second, place.i), place.f) * held;
      value = ClampUnit(mixed);
    }
    else if constexpr (kStage == E::kDecay)
      value = 1.0 - rest * curve;
    else
      value = fading * (1.0 - curve);
    const V next = p + step;
    if (Any(M(next >= 1.0))) break;
    p = next;
    now = value;
    Store(out[c] + j, scale * value);
  }
  pos = p;
  level = now;
  ci = c;
}

void RunLanes(EnvelopeLaneBlock& b, int n, double (*out)[kEnvelopeLanes])
{
  using E = LUTEnvelope<double>;
  TableRef tables[4];
  for (int t = 0; t < 4; ++t) tables[t] = b.has[t] ? TableRef{b.table[t], b.rows[t]} : TableRef{};
  const bool decay2 = b.has[kEnvDecay2Table];
  const V zero = Splat(0.0);
  // Cleared once: each vector only marks them read nowhere (a clearing of
  // all four for every vector cost more than some vectors' samples).
  Segment segment[4];
  for (int j = 0; j < b.count; j += kWidth)
  {
    // One vector of columns through the chunk, its state in registers.
    V stage = Load(b.stage + j), pos = Load(b.pos + j), level = Load(b.level + j);
    for (Segment& s : segment) s.at = M{} - 2;
    const V sustain = Load(b.sustain + j), attackStart = Load(b.attackStart + j),
            attackSpan = Load(b.attackEnd + j) - attackStart, releaseFrom = Load(b.releaseLevel + j),
            decayStartPos = Load(b.decayStartPos + j), stepA = Load(b.stepA + j), stepD = Load(b.stepD + j),
            stepR = Load(b.stepR + j), gain = Load(b.gain + j);
    // DecayLevel for the columns in `use`.
    auto decayLevelOf = [&](M use, auto inside) {
      constexpr bool kInside = decltype(inside)::value;
      if (!decay2)
        return 1.0 - (1.0 - sustain) * ReadTable<kInside>(tables[kEnvDecayTable], segment[kEnvDecayTable], pos, use);
      V d, d2;
      ReadPair<kInside>(tables[kEnvDecayTable], segment[kEnvDecayTable], tables[kEnvDecay2Table],
                        segment[kEnvDecay2Table], pos, use, d, d2);
      return ClampUnit(d + d2 * sustain);
    };
    // The columns that hold jobs (the others idle on values nobody reads).
    M valid;
    for (int e = 0; e < kWidth; ++e) valid[e] = j + e < b.count && ((b.jobColumns >> (j + e)) & 1u) ? -1 : 0;
    // The jobs still in a timed stage: one whose stage ended in the chunk
    // (sustain, idle) holds its level, which the loops below leave to the end.
    M live = valid;
    // Every live job in one timed stage (the usual case: a chord's notes
    // attack, decay or release together): only that stage's level, until a
    // job's stage ends, which the general step below then takes.
    auto runStage = [&](auto kind, auto inside, V step, int& ci) {
      constexpr int kStage = decltype(kind)::value;
      constexpr bool kInside = decltype(inside)::value;
      const M all = live;
      constexpr int kTable = kStage == E::kAttack  ? kEnvAttackTable
                             : kStage == E::kDecay ? kEnvDecayTable
                                                   : kEnvReleaseTable;
      const TableRef table = tables[kTable];
      // The decay's second table shares the first's index (both present) or
      // reads on its own (one missing).
      const bool pair = kStage == E::kDecay && decay2;
      const bool paired = pair && table && tables[kEnvDecay2Table];
      while (ci < n)
      {
        for (; ci < n; ++ci)
        {
          const Place place = kInside ? PlaceInside(pos) : PlaceOf(pos);
          if (Leaves(table, segment[kTable], place.i, all) ||
              (pair && !paired && Leaves(tables[kEnvDecay2Table], segment[kEnvDecay2Table], place.i, all)))
            break;
          V at;
          if constexpr (kStage == E::kAttack)
            at = attackStart + attackSpan * ValueAt(table, segment[kTable], place);
          else if constexpr (kStage == E::kDecay)
          {
            if (!pair)
              at = 1.0 - (1.0 - sustain) * ValueAt(table, segment[kTable], place);
            else
            {
              at = ClampUnit(ValueAt(table, segment[kTable], place) +
                             ValueAt(tables[kEnvDecay2Table], segment[kEnvDecay2Table], place) * sustain);
            }
          }
          else
            at = releaseFrom * (1.0 - ValueAt(table, segment[kTable], place));
          const V next = pos + step;
          if (Any(M(next >= 1.0))) return;
          pos = next;
          level = at;
          Store(out[ci] + j, gain * at);
        }
        if (ci == n) return;
        // Some column left its segment: the new ones, then on.
        const M i = (kInside ? PlaceInside(pos) : PlaceOf(pos)).i;
        if (paired)
          EnterPair(table, segment[kTable], tables[kEnvDecay2Table], segment[kEnvDecay2Table], i, all);
        else
        {
          if (Leaves(table, segment[kTable], i, all)) Enter(table, segment[kTable], i, all);
          if (pair && Leaves(tables[kEnvDecay2Table], segment[kEnvDecay2Table], i, all))
            Enter(tables[kEnvDecay2Table], segment[kEnvDecay2Table], i, all);
        }
      }
    };
    // Positions in [0, 1) with steps that never go back stay there until the
    // stage ends: their reads skip the clamps. Every column counts, those
    // past the jobs too, since their indices are read as well.
    auto oneStage = [&](auto kind, V step, int& ci) {
      const M inside = M(pos >= 0.0) & M(pos < 1.0) & M(step >= 0.0);
      if (!Any(~inside))
        runStage(kind, std::true_type{}, step, ci);
      else
        runStage(kind, std::false_type{}, step, ci);
    };
    // The same where the stage's tables have rows (as the voices' do): its
    // own loop (see RunRows), which reads every column's row every sample
    // where the columns together move to another segment on most samples
    // (a short stage, or a chord's columns each crossing at its own sample).
    auto stageRows = [&](auto kind, V step, int& ci) {
      constexpr int kStage = decltype(kind)::value;
      const TableRef table = tables[kStage == E::kAttack  ? kEnvAttackTable
                                    : kStage == E::kDecay ? kEnvDecayTable
                                                          : kEnvReleaseTable];
      const bool pair = kStage == E::kDecay && decay2;
      const TableRef second = tables[kEnvDecay2Table];
      if (!table.rows || (pair && !second.rows)) return false;
      const StageInputs in{attackStart, attackSpan, sustain, releaseFrom, gain, step};
      const LUTEnvelope<double>::Rows secondRows = pair ? second.rows : nullptr;
      auto run = [&](auto inside, auto every) {
        constexpr bool kInside = decltype(inside)::value, kEvery = decltype(every)::value;
        if constexpr (kStage == E::kDecay)
          if (secondRows)
          {
            if (!Any(M(sustain != 0.0) & live))
              RunRows<kStage, kInside, kEvery, kPairAtZero>(table.rows, secondRows, in, pos, level, out, j, ci, n,
                                                            live);
            else
              RunRows<kStage, kInside, kEvery, kPair>(table.rows, secondRows, in, pos, level, out, j, ci, n, live);
            return;
          }
        RunRows<kStage, kInside, kEvery, kOneTable>(table.rows, nullptr, in, pos, level, out, j, ci, n, live);
      };
      const M inside = M(pos >= 0.0) & M(pos < 1.0) & M(step >= 0.0);
      const bool often = MovesOften(step, live);
      if (!Any(~inside))
      {
        if (often)
          run(std::true_type{}, std::true_type{});
        else
          run(std::true_type{}, std::false_type{});
      }
      else if (often)
        run(std::false_type{}, std::true_type{});
      else
        run(std::false_type{}, std::false_type{});
      return true;
    };
    for (int ci = 0; ci < n; ++ci)
    {
      using Attack = std::integral_constant<int, E::kAttack>;
      using Decay = std::integral_constant<int, E::kDecay>;
      using Release = std::integral_constant<int, E::kRelease>;
      const M holding = M(stage == double(E::kSustain)), resting = (holding | M(stage == double(E::kIdle))) & valid;
      live = valid & ~resting;
      // What a resting job gives on every sample, as the general step has it.
      const V rest = Select(holding, sustain, zero);
      if (!Any(live))
      {
        for (; ci < n; ++ci) Store(out[ci] + j, gain * rest);
        level = Select(resting, rest, level);
        break;
      }
      const int from = ci;
      const V posBefore = pos;
      if (!Any(M(stage != double(E::kAttack)) & live))
      {
        if (!stageRows(Attack{}, stepA, ci)) oneStage(Attack{}, stepA, ci);
      }
      else if (!Any(M(stage != double(E::kDecay)) & live))
      {
        if (!stageRows(Decay{}, stepD, ci)) oneStage(Decay{}, stepD, ci);
      }
      else if (!Any(M(stage != double(E::kRelease)) & live))
      {
        if (!stageRows(Release{}, stepR, ci)) oneStage(Release{}, stepR, ci);
      }
      if (ci > from && Any(resting))
      {
        // The stage's loop stepped the resting jobs too: theirs again.
        for (int c = from; c < ci; ++c) Store(out[c] + j, Select(resting, gain * rest, Load(out[c] + j)));
        pos = Select(resting, posBefore, pos);
        level = Select(resting, rest, level);
      }
      if (ci == n) break;
      const M attack = stage == double(E::kAttack), decay = stage == double(E::kDecay),
              held = stage == double(E::kSustain), release = stage == double(E::kRelease);
      // Each stage's level, as Process has it, read only while a lane is in it.
      V attackLevel = zero, decayLevel = zero, releaseLevel = zero;
      if (Any(attack))
        attackLevel =
          attackStart + attackSpan * ReadTable(tables[kEnvAttackTable], segment[kEnvAttackTable], pos, attack);
      if (Any(decay)) decayLevel = decayLevelOf(decay, std::false_type{});
      if (Any(release))
        releaseLevel =
          releaseFrom * (1.0 - ReadTable(tables[kEnvReleaseTable], segment[kEnvReleaseTable], pos, release));
      const M timed = attack | decay | release;
      const V step = Select(attack, stepA, Select(decay, stepD, Select(release, stepR, zero)));
      const V next = Select(timed, pos + step, pos);
      const M ends = timed & (next >= 1.0);
      level = Select(attack, attackLevel,
                     Select(decay, decayLevel, Select(held, sustain, Select(release, releaseLevel, zero))));
      level = Select(ends & decay, sustain, level);
      level = Select(ends & release, zero, level);
      pos = Select(ends, Select(attack, decayStartPos, zero), next);
      stage = Select(ends, Select(attack, Splat(E::kDecay), Select(decay, Splat(E::kSustain), Splat(E::kIdle))), stage);
      Store(out[ci] + j, gain * level);
    }
    Store(b.stage + j, stage);
    Store(b.pos + j, pos);
    Store(b.level + j, level);
  }
}

// Columns from.. of n rows into lanes at.. of `to`, run of each: a row's run
// four doubles a move (one register in the wider copies), then a pair and
// one; runs of fewer than four (a few voices') a pair of columns at a time.
void CopyColumns(const double (*out)[kEnvelopeLanes], int from, double (*to)[kEnvelopeLanes], int at, int run, int n)
{
  using Four = double __attribute__((vector_size(4 * sizeof(double))));
  using Two = double __attribute__((vector_size(2 * sizeof(double))));
  const auto copyTwo = [](const double* src, double* dst) {
    Two v;
    std::memcpy(&v, src, sizeof v);
    std::memcpy(dst, &v, sizeof v);
  };
  if (run < 4)
  {
    // Unrolled: a lone voice's envelopes copy a column each, a move a row.
    int x = 0;
    for (; x + 2 <= run; x += 2)
#pragma GCC unroll 4
      for (int ci = 0; ci < n; ++ci) copyTwo(&out[ci][from + x], &to[ci][at + x]);
    if (x < run)
#pragma GCC unroll 4
      for (int ci = 0; ci < n; ++ci) to[ci][at + x] = out[ci][from + x];
    return;
  }
  if (run == 4)
  {
    // Four voices' envelopes, a move a row: the general loop below tests
    // its remainders on every row.
#pragma GCC unroll 4
    for (int ci = 0; ci < n; ++ci) std::memcpy(&to[ci][at], &out[ci][from], 4 * sizeof(double));
    return;
  }
  const int fours = run & ~3;
  const bool pair = (run & 2) != 0, one = (run & 1) != 0;
  for (int ci = 0; ci < n; ++ci)
  {
    const double* src = &out[ci][from];
    double* dst = &to[ci][at];
    for (int x = 0; x < fours; x += 4)
      if constexpr (kWidth >= 4)
      {
        Four v;
        std::memcpy(&v, src + x, sizeof v);
        std::memcpy(dst + x, &v, sizeof v);
      }
      else
        std::memcpy(dst + x, src + x, sizeof(Four)); // two moves, no register of four
    if (pair) copyTwo(src + fours, dst + fours);
    if (one) dst[run - 1] = src[run - 1];
  }
}

// Held lanes among moving ones (a chord sustaining while a few notes start):
// a vector of lanes a row, the held ones replaced, the others kept.
void FillHeld(double (*rows)[kEnvelopeLanes], const double* hold, uint32_t lanes, int n)
{
  for (int v = 0; v < kEnvelopeLanes; v += kWidth)
  {
    const uint32_t bits = (lanes >> v) & ((1u << kWidth) - 1u);
    if (bits == 0) continue;
    const V h = Load(hold + v);
    if (bits == (1u << kWidth) - 1u)
    {
      for (int ci = 0; ci < n; ++ci) Store(rows[ci] + v, h);
      continue;
    }
#if ZEN_LANE_BYTES == 64
    for (int ci = 0; ci < n; ++ci) _mm512_mask_storeu_pd(rows[ci] + v, __mmask8(bits), (__m512d)h);
#else
    M held;
    for (int e = 0; e < kWidth; ++e) held[e] = (bits >> e) & 1u ? -1 : 0;
    for (int ci = 0; ci < n; ++ci) Store(rows[ci] + v, Select(held, h, Load(rows[ci] + v)));
#endif
  }
}
} // namespace

extern const EnvelopeLanesFn kEnvelopeLanes = RunLanes;
extern const EnvelopeCopyFn kEnvelopeCopy = CopyColumns;
extern const HeldFillFn kHeldFill = FillHeld;
} // namespace voicegroup::ZEN_ENVELOPE_ISA
