/*
 * Runs the master chain on made-up blocks and checks its audio, analysis buffers and meters. The
 * expected numbers rest on the chain halving its input before the stages, the level and the soft
 * clip, so many tests feed twice the value they mean to examine. Engine values live in
 * EngineShared: a test writes them, then either resets the chain to have them at once or bumps the
 * parameter generation to have it glide there. The last test runs two chains side by side and
 * compares them bit by bit.
 */
#include "engine/MasterSection.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/SpdShape.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

// The chain on its own, fed constant or generated blocks.
class MasterSectionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    shared = std::make_unique<EngineShared>();
    master = std::make_unique<MasterSection>();
    master->Reserve(kBlock, kRate);
    master->ApplyRate(kRate, *shared);
    master->Reset(*shared);
    // One-pole coefficient for a 10 ms time constant: 480 samples at 48 kHz, so about 0.00208 a
    // sample.
    inputs.coeff = 1.0 - std::exp(-1.0 / (0.01 * kRate));
  }

  // Runs one block of the given left and right inputs and returns the outputs.
  void Run(const std::vector<double>& inL, const std::vector<double>& inR)
  {
    // Process works in place, so the inputs are copied and the copies end up holding the outputs.
    // The length comes from the left side, so both inputs must be equally long.
    left = inL;
    right = inR;
    double* outs[2] = {left.data(), right.data()};
    master->Process(outs, 2, static_cast<int>(left.size()), inputs, *shared);
  }

  void RunConstant(double value, int blocks)
  {
    // Each block overwrites the one before, so afterwards left and right hold only the last block.
    for (int b = 0; b < blocks; ++b) Run(std::vector<double>(kBlock, value), std::vector<double>(kBlock, value));
  }

  void SetRoute(int route, uint16_t mask, uint8_t law)
  {
    ModRoute r;
    r.sourceMask = mask;
    r.law = law;
    shared->modRoutes[route] = r;
  }

  // Picks up engine values at once, as after a reset.
  void Settle() { master->Reset(*shared); }

  std::unique_ptr<EngineShared> shared;
  std::unique_ptr<MasterSection> master;
  MasterBlockInputs inputs;
  std::vector<double> left, right;
};

TEST_F(MasterSectionTest, WithoutStagesOnlyLevelAndSoftClipAct)
{
  shared->spdMasterPoles = 0;
  shared->spdMix = 1.0;
  shared->speed = 0.01; // would filter heavily if the stages ran
  // A negative level flips the sign: 0.2 is halved to 0.1, then times -0.5 gives -0.05. The
  // largest input, 3.0, ends at -0.75, still below where the clip starts to shape.
  shared->stripLevel[kNumStrips - 1] = -0.5;
  Settle();
  Run({0.2, -0.4, 1.0, 3.0}, {0.1, 0.0, -0.6, -3.0});
  const double expectL[4] = {-0.05, 0.1, -0.25, -0.75};
  const double expectR[4] = {-0.025, 0.0, 0.15, 0.75};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_DOUBLE_EQ(left[i], expectL[i]) << i;
    EXPECT_DOUBLE_EQ(right[i], expectR[i]) << i;
  }
}

TEST_F(MasterSectionTest, SpeedAtZeroDbPassesEveryStageCountExactly)
{
  shared->spdMix = 1.0;
  for (int poles = 1; poles <= 4; ++poles)
  {
    shared->spdMasterPoles = poles;
    Settle();
    std::vector<double> in(kBlock);
    // Halved, the peak is 0.8, low enough that neither the soft limit nor the clip touches it, so
    // the comparison can be exact.
    for (int i = 0; i < kBlock; ++i) in[i] = std::sin(i * 0.9) * 1.6;
    Run(in, in);
    for (int i = 0; i < kBlock; ++i) ASSERT_EQ(left[i], 0.5 * in[i]) << poles << " " << i;
  }
}

