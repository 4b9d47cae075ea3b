#pragma once

// Whether this processor runs the code built for each -march level our vector copies use,
// named the way every compiler we build with understands (older clang knows no level names).
namespace cpulevels
{
inline bool HasAvx2Level()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

inline bool HasAvx512Level()
{
  return HasAvx2Level() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}
} // namespace cpulevels
