#include <gtest/gtest.h>

#include <memory>

#include "engine/TablePublisher.h"

// A replaced table set lives exactly as long as an audio call that may hold it.

namespace
{
struct Probe
{
  explicit Probe(int* alive = nullptr) : count(alive)
  {
    if (count) ++*count;
  }
  Probe(const Probe& other) : Probe(other.count) {}
  ~Probe()
  {
    if (count) --*count;
  }
  int* count;
};
} // namespace

TEST(TablePublisher, ReplacedSetsWaitForTheAudioCallThatMayHoldThem)
{
  int alive = 0; // outlives the publisher, whose sets count down on it as they go
  AudioCallGate gate;
  TablePublisher<Probe> publisher{gate};

  // No call running: the replaced set goes at once.
  publisher.Publish(std::make_unique<Probe>(&alive));
  publisher.Publish(std::make_unique<Probe>(&alive));
  EXPECT_EQ(alive, 1);

  // A call took the set; it stays until that call has ended, even across later publishes.
  gate.Enter();
  const Probe* held = publisher.Current();
  publisher.Publish(std::make_unique<Probe>(&alive));
  publisher.Publish(std::make_unique<Probe>(&alive));
  gate.Enter(); // a nested call counts once
  gate.Leave();
  publisher.Collect();
  EXPECT_EQ(alive, 3);
  EXPECT_NE(publisher.Current(), held);
  gate.Leave();
  publisher.Collect();
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(publisher.RetiredCount(), 0u);

  // A draft copies the latest set.
  const std::unique_ptr<Probe> draft = publisher.Draft();
  EXPECT_EQ(draft->count, &alive);
  EXPECT_EQ(alive, 2);
}

TEST(TablePublisher, ASetReplacedDuringACallGoesOnceTheNextCallBegins)
{
  int alive = 0; // outlives the publisher, whose sets count down on it as they go
  AudioCallGate gate;
  TablePublisher<Probe> publisher{gate};
  publisher.Publish(std::make_unique<Probe>(&alive));
  gate.Enter();
  publisher.Publish(std::make_unique<Probe>(&alive));
  gate.Leave();
  gate.Enter(); // the audio thread is back inside a call, but a new one
  publisher.Collect();
  EXPECT_EQ(alive, 1);
  gate.Leave();
}
