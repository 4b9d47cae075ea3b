// A silent instance sleeps, never before its tail has rung out, and wakes for the
// first note after activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"
#include "tests/render/SignalMeasures.h"

namespace
{

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 128;

// An event that wakes a sleeping instance and plays nothing: a note-on for no key.
HostEvent Nudge() { return MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, 128, 0.5); }

// The notes and parameter changes of PlayInProcess with more events besides.
Rendered PlayWithNudges(const ParamList& patch, const std::vector<TimedNote>& notes,
                        const std::vector<TimedParam>& changes, const std::vector<TimedEvent>& more, uint64_t frames,
                        std::string& error, const PlayOptions& options = {})
{
  std::vector<TimedEvent> events = more;
  for (const TimedNote& n : notes)
    events.push_back({n.sample, MakeNoteEvent(n.velocity > 0.0 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, -1, 0, 0,
                                              int16_t(n.key), n.velocity > 0.0 ? n.velocity : 0.5)});
  for (const TimedParam& p : changes) events.push_back({p.sample, MakeParamEvent(clap_id(p.id), p.value)});
  return PlayEventsInProcess(patch, events, frames, kBlock, error, 0.0, options);
}

double LargestDifference(const Rendered& a, const Rendered& b, size_t from = 0)
{
  double worst = 0.0;
  for (size_t n = from; n < a.left.size() && n < b.left.size(); ++n)
    worst = std::max({worst, std::fabs(a.left[n] - b.left[n]), std::fabs(a.right[n] - b.right[n])});
  return worst;
}

// A short note into a resonator with strong feedback, rendered twice: left alone, and
// with an event in every block that wakes it and changes nothing, so that no block is
// skipped. Whatever the first render skipped while asleep must be below audibility.
TEST(SleepRender, ResonatorRingIsRenderedInFullBeforeSleeping)
{
  const ParamList patch = {{kTuning, 0}, {kResoFeedback, 95.0}, {kResoMix, 100.0}, {kOversample, 1}};
  const uint64_t frames = uint64_t(3.0 * kRate);
  const std::vector<TimedNote> note = {{kBlock, 57, 0.9}, {uint64_t(0.15 * kRate), 57, 0.0}};
  std::vector<TimedEvent> nudges;
  for (uint64_t at = 0; at < frames; at += kBlock) nudges.push_back({at, Nudge()});

  std::string error;
  const Rendered alone = PlayInProcess(patch, note, {}, frames, kBlock, error);
  ASSERT_TRUE(error.empty()) << error;
  const Rendered awake = PlayWithNudges(patch, note, {}, nudges, frames, error);
  ASSERT_TRUE(error.empty()) << error;

  // It rang after the note and slept in the end.
  EXPECT_GT(PeakIn(alone.left, size_t(0.2 * kRate), size_t(0.3 * kRate)), 1e-3);
  EXPECT_GT(alone.sleepingBlocks, 0u);
  double worst = 0.0;
  for (size_t n = 0; n < alone.left.size(); ++n)
    worst = std::max({worst, std::fabs(alone.left[n] - awake.left[n]), std::fabs(alone.right[n] - awake.right[n])});
  EXPECT_LT(worst, 1e-6); // -120 dB full scale
  EXPECT_EQ(PeakIn(alone.left, frames - kBlock, frames), 0.0);
}

} // namespace

// A note, a silence long enough to sleep in with "Master" turned up and controllers
// arriving every block, then a second note. The transport stands, and oscillator 2 is
// a DAW-mode LFO modulating oscillator 1's phase, so the second note starts at the
// free beat position. A host that honours sleep and one that keeps calling must get
// the same render to the bit, and both must match a render kept awake throughout.
TEST(SleepRender, SleepingIsInaudible)
{
  const ParamList patch = {{kTuning, 0},
                           {kMaster, 50.0},
                           {OscParam(1, kOscOn), 1},
                           {OscParam(1, kOscIsLFO), 1},
                           {OscParam(1, kOscKeyMode), 0},
                           {PhaseMatrixParam(1, 2), 60.0}};
  const uint64_t frames = uint64_t(2.0 * kRate);
  const uint64_t second = uint64_t(1.5 * kRate) + 37;
  const std::vector<TimedNote> notes = {
    {kBlock, 57, 0.9}, {uint64_t(0.1 * kRate), 57, 0.0}, {second, 57, 0.9}, {second + 4800, 57, 0.0}};
  const std::vector<TimedParam> changes = {{uint64_t(1.0 * kRate), kMaster, 100.0},
                                           {uint64_t(1.45 * kRate), kMaster, 90.0}};
  std::vector<TimedEvent> controllers, nudges;
  for (uint64_t at = uint64_t(0.9 * kRate); at < uint64_t(1.4 * kRate); at += kBlock)
    controllers.push_back({at, MakeMidiEvent(0, 0xB0, 1, uint8_t(at / kBlock % 128))});
  nudges = controllers;
  for (uint64_t at = 0; at < frames; at += kBlock) nudges.push_back({at + 1, Nudge()});

  PlayOptions stopped;
  stopped.transport = false;
  PlayOptions honouring = stopped;
  honouring.honourSleep = true;
  std::string error;
  const Rendered calling = PlayWithNudges(patch, notes, changes, controllers, frames, error, stopped);
  ASSERT_TRUE(error.empty()) << error;
  const Rendered sleeping = PlayWithNudges(patch, notes, changes, controllers, frames, error, honouring);
  ASSERT_TRUE(error.empty()) << error;
  const Rendered awake = PlayWithNudges(patch, notes, changes, nudges, frames, error, stopped);
  ASSERT_TRUE(error.empty()) << error;

  EXPECT_GT(calling.sleepingBlocks, uint64_t(0.8 * kRate / kBlock)); // controllers did not wake it
  EXPECT_GT(sleeping.skippedBlocks, uint64_t(0.5 * kRate / kBlock));
  EXPECT_GT(PeakIn(calling.left, second, second + 4800), 1e-2);
  EXPECT_EQ(LargestDifference(calling, sleeping), 0.0);
  EXPECT_LT(LargestDifference(calling, awake), 1e-6);
}

// Activation posts the voice-limit and oversampling settings; a note in the very
// first block after it must sound, at every oversampling factor and voice limit.
TEST(SleepRender, NotesInTheFirstBlockAfterActivationSound)
{
  const struct
  {
    double oversample, maxVoices;
  } cases[] = {{0, 4}, {1, 4}, {4, 5}, {1, 0}};
  for (const auto& c : cases)
  {
    std::string error;
    const Rendered r = PlayInProcess({{kOversample, c.oversample}, {kMaxVoices, c.maxVoices}}, {{0, 57, 0.9}}, {},
                                     4 * kBlock, kBlock, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GT(PeakIn(r.left, 0, kBlock), 1e-3) << "oversample " << c.oversample << ", max voices " << c.maxVoices;
  }
}
