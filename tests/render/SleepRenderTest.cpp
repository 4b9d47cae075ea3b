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

// A short note into a resonator with strong feedback, rendered twice: left alone, and
// with an event in every block that changes nothing (a note-off for a key that never
// played), so that no block is skipped. Whatever the first render skipped while asleep
// must be below audibility.
TEST(SleepRender, ResonatorRingIsRenderedInFullBeforeSleeping)
{
  const ParamList patch = {{kTuning, 0}, {kResoFeedback, 95.0}, {kResoMix, 100.0}, {kOversample, 1}};
  const uint64_t frames = uint64_t(3.0 * kRate);
  const std::vector<TimedNote> note = {{kBlock, 57, 0.9}, {uint64_t(0.15 * kRate), 57, 0.0}};
  std::vector<TimedNote> nudged = note;
  for (uint64_t at = 0; at < frames; at += kBlock) nudged.push_back({at, 1, 0.0});

  std::string error;
  const Rendered alone = PlayInProcess(patch, note, {}, frames, kBlock, error);
  ASSERT_TRUE(error.empty()) << error;
  const Rendered awake = PlayInProcess(patch, nudged, {}, frames, kBlock, error);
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
