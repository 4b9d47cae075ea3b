#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/WaveInterpolation.h"
#include "engine/VoiceTables.h"
#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "engine/WaveReads.h"
#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineFixture.h"

namespace
{
constexpr double kSqrtHalf = 0.7071067811865475;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The oscillators compute in single-precision lanes: a value is good to a few of its float steps.
constexpr double kLaneTolerance = 1e-6;

// Frequency of a signal from its upward zero crossings (linearly interpolated).
double ZeroCrossingFrequency(const std::vector<double>& x, double rate)
{
  double first = -1, last = -1;
  int count = 0;
  for (size_t t = 1; t < x.size(); ++t)
  {
    if (!(x[t - 1] < 0 && x[t] >= 0)) continue;
    const double at = (t - 1) + x[t - 1] / (x[t - 1] - x[t]);
    if (first < 0) first = at;
    last = at;
    ++count;
  }
  return count > 1 ? (count - 1) / (last - first) * rate : 0.0;
}

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }
} // namespace

// One oscillator on (a plain sine at full level), the voice rendered alone.
class VoiceLoop : public EngineFixture
{
protected:
  using Voice = ZentarilVoice<double>;

  void SetUp() override
  {
    EngineFixture::SetUp();
    for (int k = 0; k < kNumOscs; ++k) dsp->shared.osc[k].on = k == 0;
    dsp->shared.osc[0].sine = 1.0;
  }

  Voice* Start(int key)
  {
    NoteOn(key, 127);
    Run(1);
    const int index = VoiceOf(key);
    return index >= 0 ? dsp->GetVoice(index) : nullptr;
  }

  // Engine blocks, after which the voices hold their state again (the group
  // keeps it in its lanes between blocks): these tests read it.
  void Run(int frames = 32)
  {
    EngineFixture::Run(frames);
    for (int i = 0; i < DSP::kNumVoices; ++i) dsp->GetVoice(i)->FlushGroupLane();
  }

  // Renders n samples of the voice alone into voiceL and voiceR.
  void Render(Voice* v, int n)
  {
    voiceL.assign(n, 0.0);
    voiceR.assign(n, 0.0);
    double* o[2] = {voiceL.data(), voiceR.data()};
    v->ProcessSamplesAccumulating(nullptr, o, 0, 2, 0, n);
  }

  // Turns per sample of oscillator k over one rendered sample.
  double PhaseStep(Voice* v, int k)
  {
    const double before = v->oscState[k].phase;
    Render(v, 1);
    const double d = v->oscState[k].phase - before;
    return d < 0 ? d + 1.0 : d;
  }

  std::vector<double> voiceL, voiceR;
};

TEST_F(VoiceLoop, PlaysItsNoteAtTheRightFrequency)
{
  struct Case
  {
    int key;
    double ratio;
    bool fixed;
    double fixedHz;
    double expected;
  };
  const Case cases[] = {
    {69, 1.0, false, 0, 440.0},      {81, 1.0, false, 0, 880.0},
    {69, 2.5, false, 0, 1100.0},     {60, 1.0, false, 0, 440.0 * std::exp2(-9.0 / 12.0)},
    {40, 0.5, true, 1000.0, 1000.0}, // fixed ignores the note
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.key);
    dsp->Reset(kRate, kMaxBlock);
    dsp->shared.osc[0].ratio = c.ratio;
    dsp->shared.osc[0].fixed = c.fixed;
    dsp->shared.osc[0].fixedFreq = c.fixedHz;
    Voice* v = Start(c.key);
    ASSERT_NE(v, nullptr);
    Render(v, 48000);
    EXPECT_NEAR(Cents(ZeroCrossingFrequency(voiceL, kRate), c.expected), 0.0, 0.1);
    EXPECT_NEAR(Cents(ZeroCrossingFrequency(voiceR, kRate), c.expected), 0.0, 0.1);
    NoteOff(c.key);
    Run(kMaxBlock);
  }
}

