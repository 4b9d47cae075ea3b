// The envelope lanes on the base-rate grid, included once per instruction set
// right after EnvelopeLanesBody.h (same ZEN_ENVELOPE_ISA), whose segment reads
// and exact per-sample loop it uses.
#include <algorithm>
#include <new>

#include "engine/EnvelopeGrid.h"

namespace voicegroup::ZEN_ENVELOPE_ISA
{
namespace
{
// Columns of a block (the copy's own kEnvelopeLanes names its function).
constexpr int kColumns = ::voicegroup::kEnvelopeLanes;

// Largest |y''| of a Catmull-Rom segment's cubic over its fraction 0..1.
inline V CurvatureOf(const Segment& s)
{
  const V at0 = 2.0 * s.c2, at1 = at0 + 6.0 * s.c3;
  const V a0 = Select(at0 < 0.0, -at0, at0), a1 = Select(at1 < 0.0, -at1, at1);
  return Select(a0 < a1, a1, a0);
}

inline V Abs(V x) { return Select(x < 0.0, -x, x); }

// One vector of columns on the grid: the segments it reads and, between
// spans, the level at the grid point it stands on.
struct GridColumns
{
  Segment segment[4];
  V levelAt{};     // the level at the current grid point
  V curvatureAt{}; // the stage's |level''| bound per table fraction there
  V outsideAt{};   // how far the second decay table's sum lies outside 0..1 there
  M indexAt{};     // the table index there
  bool carried = false;
};

// A vector's stage level at positions x, its curvature bound (per table
// fraction squared, scaled as the level scales the table), how far a sum
// with the second decay table lies outside the clamp's 0..1, and the index.
struct StageRead
{
  V level, curvature, outside;
  M index;
};

ZEN_INLINE StageRead ReadStages(const EnvelopeLaneBlock& b, int j, const TableRef* tables, GridColumns& c, V x,
                                M attack, M decay, M release)
{
  const V zero = Splat(0.0);
  const V sustain = Load(b.sustain + j), attackStart = Load(b.attackStart + j),
          attackSpan = Load(b.attackEnd + j) - attackStart, releaseFrom = Load(b.releaseLevel + j);
  auto curvature = [&](int t) { return tables[t] ? CurvatureOf(c.segment[t]) : zero; };
  V level = zero, bend = zero, outside = zero;
  if (Any(attack))
  {
    const V y = ReadTable(tables[kEnvAttackTable], c.segment[kEnvAttackTable], x, attack);
    level = Select(attack, attackStart + attackSpan * y, level);
    bend = Select(attack, Abs(attackSpan) * curvature(kEnvAttackTable), bend);
  }
  if (Any(decay))
  {
    if (!b.has[kEnvDecay2Table])
    {
      const V y = ReadTable(tables[kEnvDecayTable], c.segment[kEnvDecayTable], x, decay);
      level = Select(decay, 1.0 - (1.0 - sustain) * y, level);
      bend = Select(decay, Abs(1.0 - sustain) * curvature(kEnvDecayTable), bend);
    }
    else
    {
      V d, d2;
      ReadPair(tables[kEnvDecayTable], c.segment[kEnvDecayTable], tables[kEnvDecay2Table], c.segment[kEnvDecay2Table],
               x, decay, d, d2);
      const V mixed = d + d2 * sustain;
      // The clamp bends the level where it starts: only a hair outside may join the line.
      outside = Select(decay, Select(mixed < 0.0, -mixed, mixed - 1.0), outside);
      outside = Select(outside < 0.0, zero, outside);
      level = Select(decay, ClampUnit(mixed), level);
      bend = Select(decay, curvature(kEnvDecayTable) + Abs(sustain) * curvature(kEnvDecay2Table), bend);
    }
  }
  if (Any(release))
  {
    const V y = ReadTable(tables[kEnvReleaseTable], c.segment[kEnvReleaseTable], x, release);
    level = Select(release, releaseFrom * (1.0 - y), level);
    bend = Select(release, Abs(releaseFrom) * curvature(kEnvReleaseTable), bend);
  }
  return {level, bend, outside, PlaceOf(x).i};
}

// One span of `factor` samples from a grid point, `len` of them written
// (fewer at the chunk's end). Every column must stay in its timed stage
// through the span and bend so little that a straight line between the
// grid points' exact levels lies within kEnvelopeGridError of each sample's
// own level; then the rows get that line and the state moves on exactly as
// per-sample steps move it. Returns false, with the state unchanged, otherwise.
bool GridSpan(EnvelopeLaneBlock& b, const TableRef* tables, GridColumns* columns, int factor, int len,
              double (*out)[kColumns], bool lastSpan)
{
  using E = LUTEnvelope<double>;
  constexpr int kVectors = kColumns / kWidth;
  const int vectors = (b.count + kWidth - 1) / kWidth;
  V pos[kVectors], step[kVectors], next[kVectors], end[kVectors], last[kVectors];
  M valid[kVectors], attack[kVectors], decay[kVectors], release[kVectors];
  for (int v = 0; v < vectors; ++v)
  {
    const int j = v * kWidth;
    for (int e = 0; e < kWidth; ++e) valid[v][e] = j + e < b.count ? -1 : 0;
    const V stage = Load(b.stage + j);
    attack[v] = (stage == double(E::kAttack)) & valid[v];
    decay[v] = (stage == double(E::kDecay)) & valid[v];
    release[v] = (stage == double(E::kRelease)) & valid[v];
    if (Any(valid[v] & ~(attack[v] | decay[v] | release[v]))) return false;
    step[v] = Select(attack[v], Load(b.stepA + j), Select(decay[v], Load(b.stepD + j), Load(b.stepR + j)));
    if (Any(valid[v] & ~M(step[v] >= 0.0))) return false;
    pos[v] = next[v] = last[v] = Load(b.pos + j);
  }
  // The positions added up step by step as the per-sample loop adds them, so
  // the grid points and the state left behind are that loop's to the bit
  // (the vectors side by side: each sum is a chain of additions).
  for (int r = 1; r <= factor; ++r)
    for (int v = 0; v < vectors; ++v)
    {
      next[v] = next[v] + step[v];
      if (r == len - 1) last[v] = next[v];
      if (r == len) end[v] = next[v];
    }
  const double fractionPerStep = double(factor) * double(kSize - 1);
  StageRead ahead[kVectors];
  for (int v = 0; v < vectors; ++v)
  {
    const int j = v * kWidth;
    GridColumns& c = columns[v];
    if (Any(valid[v] & ~M(next[v] < 1.0))) return false; // the stage ends inside the span
    if (!c.carried)
    {
      const StageRead at = ReadStages(b, j, tables, c, pos[v], attack[v], decay[v], release[v]);
      c.levelAt = at.level;
      c.curvatureAt = at.curvature;
      c.outsideAt = at.outside;
      c.indexAt = at.index;
      c.carried = true;
    }
    ahead[v] = ReadStages(b, j, tables, c, next[v], attack[v], decay[v], release[v]);
    // Linear interpolation's error: span^2 / 8 times the largest |level''|,
    // over at most the two segments the span touches; a clamp adds at most
    // twice the larger distance outside at the ends. Half the budget each.
    const V span = step[v] * fractionPerStep, gain = Abs(Load(b.gain + j));
    const V bend = Select(c.curvatureAt < ahead[v].curvature, ahead[v].curvature, c.curvatureAt);
    const V outside = Select(c.outsideAt < ahead[v].outside, ahead[v].outside, c.outsideAt);
    const V error = span * span * 0.125 * bend * gain;
    const M fits = M(error <= 0.5 * kEnvelopeGridError) & M(outside * gain <= 0.25 * kEnvelopeGridError) &
                   M(ahead[v].index - c.indexAt <= 1);
    if (Any(valid[v] & ~fits)) return false;
  }
  const double invFactor = 1.0 / factor;
  for (int v = 0; v < vectors; ++v)
  {
    const int j = v * kWidth;
    GridColumns& c = columns[v];
    const V gain = Load(b.gain + j), from = c.levelAt, rise = ahead[v].level - from;
    Store(out[0] + j, gain * from);
    for (int r = 1; r < len; ++r) Store(out[r] + j, gain * (from + rise * (r * invFactor)));
    Store(b.pos + j, Select(valid[v], end[v], pos[v])); // columns past the jobs stay where they are
    if (lastSpan)
    {
      // The level the envelope keeps (a release or a retrigger starts from
      // it) is the exact one of the chunk's last sample.
      const StageRead kept = ReadStages(b, j, tables, c, last[v], attack[v], decay[v], release[v]);
      Store(b.level + j, kept.level);
    }
    c.levelAt = ahead[v].level;
    c.curvatureAt = ahead[v].curvature;
    c.outsideAt = ahead[v].outside;
    c.indexAt = ahead[v].index;
    c.carried = len == factor;
  }
  return true;
}

void RunLanesOnGrid(EnvelopeLaneBlock& b, int n, double (*out)[kColumns], int factor, int phase)
{
  if (factor < kEnvelopeGridFewestFactor || factor > kEnvelopeGridMostFactor || b.count <= 0)
  {
    RunLanes(b, n, out);
    return;
  }
  TableRef tables[4];
  for (int t = 0; t < 4; ++t) tables[t] = b.has[t] ? TableRef{b.table[t], b.rows[t]} : TableRef{};
  // Left unset but for what is read before it is written (an aggregate, so
  // the storage holds the objects): clearing the segments costs more than
  // the span reads themselves.
  const int vectors = (b.count + kWidth - 1) / kWidth;
  alignas(GridColumns) unsigned char storage[sizeof(GridColumns) * (kColumns / kWidth)];
  GridColumns* columns = std::launder(reinterpret_cast<GridColumns*>(storage));
  for (int v = 0; v < vectors; ++v)
  {
    columns[v].carried = false;
    for (Segment& segment : columns[v].segment) segment.at = M{} - 2;
  }
  // Up to the first grid point sample by sample.
  int ci = std::min(n, (factor - phase % factor) % factor);
  if (ci > 0) RunLanes(b, ci, out);
  while (ci < n)
  {
    const int len = std::min(factor, n - ci);
    if (!GridSpan(b, tables, columns, factor, len, out + ci, ci + len == n))
    {
      RunLanes(b, len, out + ci);
      for (int v = 0; v < vectors; ++v) columns[v].carried = false;
    }
    ci += len;
  }
}
} // namespace

extern const EnvelopeGridFn kEnvelopeGrid = RunLanesOnGrid;
} // namespace voicegroup::ZEN_ENVELOPE_ISA
