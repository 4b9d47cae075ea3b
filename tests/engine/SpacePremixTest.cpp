#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/SpacePremix.h"
#include "engine/SpacePremixes.h"
#include "engine/WaveReads.h"
#include "engine/WaveSources.h"

// A premix read must give what the two-array blend gives, for every kind of
// table and every A/B and AB/C range; and it is rebuilt and retired like the
// tables the voices read.

namespace
{
// A table of four frames with the arrays in mask (bit n: array n).
struct Table
{
  std::vector<double> arrays[6];
  SpaceTableView view;
  explicit Table(unsigned mask, uint64_t serial = 1)
  {
    constexpr int kFrames = 4, kLength = kFrames * SpaceTableView::kFrameSamples;
    for (int a = 0; a < 6; ++a)
    {
      if (!(mask & (1u << a))) continue;
      std::vector<double>& v = arrays[a];
      v.resize(kLength + 3);
      for (int n = 0; n < kLength; ++n) v[n + 1] = std::sin(2.0 * M_PI * n * (a + 2) / 256.0 + 0.003 * n * a) * 0.9;
      v[0] = v[kLength];
      v[kLength + 1] = v[1];
      v[kLength + 2] = v[2];
      view.arr[a] = v.data();
      view.scale[a] = 0.4 + 0.3 * a;
    }
    view.frames = kFrames;
    view.serial = serial;
  }
};

double Read(const std::vector<float>& arr, const wavereads::SpaceReadPos& at, double x)
{
  const std::vector<double> wide(arr.begin(), arr.end());
  return wavereads::SpaceTableRead(wide.data(), at, x);
}
} // namespace

TEST(SpacePremix, GainsGiveTheBlendOfEachRange)
{
  const double values[] = {0.0, 0.35, 1.0, 1.3, 2.0};
  for (double ab : values)
    for (double mix : values)
    {
      const spacepremix::Gains g = spacepremix::MixGains(0.7, 1.3, ab, mix);
      const double points[2][3] = {{0.5, -0.25, 0.8}, {-0.9, 0.6, -0.1}};
      for (const auto& x : points)
        EXPECT_NEAR(g.a * x[0] + g.b * x[1] + g.c * x[2], wavesources::SpaceMix(x[0], 0.7, x[1], 1.3, x[2], ab, mix),
                    1e-12)
          << "ab " << ab << " mix " << mix;
    }
}

// Every kind of table: stacked third, third from arrays 5 and 2, from array 5
// alone, from the first value's arrays, from array 0 alone, and one whose
// third reads its arrays at two points (the two-array path), each read in
// and past the cross-fade.
TEST(SpacePremix, ReadsGiveTheTwoArrayBlend)
{
  const struct
  {
    unsigned mask;
    SpacePremix::Third third;
  } kinds[] = {{0x3F, SpacePremix::Third::Stacked}, {0x27, SpacePremix::Third::Centre},
               {0x21, SpacePremix::Third::Centre},  {0x03, SpacePremix::Third::First},
               {0x01, SpacePremix::Third::First},   {0x23, SpacePremix::Third::Plain},
               {0x07, SpacePremix::Third::Plain}};
  const float values[][2] = {{0.3f, 0.6f}, {1.4f, 0.8f}, {0.7f, 1.5f}, {1.8f, 1.9f}, {1.0f, 1.0f}};
  for (const auto& kind : kinds)
    for (const auto& v : values)
    {
      SCOPED_TRACE(testing::Message() << "arrays " << kind.mask << " ab " << v[0] << " mix " << v[1]);
      const Table table(kind.mask);
      const auto premix = spacepremix::Build(table.view, v[0], v[1], 0.25f);
      ASSERT_EQ(premix->thirdRead, kind.third);
      wavereads::SpaceReadPos at;
      at.length = table.view.frames * SpaceTableView::kFrameSamples;
      at.lengthSamples = int(at.length);
      at.offset = 2 * SpaceTableView::kFrameSamples;
      const double c[3] = {0.4, -0.7, 0.9};
      for (const double pos : {0.0, 1.0, 3.0})
        for (const double weight : {0.0, 0.35})
        {
          at.pos = pos;
          at.weight = weight;
          const wavesources::ReadPhases ph{0.13, 0.58, 0.81, 0.27};
          double out[3];
          wavesources::SpaceWave(table.view, at, v[0], v[1], c, ph, out);
          EXPECT_NEAR(Read(premix->first, at, ph.p1) + premix->firstCosine * c[0], out[0], 1e-5);
          EXPECT_NEAR(Read(premix->first, at, ph.p2) + premix->firstCosine * c[1], out[1], 1e-5);
          double third = 0;
          switch (premix->thirdRead)
          {
            case SpacePremix::Third::First: third = Read(premix->first, at, ph.p3) + premix->firstCosine * c[2]; break;
            case SpacePremix::Third::Centre: third = Read(premix->third, at, ph.pc) + premix->thirdCosine * c[2]; break;
            case SpacePremix::Third::Stacked: third = Read(premix->third, at, ph.p3); break;
            case SpacePremix::Third::Plain: third = out[2]; break;
          }
          EXPECT_NEAR(third, out[2], 1e-5);
        }
    }
}

