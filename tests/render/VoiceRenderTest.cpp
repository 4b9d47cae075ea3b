// Notes, voices, mono legato and the Oversample change, on renders of the built plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"
#include "tests/render/RenderHarness.h"
#include "tests/render/SignalMeasures.h"

namespace
{

constexpr double kRate = 48000.0;

size_t At(double seconds) { return size_t(std::lround(seconds * kRate)); }

double KeyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

const ParamList kSineEqual = {{kTuning, 0}, {OscParam(0, kOscWaveMode), 0}};

TEST(VoiceRender, NotesStartAndReleaseVoices)
{
  std::string error;
  // A chord, released, then a second chord on the freed voices.
  const Rendered r = Render("chord",
                            {{0.1, 60, 100},
                             {0.1, 64, 100},
                             {0.1, 67, 100},
                             {0.5, 60, 0},
                             {0.5, 64, 0},
                             {0.5, 67, 0},
                             {0.8, 62, 100},
                             {0.8, 65, 100},
                             {1.1, 62, 0},
                             {1.1, 65, 0}},
                            1.4, kSineEqual, error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_LT(PeakIn(r.left, 0, At(0.099)), 1e-9) << "sound before the first note";
  for (int key : {60, 64, 67})
  {
    EXPECT_GT(ToneAmplitude(r.left, At(0.2), At(0.45), KeyHz(key), kRate), 0.02) << key;
    EXPECT_LT(ToneAmplitude(r.left, At(0.9), At(1.05), KeyHz(key), kRate), 1e-3) << key << " still sounds";
  }
  // The default release is 100 ms.
  EXPECT_LT(PeakIn(r.left, At(0.62), At(0.8)), 1e-6) << "the first chord does not end";
  for (int key : {62, 65}) EXPECT_GT(ToneAmplitude(r.left, At(0.9), At(1.05), KeyHz(key), kRate), 0.02) << key;
  EXPECT_LT(PeakIn(r.left, At(1.22), r.left.size()), 1e-6) << "the second chord does not end";
}

// Largest |x| in each window of `width` samples from `begin` to `end`: a rough envelope
// that holds across a pitch change.
std::vector<double> WindowPeaks(const std::vector<double>& x, size_t begin, size_t end, size_t width)
{
  std::vector<double> peaks;
  for (size_t n = begin; n + width <= end; n += width) peaks.push_back(PeakIn(x, n, n + width));
  return peaks;
}

TEST(VoiceRender, MaxVoicesOneIsMonoWithLegatoGlide)
{
  constexpr double kGlideMs = 100.0, kSecond = 0.5;
  ParamList params = kSineEqual;
  params.push_back({kMaxVoices, 0}); // "1"
  params.push_back({kGlide, kGlideMs});
  params.push_back({OscParam(0, kOscAttack), 20.0});
  std::string error;
  // 57 held, 69 played over it (legato), both released together.
  const Rendered r =
    Render("legato", {{0.1, 57, 100}, {kSecond, 69, 100}, {1.0, 57, 0}, {1.0, 69, 0}}, 1.2, params, error);
  ASSERT_TRUE(error.empty()) << error;
  const double before = ZeroCrossingFrequency(r.left, At(0.25), At(kSecond), kRate);
  const double after = ZeroCrossingFrequency(r.left, At(kSecond + 0.15), At(0.98), kRate);
  EXPECT_NEAR(before, 220.0, 0.05);
  EXPECT_NEAR(after, 440.0, 0.05);
  // Mono: the held first note no longer sounds under the second.
  EXPECT_LT(ToneAmplitude(r.left, At(kSecond + 0.15), At(0.98), 220.0, kRate),
            1e-3 * ToneAmplitude(r.left, At(kSecond + 0.15), At(0.98), 440.0, kRate));
  // The glide moves in octaves: half way through it the pitch is about the geometric mean.
  const double middle = ZeroCrossingFrequency(r.left, At(kSecond + 0.040), At(kSecond + 0.060), kRate);
  EXPECT_NEAR(middle, std::sqrt(220.0 * 440.0), 8.0);
  const double early = ZeroCrossingFrequency(r.left, At(kSecond + 0.005), At(kSecond + 0.025), kRate);
  EXPECT_GT(early, 222.0);
  EXPECT_LT(early, middle);
  const double late = ZeroCrossingFrequency(r.left, At(kSecond + 0.075), At(kSecond + 0.095), kRate);
  EXPECT_GT(late, middle);
  EXPECT_LT(late, 438.0);
  // Legato: the envelope does not restart, so the level never dips at the second note.
  const std::vector<double> peaks = WindowPeaks(r.left, At(0.3), At(0.95), 240);
  const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
  EXPECT_GT(*low, 0.9 * *high);
}

// 2x while a note plays, then 4x: the block that takes the change is silent, and from the
// next block the sound is what a fresh 4x instance makes.
TEST(VoiceRender, OversampleChangeGivesOneSilentBlockThenTheNewMode)
{
  constexpr uint32_t kBlock = 256;
  constexpr uint64_t kChangeBlock = 20, kBlocks = 40;
  ParamList twoX = kSineEqual;
  twoX.push_back({kOversample, 1});
  ParamList fourX = kSineEqual;
  fourX.push_back({kOversample, 2});
  std::string error;
  const Rendered changed = PlayInProcess(twoX, {{2 * kBlock, 69, 0.8}, {(kChangeBlock + 1) * kBlock, 69, 0.8}},
                                         {{kChangeBlock * kBlock, kOversample, 2}}, kBlocks * kBlock, kBlock, error);
  ASSERT_TRUE(error.empty()) << error;
  const uint64_t refFrames = (kBlocks - kChangeBlock) * kBlock;
  const Rendered ref4 = PlayInProcess(fourX, {{kBlock, 69, 0.8}}, {}, refFrames, kBlock, error);
  ASSERT_TRUE(error.empty()) << error;
  const Rendered ref2 = PlayInProcess(twoX, {{kBlock, 69, 0.8}}, {}, refFrames, kBlock, error);
  ASSERT_TRUE(error.empty()) << error;

  EXPECT_GT(PeakIn(changed.left, (kChangeBlock - 1) * kBlock, kChangeBlock * kBlock), 0.01) << "not playing";
  EXPECT_EQ(PeakIn(changed.left, kChangeBlock * kBlock, (kChangeBlock + 1) * kBlock), 0.0);
  EXPECT_EQ(PeakIn(changed.right, kChangeBlock * kBlock, (kChangeBlock + 1) * kBlock), 0.0);
  EXPECT_GT(PeakIn(changed.left, (kChangeBlock + 1) * kBlock, (kChangeBlock + 2) * kBlock), 0.01);

  double diff4 = 0.0, diff2 = 0.0;
  for (uint64_t n = 0; n + kBlock < refFrames; ++n)
  {
    const double x = changed.left[(kChangeBlock + 1) * kBlock + n];
    diff4 = std::max(diff4, std::fabs(x - ref4.left[kBlock + n]));
    diff2 = std::max(diff2, std::fabs(x - ref2.left[kBlock + n]));
  }
  EXPECT_LT(diff4, 1e-5) << "after the change the sound is not that of 4x";
  EXPECT_GT(diff2, 1e-3) << "2x and 4x sound alike, so the comparison proves nothing";
}

} // namespace
