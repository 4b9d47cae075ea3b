// The group's envelope lanes: each oscillator's noted jobs stepped side by
// side in the copy for the instruction set the group render uses.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/CpuLevels.h"
#include "engine/EnvelopeGrid.h"
#include "engine/EnvelopeLanesCopy.h"
#include "engine/VoiceGroup.h"

namespace voicegroup
{
namespace baseline
{
extern const EnvelopeLanesFn kEnvelopeLanes;
extern const EnvelopeCopyFn kEnvelopeCopy;
extern const HeldFillFn kHeldFill;
} // namespace baseline
namespace avx2
{
extern const EnvelopeLanesFn kEnvelopeLanes;
extern const EnvelopeCopyFn kEnvelopeCopy;
extern const HeldFillFn kHeldFill;
} // namespace avx2
namespace avx512
{
extern const EnvelopeLanesFn kEnvelopeLanes;
extern const EnvelopeCopyFn kEnvelopeCopy;
extern const HeldFillFn kHeldFill;
} // namespace avx512

namespace
{
// One of a copy's functions for an instruction set, or null where the
// processor lacks it.
template <typename Fn>
Fn ForIsa(int isa, Fn avx512, Fn avx2, Fn baseline)
{
  switch (isa)
  {
    case 2: return cpulevels::HasAvx512Level() ? avx512 : nullptr;
    case 1: return cpulevels::HasAvx2Level() ? avx2 : nullptr;
    default: return baseline;
  }
}
} // namespace

EnvelopeLanesFn EnvelopeLanesFor(int isa)
{
  return ForIsa(isa, avx512::kEnvelopeLanes, avx2::kEnvelopeLanes, baseline::kEnvelopeLanes);
}

EnvelopeCopyFn EnvelopeCopyFor(int isa)
{
  return ForIsa(isa, avx512::kEnvelopeCopy, avx2::kEnvelopeCopy, baseline::kEnvelopeCopy);
}

HeldFillFn HeldFillFor(int isa) { return ForIsa(isa, avx512::kHeldFill, avx2::kHeldFill, baseline::kHeldFill); }

namespace
{
int WidestEnvelopeIsa()
{
  if (cpulevels::DefaultAllowsAvx512()) return 2;
  if (cpulevels::DefaultAllowsAvx2()) return 1;
  return 0;
}
std::atomic<EnvelopeLanesFn> sEnvelopeLanes{EnvelopeLanesFor(WidestEnvelopeIsa())};
std::atomic<EnvelopeCopyFn> sEnvelopeCopy{EnvelopeCopyFor(WidestEnvelopeIsa())};
std::atomic<HeldFillFn> sHeldFill{HeldFillFor(WidestEnvelopeIsa())};
// Doubles in a vector of each copy, and of the copy in use.
int WidthOf(int isa) { return isa == 2 ? 8 : isa == 1 ? 4 : 2; }
std::atomic<int> sEnvelopeWidth{WidthOf(WidestEnvelopeIsa())};

bool SameTables(const LUTEnvelope<double>& a, const LUTEnvelope<double>& b)
{
  return a.attackLUT == b.attackLUT && a.decayLUT == b.decayLUT && a.decay2LUT == b.decay2LUT &&
         a.releaseLUT == b.releaseLUT && a.attackRows == b.attackRows && a.decayRows == b.decayRows &&
         a.decay2Rows == b.decay2Rows && a.releaseRows == b.releaseRows;
}

// The copy steps jobs whose envelopes read the same tables.
bool SharedTables(const EnvelopeLaneJob* jobs, int count)
{
  for (int j = 1; j < count; ++j)
    if (!SameTables(*jobs[j].env, *jobs[0].env)) return false;
  return true;
}

constexpr int kFewestInLanes = 3;
constexpr int kWidestColumns = 8; // doubles in the widest copy's vector
static_assert(kEnvelopeLanes == kLanes, "a job's column can be its lane");

// Read where a table is missing: its flag picks the straight line instead.
alignas(64) const double kNoTable[LUTEnvelope<double>::kTableSize] = {};

// Job j into column column[j] of `columns`; the others idle.
void Load(EnvelopeLaneBlock& b, const EnvelopeLaneJob* jobs, int count, const int* column, int columns)
{
  using E = LUTEnvelope<double>;
  const E& first = *jobs[0].env;
  const double* tables[4] = {first.attackLUT, first.decayLUT, first.decay2LUT, first.releaseLUT};
  const E::Rows rows[4] = {first.attackRows, first.decayRows, first.decay2Rows, first.releaseRows};
  b.count = columns;
  for (int t = 0; t < 4; ++t)
  {
    b.has[t] = tables[t] != nullptr;
    b.table[t] = tables[t] ? tables[t] : kNoTable;
    b.rows[t] = tables[t] ? rows[t] : nullptr;
  }
  // The copies step whole vectors: the columns up to the widest vector's
  // end past the last job are read, the others never. Columns without a job
  // idle on finite values: whole vectors of them, a few moves each (a loop
  // of single columns became a string store per array), the jobs' columns
  // among them written below.
  const int read = std::min(kEnvelopeLanes, (columns + kWidestColumns - 1) / kWidestColumns * kWidestColumns);
  static constexpr double kZeros[kWidestColumns] = {};
  static constexpr double kIdles[kWidestColumns] = {E::kIdle, E::kIdle, E::kIdle, E::kIdle,
                                                    E::kIdle, E::kIdle, E::kIdle, E::kIdle};
  for (int c = (count < columns ? 0 : count) / kWidestColumns * kWidestColumns; c < read; c += kWidestColumns)
  {
    std::memcpy(b.stage + c, kIdles, sizeof kIdles);
    for (double* a : {b.pos, b.stepA, b.stepD, b.stepR, b.attackStart, b.attackEnd, b.decayStartPos, b.sustain,
                      b.releaseLevel, b.gain, b.level})
      std::memcpy(a + c, kZeros, sizeof kZeros);
  }
  b.jobColumns = 0;
  for (int j = 0; j < count; ++j)
  {
    const EnvelopeLaneJob& job = jobs[j];
    const E& e = *job.env;
    const int c = column[j];
    b.jobColumns |= 1u << c;
    b.stage[c] = e.stage;
    b.pos[c] = e.pos;
    // The increments read once a chunk, multiplied in Process's order.
    b.stepA[c] = e.timeScale * e.attackInc.Get() * job.sa * e.attackSpeed;
    b.stepD[c] = e.timeScale * e.decayInc.Get() * job.sa;
    b.stepR[c] = e.timeScale * e.releaseInc.Get() * job.sr;
    b.attackStart[c] = e.attackStart;
    b.attackEnd[c] = e.attackEnd;
    b.decayStartPos[c] = e.decayStartPos;
    b.sustain[c] = job.sustain;
    b.releaseLevel[c] = e.releaseLevel;
    b.gain[c] = e.gain;
    b.level[c] = e.value;
  }
}

// Each job's column: in order, each stage's first job at the start of a
// vector of the copy's width where the columns suffice, so that a vector
// holds one stage (idle columns beside it) and takes the quicker path.
// Returns the columns used.
int Columns(const EnvelopeLaneJob* jobs, int count, int width, bool align, int* column)
{
  int at = 0;
  for (int j = 0; j < count; ++j)
  {
    if (align && j > 0 && jobs[j].stage != jobs[j - 1].stage) at = (at + width - 1) / width * width;
    column[j] = at++;
  }
  if (at <= kEnvelopeLanes) return at;
  for (int j = 0; j < count; ++j) column[j] = j;
  return count;
}

// The jobs with those in one stage side by side (decay, attack, release), so
// that most vectors hold one stage and take the copy's quicker path; the
// jobs themselves where they already are.
const EnvelopeLaneJob* ByStage(const EnvelopeLaneJob* jobs, int count, EnvelopeLaneJob* sorted)
{
  using E = LUTEnvelope<double>;
  bool inOrder = true;
  for (int j = 1; j < count && inOrder; ++j) inOrder = jobs[j].stage == jobs[0].stage;
  if (inOrder) return jobs;
  int m = 0;
  for (int stage : {E::kDecay, E::kAttack, E::kRelease})
    for (int j = 0; j < count; ++j)
      if (jobs[j].stage == stage) sorted[m++] = jobs[j];
  return sorted;
}

// One job alone, as the voice would step it.
void RunAlone(GroupState& g, const EnvelopeLaneJob& job)
{
  LUTEnvelope<double>& e = *job.env;
  double(*rows)[kLanes] = g.env[job.osc];
  for (int ci = 0; ci < g.frames;)
  {
    const int done = e.RunTimedStages(job.sustain, job.sa, job.sr, &rows[ci][job.lane], kLanes, g.frames - ci);
    if (done > 0)
      ci += done;
    else
      rows[ci++][job.lane] = e.Process(job.sustain, job.sa, job.sr);
  }
  *job.last = rows[g.frames - 1][job.lane];
}

// Jobs reading the same tables, of one oscillator or several, side by side.
void RunBlock(GroupState& g, const EnvelopeLaneJob* jobs, int count)
{
  const int n = g.frames;
  // A lane or two step faster alone than a vector carrying empty columns.
  if (count < kFewestInLanes)
  {
    for (int j = 0; j < count; ++j) RunAlone(g, jobs[j]);
    return;
  }
  // Left unset (an aggregate, so the storage holds the jobs): ByStage
  // writes each one it reads, and clearing them all costs more.
  alignas(EnvelopeLaneJob) unsigned char byStage[sizeof(EnvelopeLaneJob) * kEnvelopeLanes];
  jobs = ByStage(jobs, count, std::launder(reinterpret_cast<EnvelopeLaneJob*>(byStage)));
  alignas(64) EnvelopeLaneBlock block;
  alignas(64) double spread[kChunk][kEnvelopeLanes];
  // On the grid the spans take vectors of every stage alike.
  int column[kEnvelopeLanes];
  const int columns = Columns(jobs, count, sEnvelopeWidth.load(std::memory_order_relaxed),
                              g.oversampleFactor < kEnvelopeGridFewestFactor, column);
  Load(block, jobs, count, column, columns);
  // One oscillator's jobs noted lane by lane from the first write the
  // group's rows directly (the columns past them hold lanes nobody reads).
  const int k = jobs[0].osc;
  bool inPlace = columns == count && (count == g.lanes || count == kLanes);
  for (int j = 0; j < count && inPlace; ++j) inPlace = jobs[j].lane == j && jobs[j].osc == k;
  double(*out)[kEnvelopeLanes] = inPlace ? g.env[k] : spread;
  StepEnvelopeLanes(sEnvelopeLanes.load(std::memory_order_relaxed), g, block, n, out);
  if (!inPlace)
  {
    const EnvelopeCopyFn copy = sEnvelopeCopy.load(std::memory_order_relaxed);
    for (int j = 0; j < count;)
    {
      // Jobs of one oscillator on neighbouring lanes in neighbouring
      // columns (the usual case) copy as one run a row.
      int run = 1;
      while (j + run < count && jobs[j + run].osc == jobs[j].osc && jobs[j + run].lane == jobs[j].lane + run &&
             column[j + run] == column[j] + run)
        ++run;
      copy(out, column[j], g.env[jobs[j].osc], jobs[j].lane, run, n);
      j += run;
    }
  }
  for (int j = 0; j < count; ++j)
  {
    LUTEnvelope<double>& e = *jobs[j].env;
    const int c = column[j];
    e.stage = static_cast<int>(block.stage[c]);
    e.pos = block.pos[c];
    e.value = block.level[c];
    e.output = e.gain * block.level[c];
    *jobs[j].last = out[n - 1][c];
  }
}
} // namespace

void UseEnvelopeLanes(int isa)
{
  const int use = isa < 0 ? WidestEnvelopeIsa() : isa;
  if (EnvelopeLanesFn fn = EnvelopeLanesFor(use))
  {
    sEnvelopeLanes.store(fn, std::memory_order_relaxed);
    sEnvelopeCopy.store(EnvelopeCopyFor(use), std::memory_order_relaxed);
    sHeldFill.store(HeldFillFor(use), std::memory_order_relaxed);
    sEnvelopeWidth.store(WidthOf(use), std::memory_order_relaxed);
  }
}

void FillHeldLanes(WideLanes* rows, const WideLanes& hold, uint32_t lanes, int n)
{
  sHeldFill.load(std::memory_order_relaxed)(rows, hold, lanes, n);
}

void RunEnvelopeLanes(GroupState& g)
{
  using E = LUTEnvelope<double>;
  const int n = g.frames;
  // Jobs whose envelopes read the same tables step together, each stage in
  // blocks of its own, while they fit: a few voices' six envelopes fill
  // vectors that each oscillator's alone would leave mostly empty, and the
  // few notes starting in a chord of decaying ones share their vectors
  // across the oscillators instead of taking one in each.
  constexpr int kStages[3] = {E::kDecay, E::kAttack, E::kRelease};
  // One past a full pool: the write the pooling makes after its last job.
  alignas(EnvelopeLaneJob) unsigned char storage[3][sizeof(EnvelopeLaneJob) * (kEnvelopeLanes + 1)];
  EnvelopeLaneJob* pools[3];
  int pooled[3] = {};
  for (int s = 0; s < 3; ++s) pools[s] = std::launder(reinterpret_cast<EnvelopeLaneJob*>(storage[s]));
  for (int k = 0; k < kNumOscs; ++k)
  {
    const int count = g.envLanes.count[k];
    if (count == 0) continue;
    g.envLanes.count[k] = 0;
    const EnvelopeLaneJob* jobs = g.envLanes.jobs[k];
    if (n <= 0) continue;
    if (!SharedTables(jobs, count))
    {
      for (int j = 0; j < count; ++j) RunAlone(g, jobs[j]);
      continue;
    }
    int inStage[3] = {};
    const int first = jobs[0].stage;
    int same = 1;
    while (same < count && jobs[same].stage == first) ++same;
    if (same == count)
      inStage[first == E::kDecay ? 0 : first == E::kAttack ? 1 : 2] = count; // a chord: one stage
    else
      for (int j = 0; j < count; ++j)
        for (int s = 0; s < 3; ++s) inStage[s] += jobs[j].stage == kStages[s];
    for (int s = 0; s < 3; ++s)
    {
      const int m = inStage[s];
      if (m == 0) continue;
      if (pooled[s] > 0 && (pooled[s] + m > kEnvelopeLanes || !SameTables(*pools[s][0].env, *jobs[0].env)))
      {
        RunBlock(g, pools[s], pooled[s]);
        pooled[s] = 0;
      }
      if (m == count && pooled[s] == 0 && 2 * count > kEnvelopeLanes)
      {
        // Half a block or more in one stage: nothing to gain from a copy.
        RunBlock(g, jobs, count);
        break;
      }
      // Every job written, the pool's end moved past those in the stage: a
      // chord's mixed stages leave the branch unpredictable.
      for (int j = 0; j < count; ++j)
      {
        pools[s][pooled[s]] = jobs[j];
        pooled[s] += jobs[j].stage == kStages[s];
      }
    }
  }
  for (int s = 0; s < 3; ++s)
    if (pooled[s] > 0) RunBlock(g, pools[s], pooled[s]);
}
} // namespace voicegroup
