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
    default: return &bakekernels::kSse2;
  }
}

const BakeKernels& WidestBakeKernels()
{
  static const BakeKernels& widest = []() -> const BakeKernels& {
    for (BakeIsa isa : {BakeIsa::kAvx512, BakeIsa::kAvx2})
      if (const BakeKernels* kernels = BakeKernelsFor(isa)) return *kernels;
    return *BakeKernelsFor(BakeIsa::kSse2);
  }();
  return widest;
}