TEST_F(VoiceLoop, SineAndCosineFormTheStereoPair)
{
  auto& o = dsp->shared.osc[0];
  o.cosine = 0.25;
  o.spdPoles = 0;
  dsp->shared.stripLevel[0] = 0.5;
  Voice* v = Start(69);
  Render(v, 200); // past the attack and decay
  for (int n = 0; n < 50; ++n)
  {
    Render(v, 1);
    const double x = v->oscState[0].phase;
    const double env = v->envs[0].output;
    const double c = std::cos(kTwoPi * x), s = -std::sin(kTwoPi * x);
    EXPECT_NEAR(voiceL[0], 0.5 * (c + 0.25 * s) * env * kSqrtHalf, kLaneTolerance);
    EXPECT_NEAR(voiceR[0], 0.5 * (c - 0.25 * s) * env * kSqrtHalf, kLaneTolerance);
  }

  // A muted strip leaves the output, whatever its level.
  dsp->shared.oscStripMute[0] = 1;
  Render(v, 10);
  EXPECT_TRUE(std::all_of(voiceL.begin(), voiceL.end(), [](double s) { return s == 0.0; }));
}

TEST_F(VoiceLoop, OneOutputChannelTakesOnlyTheLeftSample)
{
  Voice* v = Start(69);
  std::vector<double> l(64, 0.25), r(64, 0.25);
  double* o[2] = {l.data(), r.data()};
  v->ProcessSamplesAccumulating(nullptr, o, 0, 1, 0, 64);
  EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](double s) { return s != 0.25; }));
  EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](double s) { return s == 0.25; }));
}

TEST_F(VoiceLoop, AmplitudeCellsSeeLowerOscillatorsOneSampleLate)
{
  auto& s = dsp->shared;
  s.osc[1].on = 1;
  s.osc[1].ratio = 0.0; // a constant pair: cos(0) = 1
  s.osc[1].sine = 1.0;
  s.oscStripMute[1] = 1;
  s.ampMode[1][0] = 1; // Ring: oscillator 2 times oscillator 1
  s.amGrid[1][0] = 1.0;
  s.ampMode[0][1] = 1; // and oscillator 1 times oscillator 2
  s.amGrid[0][1] = 0.5;
  Voice* v = Start(69);
  Render(v, 200);
  for (int n = 0; n < 20; ++n)
  {
    const double osc1Before = v->oscOut[0][0];
    Render(v, 1);
    const double osc2 = kSqrtHalf * v->envs[1].output;
    EXPECT_NEAR(v->oscOut[0][1], osc2 * osc1Before, kLaneTolerance); // previous sample of oscillator 1
    const double x = v->oscState[0].phase;
    const double own = std::cos(kTwoPi * x) * v->envs[0].output * kSqrtHalf;
    EXPECT_NEAR(v->oscOut[0][0], own * (0.5 + 0.5 * v->oscOut[0][1]), kLaneTolerance); // this sample of oscillator 2
  }
}

// Oscillator 1 takes oscillator 2, a constant pair, through one Ring cell and one phase
// cell. What it plays shows the AM and FM amounts: the masters plus AM Dyn and FM Dyn
// times their routes (velocity here), each held to 0..2.
TEST_F(VoiceLoop, AmAndFmDynAddTheirRoutesToTheMasters)
{
  struct Case
  {
    double amMaster, amDyn, fmMaster, fmDyn;
    int velocity;
  };
  const Case cases[] = {
    {0.25, 0.5, 0.5, 1.0, 100},
    {1.0, -0.75, 0.0, 0.5, 64},
    {1.5, 1.0, 1.8, 1.0, 127},   // both amounts held at 2
    {0.2, -1.0, 0.1, -1.0, 127}, // both held at 0: no modulation at all
  };
  constexpr double kAmCell = 0.5, kPmCell = 0.2;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.amMaster << " " << c.amDyn << " " << c.fmMaster << " " << c.fmDyn);
    dsp->Reset(kRate, kMaxBlock);
    auto& s = dsp->shared;
    s.osc[1].on = 1;
    s.osc[1].ratio = 0.0;
    s.osc[1].sine = 1.0;
    s.oscStripMute[1] = 1;
    s.ampMode[0][1] = 1; // Ring
    s.amGrid[0][1] = kAmCell;
    s.pmGrid[0][1] = kPmCell;
    s.amMaster = c.amMaster;
    s.amDyn = c.amDyn;
    s.fmMaster = c.fmMaster;
    s.fmDyn = c.fmDyn;
    s.modRoutes[voiceroute::kAmDyn] = ModRoute{1, kLawOff, 0};
    s.modRoutes[voiceroute::kFmDyn] = ModRoute{1, kLawOff, 0};
    NoteOn(69, c.velocity);
    Run(1);
    Voice* v = dsp->GetVoice(VoiceOf(69));
    Render(v, 200);

    const double route = v->velocity;
    const double am = std::clamp(c.amMaster + c.amDyn * route, 0.0, 2.0);
    const double fm = std::clamp(c.fmMaster + c.fmDyn * route, 0.0, 2.0);
    const double a = std::clamp(kAmCell * am, -1.0, 1.0);
    for (int n = 0; n < 20; ++n)
    {
      Render(v, 1);
      const double u = v->oscOut[0][1]; // this sample of oscillator 2
      const double x = v->oscState[0].phase + kPmCell * fm * u;
      const double own = std::cos(kTwoPi * x) * v->envs[0].output * kSqrtHalf;
      EXPECT_NEAR(v->oscOut[0][0], own * ((1.0 - a) + a * u), kLaneTolerance);
    }
    NoteOff(69);
    Run(kMaxBlock);
  }
}