TEST_F(MasterSectionTest, SoftLimitBoundsTheFilteredMix)
{
  shared->spdMasterPoles = 1;
  shared->spdMix = 1.0;
  Settle();
  // After halving, the limiter sees 1.5, 10 and -10; the last two lie far enough out to land on
  // its bounds of 2 and -2 exactly.
  Run({3.0, 20.0, -20.0}, {0.0, 0.0, 0.0});
  EXPECT_DOUBLE_EQ(left[0], SpdSoftLimit(1.5));
  EXPECT_EQ(left[1], 2.0);
  EXPECT_EQ(left[2], -2.0);
}

TEST_F(MasterSectionTest, SoftClipShapesOnlyAboveItsThreshold)
{
  shared->spdMasterPoles = 0;
  const double h = std::pow(10.0, -0.1 / 20.0); // the maximum, about 0.9886
  struct Case
  {
    // y is the value that reaches the clip. With threshold 0.5, y = 0.9 lies (0.9 - 0.5) / 0.5 =
    // 0.8 of the way from the threshold to full scale, which is what SpdSoftSat gets. A threshold
    // of 0.9999, above h, switches the shaping off, so 1.8 passes whole.
    double threshold, y, out;
  } cases[] = {
    {h, 0.5, 0.5},
    {h, 1.2, h + (1 - h) * SpdSoftSat((1.2 - h) / (1 - h))},
    {h, -1.2, -(h + (1 - h) * SpdSoftSat((1.2 - h) / (1 - h)))},
    {h, 1.8, 1.0}, // ratio beyond 5
    {0.5, 0.9, 0.5 + 0.5 * SpdSoftSat(0.8)},
    {0.9999, 1.8, 1.8},
  };
  for (const Case& c : cases)
  {
    shared->softClip = c.threshold;
    Settle();
    // Reading a meter discards what it held, so the reading after the run belongs to this case
    // alone.
    master->TakeMeter(MasterSection::kMeterSoftClip);
    Run({2.0 * c.y}, {0.0});
    EXPECT_NEAR(left[0], c.out, 1e-15) << c.threshold << " " << c.y;
    // The meter shows how much the clip took off; the right side is silent, so the left alone
    // decides it.
    EXPECT_FLOAT_EQ(master->TakeMeter(MasterSection::kMeterSoftClip), static_cast<float>(std::fabs(c.y - c.out)));
  }
}

TEST_F(MasterSectionTest, GainComputerLevelsAndGains)
{
  shared->spdMasterPoles = 0;
  shared->compTime = 0.01;
  SetRoute(0, 0, kLawMVURMS); // someone listens, so the gain computer runs
  struct Case
  {
    // The knee runs from the threshold to three times it. At level 0.2 the ratio is 2: 0.1 + 0.1 /
    // 2 = 0.15, and 0.15 / 0.2 = 0.75. Past the knee the ratio runs from 1e12 at 0.3 to -1 at full
    // scale; at 0.5 it has gone 0.2 / 0.7 of the way and is still huge, so the gain is about 0.1 /
    // 0.5 = 0.2.
    double threshold, level, gain;
  } cases[] = {
    {2.0, 1.0, 1.0},     // 0 dB: the threshold of 2 is never reached
    {0.1, 0.05, 1.0},    // below the threshold
    {0.1, 0.2, 0.75},    // half-way up the knee: ratio 2
    {0.1, 0.3, 1.0 / 3}, // knee top: ratio 1e12
    {0.1, 0.5, (0.4 / (1e12 - (0.2 / 0.7) * 1000000000001.0) + 0.1) / 0.5},
  };
  for (const Case& c : cases)
  {
    shared->compThresh = c.threshold;
    Settle();
    master->TakeMeter(MasterSection::kMeterLevel);
    master->TakeMeter(MasterSection::kMeterGainReduction);
    // Forty blocks, about 53 ms, give the measured level time to settle before the last sample is
    // read.
    RunConstant(2.0 * c.level, 40);
    EXPECT_NEAR(master->compLevelBuf.Data()[kBlock - 1], c.level, 1e-9) << c.threshold << " " << c.level;
    EXPECT_NEAR(master->compGain, c.gain, 1e-6) << c.threshold << " " << c.level;
    EXPECT_EQ(master->compGainBuf.Data()[kBlock - 1], master->compGain);
    EXPECT_NEAR(master->TakeMeter(MasterSection::kMeterLevel), c.level, 1e-6);
    EXPECT_NEAR(master->TakeMeter(MasterSection::kMeterGainReduction), 1.0 - std::min(1.0, c.gain), 1e-6);
    // The gain is analysis only: the audio is untouched.
    EXPECT_DOUBLE_EQ(left[kBlock - 1], c.level);
  }
}

