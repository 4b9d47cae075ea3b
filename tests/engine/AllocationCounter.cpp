/*
 * Replaces the program's global operator new and delete with malloc and free, counting a thread's
 * allocations only while a counter lives on it.
 */
#include "tests/engine/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void* Allocate(std::size_t size)
{
  if (tCounting) ++tAllocations;
  // malloc may return null for zero bytes, which would pass for a failure here, so such a request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zentest
{
AllocationCounter::AllocationCounter()
{
  // The count is shared by the whole thread, so each new counter starts it again from zero.
  tAllocations = 0;
  tCounting = true;
}

AllocationCounter::~AllocationCounter() { tCounting = false; }

long AllocationCounter::Allocations() const { return tAllocations; }
} // namespace zentest
