/*
 * Plays notes into the engine and checks which voice takes each one and what state that voice is
 * then in. A table of scripted key presses covers the choice: free voices in rotation, then the
 * earliest released voice, then the oldest held one. The other tests read voices and envelopes
 * directly to check the stamps, the takeover fade, the voice limit and the glide of a single
 * voice. Voices at or above the limit are parked: they report busy, take no notes and come back
 * when the limit is raised.
 */
#include <climits>

#include "tests/engine/EngineFixture.h"

namespace
{
enum class Op
{
  On,
  Off,
  Wait // long enough for a 1 ms release to end
};

struct Step
{
  Op op;
  int key = 0;
};

struct StealCase
{
  const char* name;
  // With 1 ms a released voice is free after a Wait; with 10000 ms it is still sounding when the
  // case ends, so it has to be stolen.
  double releaseMs;
  int voiceLimit;
  std::vector<Step> steps;
  int expectedVoice; // voice playing the last note-on
};

std::vector<Step> HoldKeys(int first, int count)
{
  std::vector<Step> s;
  for (int k = 0; k < count; ++k) s.push_back({Op::On, first + k});
  return s;
}

std::vector<Step> Concat(std::vector<Step> a, const std::vector<Step>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<StealCase> StealCases()
{
  // Keys held from 40 up fill the voices in order, so key 40 + n sits on voice n: releasing 47 and
  // then 43 offers voice 7 first and voice 3 next.
  return {
    {"rotation starts after the last started voice", 1.0, 32, HoldKeys(40, 3), 2},
    {"a freed voice is not reused before the rotation reaches it",
     1.0,
     32,
     {{Op::On, 40}, {Op::On, 41}, {Op::Off, 40}, {Op::Wait}, {Op::On, 42}},
     2},
    {"the rotation wraps to the first free voice", 1.0, 32,
     Concat(Concat(HoldKeys(40, 32), {{Op::Off, 45}, {Op::Wait}}), {{Op::On, 100}}), 5},
    {"all held: the oldest start is taken", 1.0, 32, Concat(HoldKeys(40, 32), {{Op::On, 100}}), 0},
    {"a released voice goes before any held one", 10000.0, 32, Concat(HoldKeys(40, 32), {{Op::Off, 47}, {Op::On, 100}}),
     7},
    {"the earliest release goes first", 10000.0, 32,
     Concat(HoldKeys(40, 32), {{Op::Off, 47}, {Op::Off, 43}, {Op::On, 100}}), 7},
    {"then the next release", 10000.0, 32,
     Concat(HoldKeys(40, 32), {{Op::Off, 47}, {Op::Off, 43}, {Op::On, 100}, {Op::On, 101}}), 3},
    {"parked voices are never taken", 1.0, 4, Concat(HoldKeys(40, 4), {{Op::On, 100}}), 0},
    {"with a limit the oldest playable voice is taken", 10000.0, 4,
     Concat(HoldKeys(40, 4), {{Op::Off, 42}, {Op::On, 100}}), 2},
  };
}
} // namespace

class VoiceStealing : public EngineFixture, public ::testing::WithParamInterface<StealCase>
{
};

TEST_P(VoiceStealing, TakesTheExpectedVoice)
{
  const StealCase& c = GetParam();
  SetTimes(1.0, 1.0, c.releaseMs);
  dsp->SetMaxVoices(c.voiceLimit);
  int lastKey = -1;
  for (const Step& s : c.steps)
  {
    if (s.op == Op::On)
    {
      NoteOn(s.key);
      lastKey = s.key;
    }
    else if (s.op == Op::Off)
      NoteOff(s.key);
    // At 48 kHz, 256 samples are 5.3 ms and outlast a 1 ms release, while 32 samples are 0.67 ms
    // and do not.
    Run(s.op == Op::Wait ? 256 : 32);
  }
  EXPECT_EQ(VoiceOf(lastKey), c.expectedVoice);
  // Voices past the limit must never have been given a key.
  for (int i = c.voiceLimit; i < DSP::kNumVoices; ++i) EXPECT_EQ(dsp->GetVoice(i)->GetInputs().key, -1);
}

INSTANTIATE_TEST_SUITE_P(Table, VoiceStealing, ::testing::ValuesIn(StealCases()), [](const auto& info) {
  // GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
  // so two case names must differ in more than punctuation.
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(EngineFixture, ReleaseStampsGoBelowEveryTriggerTime)
{
  NoteOn(60);
  Run();
  auto* v = dsp->GetVoice(0);
  EXPECT_GE(v->GetTriggerStamp(), 0);
  NoteOff(60);
  Run();
  // A release replaces the trigger time with a stamp near INT64_MIN, and later releases get higher
  // ones. The smallest stamp therefore belongs to the earliest release, then to the oldest held
  // note, which is the stealing order the table expects.
  const int64_t first = v->GetTriggerStamp();
  EXPECT_LT(first, INT64_MIN / 2);
  NoteOn(61);
  NoteOff(61);
  Run();
  EXPECT_GT(dsp->GetVoice(1)->GetTriggerStamp(), first);
}

TEST_F(EngineFixture, TakeOverWhileSoundingFadesFirst)
{
  SetTimes(100.0, 100.0, 100.0);
  for (int k = 0; k < 32; ++k)
  {
    NoteOn(40 + k);
    Run();
  }
  auto* v = dsp->GetVoice(0);
  const double before = v->envs[0].value;
  ASSERT_GT(before, 0.0);
  // All 32 voices are held, so this note takes the oldest, voice 0, while it still sounds.
  NoteOn(100, 127, 0);
  // Rendering one sample at a time lets the stage be read after each, so the length of the fade
  // can be counted.
  dsp->synth.ProcessBlock(nullptr, outs, 0, 2, 1);
  EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kRetriggerFade);
  // The fade runs 3 ms (144 samples at 48 kHz) before the new attack.
  int samples = 1;
  // The cap of 1000 ends the loop if the fade never finishes; the upper bound below then fails.
  while (v->envs[0].stage == LUTEnvelope<double>::kRetriggerFade && samples < 1000)
  {
    dsp->synth.ProcessBlock(nullptr, outs, 0, 2, 1);
    ++samples;
  }
  EXPECT_GE(samples, 144);
  EXPECT_LE(samples, 145);
  EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kAttack);
  EXPECT_TRUE(v->oscRestarted[0]);
}

TEST_F(EngineFixture, VoiceLimits)
{
  const int limits[7] = {1, 2, 4, 8, 16, 32, 32};
  for (int choice = 0; choice <= 6; ++choice) EXPECT_EQ(DSP::VoiceLimitForChoice(choice), limits[choice]);

  dsp->SetMaxVoices(4);
  for (int i = 0; i < DSP::kNumVoices; ++i)
  {
    auto* v = dsp->GetVoice(i);
    // Parked voices report busy although they are silent.
    EXPECT_EQ(v->GetBusy(), i >= 4) << i;
    EXPECT_FALSE(v->monoMode);
  }
  // A parked voice ignores Trigger and Release.
  auto* parked = dsp->GetVoice(9);
  parked->Trigger(1.0, false);
  EXPECT_TRUE(parked->envs[0].IsIdle());
  // INT64_MAX sorts after every real stamp, and neither call may replace it, or a parked voice
  // would look like one to steal.
  EXPECT_EQ(parked->GetTriggerStamp(), INT64_MAX);
  parked->Release();
  EXPECT_EQ(parked->GetTriggerStamp(), INT64_MAX);

  dsp->SetMaxVoices(1);
  for (int i = 0; i < DSP::kNumVoices; ++i)
  {
    // The mono flag is set on the parked voices and their envelopes too, not just on voice 0.
    EXPECT_TRUE(dsp->GetVoice(i)->monoMode);
    for (const auto& e : dsp->GetVoice(i)->envs) EXPECT_TRUE(e.monoMode);
  }
  dsp->SetMaxVoices(32);
  for (int i = 0; i < DSP::kNumVoices; ++i) EXPECT_FALSE(dsp->GetVoice(i)->GetBusy());
}

TEST_F(EngineFixture, VoicesOutOfUseRenderTheirSoundThenRestUntilTheLimitRises)
{
  SetTimes(50.0, 50.0, 50.0);
  for (int k = 0; k < 8; ++k) NoteOn(40 + k);
  Run();
  dsp->SetMaxVoices(4);
  // Still sounding: rendered on.
  auto* parked = dsp->GetVoice(6);
  const double pos = parked->envs[0].pos;
  Run();
  EXPECT_GT(parked->envs[0].pos, pos);
  // Silent: every voice past the limit rests.
  for (int i = 4; i < 8; ++i) dsp->GetVoice(i)->HardReset();
  Run();
  for (int i = 4; i < DSP::kNumVoices; ++i) EXPECT_TRUE(dsp->GetVoice(i)->IsResting()) << i;
  // A raised limit brings them back: a new note on one of them renders.
  dsp->SetMaxVoices(32);
  NoteOn(60);
  Run();
  const int index = VoiceOf(60);
  // The check on waking means something only if the note landed on a voice that had been parked.
  // Rotation goes on from voice 7, the last one started.
  ASSERT_GE(index, 4);
  auto* woken = dsp->GetVoice(index);
  const double started = woken->envs[0].pos;
  Run();
  EXPECT_GT(woken->envs[0].pos, started);
  EXPECT_FALSE(woken->IsResting());
}

TEST_F(EngineFixture, MaxVoicesOneGlidesLegato)
{
  SetTimes(50.0, 50.0, 50.0);
  dsp->shared.glide = 0.1;
  dsp->SetMaxVoices(1);
  NoteOn(60);
  Run(64);
  auto* v = dsp->GetVoice(0);
  const double posBefore = v->envs[0].pos;
  NoteOn(72);
  Run(64);
  // No restart: the attack went on from where it was.
  EXPECT_GT(v->envs[0].pos, posBefore);
  EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kAttack);
  // A one-octave glide over 4800 samples, 64 of them done.
  EXPECT_EQ(v->glideRemaining, 4800 - 64);
  EXPECT_NEAR(v->glideStep, 1.0 / 4800.0, 1e-12);
  for (int i = 1; i < DSP::kNumVoices; ++i) EXPECT_FALSE(dsp->GetVoice(i)->envs[0].stage >= 0) << i;

