#include <cmath>

#include "engine/ModLaw.h"
#include "tests/engine/EngineFixture.h"

namespace
{
struct LawCase
{
  int law;
  bool perSample;
  bool withEnv;
  double expected;
};

ModRoute Route(uint16_t mask, uint8_t law)
{
  ModRoute r;
  r.sourceMask = mask;
  r.law = law;
  return r;
}
} // namespace

TEST(ModLaw, LawsWithAndWithoutTheirInputs)
{
  EngineShared shared;
  const double env[7] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  const double oscA[6] = {1, 0, 0, 0, 0, 0.5};
  const double oscB[6] = {0, 0, 0, 0, 0, -0.5};
  const double sumL[4] = {0.2, 0.4, 0, 0}, sumR[4] = {0.6, 0.8, 0, 0};
  const double level[4] = {0.3, 0.9, 0, 0}, gain[4] = {0.5, 0.25, 1, 1}, reso[4] = {0.7, 0.1, 0, 0};
  shared.masterAnalysisOut = {sumL, sumR, level, gain, reso, 2, 2};

  const double x = 0.8;
  const std::vector<LawCase> cases = {
    {0, true, true, x},         {1, true, true, x * 0.1},
    {6, true, true, x * 0.6},   {3, true, false, 0.0},
    {7, true, true, x * 0.7},   {7, false, true, x * 0.9}, // engine level: the mono value
    {7, true, false, x * 0.9},                             // per sample without envelopes: the mono value
    {8, true, true, x * 0.5},                              // OSC 1: mean of 1 and 0
    {13, true, true, 0.0},                                 // OSC 6: mean of 0.5 and -0.5
    {8, false, true, 0.0},      {14, true, true, x * 0.5 * (0.4 + 0.8)},
    {15, true, true, x * 0.9},  {16, true, true, x * 0.25},
    {16, false, true, x * 0.3}, // engine level: the law-16 value
    {17, true, true, x * 0.1},  {18, true, true, x * 0.6},
    {18, false, true, 0.0},     {19, true, true, x},
    {200, true, true, x},
  };
  for (const LawCase& c : cases)
  {
    ModLawCtx<double> ctx;
    ctx.shared = &shared;
    ctx.envValues = c.withEnv ? env : nullptr;
    ctx.sampleIndex = 1;
    ctx.monoValue = 0.9;
    ctx.law16Value = 0.3;
    ctx.oscOutA = oscA;
    ctx.oscOutB = oscB;
    ctx.voiceValue = 0.6;
    ctx.perSample = c.perSample;
    EXPECT_NEAR(ApplyModLaw(c.law, x, ctx), c.expected, 1e-12) << "law " << c.law << " perSample " << c.perSample;
  }
}

TEST(ModLaw, MissingBuffersAndIndices)
{
  EngineShared shared; // nothing published yet
  ModLawCtx<double> ctx;
  ctx.shared = &shared;
  ctx.perSample = true;
  ctx.sampleIndex = 0;
  EXPECT_EQ(ApplyModLaw(16, 0.5, ctx), 0.5); // "M.C.CV" passes the value
  EXPECT_EQ(ApplyModLaw(15, 0.5, ctx), 0.0); // "M.VURMS" gives 0
  EXPECT_EQ(ApplyModLaw(14, 0.5, ctx), 0.0);
  EXPECT_EQ(ApplyModLaw(17, 0.5, ctx), 0.0);

  // A block longer than the previous one reads 0 beyond its length.
  const double buf[2] = {1, 1};
  shared.masterAnalysisOut = {buf, buf, buf, buf, buf, 2, 2};
  ctx.sampleIndex = 2;
  EXPECT_EQ(ApplyModLaw(14, 0.5, ctx), 0.0);
  EXPECT_EQ(ApplyModLaw(15, 0.5, ctx), 0.0);
  EXPECT_EQ(ApplyModLaw(17, 0.5, ctx), 0.0);
  EXPECT_EQ(ApplyModLaw(16, 0.5, ctx), 0.5);
  ctx.sampleIndex = -1;
  EXPECT_EQ(ApplyModLaw(15, 0.5, ctx), 0.0);
  // Only one of the two sum buffers: the other counts 0.
  shared.masterAnalysisOut = {buf, nullptr, nullptr, nullptr, nullptr, 2, 0};
  ctx.sampleIndex = 1;
  EXPECT_EQ(ApplyModLaw(14, 0.5, ctx), 0.25);
  // Without a shared block the analysis laws give 0.
  ctx.shared = nullptr;
  EXPECT_EQ(ApplyModLaw(14, 0.5, ctx), 0.0);
}