// The key-scaling gain is the key's entry of the table: a bend moves the pitch but not
// the gain, and a glide takes the new key's gain at once while the pitch slides.
TEST_F(VoiceLoop, KeyScalingGainFollowsTheKeyThroughBendsAndGlides)
{
  auto& s = dsp->shared;
  auto tables = std::make_unique<VoiceTables>();
  for (int i = 0; i < kKlsTableSize; ++i) tables->klsGain[0][i] = 0.2 + 0.005 * i;
  dsp->voiceTables.Publish(std::move(tables));
  s.stripLevel[0] = 0.5;
  s.pbHi = 2.0;
  auto expectGain = [&](Voice* v, int key) {
    for (int n = 0; n < 8; ++n)
    {
      Render(v, 1);
      const double c = std::cos(kTwoPi * v->oscState[0].phase);
      EXPECT_NEAR(voiceL[0], 0.5 * c * v->envs[0].output * s.klsGain[0][key] * kSqrtHalf, kLaneTolerance) << key;
    }
  };

  Voice* v = Start(60);
  Render(v, 200);
  expectGain(v, 60);
  iplug::IMidiMsg wheel;
  wheel.MakePitchWheelMsg(0.5); // one semitone up
  dsp->QueueMidiMsg(wheel);
  Run(1);
  EXPECT_NEAR(PhaseStep(v, 0) * kRate, 440.0 * std::exp2((60 - 69 + 1) / 12.0), 1e-6) << "the bend is heard";
  expectGain(v, 60);
  wheel.MakePitchWheelMsg(0.0);
  dsp->QueueMidiMsg(wheel);
  NoteOff(60);
  Run(kMaxBlock);

  dsp->SetMaxVoices(1);
  s.glide = 1000.0 / kRate;
  v = Start(60);
  Render(v, 200);
  NoteOn(72, 127); // legato: an octave up over 1000 samples
  Run(1);
  ASSERT_GT(v->glideRemaining, 900);
  expectGain(v, 72);
  EXPECT_LT(v->glidePitch, 0.0) << "still sliding";
}

TEST_F(VoiceLoop, SmoothingReachesItsTargetsAfterPointFifteenSeconds)
{
  Voice* v = Start(69);
  ASSERT_EQ(v->paramSmoothLength, static_cast<int>(0.15 * kRate));
  dsp->shared.osc[0].sine = 0.2;
  dsp->shared.osc[0].phase = -170.0;
  v->smoothed.phase[0] = 170.0;
  dsp->shared.BumpParamGeneration();

  Render(v, 1);
  EXPECT_NEAR(v->smoothed.sine[0], 1.0 + (0.2 - 1.0) * v->paramSmoothCoeff, 1e-15);
  // The angle moves up through 180 (the short way), never through 0.
  for (int n = 1; n < v->paramSmoothLength - 1; ++n)
  {
    Render(v, 1);
    ASSERT_GE(std::fabs(v->smoothed.phase[0]), 170.0) << n;
  }
  EXPECT_NE(v->smoothed.sine[0], 0.2);
  Render(v, 1);
  EXPECT_EQ(v->smoothed.sine[0], 0.2);
  EXPECT_EQ(v->smoothed.phase[0], -170.0);
}

TEST_F(VoiceLoop, LfoFollowsTheHostTempo)
{
  auto& o = dsp->shared.osc[0];
  o.isLFO = 1;
  o.keyMode = 0; // "DAW": locked to the song position at the start
  dsp->shared.tempo = 120.0;
  dsp->shared.beatPos = 2.5;
  Voice* v = Start(69);
  EXPECT_DOUBLE_EQ(v->oscState[0].phase, 0.5);
  EXPECT_NEAR(PhaseStep(v, 0), 2.0 / kRate, 1e-15); // then one cycle per beat

  o.keyMode = 1; // "Key": ratio cycles per beat from its start phase
  o.ratio = 3.0;
  dsp->shared.BumpParamGeneration();
  Render(v, static_cast<int>(0.15 * kRate));
  EXPECT_NEAR(PhaseStep(v, 0), 3.0 * 2.0 / kRate, 1e-15);
}

