#include "engine/FrameSetMemory.h"

#include <sys/mman.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t kBytes = kMorphFrameSetValues * sizeof(FrameSample); // a multiple of 64
// One instance's six oscillators, for as long as a user takes between two
// presets: held no longer than the sets it held before.
constexpr size_t kMaxKept = 6;
constexpr auto kKeepFor = std::chrono::seconds(10);

struct Kept
{
  FrameSample* memory;
  Clock::time_point since;
};

struct Pool
{
  std::mutex mutex;
  std::vector<Kept> kept;

  Pool() { kept.reserve(kMaxKept); }
};

// Never destroyed: a set may be let go during the process's exit.
void Unmap(FrameSample* memory) { munmap(memory, kBytes); }

Pool& Shared()
{
  static Pool& pool = *new Pool;
  return pool;
}
} // namespace

namespace framesetmemory
{
FrameSample* Take()
{
  {
    Pool& pool = Shared();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (!pool.kept.empty())
    {
      FrameSample* memory = pool.kept.back().memory;
      pool.kept.pop_back();
      return memory;
    }
  }
  // Straight from the system and straight back to it: the heap could keep
  // a freed set's memory for good.
  void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<FrameSample*>(memory);
}

void Give(FrameSample* memory)
{
  if (!memory) return;
  {
    Pool& pool = Shared();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.kept.size() < kMaxKept)
    {
      pool.kept.push_back(Kept{memory, Clock::now()});
      return;
    }
  }
  Unmap(memory);
}

void ReleaseIdle()
{
  Pool& pool = Shared();
  std::vector<FrameSample*> idle;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    const Clock::time_point now = Clock::now();
    for (size_t k = 0; k < pool.kept.size();)
    {
      if (now - pool.kept[k].since < kKeepFor)
      {
        ++k;
        continue;
      }
      idle.push_back(pool.kept[k].memory);
      pool.kept.erase(pool.kept.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  for (FrameSample* memory : idle) Unmap(memory); // outside the lock
}

void ReleaseAll()
{
  Pool& pool = Shared();
  std::vector<Kept> all;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    all.swap(pool.kept);
    pool.kept.reserve(kMaxKept);
  }
  for (const Kept& k : all) Unmap(k.memory);
}

int KeptCount()
{
  Pool& pool = Shared();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return static_cast<int>(pool.kept.size());
}
} // namespace framesetmemory
