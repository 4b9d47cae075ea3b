/*
 * Checks that a bounded queue refuses a push when full and hands elements out in order, also
 * between two threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/plug/IPlugQueue.h"

TEST(IPlugQueue, DropsWhenFullAndKeepsOrder)
{
  iplug::IPlugQueue<int> q(3);
  EXPECT_TRUE(q.Push(1));
  EXPECT_TRUE(q.Push(2));
  EXPECT_TRUE(q.Push(3));
  EXPECT_FALSE(q.Push(4));
  int v = 0;
  ASSERT_TRUE(q.Pop(v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(q.ElementsAvailable(), 2u);
}

TEST(IPlugQueue, OneProducerOneConsumerSeeEverythingInOrder)
{
  iplug::IPlugQueue<int> q(64);
  constexpr int kCount = 200000;
  std::thread producer([&] {
    // The counter advances only after a successful push, so a full queue means a retry, not a gap.
    for (int i = 0; i < kCount;)
      if (q.Push(i)) ++i;
  });
  int expected = 0;
  while (expected < kCount)
  {
    int v;
    if (q.Pop(v))
    {
      ASSERT_EQ(v, expected);
      ++expected;
    }
  }
  producer.join();
}
