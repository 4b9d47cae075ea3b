#include "engine/MorphWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/WaveFrames.h"

namespace
{
// A record by value, so tests can start from one and edit it.
struct Shape
{
  explicit Shape(float roundness)
    : p{0.0f, 0.0625f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, roundness}
  {
  }
  MorphPoints p;
};

struct Outline
{
  int count;
  float xs[kMorphOutlineMaxPoints];
  float ys[kMorphOutlineMaxPoints];
};

Outline OutlineOf(const MorphPoints& p)
{
  Outline o;
  o.count = BuildMorphOutline(p, p[kMorphRoundnessSlot], o.xs, o.ys);
  return o;
}

TEST(MorphOutline, SharpCornersKeepEveryVertex)
{
  const Shape shape(0.0f);
  const MorphPoints& p = shape.p;
  const Outline o = OutlineOf(p);
  ASSERT_EQ(o.count, 10);
  for (int k = 0; k < 10; ++k)
  {
    EXPECT_EQ(o.xs[k], p[k]);
    EXPECT_EQ(o.ys[k], kMorphPointY[k]);
  }
}

TEST(MorphOutline, PairsOnTheSameSpotMerge)
{
  Shape shape(0.0f);
  MorphPoints& p = shape.p;
  p[1] = p[0];
  p[3] = p[2] + 5e-6f;
  const Outline o = OutlineOf(p);
  ASSERT_EQ(o.count, 8);
  // From (x0, 0) straight up to the crest: no flat run at either point.
  EXPECT_EQ(o.ys[0], 0.0f);
  EXPECT_EQ(o.ys[1], 1.0f);
  EXPECT_EQ(o.ys[2], 0.0f);
}

TEST(MorphOutline, RoundedCornersBecomeCurves)
{
  const Outline o = OutlineOf(Shape(1.0f).p);
  EXPECT_GT(o.count, 10);
  EXPECT_LE(o.count, kMorphOutlineMaxPoints);
  EXPECT_EQ(o.xs[0], 0.0f);
  EXPECT_EQ(o.ys[0], 0.0f);
  EXPECT_EQ(o.xs[o.count - 1], 1.0f);
  EXPECT_EQ(o.ys[o.count - 1], 0.0f);
  for (int k = 1; k < o.count; ++k)
  {
    EXPECT_GE(o.xs[k], o.xs[k - 1]) << k;
    EXPECT_FALSE(o.xs[k] == o.xs[k - 1] && o.ys[k] == o.ys[k - 1]) << k;
    // The crest's corner itself is cut away.
    EXPECT_FALSE(o.xs[k] == 0.125f && o.ys[k] == 1.0f) << k;
  }
}

// One frame the plain way from the drawn outline: a forward walk with
// linear steps, then the blur as two circular averages index by index.
std::vector<double> ReferenceFrame(const MorphPoints& p)
{
  const Outline o = OutlineOf(p);
  std::vector<double> points(kWavePoints);
  int s = 0;
  for (int j = 0; j < kWavePoints; ++j)
  {
    const double x = j / 4096.0;
    while (s < o.count - 2 && o.xs[s + 1] < x) ++s;
    const double width = double(o.xs[s + 1]) - o.xs[s];
    points[j] =
      width > 0 ? o.ys[s] + (double(o.ys[s + 1]) - o.ys[s]) * std::clamp((x - o.xs[s]) / width, 0.0, 1.0) : o.ys[s + 1];
  }
  const double r = p[kMorphRoundnessSlot];
  const int w = r - 1 > 1 ? 512 : (r > 1 ? static_cast<int>((r - 1) * 4096 * 0.125) : 0);
  for (int pass = 0; pass < 2 && w >= 1; ++pass)
  {
    std::vector<double> out(kWavePoints);
    for (int j = 0; j < kWavePoints; ++j)
    {
      double sum = 0;
      for (int k = -w; k <= w; ++k) sum += points[(j + k + kWavePoints) % kWavePoints];
      out[j] = sum / (2 * w + 1);
    }
    points = out;
  }
  return points;
}

TEST(MorphWave, MatchesThePlainResamplingAndBlur)
{
  struct Case
  {
    const char* name;
    MorphPoints p;
  } cases[] = {
    {"sharp", {0.0f, 0.0625f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 0.0f}},
    {"rounded", {0.0f, 0.1f, 0.15f, 0.3f, 0.4f, 0.5f, 0.55f, 0.8f, 0.9f, 1.0f, 0.7f}},
    {"merged pairs", {0.0f, 0.0f, 0.2f, 0.2f, 0.5f, 0.5f, 0.7f, 0.7f, 1.0f, 1.0f, 0.3f}},
    {"one-point blur", {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 1.002f}},
    {"light blur", {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 1.3f}},
    {"blur, late start", {0.02f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 0.97f, 1.8f}},
    {"widest blur", {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 2.0f}},
  };
  std::vector<FrameSample> frames(kMorphFrameSetValues);
  for (const Case& c : cases)
  {
    BuildMorphFramesMorph(frames.data(), c.p, c.p);
    const std::vector<double> want = ReferenceFrame(c.p);
    double worst = 0;
    for (int j = 0; j < kWavePoints; ++j) worst = std::max(worst, std::fabs(frames[1 + j] - want[j]));
    // The outline comes back in single precision, the frames are stored in it.
    EXPECT_LT(worst, 2e-6) << c.name;
  }
}

class MorphFrames : public ::testing::Test
{
protected:
  std::vector<FrameSample> frames = std::vector<FrameSample>(kMorphFrameSetValues);
  FrameSample* FrameAt(int i) { return frames.data() + size_t(i) * kWaveFrameLength; }
};

TEST_F(MorphFrames, SharpShapeResamplesLinearly)
{
  const Shape shape(0.0f);
  const MorphPoints& p = shape.p;
  BuildMorphFramesMorph(frames.data(), p, p);
  const FrameSample* f = FrameAt(0);
  struct Case
  {
    int point;
    double level;
  } cases[] = {{0, 0.0}, {128, 0.0}, {384, 0.5}, {512, 1.0}, {768, 1.0}, {1280, 0.5}, {2560, -1.0}, {4095, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(WavePoint(f, c.point), c.level, 1e-7) << c.point;
  EXPECT_EQ(f[0], f[kWavePoints]);
  EXPECT_EQ(f[kWavePoints + 1], f[1]);
  EXPECT_EQ(f[kWavePoints + 2], f[2]);
  for (int i : {1, 511, 1023}) ASSERT_EQ(std::memcmp(FrameAt(i), f, sizeof(FrameSample) * kWaveFrameLength), 0) << i;
}

TEST_F(MorphFrames, MovesFromFirstToLastShape)
{
  const Shape firstShape(0.0f);
  Shape lastShape(0.0f);
  const MorphPoints& first = firstShape.p;
  MorphPoints& last = lastShape.p;
  last[1] = 0.0f; // the rise starts at once
  BuildMorphFramesMorph(frames.data(), first, last);
  // Point 96 (x = 0.0234) is on the flat start in the first shape and on
  // the rise in the last.
  EXPECT_EQ(WavePoint(FrameAt(0), 96), 0.0);
  EXPECT_GT(WavePoint(FrameAt(1023), 96), 0.0);
  EXPECT_GT(WavePoint(FrameAt(1023), 512), 0.99);
}

TEST_F(MorphFrames, RoundnessTwoBlursWithTheWidestWindow)
{
  // Roundness 1 and 2 round the corners alike; only 2 also blurs.
  const Shape roundShape(1.0f), blurredShape(2.0f);
  BuildMorphFramesMorph(frames.data(), blurredShape.p, blurredShape.p);
  std::vector<FrameSample> round(kMorphFrameSetValues);
  BuildMorphFramesMorph(round.data(), roundShape.p, roundShape.p);
  const FrameSample* f = FrameAt(0);
  // A circular moving average keeps the cycle's sum and flattens the crest.
  double sumBlur = 0, sumRound = 0, peak = 0, roundPeak = 0;
  for (int j = 0; j < kWavePoints; ++j)
  {
    sumBlur += WavePoint(f, j);
    sumRound += round[1 + j];
    peak = std::max(peak, std::fabs(double(WavePoint(f, j))));
    roundPeak = std::max(roundPeak, std::fabs(double(round[1 + j])));
  }
  EXPECT_NEAR(sumBlur, sumRound, 1e-4); // single-precision frames
  EXPECT_LT(peak, 0.9 * roundPeak);
  // Two passes over 1025 points leave no step steeper than the range / 1025.
  for (int j = 1; j < kWavePoints; ++j) ASSERT_LT(std::fabs(WavePoint(f, j) - WavePoint(f, j - 1)), 2.0 / 1025) << j;
  EXPECT_EQ(f[0], f[kWavePoints]);
}
} // namespace
