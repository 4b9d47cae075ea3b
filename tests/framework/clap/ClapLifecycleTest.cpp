/*
 * Walks the plug-in through init, activate, start, process, stop, deactivate and destroy, in the
 * right order and in wrong ones. Calls that come too early or twice must be refused or do nothing,
 * and must leave the earlier state intact. Counters in the fake plug-in tell whether a call got
 * through to it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

TEST(ClapLifecycle, ActivateNeedsInitAndSaneArguments)
{
  TestHost host;
  Instance plug(host, /*init=*/false);
  EXPECT_FALSE(plug->activate(plug.Get(), 48000.0, 1, 512)); // before init
  ASSERT_TRUE(plug->init(plug.Get()));
  EXPECT_FALSE(plug->activate(plug.Get(), 0.0, 1, 512));
  EXPECT_FALSE(plug->activate(plug.Get(), -44100.0, 1, 512));
  // Every comparison with NaN is false, so a plain check for a rate at or below zero would let it
  // pass.
  EXPECT_FALSE(plug->activate(plug.Get(), std::numeric_limits<double>::quiet_NaN(), 1, 512));
  EXPECT_FALSE(plug->activate(plug.Get(), 48000.0, 1, 0));
  EXPECT_FALSE(Fake(plug).IsActive());

  // A fractional rate must be kept as it is, and the maximum frame count becomes the block size.
  ASSERT_TRUE(plug->activate(plug.Get(), 44100.5, 1, 256));
  EXPECT_DOUBLE_EQ(Fake(plug).GetSampleRate(), 44100.5);
  EXPECT_EQ(Fake(plug).GetBlockSize(), 256);
  EXPECT_EQ(Fake(plug).activations, 1);
  EXPECT_FALSE(plug->activate(plug.Get(), 48000.0, 1, 512)); // twice
  // The refused second call must not reach the plug-in or change its rate.
  EXPECT_EQ(Fake(plug).activations, 1);
  EXPECT_DOUBLE_EQ(Fake(plug).GetSampleRate(), 44100.5);
}

TEST(ClapLifecycle, OutOfOrderCallsAreRefusedOrHarmless)
{
  TestHost host;
  Instance plug(host);
  Block block(64, false);
  clap_process_t process = block.Process(nullptr, nullptr);

  EXPECT_EQ(plug->process(plug.Get(), &process), CLAP_PROCESS_ERROR); // inactive
  EXPECT_FALSE(plug->start_processing(plug.Get()));
  plug->stop_processing(plug.Get());
  plug->reset(plug.Get());
  plug->deactivate(plug.Get());
  // Neither the reset nor the block above reached the plug-in while it was inactive.
  EXPECT_EQ(Fake(plug).resets, 0);
  EXPECT_TRUE(Fake(plug).blockSizes.empty());

  // The counter is static and shared by all instances, so only its growth is compared.
  const int deactivations = FakePlug::sDeactivations;
  ASSERT_TRUE(plug->activate(plug.Get(), 48000.0, 32, 64));
  EXPECT_EQ(plug->process(plug.Get(), nullptr), CLAP_PROCESS_ERROR);
  ASSERT_TRUE(plug->start_processing(plug.Get()));
  EXPECT_EQ(plug->process(plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  plug->reset(plug.Get());
  EXPECT_EQ(Fake(plug).resets, 1);
  plug->deactivate(plug.Get()); // while processing
  EXPECT_FALSE(Fake(plug).IsProcessing());
  plug->deactivate(plug.Get());
  // Two deactivate calls but one deactivation: the second finds the plug-in inactive already.
  EXPECT_EQ(FakePlug::sDeactivations, deactivations + 1);
  EXPECT_EQ(plug->process(plug.Get(), &process), CLAP_PROCESS_ERROR);

  // Reactivation works after all that.
  ASSERT_TRUE(plug->activate(plug.Get(), 96000.0, 1, 128));
  // Being active is enough here: process is accepted without a start_processing call before it.
  EXPECT_EQ(plug->process(plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  plug->deactivate(plug.Get());
}

TEST(ClapLifecycle, DestroyWhileProcessingDeactivatesFirst)
{
  TestHost host;
  Instance plug(host);
  ASSERT_TRUE(plug->activate(plug.Get(), 48000.0, 1, 512));
  ASSERT_TRUE(plug->start_processing(plug.Get()));
  const int deactivations = FakePlug::sDeactivations;
  const int destroyed = FakePlug::sDestroyed;
  // Afterwards the instance can no longer be asked, so only the static counters can show what
  // happened.
  plug.Destroy();
  EXPECT_EQ(FakePlug::sDeactivations, deactivations + 1);
  EXPECT_EQ(FakePlug::sDestroyed, destroyed + 1);
}

TEST(ClapLifecycle, DestroyWithoutInit)
{
  TestHost host;
  const int destroyed = FakePlug::sDestroyed;
  {
    // Leaving the scope destroys a plug-in that was never initialized.
    Instance plug(host, /*init=*/false);
  }
  EXPECT_EQ(FakePlug::sDestroyed, destroyed + 1);
}
