#include "tools/clap_host/AllocCounter.h"

#include <cstdlib>

#include "tools/clap_host/AllocInterpose.h"

namespace
{
bool sAvailable = false;
unsigned long long sBaseline = 0; // the self-test's own allocation is not the plug-in's
} // namespace

bool AllocCounter::Start()
{
  if (!ZenAllocInstall()) return false;
  // Call through a volatile pointer so the compiler cannot drop the malloc/free pair.
  void* (*volatile allocate)(size_t) = &std::malloc;
  const unsigned long long before = ZenAllocCount();
  void* probe;
  {
    ProcessScope scope;
    probe = allocate(24);
  }
  std::free(probe);
  sAvailable = ZenAllocCount() > before;
  sBaseline = ZenAllocCount();
  return sAvailable;
}

bool AllocCounter::Available() { return sAvailable; }

uint64_t AllocCounter::Count() { return ZenAllocCount() - sBaseline; }

AllocCounter::ProcessScope::ProcessScope() { ZenAllocSetInProcess(1); }

AllocCounter::ProcessScope::~ProcessScope() { ZenAllocSetInProcess(0); }
