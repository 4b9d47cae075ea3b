// The oscillators of up to eight voices, one lane each, sample by sample.
// Every expression repeats the order of operations of the voice's own sample
// loop (ZentarilVoiceRender.cpp), and the file is built without contracted
// multiply-adds, so a lane's result is the voice's result to the bit.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/CosineTable.h"
#include "engine/MatrixCells.h"
#include "engine/VoiceGroup.h"

namespace voicegroup
{
namespace
{
using V = double __attribute__((vector_size(kLanes * sizeof(double))));
using M = int64_t __attribute__((vector_size(kLanes * sizeof(double))));
using I32 = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

constexpr double kSqrtHalf = 0.7071067811865475;
constexpr double kOscOutLimit = 8.0;

#define ZEN_INLINE inline __attribute__((always_inline))

ZEN_INLINE V Load(const Lanes& a)
{
  V v;
  std::memcpy(&v, a, sizeof v);
  return v;
}
ZEN_INLINE void Store(Lanes& a, V v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE V Splat(double x) { return V{} + x; }
ZEN_INLINE V Select(M m, V a, V b) { return m ? a : b; }
ZEN_INLINE bool Any(M m)
{
  int64_t r = 0;
  for (int l = 0; l < kLanes; ++l) r |= m[l];
  return r != 0;
}
ZEN_INLINE V Abs(V x)
{
  return (V)((M)x & (M{} + INT64_MAX));
}
ZEN_INLINE V Neg(V x) { return -x; }

// x - trunc(x) for |x| < 2^52: round |x| to an integer through 2^52, step
// back where it rounded up, give it x's sign. The difference is exact.
ZEN_INLINE V FractionTowardZero(V x)
{
  const V a = Abs(x);
  const V big = Splat(4503599627370496.0);
  V r = (a + big) - big;
  r = Select(r > a, r - 1.0, r);
  return x - Select(x < 0.0, Neg(r), r);
}

// zlut::PhaseFraction on every lane.
ZEN_INLINE V PhaseFraction(V x)
{
  const M inRange = Abs(x) < 4503599627370496.0;
  V f = FractionTowardZero(Select(inRange, x, V{}));
  f = Select(f < 0.0, f + 1.0, f);
  return Select(inRange & (f < 1.0), f, V{});
}

// zlut_sinlut::CosRead on every lane.
ZEN_INLINE V CosRead(const double* table, V x)
{
  const V p = PhaseFraction(x) * double(zlut_sinlut::kPoints);
  const I32 i = __builtin_convertvector(p, I32);
  const V t = p - __builtin_convertvector(i, V);
  V e0, e1, e2, e3;
  for (int l = 0; l < kLanes; ++l)
  {
    const double* e = table + i[l];
    e0[l] = e[0];
    e1[l] = e[1];
    e2[l] = e[2];
    e3[l] = e[3];
  }
  return e1 + t * ((e2 - e0) * 0.5 + t * (e0 - 2.5 * e1 + 2.0 * e2 - e3 * 0.5 + t * ((e3 - e0) * 0.5 + 1.5 * (e1 - e2))));
}

// matrixcell::PhaseScaled on every lane.
ZEN_INLINE V PhaseScaled(uint8_t scale, V u)
{
  switch (scale)
  {
    case matrixcell::kScaleTenth: return 0.1 * u;
    case matrixcell::kScaleTen: return 10.0 * u;
    case matrixcell::kScaleSqrt:
    {
      V s = Abs(u);
      for (int l = 0; l < kLanes; ++l) s[l] = std::sqrt(s[l]);
      return Select(u < 0.0, Neg(s), s);
    }
    case matrixcell::kScaleISqrt:
    {
      const V a = Abs(u);
      V s = 1.0 - a;
      for (int l = 0; l < kLanes; ++l) s[l] = std::sqrt(s[l]);
      const V sign = Select(u < 0.0, Splat(-1.0), Splat(1.0));
      return Select(a <= 1.0, sign * (1.0 - s), sign);
    }
    default: return u;
  }
}

// The gain of an amplitude cell on every lane.
ZEN_INLINE V AmpGain(const AmpCellLanes& c, V x, V m)
{
  if (c.mode == matrixcell::kModePong)
  {
    const V a = Load(c.a);
    const M same = ((x > 0.0) & (m > 0.0)) | ((x < 0.0) & (m < 0.0));
    const M opposite = ((x > 0.0) & (m < 0.0)) | ((x < 0.0) & (m > 0.0));
    const M damp = ((a > 0.0) & same) | ((a < 0.0) & opposite);
    return Select(damp, 1.0 - Abs(a) * Abs(m), Splat(1.0));
  }
  M mask;
  std::memcpy(&mask, c.sourceMask, sizeof mask);
  return Load(c.base) + Load(c.slope) * (V)((M)m & mask);
}

// SpdSoftLimit on every lane.
ZEN_INLINE V SoftLimit(V x)
{
  const V m = Abs(x);
  const M over = !(m <= 1.0);
  if (!Any(over)) return x;
  const V d = m - 1.0;
  const V d2 = d * d;
  const V sat = d * (d2 + 27.0) / (9.0 * d2 + 27.0);
  const V y = Select(d > 5.0, Splat(2.0), 1.0 + sat);
  return Select(over, Select(x < 0.0, Neg(y), y), x);
}

ZEN_INLINE V Bound(V v)
{
  V r = Select(v == v, v, V{});
  r = Select(v < -kOscOutLimit, Splat(-kOscOutLimit), r);
  return Select(v > kOscOutLimit, Splat(kOscOutLimit), r);
}

ZEN_INLINE V Source(const V* outs, const V& master, int source) { return source < kNumOscs ? outs[source] : master; }

// One oscillator of every lane for one sample; outs hold the pairs by channel.
ZEN_INLINE void RenderOsc(GroupState& g, int k, int ci, V (&outs)[2][kNumOscs], const V (&master)[2])
{
  if (!g.on[k])
  {
    outs[0][k] = V{};
    outs[1][k] = V{};
    return;
  }
  const V env = Load(g.env[k][ci]);

  V s1{}, s2{};
  const PhaseCellLanes* phaseCells = g.phaseCells[k];
  if (g.phasePlain[k])
  {
    for (int n = 0; n < g.phaseCount[k]; ++n)
    {
      const PhaseCellLanes& c = phaseCells[n];
      const V a = Load(c.a);
      s1 += a * Source(outs[0], master[0], c.source);
      s2 += a * Source(outs[1], master[1], c.source);
    }
  }
  else
  {
    for (int n = 0; n < g.phaseCount[k]; ++n)
    {
      const PhaseCellLanes& c = phaseCells[n];
      const V a = Load(c.a);
      s1 += a * PhaseScaled(c.scale, Source(outs[0], master[0], c.source));
      s2 += a * PhaseScaled(c.scale, Source(outs[1], master[1], c.source));
    }
  }
  const V phaseMod = (s1 + s2) * 0.5;

  const V inc = g.fixed[k] ? Load(g.fixedInc[k]) : Load(g.noteFreq[ci]) * Load(g.ratio[k]) * g.invRate;
  V ph = Load(g.phase[k]) + inc;
  const M wrapped = ph >= 1.0;
  ph = Select(wrapped, ph - 1.0, ph);
  if (Any(ph >= 1.0))
    for (int l = 0; l < kLanes; ++l)
      if (ph[l] >= 1.0) ph[l] -= std::floor(ph[l]);
  ph = Select((ph >= 0.0) & (ph < 1.0), ph, V{});
  Store(g.phase[k], ph);

  V x = ph + Load(g.phaseAdd[k]);
  if (g.phaseDynOn[k]) x += Load(g.phaseDynRoute[k]) * env / 360.0;
  const V p1 = x + s1;
  const V p2 = x + s2;
  V p3 = (x + phaseMod) + Load(g.cosPhase[k]);
  if (g.cosPhaseDynOn[k]) p3 += Load(g.cosPhaseDynAdd[k]);
  const V c0 = CosRead(g.cosTable, p1);
  const V c1 = CosRead(g.cosTable, p2);
  const V c2 = CosRead(g.cosTable, p3);

  const V sineAmp = Load(g.sineAmp[k]);
  const V e = env * Load(g.keyGain[k]);
  const V cosPart = Load(g.cosineAmp[k]) * c2;
  V l, r;
  if (!g.cosineModOn[k])
  {
    l = (sineAmp * c0 + cosPart) * e * kSqrtHalf;
    r = (sineAmp * c1 - cosPart) * e * kSqrtHalf;
  }
  else
  {
    const V cm = Load(g.cosineMod[k]);
    l = (sineAmp * c0 + cosPart * (1.0 + cm * (Abs(c0) - 1.0))) * e * kSqrtHalf;
    r = (sineAmp * c1 - cosPart * (1.0 + cm * (Abs(c1) - 1.0))) * e * kSqrtHalf;
  }

  // The Speed section with the stages following their input at once.
  for (int j = 0; j < g.stages[k]; ++j)
  {
    Store(g.spdVel[k][0][j], l - Load(g.spdPos[k][0][j]));
    Store(g.spdPos[k][0][j], l);
    Store(g.spdVel[k][1][j], r - Load(g.spdPos[k][1][j]));
    Store(g.spdPos[k][1][j], r);
  }
  if (g.stages[k] > 0)
  {
    l = SoftLimit(l);
    r = SoftLimit(r);
  }

  const AmpCellLanes* ampCells = g.ampCells[k];
  for (int n = 0; n < g.ampCount[k]; ++n)
  {
    const AmpCellLanes& c = ampCells[n];
    l *= AmpGain(c, l, Source(outs[0], master[0], c.source));
    r *= AmpGain(c, r, Source(outs[1], master[1], c.source));
  }
  outs[0][k] = Bound(l);
  outs[1][k] = Bound(r);
}

ZEN_INLINE void RenderChunkBody(GroupState& g)
{
  V outs[2][kNumOscs];
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k) outs[ch][k] = Load(g.oscOut[ch][k]);

  for (int ci = 0; ci < g.frames; ++ci)
  {
    const V master[2] = {Splat(g.master[0][ci]), Splat(g.master[1][ci])};
    for (int k = kNumOscs - 1; k >= 0; --k) RenderOsc(g, k, ci, outs, master);
    V left{}, right{};
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.summed[k]) continue;
      const V level = Load(g.stripLevel[k]);
      left += level * outs[0][k];
      right += level * outs[1][k];
    }
    Store(g.outL[ci], left);
    Store(g.outR[ci], right);
  }

  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k) Store(g.oscOut[ch][k], outs[ch][k]);
}
} // namespace