TEST(VoiceStageMul, PoleSpreadGivesDecibelSteps)
{
  struct Case
  {
    int stages;
    double spread;
    std::vector<double> dB;
  };
  const Case cases[] = {
    {4, 1.0, {-3, -1, 1, 3}},
    {2, 1.0, {-3, 3, 0, 0}},
    {3, -0.5, {1.5, 0, -1.5, 0}},
    {4, 0.0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stages);
    double mul[5][4];
    ZentarilVoice<double>::BuildStageMul(1 << c.stages, c.stages, c.spread, mul);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(20.0 * std::log10(mul[c.stages][j]), c.dB[j], 1e-12);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(mul[1][j], 1.0);
  }
}

TEST_F(VoiceLoop, KeyRateAndTimeScaleTheEnvelopes)
{
  struct Case
  {
    int key;
    double kbdRate, time;
    double speedUp;
  };
  const Case cases[] = {
    {81, 7.0, 1.0, std::exp2(2.5)},
    {21, 7.0, 1.0, 1.0},
    {69, 0.0, 0.25, 4.0},
    {69, 0.0, 0.001, 100.0}, // below 0.01 counts as 0.01
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.key);
    dsp->Reset(kRate, kMaxBlock);
    SetTimes(100.0, 100.0, 100.0);
    dsp->shared.osc[0].kbdRate = c.kbdRate;
    dsp->shared.time = c.time;
    Voice* v = Start(c.key);
    int samples = 1;
    while (v->envs[0].stage == LUTEnvelope<double>::kAttack && samples < 10000)
    {
      Render(v, 1);
      ++samples;
    }
    EXPECT_NEAR(samples, 0.1 * kRate / c.speedUp, 2.0);
    NoteOff(c.key);
    SetTimes(1.0, 1.0, 1.0);
    Run(kMaxBlock);
  }
}

TEST_F(VoiceLoop, GlideLandsExactlyOnTheNewPitch)
{
  dsp->SetMaxVoices(1);
  dsp->shared.glide = 100.0 / kRate;
  Voice* v = Start(69);
  Render(v, 10);
  NoteOn(81, 127); // legato: one octave up over 100 samples
  Run(1);
  EXPECT_EQ(v->glideRemaining, 99);
  const double stepBefore = PhaseStep(v, 0);
  const double stepAfter = PhaseStep(v, 0);
  EXPECT_NEAR(stepAfter / stepBefore, std::exp2(1.0 / 100.0), 1e-9);
  Render(v, 96);
  EXPECT_EQ(v->glideRemaining, 1);
  EXPECT_NE(v->glidePitch, 1.0);
  Render(v, 1);
  EXPECT_EQ(v->glideRemaining, 0);
  EXPECT_EQ(v->glidePitch, 1.0);
  EXPECT_NEAR(PhaseStep(v, 0) * kRate, 880.0, 1e-9);
}

TEST_F(VoiceLoop, MonoEnvelopeDrivesThePitch)
{
  dsp->shared.pitchSrc = 7;
  dsp->shared.egPitch = 12.0;
  Voice* v = Start(69);
  dsp->MonoEnvNoteOn(69, 1.0, 0);
  Run(kMaxBlock); // attack and decay to a sustain of 1
  Run(1);
  const double before = v->oscState[0].phase;
  Run(1);
  const double step = v->oscState[0].phase - before;
  EXPECT_NEAR((step < 0 ? step + 1 : step) * kRate, 880.0, 1e-6);
}

