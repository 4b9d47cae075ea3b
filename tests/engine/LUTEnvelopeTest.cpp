#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EnvelopeFade.h"
#include "engine/LUTEnvelope.h"

namespace
{
using Env = LUTEnvelope<double>;

std::vector<double> Ramp()
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = i / 1023.0;
  return t;
}

std::vector<double> Squares()
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = double(i) * i;
  return t;
}

// An envelope at 44.1 kHz with linear tables and the given stage times.
Env MakeEnv(const std::vector<double>& table, double attackMs, double decayMs, double releaseMs)
{
  Env e;
  e.SetRate(44100.0);
  e.attackLUT = e.decayLUT = e.releaseLUT = table.data();
  e.attackInc = Env::StageIncrement(44100.0, attackMs);
  e.decayInc = Env::StageIncrement(44100.0, decayMs);
  e.releaseInc = Env::StageIncrement(44100.0, releaseMs);
  return e;
}

void StartAttack(Env& e)
{
  e.stage = Env::kAttack;
  e.pos = 0;
  e.gain = 1;
  e.envReleased = false;
  e.attackStart = 0;
  e.attackEnd = 1;
}
} // namespace

TEST(LUTEnvelope, SampleLUTEndsAndNullTable)
{
  const auto sq = Squares();
  EXPECT_EQ(Env::SampleLUT(sq.data(), 0.0), sq[0]);
  EXPECT_EQ(Env::SampleLUT(sq.data(), 1.0), sq[1023]);
  EXPECT_EQ(Env::SampleLUT(sq.data(), -3.0), sq[0]);
  EXPECT_EQ(Env::SampleLUT(sq.data(), 7.0), sq[1023]);
  EXPECT_EQ(Env::SampleLUT(sq.data(), std::nan("")), sq[0]);
  // Exactly on an entry the Catmull-Rom read returns the entry.
  EXPECT_DOUBLE_EQ(Env::SampleLUT(sq.data(), 512 / 1023.0), sq[512]);
  // Catmull-Rom reproduces a quadratic between interior points.
  const double x = 100.5 / 1023.0;
  EXPECT_NEAR(Env::SampleLUT(sq.data(), x), 100.5 * 100.5, 1e-6);

  EXPECT_EQ(Env::SampleLUT(nullptr, 0.3), 0.3);
  EXPECT_EQ(Env::SampleLUT(nullptr, -0.3), 0.0);
  EXPECT_EQ(Env::SampleLUT(nullptr, 1.3), 1.0);
}

TEST(LUTEnvelope, ConstructedIdle)
{
  Env e;
  EXPECT_TRUE(e.IsIdle());
  EXPECT_TRUE(e.envReleased);
  EXPECT_EQ(e.rate, 44100.0);
  EXPECT_EQ(e.Process(0.5, 1, 1), 0.0);
}

TEST(LUTEnvelope, StageTimesAreClamped)
{
  EXPECT_DOUBLE_EQ(Env::StageIncrement(44100.0, 0.01), 1.0 / (44100.0 * 0.022675736961451 / 1000.0));
  EXPECT_DOUBLE_EQ(Env::StageIncrement(44100.0, 1e9), 1.0 / (44100.0 * 60.0));
  EXPECT_NEAR(Env::StageIncrement(44100.0, 0.0), 1.0, 1e-9); // one sample at 44.1 kHz
}

TEST(LUTEnvelope, AttackDecaySustainReleaseWithLinearTables)
{
  const auto ramp = Ramp();
  Env e = MakeEnv(ramp, 1.0, 1.0, 1.0); // 44.1 samples each
  StartAttack(e);
  double last = -1;
  int n = 0;
  while (e.stage == Env::kAttack)
  {
    const double v = e.Process(0.5, 1, 1);
    EXPECT_GE(v, last);
    last = v;
    ++n;
  }
  EXPECT_EQ(n, 45);
  while (e.stage == Env::kDecay) e.Process(0.5, 1, 1);
  // The sample that ends the decay already holds the sustain level exactly.
  EXPECT_EQ(e.stage, Env::kSustain);
  EXPECT_EQ(e.value, 0.5);
  EXPECT_EQ(e.Process(0.5, 1, 1), 0.5);
  e.Release();
  EXPECT_EQ(e.releaseLevel, 0.5);
  while (e.stage == Env::kRelease) e.Process(0.5, 1, 1);
  EXPECT_TRUE(e.IsIdle());
  EXPECT_EQ(e.output, 0.0);
}

TEST(LUTEnvelope, ReleaseDuringAttackStartsFromLevelReached)
{
  const auto ramp = Ramp();
  Env e = MakeEnv(ramp, 100.0, 100.0, 10.0);
  StartAttack(e);
  for (int i = 0; i < 1000; ++i) e.Process(1.0, 1, 1);
  const double reached = e.value;
  ASSERT_GT(reached, 0.2);
  ASSERT_LT(reached, 0.3);
  e.Release();
  EXPECT_EQ(e.releaseLevel, reached);
  EXPECT_TRUE(e.envReleased);
  // The release never rises above the level reached.
  EXPECT_LE(e.Process(1.0, 1, 1), reached);
}