TEST_F(EngineFixture, ResolveModSources)
{
  auto* v = dsp->GetVoice(0);
  v->Trigger(0.8, false);
  const double env[7] = {0.5, 0, 0, 0, 0, 0, 0};
  auto& routes = dsp->shared.modRoutes;

  routes[0] = Route(1, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.8);
  routes[0] = Route(0, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 1.0);
  routes[0] = Route(0, 1);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.5);
  // Velocity 0.8 plus Mod Wheel 0.5 is clamped at 1.
  dsp->shared.ccValues[1] = 0.5;
  routes[0] = Route((1 << 0) | (1 << 2), 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 1.0);
  routes[0] = Route(1 << 2, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.5);
  // User controllers: a number outside 0..127 reads 0.
  dsp->shared.ccValues[20] = 0.3;
  dsp->shared.userCCs[1] = 20;
  routes[0] = Route(1 << 8, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.3);
  dsp->shared.userCCs[1] = 128;
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.0);
  dsp->shared.userCCs[1] = -1;
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.0);
  // Aftertouch is the channel pressure; Random the voice's first random value.
  dsp->shared.ccValues[128] = 0.25;
  routes[0] = Route(1 << 3, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), 0.25);
  routes[0] = Route(1 << 10, 0);
  EXPECT_EQ(v->ResolveMod(0, 0, env, 0), v->voiceRandom[0]);
  // Key: the pitch input as a note number / 127 (pitch 0 is A, note 69).
  routes[0] = Route(1 << 1, 0);
  EXPECT_DOUBLE_EQ(v->ResolveMod(0, 0, env, 0), 69.0 / 127.0);
}

TEST_F(EngineFixture, ControllerSmoothersRunOnlyForControllerRoutes)
{
  dsp->shared.ccValues[1] = 1.0;
  dsp->shared.userCCs[0] = -1;
  dsp->shared.userCCs[2] = 128;
  dsp->modSourceState[1] = 0.0;
  Run(16);
  for (const double* p : dsp->shared.modSourceOut) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(dsp->shared.modSourceCount, 0);
  EXPECT_EQ(dsp->modSourceState[1], 0.0); // untouched while no route listens

  dsp->shared.modRoutes[36] = Route(1 << 2, 0);
  Run(16);
  EXPECT_EQ(dsp->shared.modSourceCount, 16);
  const double* cc1 = dsp->shared.modSourceOut[1];
  ASSERT_NE(cc1, nullptr);
  const double c = dsp->smoothCoeffBase;
  EXPECT_DOUBLE_EQ(cc1[0], c);
  EXPECT_GT(cc1[15], cc1[0]);
  EXPECT_LT(cc1[15], 1.0);
  EXPECT_EQ(dsp->shared.modSourceOut[5][15], 0.0); // user CC -1: constant 0
  EXPECT_EQ(dsp->shared.modSourceOut[7][15], 0.0); // user CC 128: constant 0

  // A voice reads the smoothed value inside the block, the raw one outside.
  auto* v = dsp->GetVoice(0);
  v->Trigger(0.5, false); // also snaps the smoothers to the controllers
  EXPECT_EQ(dsp->modSourceState[1], 1.0);
  EXPECT_EQ(v->ResolveMod(36, 0, nullptr, 3), cc1[3]);
  EXPECT_EQ(v->ResolveMod(36, 0, nullptr, 16), 1.0);
}

