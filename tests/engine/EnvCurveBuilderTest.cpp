/*
 * Checks the lookup tables behind the envelope curves, first through the zlut functions on local
 * arrays, then through EnvCurveBuilder on a full set of handles and tables. Changing handles does
 * not touch a table; the matching Recalc call or RebuildAll has to follow. A decay is stored as
 * two tables, so that the sustain level s can be applied later as decay + decay2 x s.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/EnvCurveBuilder.h"

namespace
{
// The builder is declared last because members are initialised in order and it is constructed from
// the others. The tables start at zero, which lets a test recognise one that was not written.
struct CurveFixture
{
  EnvCurveBuilder::OscEnvHandles oscEnv = {};
  EnvCurveBuilder::MonoEnvHandles monoEnv = {};
  EnvCurveBuilder::OscDecayHandles oscDecay = {};
  EnvCurveBuilder::OscEnvTables oscTables = {};
  EnvCurveBuilder::OscDecay2Tables decay2 = {};
  EnvCurveBuilder::MonoEnvTables monoTables = {};
  EnvCurveBuilder builder{oscEnv, monoEnv, oscDecay, oscTables, decay2, monoTables};
};

// Each x equals its y, so the control points lie on the diagonal and the curve is the identity.
constexpr float kLinear[8] = {0.25f, 0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f};
} // namespace

TEST(EnvCurveBuilder, LinearEasingIsAStraightLine)
{
  double out[zlut::kEnvLUTSize];
  zlut::BuildDoubleEasingLUT(kLinear, out);
  for (int i = 0; i < zlut::kEnvLUTSize; ++i) EXPECT_NEAR(out[i], i / 1023.0, 1e-9);
}

TEST(EnvCurveBuilder, EasingEndsAndClamp)
{
  // Control points far outside push the curve beyond 0..1; entries stay clamped.
  const float wild[8] = {0.1f, 3.0f, 0.9f, -2.0f, 0.1f, 3.0f, 0.9f, -2.0f};
  double out[zlut::kEnvLUTSize];
  zlut::BuildDoubleEasingLUT(wild, out);
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_NEAR(out[1023], 1.0, 1e-12);
  for (double v : out)
  {
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
  // An ease-in stays below the diagonal.
  const float easeIn[8] = {0.6f, 0.0f, 0.9f, 0.3f, 0.25f, 0.25f, 0.75f, 0.75f};
  zlut::BuildDoubleEasingLUT(easeIn, out);
  EXPECT_LT(out[300], 300 / 1023.0);
}

TEST(EnvCurveBuilder, FlatDecayStaysOnSustain)
{
  // Start, middle and end at the same level, no offsets: c = e everywhere.
  const float flat[12] = {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0.5f};
  double decay[zlut::kEnvLUTSize], decay2[zlut::kEnvLUTSize];
  zlut::BuildDecayLUTs(flat, decay, decay2);
  for (int i = 0; i < zlut::kEnvLUTSize; ++i)
  {
    // With decay 0 and decay2 1 the level is s itself at each entry, whatever the sustain.
    EXPECT_NEAR(decay[i], 0.0, 1e-6);
    EXPECT_NEAR(decay2[i], 1.0, 1e-6);
  }
}

TEST(EnvCurveBuilder, DecayRunsFromStartLevelToSustain)
{
  // From 1 through the middle to the end level 0.2; level = decay + decay2 x s.
  const float h[12] = {1.0f, 0.5f, 0.6f, -0.1f, 0.0f, 0.1f, 0.0f, 0.1f, 0.0f, -0.1f, 0.0f, 0.2f};
  double decay[zlut::kEnvLUTSize], decay2[zlut::kEnvLUTSize];
  zlut::BuildDecayLUTs(h, decay, decay2);
  const double s = 0.3;
  EXPECT_NEAR(decay[0] + decay2[0] * s, 1.0, 1e-9);
  // The curve's own end level 0.2 is mapped onto the sustain, so the last entry gives 0.3 here and
  // not 0.2.
  EXPECT_NEAR(decay[1023] + decay2[1023] * s, s, 1e-9);
  // The level may not rise between neighbouring entries; the 1e-9 only absorbs rounding.
  for (int i = 1; i < zlut::kEnvLUTSize; ++i)
    EXPECT_LE(decay[i] + decay2[i] * s, decay[i - 1] + decay2[i - 1] * s + 1e-9);
}

TEST(EnvCurveBuilder, DecayClampsMiddleAndEnd)
{
  // m = 0 acts as 0.02 and e = 1 as 0.99: the same tables as the clamped handles.
  const float raw[12] = {1.0f, 0.0f, 0.5f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 1.0f};
  const float clamped[12] = {1.0f, 0.02f, 0.5f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0.99f};
  double a[zlut::kEnvLUTSize], a2[zlut::kEnvLUTSize], b[zlut::kEnvLUTSize], b2[zlut::kEnvLUTSize];
  zlut::BuildDecayLUTs(raw, a, a2);
  zlut::BuildDecayLUTs(clamped, b, b2);
  for (int i = 0; i < zlut::kEnvLUTSize; ++i)
  {
    // Exact equality holds because clamped handles go through the same arithmetic as handles given
    // at the limits.
    EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(a2[i], b2[i]);
  }
  // Below the end level the curve scales toward 0 on the second table.
  const float dip[12] = {0.5f, 0.5f, 0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0.5f};
  zlut::BuildDecayLUTs(dip, a, a2);
  // With the first table at 0 the level is decay2 x s, which lies below any positive sustain and
  // still reaches 0 when s is 0.
  EXPECT_EQ(a[512], 0.0);
  EXPECT_LT(a2[512], 1.0);
}

TEST(EnvCurveBuilder, RecalcWritesOnlyItsTables)
{
  auto f = std::make_unique<CurveFixture>();
  for (int osc = 0; osc < 6; ++osc)
    for (int st = 0; st < 3; ++st)
      for (int k = 0; k < 8; ++k) f->oscEnv[osc][st][k] = kLinear[k];
  for (int st = 0; st < 3; ++st)
    for (int k = 0; k < 8; ++k) f->monoEnv[st][k] = kLinear[k];
  const float flat[12] = {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0.5f};
  for (auto& d : f->oscDecay)
    for (int k = 0; k < 12; ++k) d[k] = flat[k];

  f->builder.RecalcOscEnvLUT(2, 0);
  // The last entry is a good probe: a built easing ends at 1, while an untouched table still holds
  // 0.
  EXPECT_NEAR(f->oscTables[2][0][1023], 1.0, 1e-9);
  EXPECT_EQ(f->oscTables[2][2][1023], 0.0);
  EXPECT_EQ(f->oscTables[1][0][1023], 0.0);

  // Stage 1 is the decay, which is built from the oscDecay handles and fills decay2, so the check
  // looks there.
  f->builder.RecalcOscEnvLUT(2, 1);
  EXPECT_NEAR(f->decay2[2][0], 1.0, 1e-6);
  EXPECT_EQ(f->decay2[3][0], 0.0);

  // Out-of-range indices change nothing.
  f->builder.RecalcOscEnvLUT(6, 0);
  f->builder.RecalcOscEnvLUT(0, 3);
  f->builder.RecalcOscEnvLUT(-1, 0);
  f->builder.RecalcMonoEnvLUT(3);
  EXPECT_EQ(f->oscTables[0][0][1023], 0.0);
  EXPECT_EQ(f->monoTables[0][1023], 0.0);

  f->builder.RebuildAll();
  for (int osc = 0; osc < 6; ++osc)
  {
    // Entry 700 lies inside the curve, where a linear easing gives 700 / 1023, about 0.684, so a
    // table with only its ends right would fail.
    EXPECT_NEAR(f->oscTables[osc][0][700], 700 / 1023.0, 1e-9);
    EXPECT_NEAR(f->oscTables[osc][2][700], 700 / 1023.0, 1e-9);
    EXPECT_NEAR(f->decay2[osc][700], 1.0, 1e-6);
  }
  for (int st = 0; st < 3; ++st) EXPECT_NEAR(f->monoTables[st][300], 300 / 1023.0, 1e-9);
}
