#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/WaveInterpolation.h"
#include "engine/CosineTurns.h"
#include "engine/MatrixCells.h"
#include "engine/OscSpeedFilter.h"
#include "engine/WaveReads.h"
#include "engine/WaveSources.h"

namespace
{
constexpr double kPi = std::numbers::pi;

// A frame set whose frame j is the constant j / 1023, so a read names its frame.
std::vector<FrameSample> ConstantFrames()
{
  using namespace wavereads;
  std::vector<FrameSample> frames(static_cast<size_t>(kMorphFrameCount) * kWaveFrameLength);
  for (int j = 0; j < kMorphFrameCount; ++j)
    for (int n = 0; n < kWaveFrameLength; ++n) frames[static_cast<size_t>(j) * kWaveFrameLength + n] = j / 1023.0;
  return frames;
}

// A space array of `frames` frames whose samples hold their frame number.
std::vector<double> FrameNumberArray(int frames)
{
  const int length = frames * SpaceTableView::kFrameSamples;
  std::vector<double> arr(length + 3);
  for (int s = -1; s < length + 2; ++s)
  {
    const int wrapped = (s + length) % length;
    arr[s + 1] = wrapped / SpaceTableView::kFrameSamples;
  }
  return arr;
}
} // namespace

TEST(CosineTurns, ReadsStayInsideForAnyPhase)
{
  struct Case
  {
    double phase;
    double expected;
  };
  const Case cases[] = {
    {0.0, 1.0},
    {1.0, 1.0},
    {0.25, 0.0},
    {0.5, -1.0},
    {-1e-12, 1.0},
    {-1e-17, 1.0}, // x - floor(x) rounds to exactly 1
    {-1e6, 1.0},
    {-1e6 + 0.5, -1.0},
    {1e12 + 0.25, 0.0},
    {0.123456, std::cos(2 * kPi * 0.123456)},
    {std::numeric_limits<double>::infinity(), 1.0},
    {std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.phase);
    EXPECT_NEAR(zcos::CosTurns(c.phase), c.expected, 1e-15);
  }
}

TEST(CosineTurns, CloseToTheCosineOnEveryQuarter)
{
  // Dense over the cycle, through negative phases and whole turns, against a
  // long double cosine of the phase actually read.
  const long double twoPi = 2 * std::numbers::pi_v<long double>;
  double worst = 0;
  for (int n = 0; n <= 400000; ++n)
  {
    const double x = n / 400000.0;
    for (const double at : {x, x + 3e-17, -x, x + 7.0})
    {
      const long double exact = std::cos(twoPi * static_cast<long double>(zlut::PhaseFraction(at)));
      worst = std::max(worst, static_cast<double>(std::fabs(zcos::CosTurns(at) - exact)));
    }
  }
  EXPECT_LT(worst, 1e-15);
}

TEST(FrameRead, GuardsAndNegativePhases)
{
  // One frame of 4096 points holding a ramp 0..4095 with its guards.
  std::vector<double> frame(kWaveFrameLength);
  for (int n = -1; n < 4098; ++n) frame[n + 1] = (n + 4096) % 4096;
  EXPECT_DOUBLE_EQ(wavereads::FrameRead(frame.data(), 0.0), 0.0);
  EXPECT_DOUBLE_EQ(wavereads::FrameRead(frame.data(), 0.5), 2048.0);
  EXPECT_DOUBLE_EQ(wavereads::FrameRead(frame.data(), -1e-17), 0.0);
  EXPECT_DOUBLE_EQ(wavereads::FrameRead(frame.data(), -1e6 + 0.25), 1024.0);
  EXPECT_TRUE(std::isfinite(wavereads::FrameRead(frame.data(), std::nan(""))));
}

TEST(SpaceTableRead, FrameCounterPhaseAndCrossFade)
{
  using wavereads::SpaceReadPos;
  const int frames = 100;
  const std::vector<double> arr = FrameNumberArray(frames);
  SpaceReadPos at;
  at.lengthSamples = frames * 256;
  at.length = at.lengthSamples;

  at.pos = 10;
  EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, 0.5), 10.0);
  EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, 3.5), 13.0);
  // Past the end wraps once, before the start too.
  at.pos = 99;
  EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, 1.5), 0.0);
  at.pos = 0;
  EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, -0.5), 99.0);

  // Further outside than one wrap, or not a number: the first sample.
  for (double x : {-1e6, -250.0, 1e9, std::nan("")})
  {
    SCOPED_TRACE(x);
    EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, x), 0.0);
  }

  // Cross-fade of the last 16 frames into the first 16.
  at.pos = 90;
  at.weight = 0.25;
  at.offset = (frames - 16) * 256.0;
  EXPECT_DOUBLE_EQ(wavereads::SpaceTableRead(arr.data(), at, 0.5), 90.0 + (6.0 - 90.0) * 0.25);
}

