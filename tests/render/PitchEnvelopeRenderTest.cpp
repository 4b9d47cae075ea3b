// Pitch and envelope timing of the built plug-in, measured on host renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "presets/ZentarilParamIds.h"
#include "tests/render/RenderHarness.h"
#include "tests/render/SignalMeasures.h"

namespace
{

constexpr double kRate = 48000.0;
constexpr double kControlBlock = 32.0; // samples at the host rate, whatever the oversampling

size_t At(double seconds) { return size_t(std::lround(seconds * kRate)); }

double Cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

TEST(PitchRender, Key69PlaysAt440HzWithEqualTuning)
{
  std::string error;
  const Rendered r =
    Render("pitch", {{0.05, 69, 100}, {1.4, 69, 0}}, 1.5, {{kTuning, 0}, {OscParam(0, kOscWaveMode), 0}}, error);
  ASSERT_TRUE(error.empty()) << error;
  const double left = ZeroCrossingFrequency(r.left, At(0.3), At(1.3), kRate);
  const double right = ZeroCrossingFrequency(r.right, At(0.3), At(1.3), kRate);
  EXPECT_NEAR(Cents(left, 440.0), 0.0, 0.1) << left << " Hz";
  EXPECT_NEAR(Cents(right, 440.0), 0.0, 0.1) << right << " Hz";
}

TEST(PitchRender, TuneAAndOctaveMoveTheEqualPitch)
{
  std::string error;
  const Rendered r = Render("pitch_moved", {{0.05, 69, 100}, {1.0, 69, 0}}, 1.1,
                            {{kTuning, 0}, {OscParam(0, kOscWaveMode), 0}, {kTuneA, 432.0}, {kOctave, -1}}, error);
  ASSERT_TRUE(error.empty()) << error;
  const double hz = ZeroCrossingFrequency(r.left, At(0.3), At(1.0), kRate);
  EXPECT_NEAR(Cents(hz, 216.0), 0.0, 0.1) << hz << " Hz";
}

// Attack and release curves are straight by default; the decay curve meets the sustain
// level with a slope, so each stage's end shows in the amplitude.
TEST(EnvelopeRender, StageTimesMatchTheirParameters)
{
  constexpr double kAttackMs = 200.0, kDecayMs = 300.0, kReleaseMs = 400.0, kSustain = 0.5;
  constexpr double kOn = 0.1, kOff = 1.0;
  constexpr int kKey = 81; // 880 Hz
  std::string error;
  const Rendered r = Render("envelope", {{kOn, kKey, 127}, {kOff, kKey, 0}}, 1.6,
                            {{kTuning, 0},
                             {kOversample, 0},
                             {OscParam(0, kOscWaveMode), 0},
                             {OscParam(0, kOscAttack), kAttackMs},
                             {OscParam(0, kOscDecay), kDecayMs},
                             {OscParam(0, kOscSustain), kSustain * 100.0},
                             {OscParam(0, kOscRelease), kReleaseMs}},
                            error);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<double> a = SineAmplitude(r.left, 2.0 * std::numbers::pi * 880.0 / kRate);

  std::vector<double> sustainPart(a.begin() + At(0.75), a.begin() + At(0.95));
  std::sort(sustainPart.begin(), sustainPart.end());
  const double sustain = sustainPart[sustainPart.size() / 2];
  ASSERT_GT(sustain, 1e-3);
  const double peak = sustain / kSustain;

  // First sample at or above `level` from `from` on (rising) or at or below it (falling).
  auto crossing = [&](size_t from, double level, bool rising) {
    for (size_t n = from; n < a.size(); ++n)
      if (rising ? a[n] >= level : a[n] <= level) return double(n);
    return double(a.size());
  };
  const double tol = kControlBlock;

  // Attack: a straight rise from the note-on to the peak.
  const double a20 = crossing(At(kOn) - 100, 0.2 * peak, true);
  const double a80 = crossing(At(kOn) - 100, 0.8 * peak, true);
  const double attack = (a80 - a20) / 0.6;
  const double attackStart = a20 - 0.2 * attack;
  EXPECT_NEAR(attack, kAttackMs * kRate / 1000.0, tol);
  EXPECT_NEAR(attackStart, double(At(kOn)), tol);
  const size_t peakAt = size_t(std::max_element(a.begin() + At(kOn), a.begin() + At(kOff)) - a.begin());
  EXPECT_NEAR(a[peakAt], peak, 0.01 * peak);
  EXPECT_NEAR(double(peakAt), attackStart + kAttackMs * kRate / 1000.0, tol);

  // Decay: from the peak down to the sustain level.
  const double decayEnd = crossing(peakAt, sustain * 1.0005, false);
  EXPECT_NEAR(decayEnd - double(peakAt), kDecayMs * kRate / 1000.0, tol);

  // Release: a straight fall from the sustain level at the note-off to silence.
  const double r50 = crossing(At(kOff), 0.5 * sustain, false);
  const double r10 = crossing(At(kOff), 0.1 * sustain, false);
  const double release = (r10 - r50) / 0.4;
  EXPECT_NEAR(release, kReleaseMs * kRate / 1000.0, tol);
  EXPECT_NEAR(r50 - 0.5 * release, double(At(kOff)), tol);
  EXPECT_LT(PeakIn(r.left, At(kOff + kReleaseMs / 1000.0) + size_t(tol), r.left.size()), 1e-6);
  std::printf("attack %.1f, decay %.1f, release %.1f samples\n", double(peakAt) - attackStart,
              decayEnd - double(peakAt), release);
}

} // namespace
