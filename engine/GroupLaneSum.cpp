// Picks the lanes' sum's copy for the widest vectors this processor has.
#include "engine/GroupLaneSum.h"

#include "engine/CpuLevels.h"

namespace grouplanesum
{
namespace baseline
{
void AddLanes(const float (*lanes)[32], int count, int frames, double* out);
}
namespace avx2
{
void AddLanes(const float (*lanes)[32], int count, int frames, double* out);
}
namespace avx512
{
void AddLanes(const float (*lanes)[32], int count, int frames, double* out);
}

namespace
{
using SumFn = void (*)(const float (*)[32], int, int, double*);
// Chosen while the library loads, never on the audio thread.
const SumFn sSum = cpulevels::DefaultAllowsAvx512() ? avx512::AddLanes
                   : cpulevels::DefaultAllowsAvx2() ? avx2::AddLanes
                                                    : baseline::AddLanes;
} // namespace

void AddLanes(const float (*lanes)[32], int count, int frames, double* out) { sSum(lanes, count, frames, out); }
} // namespace grouplanesum