  // Released, then played again: the attack restarts from the level reached.
  NoteOff(72);
  // Key 60 is still down beneath 72, so both must go up before the envelope can release.
  NoteOff(60);
  Run(64);
  ASSERT_EQ(v->envs[0].stage, LUTEnvelope<double>::kRelease);
  const double level = v->envs[0].value;
  // Triggered directly with no rendering in between, so the attack must start at exactly the level
  // just read. With no key held there is nothing to glide from, hence the zero glide length.
  v->Trigger(0.5, false);
  EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kAttack);
  EXPECT_EQ(v->envs[0].attackStart, level);
  EXPECT_EQ(v->glideSamples, 0);
}

TEST_F(EngineFixture, MonoGlideShorterThanHalfASampleJumps)
{
  dsp->shared.glide = 0.00001; // 0.48 samples
  dsp->SetMaxVoices(1);
  auto* v = dsp->GetVoice(0);
  v->Trigger(1.0, false);
  // The second trigger finds the voice already sounding, which is where a glide would begin. 0.48
  // samples comes out as a length of 0, so the new pitch is left pending as a jump.
  v->Trigger(1.0, false);
  EXPECT_TRUE(v->pitchPending);
  EXPECT_EQ(v->glideSamples, 0);
}

TEST_F(EngineFixture, OscillatorsThatAreOffDoNotHoldAVoice)
{
  for (int k = 1; k < kNumOscs; ++k) dsp->shared.osc[k].on = 0;
  NoteOn(60);
  Run();
  auto* v = dsp->GetVoice(0);
  EXPECT_EQ(v->envs[3].stage, LUTEnvelope<double>::kAttack); // waits while held
  NoteOff(60);
  Run(256);
  EXPECT_FALSE(v->GetBusy());
  // So the voice is taken fresh, without the takeover fade.
  for (int k = 0; k < 32; ++k) NoteOn(40 + k);
  Run();
  EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kAttack);
}