// Built for the widest vectors the processor has; each version computes the same.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void RenderChunk(GroupState& g)
{
  RenderChunkBody(g);
}

void BuildCells(GroupState& g)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    int phaseCount = 0, ampCount = 0;
    bool phasePlain = true;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      bool phaseUsed = false, ampUsed = false;
      for (int l = 0; l < g.lanes; ++l)
      {
        phaseUsed = phaseUsed || g.phaseAmount[k][j][l] != 0.0;
        ampUsed = ampUsed || g.ampAmount[k][j][l] != 0.0;
      }
      if (phaseUsed)
      {
        PhaseCellLanes& c = g.phaseCells[k][phaseCount++];
        c.source = j;
        c.scale = g.phaseScale[k][j];
        for (int l = 0; l < kLanes; ++l) c.a[l] = g.phaseAmount[k][j][l];
        phasePlain = phasePlain && c.scale == matrixcell::kScaleOne;
      }
      if (ampUsed)
      {
        AmpCellLanes& c = g.ampCells[k][ampCount++];
        c.source = j;
        c.mode = g.ampMode[k][j];
        for (int l = 0; l < kLanes; ++l)
        {
          const matrixcell::AmpCell cell = matrixcell::MakeAmpCell(c.mode, g.ampAmount[k][j][l]);
          c.a[l] = cell.a;
          c.base[l] = cell.base;
          c.slope[l] = cell.slope;
          c.sourceMask[l] = cell.sourceMask;
        }
      }
    }
    g.phaseCount[k] = phaseCount;
    g.ampCount[k] = ampCount;
    g.phasePlain[k] = phasePlain;
  }
}
} // namespace voicegroup
