/*
 * Chooses which instruction set's copy of the bake loops is used, either by explicit request or as
 * the widest default.
 */
#include "engine/BakeKernels.h"

#include "engine/CpuLevels.h"

namespace bakekernels
{
extern const BakeKernels kSse2;
extern const BakeKernels kAvx2;
extern const BakeKernels kAvx512;
} // namespace bakekernels

const BakeKernels* BakeKernelsFor(BakeIsa isa)
{
  switch (isa)
  {
    case BakeIsa::kAvx512: return cpulevels::HasAvx512Level() ? &bakekernels::kAvx512 : nullptr;
    case BakeIsa::kAvx2: return cpulevels::HasAvx2Level() ? &bakekernels::kAvx2 : nullptr;
    // Reached for kSse2, and returned without a processor check.
    default: return &bakekernels::kSse2;
  }
}

const BakeKernels& WidestBakeKernels()
{
  // Decided on the first call and kept, so later calls return the same set.
  static const BakeKernels& widest = []() -> const BakeKernels& {
    if (cpulevels::DefaultAllowsAvx512()) return bakekernels::kAvx512;
    if (cpulevels::DefaultAllowsAvx2()) return bakekernels::kAvx2;
    return bakekernels::kSse2;
  }();
  return widest;
}