TEST_F(MasterSectionTest, GainComputerRestsWhenNoRouteListens)
{
  shared->spdMasterPoles = 0;
  // The level of 0.5 is far above this threshold, so a gain of 1 shows that the computer did not
  // run. The buffers must still hold the resting values, level 0 and gain 1, for whoever reads
  // them.
  shared->compThresh = 0.01;
  Settle();
  RunConstant(1.0, 4);
  EXPECT_EQ(master->compGain, 1.0);
  EXPECT_EQ(master->compLevelBuf.Data()[kBlock - 1], 0.0);
  EXPECT_EQ(master->compGainBuf.Data()[kBlock - 1], 1.0);
  EXPECT_EQ(master->TakeMeter(MasterSection::kMeterGainReduction), 0.0f);
}

TEST_F(MasterSectionTest, ResonatorAtRestDoesNoWork)
{
  Settle();
  RunConstant(0.7, 8);
  // A delay line still all zero after eight loud blocks shows that no input was written into it.
  for (double v : master->resoDelayL) ASSERT_EQ(v, 0.0);
  for (int i = 0; i < kBlock; ++i) EXPECT_EQ(master->resoLevelBuf.Data()[i], 0.0);
}

TEST_F(MasterSectionTest, ReleasedResonatorNoteFadesAndFrees)
{
  shared->resoMix = 0.5;
  Settle();
  ResoNote& note = master->resoNotes[0];
  note.key = 60;
  note.delay = 100;
  note.level = 1.0;
  note.target = 0.0;
  note.step = master->resoReleaseStep; // half a second to silence
  note.released = 1;
  // Half a second at 48 kHz is about 24000 samples. The loop stops while at most one block of the
  // fade is left, so the note must still be there, barely audible; two more blocks take it past
  // the end.
  const int samples = static_cast<int>(std::ceil(1.0 / master->resoReleaseStep));
  int run = 0;
  while (run + kBlock < samples)
  {
    RunConstant(0.1, 1);
    run += kBlock;
  }
  EXPECT_EQ(note.key, 60);
  EXPECT_GT(note.level, 0.0);
  RunConstant(0.1, 2);
  // The slot is given up only once the level has reached zero, and its released mark goes with it.
  EXPECT_EQ(note.key, -1);
  EXPECT_EQ(note.level, 0.0);
  EXPECT_EQ(note.released, 0);
}

TEST_F(MasterSectionTest, ResonatorRingsOnItsDelay)
{
  shared->resoMix = 1.0;
  inputs.monoEnv = nullptr;
  std::vector<double> mono(kBlock, 1.0);
  // The inputs only borrow this vector, so it has to outlive the blocks that read it.
  inputs.monoEnv = mono.data();
  Settle();
  ResoNote& note = master->resoNotes[0];
  note.key = 60;
  // The delay is shorter than the 64-sample block, so the echo falls in the same block as the
  // impulse.
  note.delay = 48.0;
  note.level = note.target = 1.0;
  std::vector<double> impulse(kBlock, 0.0);
  impulse[0] = 1.0;
  Run(impulse, impulse);
  // Nothing before the delay has passed, something after.
  for (int i = 0; i < 48; ++i) ASSERT_EQ(master->resoLevelBuf.Data()[i], 0.0) << i;
  EXPECT_GT(master->resoLevelBuf.Data()[50], 0.0);
}