TEST(LUTEnvelope, RetriggerFadeLastsThreeMilliseconds)
{
  const auto ramp = Ramp();
  Env e = MakeEnv(ramp, 10.0, 10.0, 10.0);
  struct Counter
  {
    int restarts = 0;
    static void OnRestart(void* ctx, double, double) { ++static_cast<Counter*>(ctx)->restarts; }
  } counter;
  e.onRestart = &Counter::OnRestart;
  e.onRestartContext = &counter;

  e.stage = Env::kRetriggerFade;
  e.releaseLevel = 0.8;
  e.ramp = 1;
  e.gain = 1;
  e.nextGain = 0.5;
  int samples = 0;
  double previous = 0.8;
  while (e.stage == Env::kRetriggerFade)
  {
    const double v = e.Process(1.0, 1, 1);
    EXPECT_LE(v, previous);
    previous = v;
    ++samples;
  }
  EXPECT_EQ(samples, 133); // ceil(0.003 x 44100)
  EXPECT_EQ(e.stage, Env::kAttack);
  EXPECT_EQ(e.pos, 0.0);
  EXPECT_EQ(e.releaseLevel, 0.0);
  EXPECT_EQ(e.gain, 0.5);
  EXPECT_EQ(counter.restarts, 1);

  // The fade follows the rate.
  Env fast = MakeEnv(ramp, 10.0, 10.0, 10.0);
  fast.SetRate(22050.0);
  fast.stage = Env::kRetriggerFade;
  fast.ramp = 1;
  samples = 0;
  while (fast.stage == Env::kRetriggerFade)
  {
    fast.Process(1.0, 1, 1);
    ++samples;
  }
  EXPECT_EQ(samples, 67); // ceil(0.003 x 22050)
}

TEST(LUTEnvelope, DecayWithSecondTableLandsOnSustain)
{
  std::vector<double> zero(Env::kTableSize, 0.0), one(Env::kTableSize, 1.0);
  Env e;
  e.decayLUT = zero.data();
  e.decay2LUT = one.data();
  EXPECT_DOUBLE_EQ(e.DecayLevel(0.3, 0.4), 0.4);
  e.decay2LUT = nullptr;
  e.decayLUT = one.data();
  EXPECT_DOUBLE_EQ(e.DecayLevel(0.3, 0.4), 0.4);
}

TEST(LUTEnvelope, SpeedFactorsScaleTheStages)
{
  const auto ramp = Ramp();
  Env slow = MakeEnv(ramp, 1.0, 1.0, 1.0);
  Env fast = MakeEnv(ramp, 1.0, 1.0, 1.0);
  StartAttack(slow);
  StartAttack(fast);
  fast.attackSpeed = 10000; // full high-velocity amount at velocity 1
  fast.Process(1.0, 1, 1);
  EXPECT_EQ(fast.stage, Env::kDecay);
  slow.Process(1.0, 1, 1);
  EXPECT_EQ(slow.stage, Env::kAttack);
}

