#include "engine/TableWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/BakeKernels.h"
#include "engine/WaveFrames.h"

namespace
{
std::vector<double> Frame(const TableHandles& h)
{
  std::vector<double> f(kWaveFrameLength);
  BuildTableWave(h, f.data());
  return f;
}

template <typename T>
void ExpectGuards(const T* f)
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

// The cycle sampled point by point the plain way: walk, linear start, six
// Newton steps on the Bernstein form, stop at a flat spot.
std::vector<double> ReferenceCycle(const TableHandles& hf)
{
  double h[kTableRecordSize];
  for (int k = 0; k < kTableRecordSize; ++k) h[k] = hf[k];
  const double ax[5] = {0.0, h[0], h[2], h[3], 1.0}, ay[5] = {0.0, h[1], 0.0, h[4], 0.0};
  auto bez = [](double t, const double p[4]) {
    const double u = 1 - t;
    return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
  };
  auto slope = [](double t, const double p[4]) {
    const double u = 1 - t;
    return 3 * u * u * (p[1] - p[0]) + 6 * u * t * (p[2] - p[1]) + 3 * t * t * (p[3] - p[2]);
  };
  std::vector<double> points(kWavePoints);
  int s = 0;
  for (int j = 0; j < kWavePoints; ++j)
  {
    const double x = j / 4096.0;
    while (s < 3 && ax[s + 1] < x) ++s;
    const double* c = h + 5 + 4 * s;
    const double px[4] = {ax[s], c[0], c[2], ax[s + 1]}, py[4] = {ay[s], c[1], c[3], ay[s + 1]};
    const double width = px[3] - px[0];
    double t = width > 1e-7 ? std::clamp((x - px[0]) / width, 0.0, 1.0) : 0.5;
    for (int step = 0; step < 6; ++step)
    {
      const double d = slope(t, px);
      if (std::fabs(d) < 1e-7) break;
      t = std::clamp(t - (bez(t, px) - x) / d, 0.0, 1.0);
    }
    points[j] = std::clamp(bez(t, py), -1.0, 1.0);
  }
  return points;
}

// Shapes a user can draw, including control points outside their segment,
// anchors out of order and a segment of zero width.
TEST(TableWave, MatchesThePlainPointByPointSampling)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, float>> changes;
  } cases[] = {
    {"end set", {}},
    {"late low crest", {{0, 0.4f}, {1, 0.5f}, {14, 0.2f}}},
    {"saw", {{0, 0.05f}, {5, 0.01f}, {6, 0.5f}, {7, 0.04f}, {8, 1.0f}, {9, 0.3f}, {11, 0.45f}}},
    {"controls beyond their segment", {{5, 0.3f}, {7, -0.1f}, {13, 0.9f}, {15, 0.45f}}},
    {"anchors out of order", {{0, 0.6f}, {2, 0.4f}, {3, 0.8f}}},
    {"zero-width first segment", {{0, 0.0f}, {5, 0.0f}, {7, 0.0f}}},
    {"flat ends", {{5, 0.0f}, {19, 1.0f}}},
  };
  for (const Case& c : cases)
  {
    TableHandles h;
    std::copy_n(kTableWaveEndSet, kTableRecordSize, h);
    for (const auto& [index, value] : c.changes) h[index] = value;
    const std::vector<double> want = ReferenceCycle(h);
    const std::vector<double> got = Frame(h);
    double worst = 0;
    for (int j = 0; j < kWavePoints; ++j) worst = std::max(worst, std::fabs(got[1 + j] - want[j]));
    EXPECT_LT(worst, 1e-9) << c.name;
  }
}

