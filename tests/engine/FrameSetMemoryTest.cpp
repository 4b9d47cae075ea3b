/*
 * Takes eight frame sets from the pool and gives them back, checking that six are kept, that a
 * kept one is handed out again and that ReleaseAll empties the pool.
 */
#include "engine/FrameSetMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
TEST(FrameSetMemory, MemoryGivenBackServesTheNextSetsUpToOneInstancesWorth)
{
  // The pool may hold sets from earlier tests, so it is emptied first or the counts below would be
  // off.
  framesetmemory::ReleaseAll();
  std::vector<FrameSample*> taken;
  for (int k = 0; k < 8; ++k)
  {
    taken.push_back(framesetmemory::Take());
    ASSERT_NE(taken.back(), nullptr);
    taken.back()[kMorphFrameSetValues - 1] = 1.0f; // the whole set is there
  }
  for (FrameSample* memory : taken) framesetmemory::Give(memory);
  EXPECT_EQ(framesetmemory::KeptCount(), 6);
  FrameSample* again = framesetmemory::Take();
  EXPECT_NE(std::find(taken.begin(), taken.end(), again), taken.end());
  EXPECT_EQ(framesetmemory::KeptCount(), 5);
  framesetmemory::Give(again);
  framesetmemory::ReleaseIdle(); // all given just now: kept
  EXPECT_EQ(framesetmemory::KeptCount(), 6);
  framesetmemory::ReleaseAll();
  EXPECT_EQ(framesetmemory::KeptCount(), 0);
  framesetmemory::Give(nullptr);
  EXPECT_EQ(framesetmemory::KeptCount(), 0);
}
} // namespace
