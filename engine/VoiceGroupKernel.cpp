// Picks the copy of the group render built for the vectors a group fills on
// this processor (each computes the same), gathers a group's matrix cells and
// settles its held rows.
#include <atomic>
#include <bit>
#include <cstdint>

#include "engine/CpuLevels.h"
#include "engine/MatrixCells.h"
#include "engine/VoiceGroup.h"

namespace voicegroup
{
namespace baseline
{
void RenderChunk(GroupState& g);
}
namespace avx2
{
void RenderChunk(GroupState& g);
}
namespace avx512
{
void RenderChunk(GroupState& g);
}
namespace avx2narrow
{
void RenderChunk(GroupState& g);
}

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
// eight, then the widest. A test may pin one copy for every group.
struct Copies
{
  ChunkFn upTo4, upTo8, wider;
};
Copies WidestCopies()
{
  if (!cpulevels::DefaultAllowsAvx2()) return {baseline::RenderChunk, baseline::RenderChunk, baseline::RenderChunk};
  const ChunkFn wider = cpulevels::DefaultAllowsAvx512() ? avx512::RenderChunk : avx2::RenderChunk;
  return {avx2narrow::RenderChunk, avx2::RenderChunk, wider};
}

const Copies sWidest = WidestCopies();
std::atomic<ChunkFn> sUpTo4{sWidest.upTo4}, sUpTo8{sWidest.upTo8}, sWider{sWidest.wider};

void Store(const Copies& c)
{
  sUpTo4.store(c.upTo4, std::memory_order_relaxed);
  sUpTo8.store(c.upTo8, std::memory_order_relaxed);
  sWider.store(c.wider, std::memory_order_relaxed);
}
} // namespace

bool UseInstructionSet(InstructionSet set)
{
  if (!Supported(set)) return false;
  const ChunkFn chunk = ChunkFor(set);
  Store({chunk, chunk, chunk});
  UseEnvelopeLanes(set == InstructionSet::kAvx2Narrow ? static_cast<int>(InstructionSet::kAvx2)
                                                      : static_cast<int>(set));
  return true;
}

void UseWidestInstructionSet()
{
  Store(sWidest);
  UseEnvelopeLanes(-1);
}

void RenderChunk(GroupState& g)
{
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
  const auto spread = [&g](WideLanes* rows, const WideLanes& hold, uint32_t lanes) {
    for (int l = 0; l < g.lanes; ++l)
      if ((lanes >> l) & 1u)
        for (int ci = 0; ci < g.frames; ++ci) rows[ci][l] = hold[l];
  };
  for (int k = 0; k < kNumOscs; ++k)
  {
    g.envHeld[k] = (g.envHoldLanes[k] & all) == all;
    if (!g.envHeld[k]) spread(g.env[k], g.envHold[k], g.envHoldLanes[k]);
  }
  g.noteHeld = (g.noteHoldLanes & all) == all;
  if (!g.noteHeld) spread(g.noteFreq, g.noteHold, g.noteHoldLanes);
}

void BuildCells(GroupState& g)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    int phaseCount = 0, ampCount = 0;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      Spread phase = SpreadOf(g.phaseAmount[k][j], g.lanes);
      Spread amp = SpreadOf(g.ampAmount[k][j], g.lanes);
      bool phaseSmooths = false, ampSmooths = false;
      if (g.smoothing)
      {
        // A cell on its way to or from 0 is used; its distances spread too.
        const Spread phaseD = SpreadOf(g.phaseAmountD[k][j], g.lanes);
        const Spread ampD = SpreadOf(g.ampAmountD[k][j], g.lanes);
        phaseSmooths = phaseD.used;
        ampSmooths = ampD.used;
        phase = {phase.used || phaseD.used, phase.uniform && phaseD.uniform};
        amp = {amp.used || ampD.used, amp.uniform && ampD.uniform};
      }
      if (phase.used)
      {
        PhaseCellLanes& c = g.phaseCells[k][phaseCount++];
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
      }
      if (amp.used)
      {
        AmpCellLanes& c = g.ampCells[k][ampCount++];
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
      }
    }
    g.phaseCount[k] = phaseCount;
    g.ampCount[k] = ampCount;
  }
}
} // namespace voicegroup
