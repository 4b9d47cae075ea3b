#pragma once
#include <cstddef>

namespace zentest
{
// Counts operator new calls on the calling thread while an instance lives.
class AllocationCounter
{
public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  long Allocations() const;
};
} // namespace zentest
