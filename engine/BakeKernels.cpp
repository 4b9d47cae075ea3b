#include "engine/BakeKernels.h"

namespace bakekernels
{
extern const BakeKernels kSse2;
extern const BakeKernels kAvx2;
extern const BakeKernels kAvx512;
} // namespace bakekernels

namespace
{
// The features each copy's -march level turns on.
bool HasAvx2Level()
{
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

bool HasAvx512Level()
{
  return HasAvx2Level() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}
} // namespace

const BakeKernels* BakeKernelsFor(BakeIsa isa)
{
  __builtin_cpu_init();
  switch (isa)
  {
    case BakeIsa::kAvx512: return HasAvx512Level() ? &bakekernels::kAvx512 : nullptr;
    case BakeIsa::kAvx2: return HasAvx2Level() ? &bakekernels::kAvx2 : nullptr;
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