// Every instruction set's copy of the point solver against the plain one:
// the same points, nothing written before the first point or further than
// the solver's spill allows after the last.
TEST(TableWave, EverySolverCopySolvesTheSamePoints)
{
  struct Case
  {
    const char* name;
    TableSegment segment;
    int first, last;
  } cases[] = {
    {"steep", TableSegment::Make(0.1, 0.0, 0.15, 0.9, 0.3, 0.2, 0.55, 1.0), 410, 2253},
    {"nearly flat start", TableSegment::Make(0.0, 0.0, 1e-9, 0.5, 0.2, 1.0, 0.25, 1.0), 0, 1025},
    {"controls beyond", TableSegment::Make(0.5, 0.0, 0.8, -1.0, 0.45, 0.3, 0.75, -1.0), 2049, 3072},
    {"one point", TableSegment::Make(0.25, 1.0, 0.3, 0.5, 0.4, 0.0, 0.5, 0.0), 1777, 1778},
  };
  constexpr int kSpill = 32;
  constexpr double kUntouched = 7.0;
  const BakeIsa sets[] = {BakeIsa::kSse2, BakeIsa::kAvx2, BakeIsa::kAvx512};
  for (const Case& c : cases)
  {
    std::vector<double> want(kWavePoints + kSpill, kUntouched);
    BakeKernelsFor(BakeIsa::kSse2)->solveTableSegment(c.segment, c.first, c.last, want.data(), nullptr, 0);
    for (BakeIsa isa : sets)
    {
      const BakeKernels* kernels = BakeKernelsFor(isa);
      if (!kernels) continue; // not on this processor
      std::vector<double> got(kWavePoints + kSpill, kUntouched);
      kernels->solveTableSegment(c.segment, c.first, c.last, got.data(), nullptr, 0);
      for (int j = 0; j < c.first; ++j) ASSERT_EQ(got[j], kUntouched) << c.name << " " << j;
      for (int j = c.first; j < c.last; ++j)
      {
        ASSERT_NEAR(got[j], want[j], 1e-10) << c.name << " " << j;
        ASSERT_LE(std::fabs(got[j]), 1.0) << c.name << " " << j;
      }
      for (int j = c.last + kSpill - 1; j < kWavePoints + kSpill; ++j)
        ASSERT_EQ(got[j], kUntouched) << c.name << " " << j;
    }
  }
}

// Frames of a morph solve each segment from the roots of the two frames
// before: the same points as a solve from scratch, also where the frames
// before put a point on another segment or on none.
TEST(TableWave, SolverGuessesFromTheFramesBeforeReachTheSameRoots)
{
  constexpr int kSpill = 32;
  const BakeIsa sets[] = {BakeIsa::kSse2, BakeIsa::kAvx2, BakeIsa::kAvx512};
  for (BakeIsa isa : sets)
  {
    const BakeKernels* kernels = BakeKernelsFor(isa);
    if (!kernels) continue; // not on this processor
    std::vector<double> guesses(2 * kTableGuessRow, -1.0);
    for (int frame = 0; frame < 12; ++frame)
    {
      const double c = frame / 11.0;
      // Segment 1 over points 410 .. 2252, its crest and controls moving;
      // from frame 6 on it starts later, where segment 0 had the points.
      const TableSegment moving =
        TableSegment::Make(0.1, 0.0, 0.15 + 0.05 * c, 0.9 - 0.3 * c, 0.3, 0.2 + 0.2 * c, 0.55, 1.0);
      const int first = frame < 6 ? 410 : 600;
      if (frame >= 6)
        kernels->solveTableSegment(moving, 0, first, std::vector<double>(kWavePoints + kSpill).data(), guesses.data(),
                                   0);
      std::vector<double> want(kWavePoints + kSpill), got(kWavePoints + kSpill);
      kernels->solveTableSegment(moving, first, 2253, want.data(), nullptr, 1);
      kernels->solveTableSegment(moving, first, 2253, got.data(), guesses.data(), 1);
      for (int j = first; j < 2253; ++j)
        ASSERT_NEAR(got[j], want[j], 1e-10) << "set " << int(isa) << " frame " << frame << " point " << j;
    }
  }
}

class TableFrames : public ::testing::Test
{
protected:
  std::vector<FrameSample> frames = std::vector<FrameSample>(kMorphFrameSetValues);
  const FrameSample* FrameAt(int i) const { return frames.data() + size_t(i) * kWaveFrameLength; }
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
  for (int n = 0; n < kWaveFrameLength; ++n)
  {
    ASSERT_EQ(FrameAt(0)[n], static_cast<FrameSample>(first[n])) << n;
    ASSERT_EQ(FrameAt(1023)[n], static_cast<FrameSample>(last[n])) << n;
  }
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
    ASSERT_EQ(std::memcmp(FrameAt(i), FrameAt(0), sizeof(FrameSample) * kWaveFrameLength), 0) << i;
}

TEST_F(TableFrames, CancelStopsBeforeTheNextFrame)
{
  std::fill(frames.begin(), frames.end(), 7.0);
  const std::atomic<bool> cancel{true};
  BuildMorphFramesTable(frames.data(), kTableWaveEndSet, &cancel);
  EXPECT_EQ(frames.front(), 7.0);
}
} // namespace
