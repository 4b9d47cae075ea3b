/*
 * Checks the averaging of several tables into one and the sharing of such averages. The inputs are
 * linear ramps, so each expected sample and peak can be worked out by hand. AverageSpaceTables
 * computes a result from a list of tables and a key, while StackedAverages hands out the same
 * result again for as long as a caller holds it.
 */
#include "space/SpaceStackAverage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Table = std::shared_ptr<SpaceTable const>;

// Samples are numbered from 1. Index 0 and the last two places stay zero until FillSpaceGuards
// fills them.
std::vector<double> Ramp(int frames, double step)
{
  std::vector<double> a(size_t(frames) * 256 + 3, 0.0);
  for (size_t i = 1; i <= size_t(frames) * 256; ++i) a[i] = step * double(i);
  return a;
}

// The second array falls where the first rises, which lets a test check the sign of a peak. The
// opaque word repeats the frame count, so an average shows which input its header fields came
// from.
Table MakeTable(int frames, double step, double scale0, bool withArr1, double period)
{
  auto t = std::make_shared<SpaceTable>();
  t->frames = frames;
  t->arr0 = Ramp(frames, step);
  t->scale0 = scale0;
  if (withArr1)
  {
    t->arr1 = Ramp(frames, -step);
    t->scale1 = 3.0;
  }
  t->period = period;
  t->opaqueWord = uint32_t(frames);
  FillSpaceGuards(*t);
  return t;
}

TEST(SpaceStackAverage, SmallestFrameCountAndPerArrayCount)
{
  const Table a = MakeTable(3, 1.0, 2.0, false, 27.3);
  const Table b = MakeTable(5, 0.5, 4.0, true, 88.0);
  SpaceTableKey key;
  key.planet = 4;
  key.curve = 2;
  const Table avg = AverageSpaceTables({a, b}, key);
  ASSERT_TRUE(avg);
  EXPECT_EQ(avg->frames, 3);
  ASSERT_EQ(avg->arr0.size(), 768u + 3);
  EXPECT_EQ(avg->key, key);
  EXPECT_EQ(avg->period, 27.3);
  EXPECT_EQ(avg->opaqueWord, 3u);

  // arr0: (i x 2 + 0.5 i x 4) / 2 = 2i, peak 1536 at i = 768.
  EXPECT_DOUBLE_EQ(avg->scale0, 1536.0);
  for (size_t i : {size_t(1), size_t(400), size_t(768)})
    EXPECT_NEAR(avg->arr0[i] * avg->scale0, 2.0 * double(i), 1e-9) << i;
  EXPECT_DOUBLE_EQ(avg->arr0[768], 1.0);

  // arr1 exists only in b: averaged over that one table (c = 1), only its first 768 samples.
  ASSERT_EQ(avg->arr1.size(), 771u);
  // At i = 768 the value is -384 x 3 = -1152. The scale is the peak's magnitude, 1152, and the
  // sign stays in the sample, which is stored as -1.
  EXPECT_DOUBLE_EQ(avg->scale1, 0.5 * 768 * 3.0);
  EXPECT_NEAR(avg->arr1[10] * avg->scale1, -0.5 * 10 * 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(avg->arr1[768], -1.0);
  EXPECT_TRUE(avg->arr5.empty());
  EXPECT_EQ(avg->scale5, 1.0);

  // Guards for the four-point reads.
  EXPECT_EQ(avg->arr0[0], avg->arr0[768]);
  EXPECT_EQ(avg->arr0[769], avg->arr0[1]);
  EXPECT_EQ(avg->arr1[770], avg->arr1[2]);
}

TEST(SpaceStackAverage, SilenceKeepsUnitScaleAndTooFewTablesGiveNothing)
{
  const Table up = MakeTable(1, 1.0, 1.0, false, 1.0);
  const Table down = MakeTable(1, -1.0, 1.0, false, 1.0);
  // The ramps cancel, so the peak is 0. Dividing by it would give NaN, which is why the scale
  // stays at 1.
  const Table avg = AverageSpaceTables({up, down}, SpaceTableKey{});
  ASSERT_TRUE(avg);
  EXPECT_EQ(avg->scale0, 1.0);
  EXPECT_EQ(avg->arr0[100], 0.0);

  EXPECT_FALSE(AverageSpaceTables({up}, SpaceTableKey{}));
  EXPECT_FALSE(AverageSpaceTables({}, SpaceTableKey{}));
  EXPECT_FALSE(AverageSpaceTables({up, nullptr}, SpaceTableKey{}));
}

TEST(StackedAverages, TheSameTablesShareOneAverageWhileItIsHeld)
{
  StackedAverages averages;
  const Table a = MakeTable(2, 1.0, 1.0, false, 1.0), b = MakeTable(2, 0.5, 2.0, true, 1.0);
  const SpaceTableKey key;
  Table average = averages.Get({a, b}, key);
  ASSERT_TRUE(average);
  // The average is still held here, so its address cannot be reused and comparing pointers is a
  // sound test of identity.
  EXPECT_EQ(averages.Get({a, b}, key), average);
  // Other tables, another order or another key make their own.
  EXPECT_NE(averages.Get({b, a}, key), average);
  EXPECT_NE(averages.Get({a, MakeTable(2, 1.0, 1.0, false, 1.0)}, key), average);
  SpaceTableKey curved = key;
  curved.curve = 2;
  EXPECT_NE(averages.Get({a, b}, curved), average);
  EXPECT_FALSE(averages.Get({a}, key));

  // Nothing is kept alive for later: released, it is made again.
  const std::weak_ptr<SpaceTable const> held = average;
  // This drops the last strong reference, which shows that the cache itself keeps only weak ones.
  average.reset();
  EXPECT_TRUE(held.expired());
  average = averages.Get({a, b}, key);
  ASSERT_TRUE(average);
  EXPECT_EQ(average->arr1.size(), b->arr1.size());
}

} // namespace
