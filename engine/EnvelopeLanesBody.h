// The envelope lanes' sample loop, included once per instruction set with
// ZEN_ENVELOPE_ISA naming its namespace, in the widest vectors the copy has.
// Built without contraction: every lane rounds as LUTEnvelope::Process does,
// bit for bit.
#include <cstdint>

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

// LUTEnvelope::SampleLUT on one vector of positions (a missing table reads
// as a straight line).
inline V ReadTable(const double* table, V x)
{
  x = Select(x > 0, x, Splat(0.0)); // also catches NaN
  x = Select(x > 1, Splat(1.0), x);
  if (!table) return x;
  const V p = x * double(kSize - 1);
  M i = __builtin_convertvector(p, M);
  i = i < kSize - 1 ? i : kSize - 1;
  const V f = p - __builtin_convertvector(i, V);
  const M i0 = i - 1 > 0 ? i - 1 : 0, i2 = i + 1 < kSize - 1 ? i + 1 : kSize - 1,
          i3 = i + 2 < kSize - 1 ? i + 2 : kSize - 1;
  V y0, y1, y2, y3;
#if defined(__AVX512F__)
  y0 = (V)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)i0, table, 8);
  y1 = (V)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)i, table, 8);
  y2 = (V)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)i2, table, 8);
  y3 = (V)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)i3, table, 8);
#elif defined(__AVX2__)
  y0 = (V)_mm256_i64gather_pd(table, (__m256i)i0, 8);
  y1 = (V)_mm256_i64gather_pd(table, (__m256i)i, 8);
  y2 = (V)_mm256_i64gather_pd(table, (__m256i)i2, 8);
  y3 = (V)_mm256_i64gather_pd(table, (__m256i)i3, 8);
#else
  for (int e = 0; e < kWidth; ++e)
  {
    y0[e] = table[i0[e]];
    y1[e] = table[i[e]];
    y2[e] = table[i2[e]];
    y3[e] = table[i3[e]];
  }
#endif
  return y1 +
         f * (0.5 * (y2 - y0) + f * ((y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3) + f * (0.5 * (y3 - y0) + 1.5 * (y1 - y2))));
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
    const V sustain = Load(b.sustain + j), attackStart = Load(b.attackStart + j),
            attackSpan = Load(b.attackEnd + j) - attackStart, releaseFrom = Load(b.releaseLevel + j),
            decayStartPos = Load(b.decayStartPos + j), stepA = Load(b.stepA + j), stepD = Load(b.stepD + j),
            stepR = Load(b.stepR + j), gain = Load(b.gain + j);
    for (int ci = 0; ci < n; ++ci)
    {
      const M attack = stage == double(E::kAttack), decay = stage == double(E::kDecay),
              held = stage == double(E::kSustain), release = stage == double(E::kRelease);
      // Each stage's level, as Process has it, read only while a lane is in it.
      V attackLevel = zero, decayLevel = zero, releaseLevel = zero;
      if (Any(attack)) attackLevel = attackStart + attackSpan * ReadTable(tables[kEnvAttackTable], pos);
      if (Any(decay))
      {
        const V d = ReadTable(tables[kEnvDecayTable], pos);
        if (decay2)
        {
          const V mixed = d + ReadTable(tables[kEnvDecay2Table], pos) * sustain;
          decayLevel = Select(mixed < 0.0, zero, Select(1.0 < mixed, one, mixed));
        }
        else
          decayLevel = 1.0 - (1.0 - sustain) * d;
      }
      if (Any(release)) releaseLevel = releaseFrom * (1.0 - ReadTable(tables[kEnvReleaseTable], pos));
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
