/*
 * Lets a fake plug-in change its own parameters from a hook that runs inside process or reset,
 * then reads what arrives in the host's output event list. Each change should appear there as
 * begin, value and end. The tests cover the normal path, calls that have no output list, the order
 * against gestures queued from outside the audio call, and a list that overflows.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

// A plug-in that changes its own parameters on the audio thread (a root key, a
// shared setting taken over) tells the host inside the same process call, without
// the producer lock of the other threads.
namespace
{
// Keeps a plug-in active and processing for the length of a test. The host is declared before the
// plug-in, so it is built first and outlives it, while the destructor body stops and deactivates
// before either member goes.
struct ActivePlug
{
  ActivePlug() : plug(host)
  {
    // ASSERT macros return from the function and cannot be used in a constructor, so failure
    // throws. The destructor is then skipped, but the members already built are still destroyed.
    if (!plug->activate(plug.Get(), 48000.0, 1, 64) || !plug->start_processing(plug.Get()))
      throw std::runtime_error("activation failed");
  }
  ~ActivePlug()
  {
    plug->stop_processing(plug.Get());
    plug->deactivate(plug.Get());
  }
  void Run(const OutputList& out)
  {
    Block block(16, false);
    const clap_process_t process = block.Process(nullptr, out.Out());
    plug->process(plug.Get(), &process);
  }
  FakePlug& fake() { return Fake(plug); }
  TestHost host;
  Instance plug;
};

std::vector<uint16_t> Types(const OutputList& out)
{
  std::vector<uint16_t> types;
  for (uint32_t i = 0; i < out.events.Size(); ++i) types.push_back(out.events.Get(i)->type);
  return types;
}

const std::vector<uint16_t> kWholeGesture = {CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                             CLAP_EVENT_PARAM_GESTURE_END};
} // namespace

TEST(ClapAudioGesture, ChangeInsideProcessIsEmittedByThatCall)
{
  ActivePlug a;
  a.fake().onAudioThread = [](FakePlug& p) { p.SetParameterValue(FakePlug::kMode, 1.0); };
  OutputList out;
  a.Run(out);
  EXPECT_EQ(Types(out), kWholeGesture);
  const auto* value = reinterpret_cast<const clap_event_param_value_t*>(out.events.Get(1));
  EXPECT_EQ(value->param_id, uint32_t(FakePlug::kMode));
  // The setter takes a normalized value and the event carries the plain one: 1.0 on the range 0 to
  // 2 becomes 2.
  EXPECT_EQ(value->value, 2.0);
  EXPECT_EQ(a.fake().GetParam(FakePlug::kMode)->Value(), 2.0);
  // Emitted in the call itself: the host is not asked for a flush from the audio thread.
  EXPECT_EQ(a.host.flushRequests, 0);

  // With the hook gone, a second block shows that the gesture was sent once and not kept.
  a.fake().onAudioThread = nullptr;
  OutputList next;
  a.Run(next);
  EXPECT_EQ(next.events.Size(), 0u);
}

TEST(ClapAudioGesture, WithoutAnOutputListTheGesturesWait)
{
  ActivePlug a;
  a.fake().onAudioThread = [](FakePlug& p) { p.SetParameterValue(FakePlug::kGain, 0.25); };
  Block block(16, false);
  // No output list for this block, so the gesture has nowhere to go and must survive until the
  // next call that has one.
  const clap_process_t process = block.Process(nullptr, nullptr);
  a.plug->process(a.plug.Get(), &process);
  a.fake().onAudioThread = nullptr;
  OutputList out;
  a.Run(out);
  EXPECT_EQ(Types(out), kWholeGesture);
}

TEST(ClapAudioGesture, AudioSideGesturesComeBeforeQueuedOnes)
{
  ActivePlug a;
  // Queued from another thread before the block.
  a.fake().SetParameterValue(FakePlug::kGain, 0.5);
  a.fake().onAudioThread = [](FakePlug& p) { p.SetParameterValue(FakePlug::kLock, 1.0); };
  OutputList out;
  a.Run(out);
  // The audio side's gesture comes first, complete; then the queued one.
  std::vector<uint16_t> expected = kWholeGesture;
  // Two whole gestures in a row, six events, with no interleaving.
  expected.insert(expected.end(), kWholeGesture.begin(), kWholeGesture.end());
  EXPECT_EQ(Types(out), expected);
  EXPECT_EQ(reinterpret_cast<const clap_event_param_gesture_t*>(out.events.Get(0))->param_id,
            uint32_t(FakePlug::kLock));
}

TEST(ClapAudioGesture, ResetChangesWaitForTheNextProcess)
{
  ActivePlug a;
  a.fake().onAudioThread = [](FakePlug& p) {
    // Acts only once a reset has been counted, so the change is made from within the reset call.
    if (p.resets > 0) p.SetParameterValue(FakePlug::kMode, 0.0);
  };
  a.plug->reset(a.plug.Get());
  EXPECT_EQ(a.host.flushRequests, 0);
  // Cleared before the block; the hook would otherwise add a second gesture during process and
  // hide whether the first one waited.
  a.fake().onAudioThread = nullptr;
  OutputList out;
  a.Run(out);
  EXPECT_EQ(Types(out), kWholeGesture);
}

TEST(ClapAudioGesture, AFullAudioListDropsWholeGestures)
{
  ActivePlug a;
  a.fake().onAudioThread = [](FakePlug& p) {
    // 2000 changes would need 6000 events, and nothing is taken out of the list while the hook
    // runs.
    for (int i = 0; i < 2000; ++i) p.SetParameterValue(FakePlug::kGain, (i % 100) / 100.0);
  };
  OutputList out;
  a.Run(out);
  ASSERT_GT(out.events.Size(), 0u);
  ASSERT_LE(out.events.Size(), iplug::IPlugCLAP::kAudioGestureCapacity);
  // A count that is not a multiple of 3 would mean a cut gesture, such as a begin whose end never
  // reaches the host.
  ASSERT_EQ(out.events.Size() % 3, 0u);
  for (uint32_t i = 0; i < out.events.Size(); i += 3)
  {
    ASSERT_EQ(out.events.Get(i)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    ASSERT_EQ(out.events.Get(i + 1)->type, CLAP_EVENT_PARAM_VALUE);
    ASSERT_EQ(out.events.Get(i + 2)->type, CLAP_EVENT_PARAM_GESTURE_END);
  }
}
