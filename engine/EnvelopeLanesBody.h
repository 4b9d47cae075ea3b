// The envelope lanes' sample loop, included once per instruction set with
// ZEN_ENVELOPE_ISA naming its namespace, in the widest vectors the copy has.
// Built without contraction: every lane rounds as LUTEnvelope::Process does,
// bit for bit.
#include <cstdint>
#include <type_traits>

#include <immintrin.h>

#include "engine/EnvelopeLanes.h"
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

// A table's Catmull-Rom segment on every column: the index it was read at,
// its four neighbours and the curve's coefficients, each worked out as
// SampleLUT works it out, so a read within the segment needs no table access
// and rounds the same.
struct Segment
{
  M at = M{} - 2; // read nowhere yet (and not one before any index)
  V y0{}, y1{}, y2{}, y3{};
  V c0{}, c1{}, c2{}, c3{};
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

inline void Coefficients(Segment& s)
{
  s.c0 = s.y1;
  s.c1 = 0.5 * (s.y2 - s.y0);
  s.c2 = s.y0 - 2.5 * s.y1 + 2.0 * s.y2 - 0.5 * s.y3;
  s.c3 = 0.5 * (s.y3 - s.y0) + 1.5 * (s.y1 - s.y2);
}

// Every column's segment at index i.
inline void Fetch(const double* table, M i, Segment& s)
{
  s.y0 = Gather(table, i - 1 > 0 ? i - 1 : 0);
  s.y1 = Gather(table, i);
  s.y2 = Gather(table, Clamped(i + 1));
  s.y3 = Gather(table, Clamped(i + 2));
  s.at = i;
  Coefficients(s);
}

// The columns in `moved` step on to the next segment (index i, one past
// theirs): three neighbours are already at hand.
inline void StepOn(const double* table, M i, M moved, Segment& s)
{
  const V y3 = Gather(table, Clamped(i + 2));
  s.y0 = Select(moved, s.y1, s.y0);
  s.y1 = Select(moved, s.y2, s.y1);
  s.y2 = Select(moved, s.y3, s.y2);
  s.y3 = Select(moved, y3, s.y3);
  s.at = moved ? i : s.at;
  Coefficients(s);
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
  const V p = x * double(kSize - 1);
  const M i = Clamped(__builtin_convertvector(p, M));
  return {i, p - __builtin_convertvector(i, V), x};
}

// Whether the columns in `use` need their segments read again: 0 no, 1 each
// moved on by one segment at most, 2 some further.
inline int Moves(const Segment& s, M i, M use, M& moved)
{
  moved = (i != s.at) & use;
  if (!Any(moved)) return 0;
  return Any(moved & (i != s.at + 1)) ? 2 : 1;
}

inline void Refresh(const double* table, Segment& s, M i, M moved, int how)
{
  if (how == 2)
    Fetch(table, i, s);
  else if (how == 1)
    StepOn(table, i, moved, s);
}

inline V Curve(const Segment& s, V f) { return s.c0 + f * (s.c1 + f * (s.c2 + f * s.c3)); }

// LUTEnvelope::SampleLUT on one vector of positions (a missing table reads
// as a straight line). The table is read again only when a column in `use`
// has moved to another segment; the other columns' results are not used.
inline V ReadTable(const double* table, Segment& s, V x, M use)
{
  const Place at = PlaceOf(x);
  if (!table) return at.x;
  M moved;
  const int how = Moves(s, at.i, use, moved);
  Refresh(table, s, at.i, moved, how);
  return Curve(s, at.f);
}

// The decay table and its second one at the same positions: one index for
// both, whose segments always move together.
inline void ReadPair(const double* a, Segment& sa, const double* b, Segment& sb, V x, M use, V& ya, V& yb)
{
  if (!a || !b)
  {
    ya = ReadTable(a, sa, x, use);
    yb = ReadTable(b, sb, x, use);
    return;
  }
  const Place at = PlaceOf(x);
  M moved;
  const int how = Moves(sa, at.i, use, moved);
  Refresh(a, sa, at.i, moved, how);
  Refresh(b, sb, at.i, moved, how);
  ya = Curve(sa, at.f);
  yb = Curve(sb, at.f);
}

void RunLanes(EnvelopeLaneBlock& b, int n, double (*out)[kEnvelopeLanes])
{
  using E = LUTEnvelope<double>;
  const double* tables[4];
  for (int t = 0; t < 4; ++t) tables[t] = b.has[t] ? b.table[t] : nullptr;
  const bool decay2 = b.has[kEnvDecay2Table];
  const V zero = Splat(0.0), one = Splat(1.0);
  for (int j = 0; j < b.count; j += kWidth)
  {
    // One vector of columns through the chunk, its state in registers.
    V stage = Load(b.stage + j), pos = Load(b.pos + j), level = Load(b.level + j);
    Segment segment[4];
    const V sustain = Load(b.sustain + j), attackStart = Load(b.attackStart + j),
            attackSpan = Load(b.attackEnd + j) - attackStart, releaseFrom = Load(b.releaseLevel + j),
            decayStartPos = Load(b.decayStartPos + j), stepA = Load(b.stepA + j), stepD = Load(b.stepD + j),
            stepR = Load(b.stepR + j), gain = Load(b.gain + j);
    // DecayLevel for the columns in `use`.
    auto decayLevelOf = [&](M use) {
      if (!decay2) return 1.0 - (1.0 - sustain) * ReadTable(tables[kEnvDecayTable], segment[kEnvDecayTable], pos, use);
      V d, d2;
      ReadPair(tables[kEnvDecayTable], segment[kEnvDecayTable], tables[kEnvDecay2Table], segment[kEnvDecay2Table], pos,
               use, d, d2);
      const V mixed = d + d2 * sustain;
      return Select(mixed < 0.0, zero, Select(1.0 < mixed, one, mixed));
    };
    // The columns that hold jobs (the others idle on values nobody reads).
    M valid;
    for (int e = 0; e < kWidth; ++e) valid[e] = j + e < b.count ? -1 : 0;
    // Every job in one timed stage (the usual case: a chord's notes attack,
    // decay or release together): only that stage's level, until a job's
    // stage ends, which the general step below then takes.
    auto oneStage = [&](auto kind, V step, int& ci) {
      constexpr int kStage = decltype(kind)::value;
      const M all = valid;
      for (; ci < n; ++ci)
      {
        V at;
        if constexpr (kStage == E::kAttack)
          at = attackStart + attackSpan * ReadTable(tables[kEnvAttackTable], segment[kEnvAttackTable], pos, all);
        else if constexpr (kStage == E::kDecay)
          at = decayLevelOf(all);
        else
          at = releaseFrom * (1.0 - ReadTable(tables[kEnvReleaseTable], segment[kEnvReleaseTable], pos, all));
        const V next = pos + step;
        if (Any(M(next >= 1.0))) return;
        pos = next;
        level = at;
        Store(out[ci] + j, gain * at);
      }
    };
    for (int ci = 0; ci < n; ++ci)
    {
      if (!Any(M(stage != double(E::kAttack)) & valid))
        oneStage(std::integral_constant<int, E::kAttack>{}, stepA, ci);
      else if (!Any(M(stage != double(E::kDecay)) & valid))
        oneStage(std::integral_constant<int, E::kDecay>{}, stepD, ci);
      else if (!Any(M(stage != double(E::kRelease)) & valid))
        oneStage(std::integral_constant<int, E::kRelease>{}, stepR, ci);
      if (ci == n) break;
      const M attack = stage == double(E::kAttack), decay = stage == double(E::kDecay),
              held = stage == double(E::kSustain), release = stage == double(E::kRelease);
      // Each stage's level, as Process has it, read only while a lane is in it.
      V attackLevel = zero, decayLevel = zero, releaseLevel = zero;
      if (Any(attack))
        attackLevel =
          attackStart + attackSpan * ReadTable(tables[kEnvAttackTable], segment[kEnvAttackTable], pos, attack);
      if (Any(decay)) decayLevel = decayLevelOf(decay);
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
} // namespace

extern const EnvelopeLanesFn kEnvelopeLanes = RunLanes;
} // namespace voicegroup::ZEN_ENVELOPE_ISA