TEST_F(EngineFixture, ControllerSmoothersAtRestHoldTheirValue)
{
  // One a step short of its target (the step rounds away), one at its target,
  // one gliding: each sample as the glide's own step gives it.
  dsp->shared.modRoutes[36] = Route(1 << 2, 0);
  dsp->shared.ccValues[1] = 0.5;
  dsp->shared.ccValues[2] = 0.25;
  dsp->shared.ccValues[4] = 0.75;
  const double shortOf = std::nextafter(0.5, 0.0);
  dsp->modSourceState[1] = shortOf;
  dsp->modSourceState[2] = 0.0;
  dsp->modSourceState[3] = 0.75;
  Run(16);
  const double c = dsp->smoothCoeffBase;
  double glide = 0.0;
  for (int i = 0; i < 16; ++i)
  {
    glide += (0.25 - glide) * c;
    EXPECT_EQ(dsp->shared.modSourceOut[1][i], shortOf) << i;
    EXPECT_EQ(dsp->shared.modSourceOut[2][i], glide) << i;
    EXPECT_EQ(dsp->shared.modSourceOut[3][i], 0.75) << i;
  }
  EXPECT_EQ(dsp->modSourceState[1], shortOf);
  EXPECT_EQ(dsp->modSourceState[2], glide);

  // Back at rest on the value it held before it moved, then in a longer
  // block: every sample holds it again, none a step of the move.
  dsp->shared.ccValues[4] = 0.8;
  Run(16);
  dsp->shared.ccValues[4] = 0.75;
  dsp->modSourceState[3] = 0.75;
  for (int frames : {16, 32})
  {
    Run(frames);
    for (int i = 0; i < frames; ++i) EXPECT_EQ(dsp->shared.modSourceOut[3][i], 0.75) << frames << " " << i;
  }
}

TEST_F(EngineFixture, RouteMetersHoldPeaksAndLaw16Minimum)
{
  auto& routes = dsp->shared.modRoutes;
  for (auto& r : routes) r = Route(0, 1); // envelope laws read 0 at engine level
  routes[0] = Route(1 << 2, 0);
  routes[1] = Route(1 << 2, 16);
  routes[2] = Route(0, 7);
  routes[3] = Route(1 << 10, 0); // random adds nothing outside a voice
  routes[4] = Route(1, 0);       // velocity only while a key is held

  dsp->shared.ccValues[1] = 0.6;
  dsp->modSourceState[1] = 0.6;
  dsp->MonoEnvNoteOn(60, 0.9, 0);
  Run(0); // an empty block publishes no meters
  EXPECT_EQ(dsp->routeMeters.in[0].load(), 0.0f);

  dsp->routeMeters.out[1] = 1.0f;
  Run(32);
  const auto& m = dsp->routeMeters;
  EXPECT_GT(m.in[0].load(), 0.0f);
  EXPECT_EQ(m.in[0].load(), m.out[0].load());
  EXPECT_EQ(m.out[1].load(), m.in[1].load()); // gain 1: lowered from 1 to the input
  EXPECT_EQ(m.in[2].load(), 1.0f);            // mask 0 is the full amount
  EXPECT_FLOAT_EQ(m.out[2].load(), static_cast<float>(dsp->monoEnvBuf.Data()[31]));
  EXPECT_EQ(m.in[3].load(), 0.0f);
  EXPECT_FLOAT_EQ(m.in[4].load(), 0.9f);
  EXPECT_EQ(m.out[5].load(), 0.0f); // "ADSR 1" at engine level

  // Law 16 keeps the smallest output, the others the largest.
  dsp->shared.ccValues[1] = 0.2;
  dsp->modSourceState[1] = 0.2;
  Run(32);
  EXPECT_LT(m.out[1].load(), 0.25f);
  EXPECT_GT(m.out[0].load(), 0.5f);
  dsp->MonoEnvNoteOff(60);
  float in4 = RouteMeters::Take(dsp->routeMeters.in[4]);
  EXPECT_FLOAT_EQ(in4, 0.9f);
  Run(32);
  EXPECT_EQ(m.in[4].load(), 0.0f);
}
