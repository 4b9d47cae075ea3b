#include "tests/engine/EngineFixture.h"

namespace
{
using Env = LUTEnvelope<double>;
constexpr int kFirst = 0, kLow = 1, kHi = 2, kLast = 3;

struct RestartCase
{
  int source;
  std::vector<int> keys; // pressed in order, all held
  int restarts;
};
} // namespace

TEST(MonoEnvKeys, RestartRulePerSource)
{
  const std::vector<RestartCase> cases = {
    {kFirst, {60, 64}, 1}, {kFirst, {60, 55, 70}, 1}, {kLow, {60, 64}, 1},
    {kLow, {60, 55}, 2},   {kLow, {60, 55, 50}, 3},   {kHi, {60, 64}, 2},
    {kHi, {60, 55}, 1},    {kLast, {60, 64, 50}, 3},  {kLow, {60, 60}, 1},
  };
  for (const RestartCase& c : cases)
  {
    MonoEnvKeys keys;
    int restarts = 0;
    for (int k : c.keys) restarts += keys.NoteOn(k, c.source) ? 1 : 0;
    EXPECT_EQ(restarts, c.restarts) << "source " << c.source << " first key " << c.keys[0];
  }
}

TEST(MonoEnvKeys, CountsAndOutOfRangeKeys)
{
  MonoEnvKeys keys;
  EXPECT_FALSE(keys.NoteOn(128, kLast));
  EXPECT_FALSE(keys.NoteOn(-1, kLast));
  EXPECT_EQ(keys.HeldTotal(), 0);
  keys.NoteOn(60, kLast);
  keys.NoteOn(60, kLast);
  EXPECT_EQ(keys.HeldCount(60), 2);
  EXPECT_EQ(keys.HeldTotal(), 1);
  EXPECT_FALSE(keys.NoteOff(60));
  EXPECT_TRUE(keys.NoteOff(60));
  // A key that was never pressed, with nothing held, releases.
  EXPECT_TRUE(keys.NoteOff(61));
  EXPECT_FALSE(keys.NoteOff(200));
}

TEST_F(EngineFixture, MonoEnvelopeFollowsHeldKeys)
{
  SetTimes(10.0, 10.0, 10.0);
  Env& m = dsp->monoEnv;
  dsp->MonoEnvNoteOn(60, 0.5, kFirst);
  EXPECT_EQ(m.stage, Env::kAttack);
  EXPECT_EQ(dsp->lastNote, 60);
  Run(64);
  const double pos = m.pos;
  dsp->MonoEnvNoteOn(64, 0.9, kFirst);
  EXPECT_EQ(m.pos, pos); // no restart
  EXPECT_EQ(dsp->lastNote, 64);
  EXPECT_EQ(dsp->lastVelocity, 0.9);
  dsp->MonoEnvNoteOff(60);
  EXPECT_NE(m.stage, Env::kRelease);
  EXPECT_TRUE(dsp->noteHeld);
  dsp->MonoEnvNoteOff(64);
  EXPECT_EQ(m.stage, Env::kRelease);
  EXPECT_FALSE(dsp->noteHeld);

  // The block publishes the envelope's output.
  Run(16);
  EXPECT_EQ(dsp->shared.monoEnvCount, 16);
  EXPECT_EQ(dsp->shared.monoEnvOut[15], m.output);
}

TEST_F(EngineFixture, MonoEnvelopeRestartStartsFromLevelReached)
{
  SetTimes(10.0, 10.0, 10.0);
  dsp->shared.spdAttackHiVel = 1.0;
  dsp->shared.spdDecayLo = 1.0;
  dsp->shared.spdSustain = 0.25;
  Env& m = dsp->monoEnv;
  dsp->MonoEnvNoteOn(60, 1.0, kLast);
  EXPECT_EQ(m.attackSpeed, 10000.0);
  EXPECT_EQ(m.decayStartPos, 0.0);
  EXPECT_EQ(m.attackEnd, 1.0); // the decay starts at its top
  Run(100);
  const double reached = m.value;
  ASSERT_GT(reached, 0.0);
  dsp->MonoEnvNoteOn(62, 0.0, kLast);
  EXPECT_EQ(m.attackStart, reached);
  EXPECT_EQ(m.attackSpeed, 1.0);
  EXPECT_EQ(m.decayStartPos, 1.0);
  EXPECT_DOUBLE_EQ(m.attackEnd, 0.25); // linear decay table at its end: the sustain level
}

// Deviation kept on purpose: a reset forgets the held keys, so a note-off
// lost in the silent block after a reset cannot hold the envelope forever.
TEST_F(EngineFixture, ResetForgetsHeldKeys)
{
  dsp->MonoEnvNoteOn(60, 0.5, kFirst);
  dsp->Reset(kRate, kMaxBlock);
  EXPECT_TRUE(dsp->monoEnv.IsIdle());
  EXPECT_EQ(dsp->monoKeys.HeldTotal(), 0);
  EXPECT_FALSE(dsp->noteHeld);
  // The note-off of 60 never arrives; a new key still starts and releases it.
  dsp->MonoEnvNoteOn(62, 0.5, kFirst);
  EXPECT_EQ(dsp->monoEnv.stage, Env::kAttack);
  dsp->MonoEnvNoteOff(62);
  EXPECT_EQ(dsp->monoEnv.stage, Env::kRelease);
}