TEST_F(MasterSectionTest, MasterStripRoutePlacesTheLevelInItsScale)
{
  shared->spdMasterPoles = 0;
  shared->stripLevel[kNumStrips - 1] = 0.8;
  shared->ccValues[1] = 0.25; // mod wheel, read raw while no smoother runs
  SetRoute(46, 1u << kSrcModWheel, kLawOff);
  struct Case
  {
    // The scale is the width in percent of a range centred on the level, cut off at 1. For 40 the
    // range is 0.6 to 1.0, and the wheel at 0.25 gives 0.7; -40 runs it backwards and gives 0.9.
    // For 100 the range would be 0.3 to 1.3, so it ends at 1.0 and gives 0.475.
    double scale, gain;
  } cases[] = {{40, 0.6 + 0.4 * 0.25}, {-40, 0.6 + 0.4 * 0.75}, {0, 0.8}, {100, 0.3 + 0.7 * 0.25}};
  for (const Case& c : cases)
  {
    shared->stripModScale[kNumStrips - 1] = c.scale;
    Settle();
    Run({1.0}, {1.0});
    EXPECT_NEAR(left[0], 0.5 * c.gain, 1e-15) << c.scale;
  }
}

TEST_F(MasterSectionTest, ParameterChangeGlidesOverItsSmoothingTime)
{
  shared->spdMasterPoles = 0;
  Settle();
  shared->stripLevel[kNumStrips - 1] = 0.0;
  // The change is announced through the generation rather than by a reset, which would take the
  // new level at once and leave no glide to see.
  shared->BumpParamGeneration();
  RunConstant(1.0, 1);
  EXPECT_GT(left[kBlock - 1], 0.0);
  EXPECT_LT(left[kBlock - 1], 0.5);
  // 0.15 s is 7200 samples, or 112.5 blocks, so 113 more blocks run past the end. The level must
  // then be exactly 0, not merely close to it.
  const int blocks = static_cast<int>(0.15 * kRate) / kBlock + 1;
  RunConstant(1.0, blocks);
  EXPECT_EQ(left[kBlock - 1], 0.0);
}

TEST_F(MasterSectionTest, EveryTypeStaysFiniteAtItsExtremes)
{
  std::vector<double> shape(8196), inverse(8196);
  for (int k = 0; k < 8196; ++k)
  {
    // Entry 2 is x = 1 and entry 8193 is x = 0, which leaves two spare entries at each end for
    // reads that reach past the range.
    const double x = std::max(0.0, 1.0 - (k - 2) / 8191.0);
    shape[k] = 1.0 - x * x;
    inverse[k] = 1.0 - std::sqrt(x);
  }
  inputs.powerShape = shape.data();
  inputs.powerInverse = inverse.data();
  // Matches spdPower below, so the tables stand for the power in use.
  inputs.powerBuiltFor = 2.0;
  std::vector<double> mono(kBlock, 1.0);
  inputs.monoEnv = mono.data();
  shared->spdPower = 2.0;
  shared->spdMix = 1.0;
  shared->spdReso = 1.0;
  shared->spdPoleSpread = 1.0;
  shared->spdFollowOwn = 1.0;
  shared->spdKeyFollow = 24.0;
  shared->resoFeedback = 2.0;
  shared->resoMix = 1.0;
  for (int type = 0; type <= 6; ++type)
    for (int brake = 0; brake <= 1; ++brake)
    {
      shared->spdType = type;
      shared->spdBrake = static_cast<uint8_t>(brake);
      shared->spdMasterPoles = 4;
      Settle();
      // Set again after each Settle, so that every type starts with a note sounding at full level.
      master->resoNotes[0].key = 60;
      master->resoNotes[0].delay = 91.5;
      master->resoNotes[0].level = master->resoNotes[0].target = 1.0;
      for (int b = 0; b < 20; ++b)
      {
        std::vector<double> in(kBlock);
        // A staircase from -12 to 12, far over full scale. Its period of 7 does not divide 64, so
        // blocks start at different steps. The bound of 2 below is the soft limit's.
        for (int i = 0; i < kBlock; ++i) in[i] = ((b * kBlock + i) % 7 - 3) * 4.0;
        Run(in, in);
        for (int i = 0; i < kBlock; ++i)
          ASSERT_TRUE(std::isfinite(left[i]) && std::fabs(left[i]) <= 2.0) << type << " " << brake;
      }
    }
}
// One chain with engine values of its own.
struct LoneChain
{
  // Reset is left to the caller, who sets the engine values first; the chain then starts on them
  // instead of gliding to them.
  LoneChain()
  {
    master->Reserve(kBlock, kRate);
    master->ApplyRate(kRate, *shared);
  }
  std::unique_ptr<EngineShared> shared = std::make_unique<EngineShared>();
  std::unique_ptr<MasterSection> master = std::make_unique<MasterSection>();
};

