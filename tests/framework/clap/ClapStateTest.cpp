/*
 * Saves and loads plug-in state through the CLAP state extension, using memory streams that move
 * only a few bytes per call. Save and Values take snapshots of one instance, as bytes and as
 * parameter values, and the tests compare them before and after a load. Loads that fail must leave
 * values, change notifications and rescan count as they were.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

namespace
{
const clap_plugin_state_t* State(const Instance& plug) { return plug.Ext<clap_plugin_state_t>(CLAP_EXT_STATE); }

// An empty result stands for a failed save, so callers check the size or compare against known
// bytes.
std::vector<uint8_t> Save(const Instance& plug, uint64_t step)
{
  MemoryOStream out(step);
  if (!State(plug)->save(plug.Get(), &out.stream)) return {};
  return out.bytes;
}

std::vector<double> Values(const Instance& plug)
{
  std::vector<double> values;
  for (int i = 0; i < FakePlug::kNumParams; ++i) values.push_back(Fake(plug).GetParam(i)->Value());
  return values;
}
} // namespace

TEST(ClapState, SevenByteStreamsRoundTrip)
{
  TestHost host;
  Instance source(host);
  Fake(source).GetParam(FakePlug::kGain)->Set(12.5);
  Fake(source).GetParam(FakePlug::kMode)->Set(2.0);
  Fake(source).GetParam(FakePlug::kLock)->Set(1.0);
  const std::vector<uint8_t> whole = Save(source, UINT64_MAX);
  const std::vector<uint8_t> sevens = Save(source, 7);
  // Four bytes of magic and three doubles make 4 + 3 * 8 = 28 bytes, which a step of 7 moves in
  // four calls.
  ASSERT_EQ(whole.size(), 4u + 3u * sizeof(double));
  EXPECT_EQ(sevens, whole);

  Instance target(host);
  MemoryIStream in(sevens, 7);
  ASSERT_TRUE(State(target)->load(target.Get(), &in.stream));
  EXPECT_EQ(Values(target), Values(source));
  EXPECT_EQ(Save(target, 7), whole);
  // The host that loads a state reads its values back itself; a rescan would only have it
  // call the project modified.
  EXPECT_EQ(host.rescans, 0);
  EXPECT_EQ(Fake(target).paramChanges.size(), size_t(FakePlug::kNumParams));
}

TEST(ClapState, BadStreamsLeaveTheInstanceUnchanged)
{
  TestHost host;
  Instance plug(host);
  Fake(plug).GetParam(FakePlug::kGain)->Set(33.3);
  const std::vector<double> before = Values(plug);
  const std::vector<uint8_t> good = Save(plug, UINT64_MAX);

  std::mt19937 rng(7);
  std::vector<uint8_t> noise(1 << 20);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  noise[0] = 0; // not our magic

  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
    bool fail;
  };
  // The truncated case keeps 25 of 28 bytes: magic and two values are whole and only the last
  // double is short, so a loader that applied values as it read them would be caught.
  const std::vector<Case> cases = {
    {"empty", {}, false},
    {"1 MB of noise", noise, false},
    {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3), false},
    {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 4), false},
    {"read error", good, true},
  };
  for (const Case& c : cases)
  {
    MemoryIStream in(c.bytes, 7);
    in.fail = c.fail;
    EXPECT_FALSE(State(plug)->load(plug.Get(), &in.stream)) << c.what;
    EXPECT_EQ(Values(plug), before) << c.what;
  }
  EXPECT_TRUE(Fake(plug).paramChanges.empty());
  EXPECT_EQ(host.rescans, 0);
  EXPECT_FALSE(State(plug)->load(plug.Get(), nullptr));
  EXPECT_FALSE(State(plug)->save(plug.Get(), nullptr));
}

TEST(ClapState, AStalledWriterFailsTheSave)
{
  TestHost host;
  Instance plug(host);
  // With a step of 0 each write reports 0 bytes taken, so a save that merely retried would never
  // end.
  MemoryOStream stalled(0);
  EXPECT_FALSE(State(plug)->save(plug.Get(), &stalled.stream));
}
