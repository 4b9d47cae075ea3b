/*
 * Drives single voices of the engine through trigger, parameter change and hard reset, and reads
 * their state directly. Parameters are written straight into the shared block, and
 * BumpParamGeneration then tells the voices that something changed. Trigger takes the current
 * values at once, while a change during a note glides over a short time before it settles. The
 * last test runs a voice with no shared block at all, which has to stay silent rather than fail.
 */
#include <cmath>

#include "tests/engine/EngineFixture.h"

TEST_F(EngineFixture, TriggerSeedsDifferEvenFromTheSameState)
{
  auto other = std::make_unique<DSP>();
  auto* a = dsp->GetVoice(3);
  auto* b = other->GetVoice(3);
  // Equal states are the precondition: with the same rngState, differing draws show that Trigger
  // mixes in something besides that state.
  ASSERT_EQ(a->rngState, b->rngState);
  a->Trigger(0.5, false);
  b->Trigger(0.5, false);
  EXPECT_NE(a->oscRandom[0], b->oscRandom[0]);
  EXPECT_NE(a->voiceRandom[0], b->voiceRandom[0]);
  for (double r : a->voiceRandom)
  {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  // Pins voiceRandom[1] as the last draw. It is the state divided by 2^32, and a double holds 32
  // bits exactly, so multiplying back yields the state without rounding.
  EXPECT_EQ(a->rngState, static_cast<uint32_t>(a->voiceRandom[1] * 4294967296.0));
}

TEST_F(EngineFixture, TriggerVelocityAndHighVelocityAttack)
{
  const float amounts[6] = {1, 0, 0.5f, 0, 0, 0};
  dsp->SetAttackHiVel(amounts, 0);
  dsp->shared.osc[1].decayLo = 1.0;
  auto* v = dsp->GetVoice(0);
  v->Trigger(1.7, false);
  EXPECT_EQ(v->velocity, 1.0);
  EXPECT_EQ(v->envs[0].attackSpeed, 10000.0);
  EXPECT_EQ(v->envs[1].attackSpeed, 1.0);
  // Velocity 1 starts the decay at 0 whatever DecayLo says.
  EXPECT_EQ(v->envs[1].decayStartPos, 0.0);

  v->HardReset();
  v->Trigger(-0.2, false);
  EXPECT_EQ(v->velocity, 0.0);
  EXPECT_EQ(v->envs[0].attackSpeed, 1.0);
  // DecayLo 1 counts in full at velocity 0, so the decay starts at 1, against 0 at velocity 1
  // above.
  EXPECT_EQ(v->envs[1].decayStartPos, 1.0);
  // hv 0.5 at velocity 0: g = 0.5 + 0.5 = 1.
  EXPECT_EQ(v->envs[2].attackSpeed, 1.0);
}

TEST_F(EngineFixture, TriggerStartsOnCurrentValuesAndSpeedGain)
{
  dsp->shared.osc[2].sine = 0.7;
  dsp->shared.osc[4].phase = -170.0;
  dsp->shared.speedDyn = 6.0;
  dsp->shared.BumpParamGeneration();
  auto* v = dsp->GetVoice(0);
  v->Trigger(0.5, false);
  EXPECT_EQ(v->smoothed.sine[2], 0.7);
  EXPECT_EQ(v->smoothed.phase[4], -170.0);
  EXPECT_EQ(v->seenGeneration, dsp->shared.paramGeneration.load());
  // Count equal to length means that no glide is under way: a new note must not slide in from the
  // values of an older one.
  EXPECT_EQ(v->paramSmoothCount, v->paramSmoothLength);
  // Half velocity takes half of the 6 dB: 3 dB, a gain of about 1.41.
  EXPECT_DOUBLE_EQ(v->speedVelGain, std::pow(10.0, 0.5 * 6.0 / 20.0));
  for (int c : v->spaceFrameCounter) EXPECT_EQ(c, -1);
}

TEST_F(EngineFixture, ParameterChangeGlidesThenSnaps)
{
  auto* v = dsp->GetVoice(0);
  NoteOn(60);
  Run();
  dsp->shared.osc[0].sine = 1.0;
  dsp->shared.osc[0].phase = 170.0;
  dsp->shared.BumpParamGeneration();
  Run(32);
  EXPECT_GT(v->smoothed.sine[0], 0.0);
  EXPECT_LT(v->smoothed.sine[0], 1.0);
  EXPECT_GT(v->smoothed.phase[0], 0.0);
  // 0.15 s later the copies stand exactly on their targets.
  for (int i = 0; i < 30; ++i) Run(256);
  // Exact equality is intended: the end of the glide has to assign the target, since accumulated
  // steps could miss it by a rounding error.
  EXPECT_EQ(v->smoothed.sine[0], 1.0);
  EXPECT_EQ(v->smoothed.phase[0], 170.0);

  // Angles go the shorter way round: 170 to -170 passes 180.
  dsp->shared.osc[0].phase = -170.0;
  dsp->shared.BumpParamGeneration();
  Run(32);
  // The short way covers 20 degrees across the wrap, so a value on it lies beyond 170 or below
  // -170. The long way through 0 would land between them.
  EXPECT_TRUE(v->smoothed.phase[0] > 170.0 || v->smoothed.phase[0] < -170.0) << v->smoothed.phase[0];
}

TEST_F(EngineFixture, FreshStartClearsOscillatorsWithSyncPhase)
{
  dsp->shared.oscSync = 2; // "Off": random start phases
  auto* v = dsp->GetVoice(0);
  // A stale phase and a cleared flag, so the checks below pass only if Trigger writes both.
  v->oscState[1].phase = 0.9;
  v->oscRestarted[1] = false;
  v->Trigger(0.5, false);
  EXPECT_EQ(v->oscSyncMode, 2);
  EXPECT_DOUBLE_EQ(v->startPhase[1], v->oscRandom[1] / 4294967296.0);
  EXPECT_EQ(v->oscState[1].phase, v->startPhase[1]);
  EXPECT_TRUE(v->oscRestarted[1]);

  dsp->shared.oscSync = 0;
  v->HardReset();
  v->Trigger(0.5, false);
  EXPECT_EQ(v->startPhase[1], 0.0);
}

TEST_F(EngineFixture, HardResetSilencesEveryVoice)
{
  SetTimes(100.0, 100.0, 100.0);
  for (int k = 0; k < 5; ++k) NoteOn(50 + k);
  Run();
  dsp->HardResetAllVoices();
  for (int i = 0; i < DSP::kNumVoices; ++i)
  {
    auto* v = dsp->GetVoice(i);
    EXPECT_FALSE(v->GetBusy());
    for (const auto& e : v->envs)
    {
      EXPECT_EQ(e.output, 0.0);
      EXPECT_EQ(e.attackEnd, 1.0);
    }
    EXPECT_TRUE(v->pitchPending);
    EXPECT_EQ(v->glideRemaining, 0);
  }
}

TEST_F(EngineFixture, EnvelopeTimesAreClampedPerVoice)
{
  dsp->SetEnvStage(2, 0, 0.01);
  dsp->SetEnvStage(2, 3, 1e9);
  dsp->SetEnvStage(2, 2, 5.0); // sustain has no time: nothing changes
  dsp->SetEnvStage(6, 0, 5.0);
  // The times are set once on the engine and must reach the single voices, so a voice other than
  // the first is read.
  const auto& e = dsp->GetVoice(31)->envs[2];
  EXPECT_DOUBLE_EQ(e.attackInc, 1.0 / (kRate * 0.022675736961451 / 1000.0));
  EXPECT_DOUBLE_EQ(e.releaseInc, 1.0 / (kRate * 60.0));
  EXPECT_DOUBLE_EQ(e.decayInc, 1.0 / (kRate * decayMs / 1000.0));
}

TEST_F(EngineFixture, VoiceWithoutEngineBlockAddsNothing)
{
  ZentarilVoice<double> loose;
  EXPECT_EQ(loose.ResolveMod(3, 0, nullptr, 0), 0.0);
  loose.Trigger(0.4, false);
  EXPECT_EQ(loose.velocity, 0.4);
  EXPECT_EQ(loose.envs[0].attackEnd, 1.0); // sustain 1 without the shared block
  // Output is added to the buffer, so it is filled with a nonzero value: both overwriting and
  // adding would show.
  left.assign(kMaxBlock, 0.25);
  loose.ProcessSamplesAccumulating(nullptr, outs, 0, 2, 0, 16);
  EXPECT_EQ(left[5], 0.25);
  EXPECT_EQ(loose.envs[0].stage, LUTEnvelope<double>::kAttack); // not advanced
}