TEST(LUTEnvelope, RunAttackDecayGivesWhatProcessGives)
{
  // Runs of several lengths through the attack, the decay and the sustain
  // (a short attack and decay cross from one into the next within a run),
  // with a speed factor, against the same envelope a sample at a time; from
  // a retrigger fade, whose runs stop before its last sample (Process takes
  // that one and restarts with the next gain). Then the release, in runs of
  // every timed stage. With the tables' rows the runs read them as Process does.
  const auto squares = Squares();
  std::vector<double> rows(size_t(Env::kTableSize) * 4);
  Env::BuildRows(squares.data(), reinterpret_cast<double(*)[4]>(rows.data()));
  const Env::Rows squareRows = reinterpret_cast<Env::Rows>(rows.data());
  struct Counter
  {
    int restarts = 0;
    static void OnRestart(void* ctx, double, double) { ++static_cast<Counter*>(ctx)->restarts; }
  };
  const struct
  {
    int run;
    double sa;
    bool secondTable;
    bool fromFade;
    bool withRows;
  } cases[] = {{32, 1.0, false, false, false}, {7, 1.37, false, false, false}, {1, 0.5, true, false, false},
               {32, 2.0, true, false, false},  {32, 1.0, false, true, false},  {5, 0.8, true, true, false},
               {32, 1.0, false, false, true},  {7, 1.37, true, false, true},   {5, 0.8, true, true, true}};
  for (const auto& c : cases)
  {
    Env one = MakeEnv(squares, 0.3, 0.5, 5.0);
    one.attackSpeed = 1.5;
    one.timeScale = 0.8;
    one.decayStartPos = 0.1;
    if (c.secondTable) one.decay2LUT = squares.data();
    if (c.withRows)
    {
      one.attackRows = one.decayRows = one.releaseRows = squareRows;
      if (c.secondTable) one.decay2Rows = squareRows;
    }
    StartAttack(one);
    one.gain = 0.7;
    if (c.fromFade)
    {
      one.stage = Env::kRetriggerFade;
      one.releaseLevel = 0.6;
      one.value = 0.6;
      one.ramp = 1;
      one.nextGain = 0.9;
    }
    Env run = one;
    Counter oneCount, runCount;
    one.onRestart = run.onRestart = &Counter::OnRestart;
    one.onRestartContext = &oneCount;
    run.onRestartContext = &runCount;
    constexpr double kSustain = 0.4;
    constexpr int kSamples = 800, kReleaseAt = 400;
    std::vector<double> byRun(size_t(kSamples) * 2, -1.0);
    int at = 0;
    while (at < kSamples)
    {
      if (at == kReleaseAt) run.Release();
      const bool released = at >= kReleaseAt;
      const int left = std::min(c.run, (released ? kSamples : kReleaseAt) - at);
      int done = run.RunFade(&byRun[size_t(at) * 2], 2, left);
      if (done == 0)
        done = released ? run.RunTimedStages(kSustain, c.sa, 0.9, &byRun[size_t(at) * 2], 2, left)
                        : run.RunAttackDecay(kSustain, c.sa, &byRun[size_t(at) * 2], 2, left);
      if (done == 0)
      {
        ASSERT_TRUE(run.stage == Env::kSustain || run.stage == Env::kRetriggerFade || run.stage == Env::kIdle)
          << "at " << at;
        byRun[size_t(at) * 2] = run.Process(kSustain, c.sa, 0.9);
        ++at;
      }
      at += done;
    }
    for (int i = 0; i < kSamples; ++i)
    {
      if (i == kReleaseAt) one.Release();
      ASSERT_EQ(byRun[size_t(i) * 2], one.Process(kSustain, c.sa, 0.9)) << "sample " << i << ", runs of " << c.run;
    }
    EXPECT_EQ(one.stage, Env::kIdle); // the release ran to its end
    EXPECT_EQ(byRun[1], -1.0);        // the stride is kept
    EXPECT_EQ(run.stage, one.stage);
    EXPECT_EQ(run.pos, one.pos);
    EXPECT_EQ(run.value, one.value);
    EXPECT_EQ(run.output, one.output);
    EXPECT_EQ(runCount.restarts, c.fromFade ? 1 : 0);
    EXPECT_EQ(oneCount.restarts, runCount.restarts);
  }
}

TEST(LUTEnvelope, FadesOnOneRampGiveWhatProcessGives)
{
  // A voice's fades through one shared ramp a chunk, in chunks of 32 and 7,
  // beside the same envelopes a sample at a time: fades started together,
  // one further down its ramp and one at another rate between them (so the
  // ramp is worked out again, then again for the next), each to its end,
  // which Process takes (the restart) before the attack.
  const auto table = Ramp();
  struct Fade
  {
    double rate, ramp, releaseLevel, gain;
  } fades[] = {{44100, 1.0, 0.6, 1.0}, {44100, 0.7, 0.9, 0.5}, {44100, 1.0, 0.35, 0.8}, {96000, 1.0, 0.6, 1.0}};
  std::vector<Env> run, one;
  for (const Fade& f : fades)
  {
    Env e = MakeEnv(table, 2.0, 5.0, 5.0);
    e.SetRate(f.rate);
    StartAttack(e);
    e.stage = Env::kRetriggerFade;
    e.ramp = f.ramp;
    e.releaseLevel = e.value = f.releaseLevel;
    e.gain = f.gain;
    e.nextGain = 0.9;
    run.push_back(e);
  }
  one = run;
  constexpr int kChunk = 32;
  constexpr double kSustain = 0.4;
  std::vector<double> out(kChunk, -1.0);
  for (int chunk = 0; chunk < 16; ++chunk)
  {
    const int n = chunk % 3 == 2 ? 7 : kChunk;
    SharedFadeRamp<double, kChunk> fade;
    for (size_t f = 0; f < run.size(); ++f)
    {
      for (int ci = 0; ci < n;)
      {
        int done = ci == 0 ? fade.Run(run[f], out.data(), 1, n) : run[f].RunFade(&out[size_t(ci)], 1, n - ci);
        if (done == 0) done = run[f].RunAttackDecay(kSustain, 1.0, &out[size_t(ci)], 1, n - ci);
        if (done == 0)
        {
          out[size_t(ci)] = run[f].Process(kSustain, 1.0, 1.0);
          done = 1;
        }
        ci += done;
      }
      for (int ci = 0; ci < n; ++ci)
        ASSERT_EQ(out[size_t(ci)], one[f].Process(kSustain, 1.0, 1.0))
          << "fade " << f << ", chunk " << chunk << ", sample " << ci;
      EXPECT_EQ(run[f].stage, one[f].stage);
      EXPECT_EQ(run[f].ramp, one[f].ramp);
      EXPECT_EQ(run[f].value, one[f].value);
      EXPECT_EQ(run[f].output, one[f].output);
    }
  }
  for (const Env& e : run) EXPECT_NE(e.stage, Env::kRetriggerFade) << "every fade should have ended";
}
