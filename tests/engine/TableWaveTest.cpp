#include "engine/TableWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/WaveFrames.h"

namespace
{
std::vector<double> Frame(const TableHandles& h)
{
  std::vector<double> f(kWaveFrameLength);
  BuildTableWave(h, f.data());
  return f;
}

void ExpectGuards(const double* f)
{
  EXPECT_EQ(f[0], f[kWavePoints]);
  EXPECT_EQ(f[kWavePoints + 1], f[1]);
  EXPECT_EQ(f[kWavePoints + 2], f[2]);
}

TEST(TableWave, PassesThroughItsAnchors)
{
  const std::vector<double> f = Frame(kTableWaveEndSet);
  struct Case
  {
    int point;
    double value;
  } cases[] = {{0, 0.0}, {1024, 1.0}, {2048, 0.0}, {3072, -1.0}};
  for (const Case& c : cases) EXPECT_NEAR(WavePoint(const_cast<double*>(f.data()), c.point), c.value, 1e-12) << c.point;
  ExpectGuards(f.data());
  // Close to one sine cycle in between.
  EXPECT_NEAR(f[1 + 512], std::sin(2 * 3.14159265358979 * 0.125), 0.02);
}

TEST(TableWave, DrawnValuesAreClampedToTheUnitRange)
{
  TableHandles h;
  std::copy_n(kTableWaveEndSet, kTableRecordSize, h);
  h[6] = 3.0f; // first segment's control points far above the crest
  h[8] = 3.0f;
  h[18] = -3.0f;
  const std::vector<double> f = Frame(h);
  const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
  EXPECT_EQ(*hi, 1.0);
  EXPECT_EQ(*lo, -1.0);
}

TEST(TableWave, ZeroWidthSegmentEvaluatesAtItsMiddle)
{
  TableHandles h;
  std::copy_n(kTableWaveEndSet, kTableRecordSize, h);
  // First segment squeezed onto x = 0: anchors and control points alike.
  h[0] = 0.0f;
  h[1] = 0.8f;
  h[5] = 0.0f;
  h[6] = 0.4f;
  h[7] = 0.0f;
  h[8] = 0.4f;
  const std::vector<double> f = Frame(h);
  // Y(0.5) = (0 + 3 x 0.4 + 3 x 0.4 + 0.8) / 8
  EXPECT_NEAR(f[1], (3 * 0.4 + 3 * 0.4 + 0.8) / 8.0, 1e-7);
}

class TableFrames : public ::testing::Test
{
protected:
  std::vector<double> frames = std::vector<double>(kMorphFrameSetDoubles);
  const double* FrameAt(int i) const { return frames.data() + size_t(i) * kWaveFrameLength; }
};

TEST_F(TableFrames, MorphFromTheDrawnShapeToTheEndSet)
{
  TableHandles h;
  std::copy_n(kTableWaveEndSet, kTableRecordSize, h);
  h[1] = 0.5f;  // lower crest
  h[0] = 0.4f;  // later
  h[14] = 0.2f; // and a bump after the middle
  BuildMorphFramesTable(frames.data(), h);
  const std::vector<double> first = Frame(h);
  const std::vector<double> last = Frame(kTableWaveEndSet);
  EXPECT_EQ(std::memcmp(FrameAt(0), first.data(), sizeof(double) * kWaveFrameLength), 0);
  EXPECT_EQ(std::memcmp(FrameAt(1023), last.data(), sizeof(double) * kWaveFrameLength), 0);
  // Half-way, the crest sits between the two.
  const double mid = FrameAt(512)[1 + 1024];
  EXPECT_GT(mid, first[1 + 1024]);
  EXPECT_LT(mid, last[1 + 1024]);
  for (int i : {0, 300, 1023}) ExpectGuards(FrameAt(i));
}

TEST_F(TableFrames, HandlesEqualToTheEndSetGiveIdenticalFrames)
{
  BuildMorphFramesTable(frames.data(), kTableWaveEndSet);
  for (int i = 1; i < kMorphFrameCount; ++i)
    ASSERT_EQ(std::memcmp(FrameAt(i), FrameAt(0), sizeof(double) * kWaveFrameLength), 0) << i;
}

TEST_F(TableFrames, CancelStopsBeforeTheNextFrame)
{
  std::fill(frames.begin(), frames.end(), 7.0);
  const std::atomic<bool> cancel{true};
  BuildMorphFramesTable(frames.data(), kTableWaveEndSet, &cancel);
  EXPECT_EQ(frames.front(), 7.0);
}
} // namespace
