// Picks the copy of the group render built for the vectors a group fills on
// this processor (each computes the same), gathers a group's matrix cells and
// settles its held rows.
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/CpuLevels.h"
#include "engine/MatrixCells.h"
#include "engine/RouteRowCopies.h"
#include "engine/VoiceGroup.h"

namespace voicegroup
{
namespace baseline
{
void RenderChunk(GroupState& g);
bool RenderFewVoicesInTime(GroupState& g);
} // namespace baseline
namespace avx2
{
void RenderChunk(GroupState& g);
bool RenderFewVoicesInTime(GroupState& g);
} // namespace avx2
namespace avx512
{
void RenderChunk(GroupState& g);
bool RenderFewVoicesInTime(GroupState& g);
} // namespace avx512
namespace avx2narrow
{
void RenderChunk(GroupState& g);
bool RenderFewVoicesInTime(GroupState& g);
} // namespace avx2narrow

namespace
{
using ChunkFn = void (*)(GroupState&);

bool Supported(InstructionSet set)
{
  switch (set)
  {
    case InstructionSet::kAvx512: return cpulevels::HasAvx512Level();
    case InstructionSet::kAvx2:
    case InstructionSet::kAvx2Narrow: return cpulevels::HasAvx2Level();
    default: return true;
  }
}

using TimeFn = bool (*)(GroupState&);

TimeFn TimeFor(InstructionSet set)
{
  switch (set)
  {
    case InstructionSet::kAvx512: return avx512::RenderFewVoicesInTime;
    case InstructionSet::kAvx2: return avx2::RenderFewVoicesInTime;
    case InstructionSet::kAvx2Narrow: return avx2narrow::RenderFewVoicesInTime;
    default: return baseline::RenderFewVoicesInTime;
  }
}

ChunkFn ChunkFor(InstructionSet set)
{
  switch (set)
  {
    case InstructionSet::kAvx512: return avx512::RenderChunk;
    case InstructionSet::kAvx2: return avx2::RenderChunk;
    case InstructionSet::kAvx2Narrow: return avx2narrow::RenderChunk;
    default: return baseline::RenderChunk;
  }
}

// The copies by the most lanes they serve, chosen while the library loads
// (never on the audio thread), within the ZEN_ISA cap. A slice of lanes costs
// about the same whatever its width, so a group takes the narrowest copy its
// voices fill: four lanes in the AVX2 instructions (or the baseline copy), then
// eight, then the widest. Up to four voices' chunk that runs in time (see
// RenderFewVoicesOnLanes) takes the eight lanes. A test may pin one copy for
// every group.
struct Copies
{
  ChunkFn upTo4, upTo8, wider;
  TimeFn time;
};
Copies WidestCopies()
{
  if (!cpulevels::DefaultAllowsAvx2())
    return {baseline::RenderChunk, baseline::RenderChunk, baseline::RenderChunk, baseline::RenderFewVoicesInTime};
  const ChunkFn wider = cpulevels::DefaultAllowsAvx512() ? avx512::RenderChunk : avx2::RenderChunk;
  return {avx2narrow::RenderChunk, avx2::RenderChunk, wider, avx2::RenderFewVoicesInTime};
}

const Copies sWidest = WidestCopies();
std::atomic<ChunkFn> sUpTo4{sWidest.upTo4}, sUpTo8{sWidest.upTo8}, sWider{sWidest.wider};
std::atomic<TimeFn> sTime{sWidest.time};
std::atomic<bool> sFewInTime{true};

void Store(const Copies& c)
{
  sUpTo4.store(c.upTo4, std::memory_order_relaxed);
  sUpTo8.store(c.upTo8, std::memory_order_relaxed);
  sWider.store(c.wider, std::memory_order_relaxed);
  sTime.store(c.time, std::memory_order_relaxed);
}
} // namespace

bool UseInstructionSet(InstructionSet set)
{
  if (!Supported(set)) return false;
  const ChunkFn chunk = ChunkFor(set);
  Store({chunk, chunk, chunk, TimeFor(set)});
  UseEnvelopeLanes(set == InstructionSet::kAvx2Narrow ? static_cast<int>(InstructionSet::kAvx2)
                                                      : static_cast<int>(set));
  return true;
}

void UseWidestInstructionSet()
{
  Store(sWidest);
  UseEnvelopeLanes(-1);
}

void RenderFewVoicesOnLanes(bool onLanes) { sFewInTime.store(!onLanes, std::memory_order_relaxed); }

void RenderChunk(GroupState& g)
{
  g.outSummed = false;
  if (g.lanes <= 4 && sFewInTime.load(std::memory_order_relaxed) && sTime.load(std::memory_order_relaxed)(g)) return;
  if (g.anyRouteMoves) FillRouteRows(g);
  const std::atomic<ChunkFn>& copy = g.lanes <= 4 ? sUpTo4 : g.lanes <= 8 ? sUpTo8 : sWider;
  copy.load(std::memory_order_relaxed)(g);
}

namespace
{
// Whether some lane's amount is not 0, and whether every lane has lane 0's bits.
struct Spread
{
  bool used = false;
  bool uniform = true;
};
Spread SpreadOf(const WideLanes& v, int lanes)
{
  Spread r;
  const uint64_t first = std::bit_cast<uint64_t>(v[0]);
  for (int l = 0; l < lanes; ++l)
  {
    r.used = r.used || v[l] != 0.0;
    r.uniform = r.uniform && std::bit_cast<uint64_t>(v[l]) == first;
  }
  return r;
}
} // namespace

void SettleHeldRows(GroupState& g)
{
  const uint32_t all = g.lanes >= 32 ? ~0u : (1u << g.lanes) - 1u;
  const auto spread = [&g, all](WideLanes* rows, const WideLanes& hold, uint32_t lanes) {
    if (lanes & all) FillHeldLanes(rows, hold, lanes & all, g.frames);
  };
  for (int k = 0; k < kNumOscs; ++k)
  {
    g.envHeld[k] = (g.envHoldLanes[k] & all) == all;
    if (!g.envHeld[k]) spread(g.env[k], g.envHold[k], g.envHoldLanes[k]);
  }
  g.noteHeld = (g.noteHoldLanes & all) == all;
  if (!g.noteHeld) spread(g.noteFreq, g.noteHold, g.noteHoldLanes);
}

namespace
{
const WideLanes kNoDistances = {};

// Keeps the first `lanes` of `now` in `was`; false when they were already
// there bit for bit. The cells read no lane past the voices, and a change in
// their number builds every cell anew.
bool Keep(const WideLanes& now, WideLanes& was, int lanes)
{
  const size_t bytes = sizeof(double) * size_t(lanes);
  bool moved = false;
  // A few voices' lanes cost less compared here than memcmp's call; more, less there.
  if (lanes <= 4)
    for (int l = 0; l < lanes; ++l) moved |= std::bit_cast<uint64_t>(now[l]) != std::bit_cast<uint64_t>(was[l]);
  else
    moved = std::memcmp(now, was, bytes) != 0;
  if (moved) std::memcpy(was, now, bytes);
  return moved;
}

// A row's spread, its distances counted while smoothing (a cell on its way
// to or from 0 is used); `smooths` when some lane's distance is not 0.
Spread RowSpread(const GroupState& g, const WideLanes& amount, const WideLanes& distance, bool& smooths)
{
  const Spread a = SpreadOf(amount, g.lanes);
  smooths = false;
  if (!g.smoothing) return a;
  const Spread d = SpreadOf(distance, g.lanes);
  smooths = d.used;
  return {a.used || d.used, a.uniform && d.uniform};
}

// Gathers row j's phase cell of oscillator k into slot n; false when no lane uses it.
bool GatherPhaseCell(GroupState& g, int k, int j, int n)
{
  bool phaseSmooths = false;
  const Spread phase = RowSpread(g, g.phaseAmount[k][j], g.phaseAmountD[k][j], phaseSmooths);
  if (!phase.used) return false;
  PhaseCellLanes& c = g.phaseCells[k][n];
  c.source = j;
  c.scale = g.phaseScale[k][j];
  c.lfo = j < kNumOscs && g.isLFO[j];
  c.uniform = phase.uniform;
  c.smooths = phaseSmooths;
  const int lanes = c.uniform ? 1 : kLanes;
  for (int l = 0; l < lanes; ++l)
  {
    c.a[l] = g.phaseAmount[k][j][l];
    c.d[l] = phaseSmooths ? g.phaseAmountD[k][j][l] : 0.0;
  }
  return true;
}

// The same for the amplitude cell.
bool GatherAmpCell(GroupState& g, int k, int j, int n)
{
  bool ampSmooths = false;
  const Spread amp = RowSpread(g, g.ampAmount[k][j], g.ampAmountD[k][j], ampSmooths);
  if (!amp.used) return false;
  AmpCellLanes& c = g.ampCells[k][n];
  c.source = j;
  c.mode = g.ampMode[k][j];
  // The cell's figures follow from its amount: one set serves every
  // lane when the amounts agree.
  c.uniform = amp.uniform;
  c.smooths = ampSmooths;
  const int lanes = c.uniform ? 1 : kLanes;
  for (int l = 0; l < lanes; ++l)
  {
    const matrixcell::AmpCell cell = matrixcell::MakeAmpCell(c.mode, g.ampAmount[k][j][l]);
    c.a[l] = cell.a;
    c.base[l] = cell.base;
    c.slope[l] = cell.slope;
    c.d[l] = ampSmooths ? g.ampAmountD[k][j][l] : 0.0;
    // The mode's, the same on every lane: its high half masks a float.
    c.sourceMask = static_cast<uint32_t>(cell.sourceMask >> 32);
  }
  return true;
}

// Where row j's cell goes now (`count`, then one further on) or -1, from
// its last slot while its sources stand, gathered again otherwise.
template <typename Gather>
int8_t Place(bool moved, int8_t was, int& count, Gather gather)
{
  // A cell whose sources stand holds its slot's figures still when it
  // keeps the slot (the cells change nowhere else).
  if (!moved && (was < 0 || was == count)) return was < 0 ? was : static_cast<int8_t>(count++);
  return gather(count) ? static_cast<int8_t>(count++) : int8_t{-1};
}

// How many of the first `count` cells come from oscillators, a master cell last.
template <typename Cell>
int FromOscs(const Cell* cells, int count)
{
  return count > 0 && cells[count - 1].source >= kNumOscs ? count - 1 : count;
}

// The oscillators the first `count` cells come from, a bit each.
template <typename Cell>
uint8_t SourcesOf(const Cell* cells, int count)
{
  unsigned bits = 0;
  for (int n = 0; n < FromOscs(cells, count); ++n) bits |= 1u << cells[n].source;
  return static_cast<uint8_t>(bits);
}

// Oscillator k's cells in their plain form, where every one has it.
void KeepPlainCells(GroupState& g, int k)
{
  PlainCells& plain = g.plainCells;
  plain.phase[k] = true;
  plain.phaseSmooths[k] = false;
  for (int n = 0; n < g.phaseCount[k] && plain.phase[k]; ++n)
  {
    const PhaseCellLanes& c = g.phaseCells[k][n];
    plain.phase[k] = c.uniform && !c.lfo && c.scale == matrixcell::kScaleOne;
    plain.phaseCells[k][n] = {c.source, c.a[0], c.d[0], c.smooths};
    plain.phaseSmooths[k] = plain.phaseSmooths[k] || c.smooths;
  }
  plain.phaseFromOscs[k] = FromOscs(plain.phaseCells[k], g.phaseCount[k]);
  plain.phaseSources[k] = SourcesOf(plain.phaseCells[k], g.phaseCount[k]);
  plain.amp[k] = true;
  plain.ampSmooths[k] = false;
  for (int n = 0; n < g.ampCount[k] && plain.amp[k]; ++n)
  {
    const AmpCellLanes& c = g.ampCells[k][n];
    // A smoothing cell takes its gain from each sample's amount, Pong's too.
    plain.amp[k] = c.uniform && (c.smooths || c.mode != matrixcell::kModePong);
    PlainAmpCell& p = plain.ampCells[k][n];
    p.source = c.source;
    p.sourceMask = c.sourceMask;
    p.base = c.base[0];
    p.slope = c.slope[0];
    p.a = c.a[0];
    p.d = c.d[0];
    p.mode = c.mode;
    p.smooths = c.smooths;
    p.baseLanes.Fill(p.base);
    p.slopeLanes.Fill(p.slope);
    p.maskLanes.Fill(static_cast<int32_t>(p.sourceMask));
    plain.ampSmooths[k] = plain.ampSmooths[k] || c.smooths;
  }
  plain.ampFromOscs[k] = FromOscs(plain.ampCells[k], g.ampCount[k]);
  plain.ampSources[k] = SourcesOf(plain.ampCells[k], g.ampCount[k]);
}
} // namespace

void BuildCells(GroupState& g)
{
  // A cell follows from its row's amounts, its distances while smoothing
  // (as 0 otherwise: the same cell), the row's mode or scale, the source's
  // LFO switch and the lanes in use: with those standing, so does the cell.
  CellSources& was = g.cellSources;
  const bool shared = was.valid && was.lanes == g.lanes && std::memcmp(was.isLFO, g.isLFO, sizeof(g.isLFO)) == 0 &&
                      std::memcmp(was.phaseScale, g.phaseScale, sizeof(g.phaseScale)) == 0 &&
                      std::memcmp(was.ampMode, g.ampMode, sizeof(g.ampMode)) == 0;
  if (!shared)
  {
    was.valid = true;
    was.lanes = g.lanes;
    std::memcpy(was.isLFO, g.isLFO, sizeof(g.isLFO));
    std::memcpy(was.phaseScale, g.phaseScale, sizeof(g.phaseScale));
    std::memcpy(was.ampMode, g.ampMode, sizeof(g.ampMode));
  }
  for (int k = 0; k < kNumOscs; ++k)
  {
    int phaseCount = 0, ampCount = 0;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      const WideLanes& phaseD = g.smoothing ? g.phaseAmountD[k][j] : kNoDistances;
      const WideLanes& ampD = g.smoothing ? g.ampAmountD[k][j] : kNoDistances;
      // Both kept, whichever differs.
      const int n = g.lanes;
      const bool phaseAmountMoved = Keep(g.phaseAmount[k][j], was.phaseAmount[k][j], n);
      const bool phaseMoved = Keep(phaseD, was.phaseAmountD[k][j], n) || phaseAmountMoved || !shared;
      const bool ampAmountMoved = Keep(g.ampAmount[k][j], was.ampAmount[k][j], n);
      const bool ampMoved = Keep(ampD, was.ampAmountD[k][j], n) || ampAmountMoved || !shared;
      was.phaseSlot[k][j] =
        Place(phaseMoved, was.phaseSlot[k][j], phaseCount, [&](int n) { return GatherPhaseCell(g, k, j, n); });
      was.ampSlot[k][j] =
        Place(ampMoved, was.ampSlot[k][j], ampCount, [&](int n) { return GatherAmpCell(g, k, j, n); });
    }
    g.phaseCount[k] = phaseCount;
    g.ampCount[k] = ampCount;
    KeepPlainCells(g, k);
  }
}
} // namespace voicegroup
