#pragma once
#include <cstdlib>
#include <cstring>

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

// The widest level the copies chosen by default may use: ZEN_ISA=sse2, avx2 or avx512 caps
// it (benches and tests measure the narrower copies on a machine that has wider ones);
// unset or anything else leaves no cap. Read once, when the copies are chosen at load.
enum class Level
{
  kSse2,
  kAvx2,
  kAvx512
};
inline Level DefaultCap()
{
  const char* cap = std::getenv("ZEN_ISA");
  if (cap && std::strcmp(cap, "sse2") == 0) return Level::kSse2;
  if (cap && std::strcmp(cap, "avx2") == 0) return Level::kAvx2;
  return Level::kAvx512;
}

inline bool DefaultAllowsAvx2() { return DefaultCap() >= Level::kAvx2 && HasAvx2Level(); }
inline bool DefaultAllowsAvx512() { return DefaultCap() >= Level::kAvx512 && HasAvx512Level(); }
} // namespace cpulevels
