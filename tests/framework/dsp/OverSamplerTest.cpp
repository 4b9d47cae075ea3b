/*
 * Measures OverSampler and its half-band filters with test tones. RenderTone generates a sine
 * inside the oversampled callback and returns the decimated result; ToneAmplitude and Db then turn
 * one frequency of it into a level. The parameterized tests repeat this for five factors, checking
 * passband level, rejected images and independence from block size. The remaining tests cover the
 * filter design itself, switching factors, and unusual channel or frame counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/dsp/HalfBandFilter.h"
#include "framework/dsp/OverSampler.h"

using iplug::EFactor;
using iplug::OverSampler;

namespace
{
constexpr double kBaseRate = 48000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Amplitude of the component at freq (Hz) in x, by correlation over whole periods'
// worth of samples (a single-bin DFT with a Hann window to keep leakage down).
double ToneAmplitude(const std::vector<double>& x, size_t from, double freq, double rate)
{
  // Samples before from are left out, so callers can skip the filters' settling time. from must be
  // smaller than x.size(), or the count is zero or wraps.
  const size_t n = x.size() - from;
  double re = 0.0, im = 0.0, wsum = 0.0;
  for (size_t i = 0; i < n; ++i)
  {
    const double w = 0.5 - 0.5 * std::cos(kTwoPi * i / n);
    const double ph = kTwoPi * freq * static_cast<double>(i) / rate;
    re += w * x[from + i] * std::cos(ph);
    im += w * x[from + i] * std::sin(ph);
    wsum += w;
  }
  // Dividing by the sum of the weights undoes the window's gain. The factor 2 is there because a
  // real sine correlates with only half its amplitude: a sine of level 1 reads as 1, or 0 dB.
  return 2.0 * std::hypot(re, im) / wsum;
}

// The floor keeps silence finite: an amplitude of 0 reads as -600 dB instead of minus infinity.
double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-30)); }

// Renders a sine at the oversampled rate into one output channel and returns the
// decimated stream, processed in blocks of the given sizes (cycled).
std::vector<double> RenderTone(EFactor factor, double freq, int totalFrames, const std::vector<int>& blocks,
                               int resetBlock = 512)
{
  OverSampler<double> os(factor, 0, 1);
  os.Reset(resetBlock);
  const double highRate = kBaseRate * os.GetRate();
  std::vector<double> out(static_cast<size_t>(totalFrames), 0.0);
  // Counts oversampled frames across all callbacks, so the sine runs on without a jump however the
  // blocks are cut.
  long phase = 0;
  int pos = 0;
  for (size_t b = 0; pos < totalFrames; ++b)
  {
    // The last block is shortened to fit. Block sizes must be positive, or pos would stop
    // advancing.
    const int n = std::min(blocks[b % blocks.size()], totalFrames - pos);
    double* outputs[1] = {out.data() + pos};
    os.ProcessBlock(nullptr, outputs, n, 0, 1, [&](double**, double** o, int frames) {
      for (int i = 0; i < frames; ++i, ++phase)
        o[0][i] = std::sin(kTwoPi * freq * static_cast<double>(phase) / highRate);
    });
    pos += n;
  }
  return out;
}

TEST(HalfBandDesign, EveryStageMeetsItsPassbandAndStopband)
{
  for (int s = 0; s < iplug::kNumHalfBandStages; ++s)
  {
    const auto& coefs = iplug::OverSamplerStageCoefs(s);
    ASSERT_GT(coefs.count, 0);
    for (int i = 0; i < coefs.count; ++i)
    {
      EXPECT_GT(coefs.a[i], 0.0);
      EXPECT_LT(coefs.a[i], 1.0) << "a stable allpass section";
    }
    // Frequencies are fractions of the stage's higher sample rate. The divisor is 2 for stage 0
    // and 16 for stage 3, so later stages have a narrower passband and a wider transition.
    const double passEdge = iplug::kOverSamplerPassband / (2 << s);
    // The stopband mirrors the passband around a quarter of the rate: a pass edge of 0.2 would put
    // the stop edge at 0.3.
    const double stopEdge = 0.5 - passEdge;
    // The 201 points include both ends, so the pass sweep covers 0 to its edge and the stop sweep
    // its edge to 0.5.
    for (int i = 0; i <= 200; ++i)
    {
      const double pass = iplug::HalfBandMagnitude(coefs, passEdge * i / 200.0);
      EXPECT_NEAR(pass, 1.0, 1e-6) << "stage " << s;
      const double stop = iplug::HalfBandMagnitude(coefs, stopEdge + (0.5 - stopEdge) * i / 200.0);
      EXPECT_LE(Db(stop), -iplug::kHalfBandStopbandDb) << "stage " << s;
    }
  }
  // Out-of-range requests still give a stable filter.
  for (const auto& coefs : {iplug::DesignHalfBand(0, -1.0), iplug::DesignHalfBand(99, 0.3)})
  {
    ASSERT_GE(coefs.count, 1);
    // Zero is accepted here, unlike in the real stages above, because only stability matters for
    // such requests.
    for (int i = 0; i < coefs.count; ++i) EXPECT_TRUE(coefs.a[i] >= 0.0 && coefs.a[i] < 1.0) << coefs.a[i];
  }
  // The steepest stage needs the most sections; the outer ones get away with few.
  EXPECT_GT(iplug::OverSamplerStageCoefs(0).count, iplug::OverSamplerStageCoefs(3).count);
}

class OverSamplerFactor : public ::testing::TestWithParam<EFactor>
{
};

TEST_P(OverSamplerFactor, PassbandToneKeepsItsLevel)
{
  const EFactor factor = GetParam();
  for (double freq : {100.0, 1000.0, 10000.0, 21000.0})
  {
    const auto out = RenderTone(factor, freq, 16384, {512});
    // Skips the first 4096 output samples while the filters settle and measures the other 12288.
    EXPECT_NEAR(Db(ToneAmplitude(out, 4096, freq, kBaseRate)), 0.0, 0.01) << freq << " Hz";
  }
}

TEST_P(OverSamplerFactor, ImagesFoldingOntoThePassbandAreRejected)
{
  const EFactor factor = GetParam();
  const int rate = 1 << static_cast<int>(factor);
  // Tones at k * base rate +- f land on f after decimation; every one of them below
  // the oversampled Nyquist must vanish.
  for (double f : {1000.0, 15000.0})
  {
    // At a rate of 1 there is no k to try, so that factor passes without rendering anything.
    for (int k = 1; k <= rate / 2; ++k)
    {
      for (double image : {k * kBaseRate - f, k * kBaseRate + f})
      {
        // With a rate of 2 and f = 1000 the limit is 48000 Hz: 47000 is tested, while 49000 is
        // skipped because the callback could not represent it.
        if (image >= 0.5 * kBaseRate * rate) continue;
        const auto out = RenderTone(factor, image, 16384, {512});
        EXPECT_LE(Db(ToneAmplitude(out, 4096, f, kBaseRate)), -iplug::kHalfBandStopbandDb + 1.0)
          << image << " Hz folding onto " << f << " Hz";
      }
    }
  }
}

TEST_P(OverSamplerFactor, BlockSizesDoNotChangeTheResult)
{
  const EFactor factor = GetParam();
  // The reference fits in one block below its reset size of 8192, so nothing needs splitting.
  const auto reference = RenderTone(factor, 3000.0, 5000, {5000}, 8192);
  // Odd sizes, single frames, and blocks beyond the reset size (split internally).
  const auto odd = RenderTone(factor, 3000.0, 5000, {1, 7, 33, 511, 513, 97, 2}, 64);
  // Runs as blocks of 4097 and 903 frames, both far above the reset size of 100.
  const auto large = RenderTone(factor, 3000.0, 5000, {4097}, 100);
  const auto huge = RenderTone(factor, 3000.0, 5000, {5000}, 1 << 30); // reset size is capped
  for (size_t i = 0; i < reference.size(); ++i)
  {
    ASSERT_NEAR(odd[i], reference[i], 1e-12) << i;
    ASSERT_NEAR(large[i], reference[i], 1e-12) << i;
    ASSERT_NEAR(huge[i], reference[i], 1e-12) << i;
  }
}

TEST_P(OverSamplerFactor, InputsAreInterpolatedWithoutImages)
{
  const EFactor factor = GetParam();
  OverSampler<double> os(factor, 2, 2);
  os.Reset(256);
  const int rate = os.GetRate();
  const double freq = 5000.0;
  const int total = 8192;
  // The second input stays silent, so anything on the second output would have leaked from the
  // first channel.
  std::vector<double> in0(total), in1(total, 0.0), out0(total), out1(total);
  for (int i = 0; i < total; ++i) in0[i] = std::sin(kTwoPi * freq * i / kBaseRate);
  std::vector<double> high;
  int calls = 0;
  for (int pos = 0; pos < total; pos += 256)
  {
    double* ins[2] = {in0.data() + pos, in1.data() + pos};
    double* outs[2] = {out0.data() + pos, out1.data() + pos};
    os.ProcessBlock(ins, outs, 256, 2, 2, [&](double** i, double** o, int frames) {
      ++calls;
      // A block within the reset size reaches the callback in one piece, which also makes the call
      // count 8192 / 256 = 32.
      EXPECT_EQ(frames, 256 * rate);
      for (int n = 0; n < frames; ++n)
      {
        high.push_back(i[0][n]);
        o[0][n] = i[0][n]; // straight through: the round trip must keep the tone
        o[1][n] = i[1][n];
      }
    });
  }
  EXPECT_EQ(calls, total / 256);
  const double highRate = kBaseRate * rate;
  // Only the second half is measured, after the interpolation filters have settled.
  EXPECT_NEAR(Db(ToneAmplitude(high, high.size() / 2, freq, highRate)), 0.0, 0.01);
  if (rate > 1)
  {
    // The nearest image of 5000 Hz is at 48000 - 5000 = 43000 Hz. Without oversampling that
    // frequency is indistinguishable from the tone itself, so the check needs a rate above 1.
    EXPECT_LE(Db(ToneAmplitude(high, high.size() / 2, kBaseRate - freq, highRate)), -iplug::kHalfBandStopbandDb + 1.0);
  }
  // The tone has now passed through both interpolation and decimation, so the tolerance is twice
  // that of the check above.
  EXPECT_NEAR(Db(ToneAmplitude(out0, total / 2, freq, kBaseRate)), 0.0, 0.02);
  for (double v : out1) ASSERT_EQ(v, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Factors, OverSamplerFactor,
                         ::testing::Values(iplug::kNone, iplug::k2x, iplug::k4x, iplug::k8x, iplug::k16x),
                         [](const auto& info) {
                           // Names the cases by rate, such as x16, instead of by index.
                           return std::string("x").append(std::to_string(1 << static_cast<int>(info.param)));
                         });

TEST(OverSampler, FactorOneRunsOnTheCallersBuffers)
{
  OverSampler<double> os(iplug::kNone, 1, 1);
  std::array<double, 8> buffer{};
  double* outs[1] = {buffer.data()};
  double** seen = nullptr;
  os.ProcessBlock(nullptr, outs, 8, 0, 1, [&](double**, double** o, int frames) {
    seen = o;
    EXPECT_EQ(frames, 8);
  });
  // Comparing the pointer arrays themselves shows that the callback got the caller's own outputs
  // and not a copy.
  EXPECT_EQ(seen, outs);
  EXPECT_EQ(os.GetRate(), 1);
}

TEST(OverSampler, SwitchingFactorKeepsBuffersAndStartsFromSilence)
{
  OverSampler<double> os(iplug::k2x, 0, 1);
  os.Reset(128);
  std::vector<double> out(128);
  double* outs[1] = {out.data()};
  // Feeds a constant, which a low-pass filter with unity gain at zero frequency must settle to. It
  // also leaves the filters charged for the switch below.
  os.ProcessBlock(nullptr, outs, 128, 0, 1, [](double**, double** o, int n) { std::fill_n(o[0], n, 1.0); });
  EXPECT_NEAR(out.back(), 1.0, 1e-3) << "a steep stage still rings a little";

  os.SetOverSampling(iplug::k16x);
  EXPECT_EQ(os.GetRate(), 16);
  EXPECT_GE(os.MaxBlockSize(), 128) << "buffers were sized for every factor";
  int frames = 0;
  os.ProcessBlock(nullptr, outs, 128, 0, 1, [&](double**, double** o, int n) {
    frames = n;
    std::fill_n(o[0], n, 0.0);
  });
  EXPECT_EQ(frames, 128 * 16);
  // The comparison is exact because zero input through cleared filters gives exactly zero, while
  // leftover state would ring on.
  for (double v : out) ASSERT_EQ(v, 0.0) << "no state carried over from the old factor";

  // A value outside the enum falls back to no oversampling.
  os.SetOverSampling(static_cast<EFactor>(9));
  EXPECT_EQ(os.GetOverSampling(), iplug::kNone);
}

TEST(OverSampler, ChannelCountsAreClampedAndZeroFramesDoNothing)
{
  OverSampler<double> os(iplug::k4x, 1, 1);
  std::array<double, 16> a{}, b{};
  double* outs[2] = {a.data(), b.data()};
  int calls = 0;
  os.ProcessBlock(nullptr, outs, 0, 0, 2, [&](double**, double**, int) { ++calls; });
  EXPECT_EQ(calls, 0);
  // Asks for three inputs, with no input array, and two outputs from an object built for one of
  // each. The callback writes just the first output, as no second one is promised.
  os.ProcessBlock(nullptr, outs, 16, 3, 2, [&](double**, double** o, int n) {
    ++calls;
    std::fill_n(o[0], n, 1.0);
  });
  EXPECT_EQ(calls, 1);
  for (double v : b) EXPECT_EQ(v, 0.0) << "a channel beyond the constructed count is left alone";
}
} // namespace