TEST(DrawnWave, FrameChoiceAndBlend)
{
  const std::vector<FrameSample> frames = ConstantFrames();
  const double c[3] = {0.2, -0.4, 0.6};
  wavesources::ReadPhases ph;
  ph.p1 = 0.1;
  ph.p2 = -3.7;
  ph.p3 = 1e6;
  struct Case
  {
    bool morph;
    double ab, mix;
    double wave;   // the frame read
    double amount; // its share in the output
  };
  const Case cases[] = {
    {false, 0.5, 0.0, 0.5, 0.5},             // halfway between frames 511 and 512
    {false, 0.0, 0.0, 1.0, 0.0},             // frame 1023, but A/B 0 keeps the sine
    {false, 1.0, 0.0, 0.0, 1.0},             // frame 0 alone
    {false, 2.0, 0.0, 0.0, 2.0},             // pushed as far again past the sine
    {true, 1.5, 1.0, 0.0, 1.0},              // Morph caps A/B at 1: frame 0, AB/C picks the share
    {true, 0.25, 0.5, 767.25 / 1023.0, 0.5}, // q = 767.25
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.morph << " ab " << k.ab);
    double out[3];
    wavesources::DrawnWave(frames.data(), k.morph, k.ab, k.mix, c, ph, out);
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(out[n], c[n] + (k.wave - c[n]) * k.amount, 1e-12);
  }
}

TEST(SpaceWave, MixLawsAndArrays)
{
  const int frames = 4;
  const std::vector<double> ones(frames * 256 + 3, 1.0), twos(frames * 256 + 3, 2.0), threes(frames * 256 + 3, 3.0);
  SpaceTableView t;
  t.frames = frames;
  t.arr[0] = ones.data();
  t.arr[1] = twos.data();
  t.scale[0] = 0.5;
  t.scale[1] = 0.25;
  wavereads::SpaceReadPos at;
  at.lengthSamples = frames * 256;
  at.length = at.lengthSamples;
  const double c[3] = {0.1, 0.1, 0.1};
  wavesources::ReadPhases ph;

  struct Case
  {
    double ab, mix, out1;
  };
  // A = 1 x 0.5 + 0.1 = 0.6, B = 2 x 0.25 = 0.5, a = 1, b = 2.
  const Case cases[] = {
    {1.0, 1.0, 1.1}, // cosine + array 0 + array 1
    {1.0, 0.0, 0.1}, // the plain cosine
    {1.0, 2.0, 1.0}, // unscaled array 0 alone
    {2.0, 1.0, 2.0}, // unscaled array 1 alone
    {0.5, 0.5, 0.1 + (0.85 - 0.1) * 0.5},
    {1.5, 1.5, ((0.6 + 0.5) * 0.5 + 2 * 0.5) * 0.5 + 1 * 0.5},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << "ab " << k.ab << " mix " << k.mix);
    double out[3];
    wavesources::SpaceWave(t, at, k.ab, k.mix, c, ph, out);
    EXPECT_NEAR(out[0], k.out1, 1e-12);
    EXPECT_NEAR(out[1], k.out1, 1e-12);
    EXPECT_NEAR(out[2], k.out1, 1e-12); // no arrays 2 and 5: arrays 1 and 0 with their own scales
  }

  // Array 5 gives the third A value its own scale; arrays 3 and 4 replace it.
  t.arr[5] = threes.data();
  t.scale[5] = 0.1;
  double out[3];
  wavesources::SpaceWave(t, at, 1.0, 1.0, c, ph, out);
  EXPECT_NEAR(out[2], 3 * 0.1 + 0.1 + 0.5, 1e-12);
  t.arr[3] = ones.data();
  t.arr[4] = twos.data();
  t.scale[3] = 1.0;
  t.scale[4] = 0.5;
  wavesources::SpaceWave(t, at, 0.5, 0.0, c, ph, out);
  EXPECT_NEAR(out[2], 1.0 + 0.5 * 1.0, 1e-12); // whatever AB/C is
  wavesources::SpaceWave(t, at, 1.5, 2.0, c, ph, out);
  EXPECT_NEAR(out[2], (1.0 + 1.0) * 0.5 + 1.0 * 0.5, 1e-12);
}

TEST(MatrixCells, PhaseScales)
{
  using namespace matrixcell;
  struct Case
  {
    uint8_t scale;
    double u, expected;
  };
  const Case cases[] = {
    {kScaleTenth, 0.5, 0.05},  {kScaleOne, -0.7, -0.7}, {kScaleTen, 0.3, 3.0},
    {kScaleSqrt, -0.25, -0.5}, {kScaleSqrt, 0.0, 0.0},  {kScaleISqrt, 0.75, 0.5},
    {kScaleISqrt, -2, -1},     {kScaleISqrt, 1.0, 1.0}, {9, 0.4, 0.4}, // unknown scales act as x1
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << int(c.scale) << " " << c.u);
    EXPECT_DOUBLE_EQ(PhaseScaled(c.scale, c.u), c.expected);
  }
}