// The pairs give both values of a lane that reads them at the first value's
// phase, cosines included: a centre third's cosine a cosine phase on, a
// stacked third (read there only at a cosine phase of 0) without one.
TEST(SpacePremix, PairsGiveBothValuesWithTheirCosines)
{
  const float values[][2] = {{0.3f, 0.6f}, {1.4f, 0.8f}, {0.7f, 1.5f}};
  for (const unsigned mask : {0x3Fu, 0x27u})
    for (const auto& v : values)
    {
      SCOPED_TRACE(testing::Message() << "arrays " << mask << " ab " << v[0] << " mix " << v[1]);
      const Table table(mask);
      const float cosPhase = mask == 0x27 ? 0.3f : 0.0f;
      const auto premix = spacepremix::Build(table.view, v[0], v[1], cosPhase);
      ASSERT_EQ(premix->pairs.size(), 2 * premix->first.size());
      std::vector<float> first, third;
      for (size_t i = 0; i < premix->pairs.size(); i += 2)
      {
        first.push_back(premix->pairs[i]);
        third.push_back(premix->pairs[i + 1]);
      }
      wavereads::SpaceReadPos at;
      at.length = table.view.frames * SpaceTableView::kFrameSamples;
      at.lengthSamples = int(at.length);
      at.offset = 2 * SpaceTableView::kFrameSamples;
      for (const double pos : {0.0, 3.0})
        for (const double weight : {0.0, 0.35})
          for (const double x : {0.0, 0.13, 0.5, 0.77, 0.999})
          {
            at.pos = pos;
            at.weight = weight;
            const double p3 = x + cosPhase;
            const double c[3] = {std::cos(2 * M_PI * x), std::cos(2 * M_PI * x), std::cos(2 * M_PI * p3)};
            double out[3];
            wavesources::SpaceWave(table.view, at, v[0], v[1], c, wavesources::ReadPhases{x, x, x, p3}, out);
            EXPECT_NEAR(Read(first, at, x), out[0], 2e-6) << "x " << x;
            EXPECT_NEAR(Read(third, at, x), out[2], 2e-6) << "x " << x;
          }
    }
}

TEST(SpacePremixes, RebuiltForANewTableOrValueAndRetiredAfterTheCall)
{
  AudioCallGate gate;
  SpacePremixes premixes{gate};
  const Table first(0x27, 1), second(0x27, 2);

  premixes.Update(2, &first.view, 0.4, 1.2, 0.25);
  const SpacePremix* built = premixes.Latest(2);
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(spacepremix::Matches(*built, first.view, 0.4f, 1.2f, 0.25f));
  EXPECT_EQ(premixes.Latest(1), nullptr);

  // The same table and values: nothing new.
  premixes.Update(2, &first.view, 0.4, 1.2, 0.25);
  EXPECT_EQ(premixes.Latest(2), built);

  // An audio call holds the premix while a value changes, then the table,
  // then the oscillator leaves Space mode: each replaced one waits for the call.
  gate.Enter();
  EXPECT_EQ(premixes.Current(2), built);
  premixes.Update(2, &first.view, 1.6, 1.2, 0.25);
  const SpacePremix* turned = premixes.Latest(2);
  ASSERT_NE(turned, nullptr);
  EXPECT_NE(turned->serial, built->serial);
  EXPECT_TRUE(spacepremix::Matches(*turned, first.view, 1.6f, 1.2f, 0.25f));
  premixes.Update(2, &second.view, 1.6, 1.2, 0.25);
  ASSERT_NE(premixes.Latest(2), nullptr);
  EXPECT_TRUE(spacepremix::Matches(*premixes.Latest(2), second.view, 1.6f, 1.2f, 0.25f));
  // Values beyond the lanes' range are clamped as the lanes clamp them.
  premixes.Update(2, &second.view, 2.5, -1.0, 0.25);
  EXPECT_TRUE(spacepremix::Matches(*premixes.Latest(2), second.view, 2.0f, 0.0f, 0.25f));
  premixes.Update(2, nullptr, 1.6, 1.2, 0.25);
  EXPECT_EQ(premixes.Latest(2), nullptr);
  premixes.Collect();
  EXPECT_EQ(premixes.RetiredCount(2), 4u);
  gate.Leave();
  premixes.Collect();
  EXPECT_EQ(premixes.RetiredCount(2), 0u);

  // A table refilled in place is a new table; a value that is not a number builds none.
  Table refilled(0x27, 3);
  premixes.Update(0, &refilled.view, 0.4, 1.2, 0.25);
  const uint64_t serial = premixes.Latest(0)->serial;
  refilled.view.serial = 4;
  premixes.Update(0, &refilled.view, 0.4, 1.2, 0.25);
  EXPECT_NE(premixes.Latest(0)->serial, serial);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& values : {std::array{nan, 1.2, 0.25}, std::array{0.4, nan, 0.25}, std::array{0.4, 1.2, nan}})
  {
    premixes.Update(0, &refilled.view, 0.4, 1.2, 0.25);
    ASSERT_NE(premixes.Latest(0), nullptr);
    premixes.Update(0, &refilled.view, values[0], values[1], values[2]);
    EXPECT_EQ(premixes.Latest(0), nullptr);
  }
}
