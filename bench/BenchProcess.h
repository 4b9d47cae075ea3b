#pragma once
#include <time.h>

#include <fstream>
#include <string>

// What the benchmark programs read of their own process.
namespace benchprocess
{
// CPU seconds the calling thread has used.
inline double ThreadCpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The process's resident memory (VmRSS), in MiB; 0 when it can't be read.
inline double ResidentMegabytes()
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key)
  {
    if (key == "VmRSS:")
    {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}
} // namespace benchprocess