TEST_F(VoiceLoop, DrawnWavesReadTheFrameSet)
{
  // Every frame the constant 0.5: Table at A/B 100 % plays it instead of the sine.
  std::vector<FrameSample> frames(static_cast<size_t>(kMorphFrameCount) * kWaveFrameLength, 0.5);
  auto& o = dsp->shared.osc[0];
  o.waveMode = 1;
  o.mixAB = 1.0;
  o.spdPoles = 0;
  dsp->shared.morphFrames[0].store(frames.data());
  Voice* v = Start(69);
  Render(v, 200);
  Render(v, 1);
  EXPECT_NEAR(voiceL[0], 0.5 * v->envs[0].output * kSqrtHalf, kLaneTolerance);

  // Morph at AB/C 0 keeps the cosine.
  o.waveMode = 2;
  o.mixABC = 0.0;
  dsp->shared.BumpParamGeneration();
  Render(v, static_cast<int>(0.15 * kRate) + 1);
  Render(v, 1);
  EXPECT_NEAR(voiceL[0], std::cos(kTwoPi * v->oscState[0].phase) * v->envs[0].output * kSqrtHalf, kLaneTolerance);
  dsp->shared.morphFrames[0].store(nullptr);
}

TEST_F(VoiceLoop, SpaceFramesLoopAndRestartAtTheCrossFade)
{
  const int frames = 8;
  std::vector<double> arr(frames * 256 + 3, 0.0);
  SpaceTableView table;
  table.frames = frames;
  table.arr[0] = arr.data();
  auto& o = dsp->shared.osc[0];
  o.waveMode = 3;
  o.fixed = 1;
  o.fixedFreq = kRate / 10.0; // a wrap every 10 samples
  o.spaceXfade = 2 * 256;     // stored in samples: 2 frames
  dsp->shared.oscSync = 0;    // "On": the first frame is 0
  dsp->shared.spaceTables[0].store(&table);
  Voice* v = Start(69);
  std::vector<int> seen;
  for (int n = 0; n < 200; ++n)
  {
    Render(v, 1);
    if (seen.empty() || seen.back() != v->spaceFrameCounter[0]) seen.push_back(v->spaceFrameCounter[0]);
  }
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7};
  ASSERT_GE(seen.size(), expected.size());
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + expected.size()), expected);
  dsp->shared.spaceTables[0].store(nullptr);
}

TEST_F(VoiceLoop, RandomSpaceStartStaysInTheFirstThreeQuarters)
{
  const int frames = 100;
  std::vector<double> arr(frames * 256 + 3, 0.0);
  SpaceTableView table;
  table.frames = frames;
  table.arr[0] = arr.data();
  dsp->shared.osc[0].waveMode = 3;
  dsp->shared.oscSync = 1;
  dsp->shared.spaceTables[0].store(&table);
  for (int note = 0; note < 20; ++note)
  {
    Voice* v = Start(60 + note);
    Render(v, 1);
    EXPECT_EQ(v->spaceFrameCounter[0], static_cast<int>(v->oscRandom[0] % 75u));
  }
  dsp->shared.spaceTables[0].store(nullptr);
}