// Stricter than ==, which takes 0.0 and -0.0 as equal, and unlike it a NaN matches a NaN with the
// same bits.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// A block past its glide runs as one steady stretch, as does a block whose
// glide has nothing to move (a parameter touched elsewhere); a master level
// routed at a scale of 0 keeps the same gain but takes every sample on its
// own. Both must come out the same to the bit: outputs, analysis, meters and
// the stage states a later change of Speed starts from.
TEST(MasterSectionSteadyTest, SteadyBlocksMatchSampleBySampleOnesToTheBit)
{
  struct Case
  {
    const char* name;
    std::function<void(EngineShared&)> set;
  } cases[] = {
    {"no stages, clip and a flipped level",
     [](EngineShared& s) {
       s.spdMasterPoles = 0;
       s.softClip = 0.5;
       s.stripLevel[kNumStrips - 1] = -0.7;
     }},
    {"passing stages, mix and mono amplitude",
     [](EngineShared& s) {
       s.spdMasterPoles = 4;
       s.spdMix = 0.6;
       s.spdMonoToAmp = 0.8;
       s.softClip = 0.7;
     }},
    {"passing stage and key follow", [](EngineShared& s) { s.spdKeyFollow = 2.0; }},
    {"mix flip",
     [](EngineShared& s) {
       s.spdMixFlip = 1;
       s.spdMix = 0.4;
     }},
    {"Eco with spread",
     [](EngineShared& s) {
       s.spdType = 1;
       s.spdMasterPoles = 3;
       s.spdPoleSpread = 0.5;
       s.speed = 0.3;
       s.spdReso = 0.5;
       s.spdMix = 1.0;
     }},
    {"SVF",
     [](EngineShared& s) {
       s.spdType = 2;
       s.spdMasterPoles = 2;
       s.speed = 0.2;
       s.spdMix = 1.0;
     }},
    {"303 braked",
     [](EngineShared& s) {
       s.spdType = 4;
       s.spdBrake = 1;
       s.spdMasterPoles = 4;
       s.speed = 0.4;
       s.spdReso = 0.7;
       s.spdMix = 1.0;
     }},
    {"Fav",
     [](EngineShared& s) {
       s.spdType = 5;
       s.spdMasterPoles = 2;
       s.speed = 0.1;
       s.spdMix = 0.8;
     }},
    {"Speed following the mono envelope",
     [](EngineShared& s) {
       s.spdFollowOwn = 0.3;
       s.speed = 0.5;
       s.spdMix = 1.0;
     }},
    {"gain computer listened to",
     [](EngineShared& s) {
       ModRoute r;
       // No source is needed: the law alone counts as listening and sets the gain computer going.
       r.sourceMask = 0;
       r.law = kLawMVURMS;
       s.modRoutes[3] = r;
       s.compThresh = 0.05;
       s.compTime = 0.02;
     }},
  };
  // The glide takes 112.5 blocks; with two to spare, cut to a whole number, that is 114. Blocks 41
  // to 154 are therefore left untouched, and 155 to 199 run after the glide has ended.
  constexpr int kBlocks = 200, kChangeAt = 40, kGlideBlocks = 0.15 * kRate / kBlock + 2;
  for (const Case& c : cases)
  {
    LoneChain each, steady;
    MasterBlockInputs inputs;
    inputs.coeff = 1.0 - std::exp(-1.0 / (0.01 * kRate));
    inputs.lastNote = 67;
    std::vector<double> mono(kBlock);
    // Refilled in place for each block and never resized, so the pointer stays good.
    inputs.monoEnv = mono.data();
    for (LoneChain* chain : {&each, &steady})
    {
      c.set(*chain->shared);
      chain->master->Reset(*chain->shared);
    }
    // Only this chain gets the route. The zero scale keeps its gain at the plain level, as in the
    // strip test's case of 0, so any difference comes from how the block is run.
    ModRoute velocity;
    velocity.sourceMask = 1u << kSrcVelocity;
    each.shared->modRoutes[46] = velocity;
    each.shared->stripModScale[kNumStrips - 1] = 0.0;
    for (int b = 0; b < kBlocks; ++b)
    {
      for (LoneChain* chain : {&each, &steady})
      {
        // Both chains change at the same block, so stage states that had drifted apart unseen
        // while steady would now show in the audio.
        if (b == kChangeAt) chain->shared->speed = chain->shared->speed * 0.25;
        // Touched every block outside the glide, which then runs to its end.
        if (b <= kChangeAt || b > kChangeAt + kGlideBlocks) chain->shared->BumpParamGeneration();
      }

      // Loud blocks reach the soft limit and the clip, quiet ones neither.
      const double level = b % 3 == 0 ? 2.5 : 0.3;
      std::vector<double> l(kBlock), r(kBlock), gl, gr;
      for (int i = 0; i < kBlock; ++i)
      {
        // Counted over the whole run, so the sines carry on across blocks. The two sides have
        // different rates, so swapped channels would not go unnoticed.
        const int t = b * kBlock + i;
        l[i] = level * std::sin(t * 0.05);
        r[i] = level * std::sin(t * 0.031 + 1.0);
        mono[i] = 0.5 + 0.5 * std::sin(t * 0.002);
      }
      // Copied before either chain runs, since Process overwrites its buffers.
      gl = l;
      gr = r;
      double* eachOuts[2] = {gl.data(), gr.data()};
      double* steadyOuts[2] = {l.data(), r.data()};
      each.master->Process(eachOuts, 2, kBlock, inputs, *each.shared);
      steady.master->Process(steadyOuts, 2, kBlock, inputs, *steady.shared);

      const MasterSection &a = *each.master, &s = *steady.master;
      for (int i = 0; i < kBlock; ++i)
      {
        ASSERT_TRUE(SameBits(gl[i], l[i]) && SameBits(gr[i], r[i])) << c.name << ", block " << b << ", sample " << i;
        ASSERT_TRUE(SameBits(a.compLevelBuf.Data()[i], s.compLevelBuf.Data()[i]) &&
                    SameBits(a.compGainBuf.Data()[i], s.compGainBuf.Data()[i]) &&
                    SameBits(a.sumBufR.Data()[i], s.sumBufR.Data()[i]) &&
                    SameBits(a.resoLevelBuf.Data()[i], s.resoLevelBuf.Data()[i]))
          << c.name << ", block " << b << ", sample " << i;
      }
      // Both chains' meters are emptied every block, so a mismatch is reported at the block where
      // it arose.
      for (int m = 0; m < MasterSection::kNumMeters; ++m)
        ASSERT_EQ(each.master->TakeMeter(m), steady.master->TakeMeter(m)) << c.name << ", block " << b;
    }
  }
}
} // namespace
