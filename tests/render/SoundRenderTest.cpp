// Wave modes, parameter bounds and oversampling of the built plug-in, on host renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"
#include "tests/render/RenderHarness.h"
#include "tests/render/SignalMeasures.h"

namespace
{

constexpr double kRate = 48000.0;

size_t At(double seconds) { return size_t(std::lround(seconds * kRate)); }

double Rms(const std::vector<double>& x, size_t begin, size_t end)
{
  double sum = 0.0;
  for (size_t n = begin; n < end; ++n) sum += x[n] * x[n];
  return std::sqrt(sum / double(end - begin));
}

// Sine, Table, Morph and Space; Space has no wave bank here and must fall back audibly.
TEST(WaveModeRender, EveryModeSounds)
{
  for (int mode = 0; mode < 4; ++mode)
  {
    std::string error;
    const Rendered r = Render("wave" + std::to_string(mode), {{0.05, 69, 100}, {0.5, 69, 0}}, 0.6,
                              {{kTuning, 0}, {OscParam(0, kOscWaveMode), double(mode)}}, error);
    ASSERT_TRUE(error.empty()) << "mode " << mode << ": " << error;
    EXPECT_TRUE(r.AllFinite()) << "mode " << mode;
    EXPECT_GT(Rms(r.left, At(0.2), At(0.45)), 0.01) << "mode " << mode;
    EXPECT_GT(Rms(r.right, At(0.2), At(0.45)), 0.01) << "mode " << mode;
    EXPECT_LT(PeakIn(r.left, 0, At(0.04)), 1e-9) << "mode " << mode << " sounds before its note";
  }
}

// Table and Morph read frames that a background baker publishes on the plug-in's idle
// tick; until then they play the sine. Once the frames are there they differ from it.
TEST(WaveModeRender, BakedTableAndMorphWavesAreNotTheSine)
{
  constexpr uint32_t kBlock = 256;
  constexpr uint64_t kFrames = 40 * kBlock;
  auto play = [&](int mode, double settleSeconds, std::string& error) {
    return PlayInProcess({{kTuning, 0}, {OscParam(0, kOscWaveMode), double(mode)}}, {{kBlock, 69, 0.8}}, {}, kFrames,
                         kBlock, error, settleSeconds);
  };
  std::string error;
  const Rendered sine = play(0, 0.0, error);
  ASSERT_TRUE(error.empty()) << error;
  for (int mode : {1, 2})
  {
    // The bake takes a while, longer on a loaded machine: wait longer each time.
    double diff = 0.0;
    Rendered r;
    for (double settle : {1.0, 3.0, 8.0})
    {
      r = play(mode, settle, error);
      ASSERT_TRUE(error.empty()) << error;
      diff = 0.0;
      for (size_t n = 10 * kBlock; n < kFrames; ++n) diff = std::max(diff, std::fabs(r.left[n] - sine.left[n]));
      if (diff > 1e-3) break;
    }
    EXPECT_GT(diff, 1e-3) << "mode " << mode << " still renders the sine";
    EXPECT_GT(Rms(r.left, 10 * kBlock, kFrames), 0.01) << "mode " << mode;
  }
}

// The command-line render tells the plug-in it renders offline: the frames are baked
// before the first note plays, however much faster than real time the render runs.
TEST(WaveModeRender, OfflineRenderPlaysTheFramesFromTheFirstNote)
{
  const std::vector<NoteEvent> note = {{0.02, 69, 100}, {0.1, 69, 0}};
  std::string error;
  const Rendered sine = Render("offline0", note, 0.1, {{kTuning, 0}}, error, 128);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GT(Rms(sine.left, At(0.03), At(0.07)), 0.01);
  for (int mode : {1, 2})
  {
    const Rendered r = Render("offline" + std::to_string(mode), note, 0.1,
                              {{kTuning, 0}, {OscParam(0, kOscWaveMode), double(mode)}}, error, 128);
    ASSERT_TRUE(error.empty()) << error;
    // Within the first 50 ms of the note, long before a real-time bake could end, the
    // wave already differs from the sine.
    double diff = 0.0;
    for (size_t n = At(0.03); n < At(0.07); ++n) diff = std::max(diff, std::fabs(r.left[n] - sine.left[n]));
    EXPECT_GT(diff, 1e-3) << "mode " << mode;
  }
}

// Every parameter at one of its bounds, in several mixes: the output stays finite and
// below +6 dBFS (the SoftClip stage keeps it near full scale).
TEST(BoundsRender, OutputStaysFiniteAndBelowASanePeak)
{
  std::string error;
  const std::vector<ParamRange> ranges = ListParams(error);
  ASSERT_EQ(ranges.size(), size_t(kNumParams)) << error;
  const std::vector<NoteEvent> notes = {{0.02, 21, 127}, {0.03, 60, 1},   {0.04, 108, 127}, {0.05, 64, 90},
                                        {0.2, 60, 0},    {0.25, 72, 127}, {0.35, 21, 0},    {0.4, 108, 0}};
  std::mt19937 random(20261214);
  for (int mix = 0; mix < 5; ++mix)
  {
    ParamList params;
    for (const ParamRange& p : ranges)
    {
      bool high = false;
      switch (mix)
      {
        case 0: high = false; break;
        case 1: high = true; break;
        case 2: high = p.id % 2 == 0; break;
        case 3: high = p.id % 2 == 1; break;
        default: high = random() % 2 == 1; break;
      }
      params.push_back({p.id, high ? p.max : p.min});
    }
    const Rendered r = Render("bounds" + std::to_string(mix), notes, 0.5, params, error);
    ASSERT_TRUE(error.empty()) << "mix " << mix << ": " << error;
    EXPECT_TRUE(r.AllFinite()) << "mix " << mix;
    EXPECT_LT(r.Peak(), 2.0) << "mix " << mix;
  }
}

// Power below 20 kHz away from the harmonics of f0, as a share of all power below 20 kHz.
double AliasShare(const std::vector<double>& x, size_t begin, double f0)
{
  constexpr size_t kSize = 16384;
  const std::vector<double> power = PowerSpectrum(x, begin, kSize);
  const double binHz = kRate / double(kSize);
  double alias = 0.0, total = 0.0;
  for (size_t k = 8; k < power.size() && double(k) * binHz < 20000.0; ++k)
  {
    const double hz = double(k) * binHz;
    const double harmonic = std::round(hz / f0) * f0;
    total += power[k];
    if (std::fabs(hz - harmonic) > 10.0 * binHz) alias += power[k];
  }
  return total > 0.0 ? alias / total : 1.0;
}

// A bright high note (deep phase modulation at the note's own ratio) at 1x and at 8x.
TEST(OversampleRender, AliasingFallsAsTheFactorRises)
{
  const double f0 = 440.0 * std::pow(2.0, (96 - 69) / 12.0);
  double share[2] = {0.0, 0.0};
  const int modes[2] = {0, 3}; // Off, 8x
  for (int i = 0; i < 2; ++i)
  {
    std::string error;
    // Oscillators 2 to 6 as sines at the note, all phase-modulating oscillator 1.
    ParamList params = {{kTuning, 0}, {kOversample, double(modes[i])}, {kFMMaster, 200}};
    for (int osc = 0; osc < 6; ++osc) params.push_back({OscParam(osc, kOscWaveMode), 0});
    for (int src = 2; src <= 6; ++src) params.push_back({PhaseMatrixParam(1, src), 100});
    const Rendered r = Render("alias" + std::to_string(modes[i]), {{0.05, 96, 127}, {0.9, 96, 0}}, 1.0, params, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GT(Rms(r.left, At(0.3), At(0.6)), 0.01);
    share[i] = AliasShare(r.left, At(0.3), f0);
  }
  std::printf("alias share below 20 kHz: 1x %.3g, 8x %.3g\n", share[0], share[1]);
  EXPECT_GT(share[0], 1e-4) << "the test note is not bright enough to alias at 1x";
  EXPECT_LT(share[1], share[0] / 10.0);
}

} // namespace
