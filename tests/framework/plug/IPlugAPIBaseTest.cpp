/*
 * Drives the plug-in base class through a subclass that records its callbacks: parameter changes,
 * host notifications, MIDI and idle ticks. The parameter and MIDI tests call the base directly and
 * read the records at once. The idle tests depend on real time, so they wait, take differences
 * between tick counts and compare with some slack.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/plug/IPlugAPIBase.h"

using namespace std::chrono_literals;

namespace
{
class RecordingPlug : public iplug::IPlugAPIBase
{
public:
  RecordingPlug() : IPlugAPIBase(MakeConfig())
  {
    GetParam(0)->InitDouble("a", 0.5, 0., 1., 0.01);
    GetParam(1)->InitInt("b", 3, 0, 10);
  }
  // Static because it runs to build the base class argument, before the object's own members
  // exist.
  static iplug::Config MakeConfig()
  {
    iplug::Config c;
    c.nParams = 2;
    return c;
  }
  void OnParamChange(int idx) override { changes.push_back(idx); }
  void OnIdle() override { ++idles; }
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override { midi.push_back(msg); }
  void BeginInformHostOfParamChange(int idx) override { host.push_back({'b', idx, 0.}); }
  void InformHostOfParamChange(int idx, double v) override { host.push_back({'v', idx, v}); }
  void EndInformHostOfParamChange(int idx) override { host.push_back({'e', idx, 0.}); }

  struct HostEvent
  {
    char kind;
    int idx;
    double value;
  };
  std::vector<int> changes;
  std::vector<HostEvent> host;
  std::vector<iplug::IMidiMsg> midi;
  // Atomic because ticks arrive while the test thread sleeps and reads the count.
  std::atomic<int> idles{0};
};
} // namespace

TEST(IPlugAPIBase, SetParameterValueTellsTheHostWithAGestureThenDispatches)
{
  RecordingPlug plug;
  plug.SetParameterValue(1, 0.5);
  // Half of the range 0 to 10.
  EXPECT_EQ(plug.GetParam(1)->Value(), 5.);
  ASSERT_EQ(plug.host.size(), 3u);
  EXPECT_EQ(plug.host[0].kind, 'b');
  EXPECT_EQ(plug.host[1].kind, 'v');
  EXPECT_DOUBLE_EQ(plug.host[1].value, 0.5);
  EXPECT_EQ(plug.host[2].kind, 'e');
  EXPECT_EQ(plug.changes, std::vector<int>{1});
}

TEST(IPlugAPIBase, ParamsRoundTripAndShortChunksChangeNothing)
{
  RecordingPlug a, b;
  a.GetParam(0)->Set(0.25);
  a.GetParam(1)->Set(7.);
  iplug::IByteChunk chunk;
  ASSERT_TRUE(a.SerializeParams(chunk));
  // Two doubles of 8 bytes each; the return value is the position after them.
  EXPECT_EQ(b.UnserializeParams(chunk, 0), 16);
  EXPECT_EQ(b.GetParam(0)->Value(), 0.25);
  EXPECT_EQ(b.GetParam(1)->Value(), 7.);

  RecordingPlug c;
  iplug::IByteChunk shortChunk;
  // Twelve bytes hold the first value whole and half of the second. Parameter 0 must still keep
  // its default, so a partial restore is not accepted.
  shortChunk.PutBytes(chunk.GetData(), 12);
  EXPECT_EQ(c.UnserializeParams(shortChunk, 0), -1);
  EXPECT_EQ(c.GetParam(0)->Value(), 0.5);
  EXPECT_TRUE(c.changes.empty());
}

TEST(IPlugAPIBase, IdleRunsOnlyAfterConstructionAndStopsWithTheTimer)
{
  RecordingPlug plug;
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(plug.idles.load(), 0);
  plug.SetConstructed();
  // Polls with a deadline, so a slow machine gets up to two seconds and a fast one moves on at the
  // first tick.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (plug.idles.load() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_GT(plug.idles.load(), 0);
  plug.StopIdleTimer();
  // Read after the stop returns: no tick may be counted from here on.
  const int stopped = plug.idles.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(plug.idles.load(), stopped);
}

TEST(IPlugAPIBase, MidiFromTheEditorIsPlayedAtTheNextBlock)
{
  RecordingPlug plug;
  iplug::IMidiMsg msg;
  msg.MakeNoteOnMsg(60, 100, 17);
  plug.SendMidiMsgFromUI(msg);
  plug.ProcessQueuedMidiFromUI();
  ASSERT_EQ(plug.midi.size(), 1u);
  EXPECT_EQ(plug.midi[0].NoteNumber(), 60);
  // The offset of 17 given by the sender is replaced by the start of the block.
  EXPECT_EQ(plug.midi[0].mOffset, 0);
}

TEST(IPlugAPIBase, AQuietInstanceTicksAtTheQuietIntervalUntilABlockPlays)
{
  RecordingPlug plug;
  plug.SetConstructed();
  std::this_thread::sleep_for(100ms);
  // Nothing played: a tick every kQuietIdleMs, not every kIdleMs.
  const int quietStart = plug.idles.load();
  std::this_thread::sleep_for(600ms);
  const int quietTicks = plug.idles.load() - quietStart;
  // The two extra ticks allow for where the timer stood when counting began and for late wake-ups.
  EXPECT_LE(quietTicks, 600 / iplug::IPlugAPIBase::kQuietIdleMs + 2);

  // Blocks playing keep the quick cadence: more ticks in the same time than quiet ones.
  std::atomic<bool> playing{true};
  std::thread audio([&] {
    while (playing.load())
    {
      plug.NoteProcessActivity();
      std::this_thread::sleep_for(5ms);
    }
  });
  // Leaves time to change to the quick cadence before counting starts.
  std::this_thread::sleep_for(100ms);
  const int busyStart = plug.idles.load();
  std::this_thread::sleep_for(600ms);
  const int busyTicks = plug.idles.load() - busyStart;
  playing = false;
  // The thread uses plug and playing by reference, so it must end before they go out of scope.
  audio.join();
  EXPECT_GT(busyTicks, quietTicks);
  plug.StopIdleTimer();
}