// Every matrix cell, route and Speed setting at its extremes, every
// oversampling factor, 32 voices: every sample finite, no allocation.
TEST_F(EngineFixture, ExtremeSettingsStayFinite)
{
  std::vector<FrameSample> frames(static_cast<size_t>(kMorphFrameCount) * kWaveFrameLength);
  for (size_t n = 0; n < frames.size(); ++n) frames[n] = std::sin(n * 0.37) * 3.0;
  const int spaceFrames = 16;
  std::vector<double> arr(spaceFrames * 256 + 3);
  for (size_t n = 0; n < arr.size(); ++n) arr[n] = std::cos(n * 0.01) * 50.0;
  SpaceTableView table;
  table.frames = spaceFrames;
  for (auto& a : table.arr) a = arr.data();
  for (auto& s : table.scale) s = 4.0;

  auto& s = dsp->shared;
  s.amMaster = 2.0;
  s.fmMaster = 2.0;
  s.amDyn = 2.0;
  s.fmDyn = 2.0;
  s.speedDyn = 24.0;
  s.timeDyn = 1.0;
  s.egPitch = 48.0;
  s.pitchSrc = 7;
  s.spdMix = 1.0;
  s.spdReso = 1.0;
  s.spdPoleSpread = 1.0;
  s.spdKeyFollow = 24.0;
  s.spdFollowOwn = 1.0;
  s.spdFollowSpd = -1.0;
  s.spdSrcMaster = -1.0;
  for (int r = 0; r < kNumModRoutes; ++r)
    s.modRoutes[r] = ModRoute{static_cast<uint16_t>(0x7FF), static_cast<uint8_t>(r % 19), 0};
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    o.sine = 1.0;
    o.cosine = -1.0;
    o.sineDyn = 1.0;
    o.cosineDyn = -1.0;
    o.phaseDyn = 180.0;
    o.cosPhaseDyn = -180.0;
    o.mixAB = 2.0;
    o.mixABC = 2.0;
    o.mixABDyn = 1.0;
    o.mixABCDyn = -1.0;
    o.ratio = 32.0;
    o.cosineMod = 1;
    o.kbdRate = 7.0;
    o.isLFO = k == 5;
    o.waveMode = k % 4;
    o.spdPoles = k % 5;
    o.spaceXfade = 1024 * 256;
    s.stripModScale[k] = k % 2 ? -100.0 : 100.0;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      s.amGrid[k][j] = (j % 2) ? 1.0 : -1.0;
      s.pmGrid[k][j] = (j % 3) ? 1.0 : -1.0;
      s.ampMode[k][j] = static_cast<uint8_t>((k + j) % 3);
      s.phaseScale[k][j] = static_cast<uint8_t>((k + j) % 5);
    }
    s.morphFrames[k].store(frames.data());
    s.spaceTables[k].store(&table);
  }
  dsp->RebuildSpdPowerLUT(4.0);
  s.spdPower = 4.0;
  SetTimes(0.05, 5.0, 5.0);

  for (int mode = 0; mode <= 4; ++mode)
    for (int type : {mode, 5 - mode})
    {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " type " << type);
      s.spdType = type;
      s.spdBrake = type % 2;
      s.spdMixFlip = mode % 2;
      dsp->oversampleModeWanted = mode;
      dsp->Reset(kRate, kMaxBlock);
      zentest::AllocationCounter count;
      for (int key = 20; key < 116; key += 3) NoteOn(key, 127);
      dsp->MonoEnvNoteOn(60, 1.0, 0);
      for (int block = 0; block < 3; ++block)
      {
        s.BumpParamGeneration();
        Run(kMaxBlock);
        for (int n = 0; n < kMaxBlock; ++n) ASSERT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n])) << n;
      }
      for (int i = 0; i < DSP::kNumVoices; ++i)
        for (int k = 0; k < kNumOscs; ++k)
        {
          const auto* v = dsp->GetVoice(i);
          ASSERT_TRUE(std::isfinite(v->oscOut[0][k]) && std::isfinite(v->oscOut[1][k]));
          ASSERT_LE(std::fabs(v->oscOut[0][k]), 8.0);
        }
      EXPECT_EQ(count.Allocations(), 0);
    }
  for (int k = 0; k < kNumOscs; ++k)
  {
    s.morphFrames[k].store(nullptr);
    s.spaceTables[k].store(nullptr);
  }
}

namespace
{
// Share of the energy below 20 kHz that lies off the harmonics of f0 (bins
// of 5 Hz over 9600 samples at 48 kHz; f0 a multiple of 5 Hz).
double AliasShare(const std::vector<double>& x, double f0)
{
  const int n = static_cast<int>(x.size());
  const int harmonicBins = static_cast<int>(f0 / 5.0);
  double alias = 0, total = 0;
  for (int bin = 1; bin < 4000; ++bin)
  {
    // Goertzel for one bin.
    const double w = kTwoPi * bin / n, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : x)
    {
      const double s0 = v + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    total += power;
    if (bin % harmonicBins != 0) alias += power;
  }
  return total > 0 ? alias / total : 1.0;
}
} // namespace

TEST_F(EngineFixture, OversamplingLowersAliasing)
{
  for (int k = 0; k < kNumOscs; ++k) dsp->shared.osc[k].on = k == 0;
  auto& o = dsp->shared.osc[0];
  o.sine = 1.0;
  o.fixed = 1;
  o.fixedFreq = 2205.0;
  o.spdPoles = 0;
  dsp->shared.pmGrid[0][0] = 0.5; // feedback: a bright, saw-like wave
  double share[2] = {};
  const int modes[2] = {0, 3};
  for (int m = 0; m < 2; ++m)
  {
    dsp->oversampleModeWanted = modes[m];
    dsp->Reset(kRate, kMaxBlock);
    NoteOn(100, 127);
    for (int b = 0; b < 20; ++b) Run(kMaxBlock);
    std::vector<double> x;
    while (x.size() < 9600)
    {
      Run(kMaxBlock);
      x.insert(x.end(), left.begin(), left.end());
    }
    x.resize(9600);
    share[m] = AliasShare(x, 2205.0);
    NoteOff(100);
    Run(kMaxBlock);
  }
  EXPECT_GT(share[0], 0.01); // the plain rate does alias
  EXPECT_LT(share[1], share[0] * 0.1);
}
