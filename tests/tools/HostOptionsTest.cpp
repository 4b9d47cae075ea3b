/*
 * Runs the host's command-line parser on argument lists and checks the fields it fills, the
 * defaults it leaves and the lines it refuses. The tests go through Parse, which puts a program
 * name in front because the parser takes its arguments as main receives them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/clap_host/HostOptions.h"

namespace
{

// The list is taken by value, so the inserted name leaves the caller's table of cases alone.
bool Parse(std::vector<const char*> args, HostOptions& options, std::string& error)
{
  args.insert(args.begin(), "zen-clap-host");
  return ParseHostOptions(int(args.size()), args.data(), options, error);
}

TEST(HostOptions, RenderTakesEveryOption)
{
  HostOptions o;
  std::string error;
  // One --param takes several pairs: 3=-1.5 and 7=2 belong to the first, and the second adds 9=0,
  // which makes three in command-line order.
  ASSERT_TRUE(Parse({"--render", "p.clap", "--out", "o.wav", "--midi", "m.mid", "--rate", "44100.5", "--block", "64",
                     "--seconds", "2.5", "--param", "3=-1.5", "7=2", "--param", "9=0"},
                    o, error))
    << error;
  EXPECT_EQ(o.mode, HostOptions::Mode::Render);
  EXPECT_EQ(o.pluginPath, "p.clap");
  EXPECT_EQ(o.outPath, "o.wav");
  EXPECT_EQ(o.midiPath, "m.mid");
  EXPECT_DOUBLE_EQ(o.sampleRate, 44100.5);
  EXPECT_EQ(o.blockSize, 64u);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  ASSERT_EQ(o.params.size(), 3u);
  EXPECT_EQ(o.params[0].id, 3u);
  EXPECT_DOUBLE_EQ(o.params[0].value, -1.5);
  EXPECT_EQ(o.params[1].id, 7u);
  EXPECT_EQ(o.params[2].id, 9u);
}

TEST(HostOptions, DefaultsForInfoAndCheck)
{
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--check", "p.clap"}, o, error));
  EXPECT_EQ(o.mode, HostOptions::Mode::Check);
  EXPECT_DOUBLE_EQ(o.sampleRate, 48000.0);
  EXPECT_EQ(o.blockSize, 512u);
  // The same options object goes in again, so the mode from the first parse must be replaced.
  ASSERT_TRUE(Parse({"--info", "p.clap", "--id", "com.x"}, o, error));
  EXPECT_EQ(o.mode, HostOptions::Mode::Info);
  EXPECT_EQ(o.pluginId, "com.x");
}

TEST(HostOptions, RejectsBadCommandLines)
{
  // Numbers must be valid to their last character: 12x fails as a whole and is not read as 12.
  const std::vector<std::vector<const char*>> cases = {
    {},
    {"--info"},
    {"--render", "p.clap"}, // no --out
    {"--info", "p.clap", "--check", "p.clap"},
    {"--render", "p.clap", "--out", "o.wav", "--block", "0"},
    {"--render", "p.clap", "--out", "o.wav", "--block", "12x"},
    {"--render", "p.clap", "--out", "o.wav", "--rate", "nan"},
    {"--render", "p.clap", "--out", "o.wav", "--rate", "10"},
    {"--render", "p.clap", "--out", "o.wav", "--seconds", "-1"},
    {"--render", "p.clap", "--out", "o.wav", "--param"},
    {"--render", "p.clap", "--out", "o.wav", "--param", "3"},
    {"--render", "p.clap", "--out", "o.wav", "--param", "x=1"},
    {"--info", "p.clap", "--bogus"},
  };
  for (size_t i = 0; i < cases.size(); ++i)
  {
    SCOPED_TRACE(i);
    HostOptions o;
    std::string error;
    EXPECT_FALSE(Parse(cases[i], o, error));
    // A refused line must also come with a message.
    EXPECT_FALSE(error.empty());
  }
}

} // namespace