TEST(MatrixCells, AmplitudeModes)
{
  using namespace matrixcell;
  struct Case
  {
    uint8_t mode;
    double a, x, m, gain;
  };
  const Case cases[] = {
    {kModeAM, 1.0, 0.8, 0.0, 0.0},      // +100 % from a silent source silences
    {kModeAM, -1.0, 0.8, 0.0, 1.0},     // -100 % leaves it
    {kModeAM, 0.5, 0.8, -0.6, 0.8},     // 1 - a + a |m|
    {kModeAM, -0.5, 0.8, -0.6, 0.7},    // 1 - |a| |m|
    {kModeRing, 1.0, 0.8, -0.3, -0.3},  // multiplies by the source
    {kModeRing, -1.0, 0.8, -0.3, 0.3},  // by its negation
    {7, 1.0, 0.8, 0.4, 0.4},            // unknown modes act as Ring
    {kModePong, 1.0, 0.6, 0.5, 0.5},    // same signs: halved
    {kModePong, 1.0, 0.6, -0.5, 1.0},   // opposite signs pass
    {kModePong, -1.0, 0.6, -0.5, 0.5},  // negative amount: opposite signs are cut
    {kModePong, -1.0, -0.6, -0.5, 1.0}, //   and same signs pass
    {kModePong, 1.0, 0.0, 0.5, 1.0},    // a zero value passes
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " a " << c.a << " m " << c.m);
    EXPECT_NEAR(AmpGain(c.mode, c.a, c.x, c.m), c.gain, 1e-15);
  }
}

class OscSpeed : public testing::Test
{
protected:
  void SetUp() override
  {
    for (auto& row : stageMul)
      for (double& m : row) m = 1.0;
    p.stageMul = stageMul;
    s.UseRings(rings);
  }

  double stageMul[5][4];
  oscspeed::Params p;
  spd::FavRings rings[2];
  oscspeed::State s;
};

TEST_F(OscSpeed, NoStagesSkipsFilterAndLimit)
{
  double l = 1.5, r = -3.0;
  p.mix = 1.0;
  oscspeed::Process(s, p, 0, 1.0, l, r);
  EXPECT_EQ(l, 1.5);
  EXPECT_EQ(r, -3.0);
}

TEST_F(OscSpeed, SoftLimitAfterTheMix)
{
  // "Speed" at full gain passes through; only the soft limit acts.
  struct Case
  {
    double in, out;
  };
  const Case cases[] = {{1.5, 1.4658}, {-7.0, -2.0}, {1.0, 1.0}, {-0.3, -0.3}};
  for (const Case& c : cases)
  {
    double l = c.in, r = c.in;
    p.mix = 1.0;
    oscspeed::Process(s, p, 2, 0.0, l, r);
    EXPECT_NEAR(l, c.out, 5e-5);
    EXPECT_NEAR(r, c.out, 5e-5);
  }
}

TEST_F(OscSpeed, MixFlipNegatesTheFilterResult)
{
  p.mix = 1.0;
  p.mixFlip = true;
  double l = 0.5, r = -0.25;
  for (int n = 0; n < 2000; ++n)
  {
    l = 0.5;
    r = -0.25;
    oscspeed::Process(s, p, 1, 0.0, l, r);
  }
  // At full speed without the fast path the stage settles on its input.
  EXPECT_NEAR(l, -0.5, 1e-9);
  EXPECT_NEAR(r, 0.25, 1e-9);
}

TEST_F(OscSpeed, GainFollowsEnvelopeKeyAndMaster)
{
  p.speedValue = 0.01;
  EXPECT_DOUBLE_EQ(oscspeed::OscSpeedGain(p, 1.0), 0.01);
  p.followOwn = 0.5; // 12 dB at full envelope
  EXPECT_NEAR(oscspeed::OscSpeedGain(p, 1.0), 0.01 * std::pow(10.0, 12.0 / 20.0), 1e-12);
  p.followTerm = -12.0;
  EXPECT_NEAR(oscspeed::OscSpeedGain(p, 1.0), 0.01, 1e-12);
  p.keyFollowGain = 1e6;
  EXPECT_DOUBLE_EQ(oscspeed::OscSpeedGain(p, 1.0), 1.0); // never above 1
}

TEST_F(OscSpeed, EveryTypeStaysFiniteAndBounded)
{
  for (int type = 0; type <= 6; ++type)
    for (int n = 1; n <= 4; ++n)
      for (double reso : {0.0, 1.0})
        for (bool brake : {false, true})
        {
          SCOPED_TRACE(testing::Message() << "type " << type << " n " << n << " reso " << reso << " brake " << brake);
          oscspeed::State st;
          st.UseRings(rings);
          p.type = type;
          p.reso = reso;
          p.brake = brake;
          p.mix = 1.0;
          p.speedValue = 0.3;
          double peak = 0;
          for (int i = 0; i < 4000; ++i)
          {
            double l = (i / 40) % 2 ? 1.4 : -1.4, r = std::sin(i * 0.3);
            oscspeed::Process(st, p, n, 0.5, l, r);
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
            peak = std::max({peak, std::fabs(l), std::fabs(r)});
          }
          EXPECT_LE(peak, 2.04); // the knee tops out just above 2 near an excess of 5
        }
}
