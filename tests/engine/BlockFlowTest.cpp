/*
 * Follows the engine through mode changes, resets and blocks, reading its internal state more than
 * its sound. A test picks a mode through oversampleModeWanted and Reset, or through
 * ApplyOversampleMode directly, then queues notes and runs blocks. Snapshot and AllocationCounter
 * work as a pair: one shows that the buffers stayed where they were, the other that nothing else
 * was allocated on the way. The last test adds a second thread that writes parameters during the
 * blocks.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineFixture.h"

namespace
{
// Addresses are compared as well as capacities, so a buffer that was freed and allocated again at
// the same size still counts as a change if it moved.
struct BufferSnapshot
{
  std::vector<const double*> pointers;
  std::vector<int> capacities;

  bool operator==(const BufferSnapshot&) const = default;
};

BufferSnapshot Snapshot(const ZentarilDSP<double>& dsp)
{
  BufferSnapshot s;
  auto add = [&s](const BlockBuffer& b) {
    s.pointers.push_back(b.Data());
    s.capacities.push_back(b.Capacity());
  };
  add(dsp.monoEnvBuf);
  for (const BlockBuffer& b : dsp.modSourceBuf) add(b);
  add(dsp.master.sumBufL);
  add(dsp.master.sumBufR);
  add(dsp.master.compLevelBuf);
  add(dsp.master.compGainBuf);
  add(dsp.master.resoLevelBuf);
  s.pointers.push_back(dsp.master.resoDelayL.data());
  s.capacities.push_back(static_cast<int>(dsp.master.resoDelayL.capacity()));
  // The rate differs between modes, so the product is recorded: the host block limit times the
  // rate has to come out the same in each mode.
  s.capacities.push_back(dsp.overSampler.MaxBlockSize() * dsp.overSampler.GetRate());
  return s;
}

ModRoute ControllerRoute()
{
  ModRoute r;
  r.sourceMask = 1 << 2;
  return r;
}
} // namespace

TEST_F(EngineFixture, OversampleModesRunAtTheirRates)
{
  // The times outlast the mode changes below because Reset runs the fixture's rateCallback, which
  // applies them again at the new rate.
  SetTimes(5.0, 5.0, 5.0);
  const int factors[5] = {1, 2, 4, 8, 16};
  for (int mode = 0; mode <= 4; ++mode)
  {
    SCOPED_TRACE(mode);
    dsp->oversampleModeWanted = mode;
    dsp->Reset(kRate, kMaxBlock);
    const double runRate = kRate * factors[mode];
    EXPECT_EQ(dsp->oversampleFactor, factors[mode]);
    EXPECT_EQ(dsp->synth.GetSampleRate(), runRate);
    // The synth's block covers 32 host samples in each mode, so its length in run-rate samples
    // grows with the factor, up to 512 at 16x.
    EXPECT_EQ(dsp->synth.GetBlockSize(), 32 * factors[mode]);
    EXPECT_EQ(dsp->overSampler.GetRate(), factors[mode]);
    EXPECT_EQ(dsp->monoEnv.rate, runRate);
    EXPECT_EQ(dsp->GetVoice(7)->rate, runRate);
    EXPECT_EQ(dsp->GetVoice(7)->paramSmoothLength, static_cast<int>(0.15 * runRate));
    // Both coefficients have a time constant of 10 ms. At 48 kHz that is 480 samples, giving about
    // 0.0021; a higher run rate needs a smaller step per sample for the same time.
    EXPECT_DOUBLE_EQ(dsp->smoothCoeff, 1.0 - std::exp(-1.0 / (0.01 * runRate)));
    EXPECT_DOUBLE_EQ(dsp->smoothCoeffBase, 1.0 - std::exp(-1.0 / (0.01 * kRate)));
    EXPECT_EQ(dsp->master.resoDelayL.size(), static_cast<size_t>(MasterSection::DelayLengthForRate(runRate)));

    // 5 ms of attack and 5 ms of decay: 10 ms at the host rate whatever the factor.
    NoteOn(60, 127);
    Run(kMaxBlock); // 5.3 ms
    auto* v = dsp->GetVoice(0);
    EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kDecay);
    // The published count is in run-rate samples: 256 frames at 16x make 4096.
    EXPECT_EQ(dsp->shared.monoEnvCount, kMaxBlock * factors[mode]);
    // The second block brings the total to 10.7 ms, just past the 10 ms of attack and decay.
    Run(kMaxBlock);
    EXPECT_EQ(v->envs[0].stage, LUTEnvelope<double>::kSustain);
    // The sample loop does not sound yet.
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](double x) { return x == 0.0; }));
  }
}

TEST_F(EngineFixture, DelayLineLengths)
{
  EXPECT_EQ(MasterSection::DelayLengthForRate(44100.0), 4096);
  EXPECT_EQ(MasterSection::DelayLengthForRate(44100.0 * 16), 65536);
  dsp->oversampleModeWanted = 4;
  dsp->Reset(48000.0, kMaxBlock);
  EXPECT_EQ(dsp->synth.GetBlockSize(), 512);
  EXPECT_EQ(dsp->master.resoDelayL.size(), 65536u);
  // The mask is the length minus one, which wraps an index with a single AND only because the
  // length is a power of two.
  EXPECT_EQ(dsp->master.resoMask, 65535);
}

TEST(AllocationCounter, SeesAllocations)
{
  zentest::AllocationCounter count;
  auto v = std::make_unique<std::vector<int>>(10);
  // One allocation is for the vector object and one for its ten ints.
  EXPECT_EQ(count.Allocations(), 2);
}

TEST_F(EngineFixture, ResetPresizesSoBlocksNeverAllocate)
{
  dsp->shared.modRoutes[0] = ControllerRoute(); // smoothers on
  const BufferSnapshot afterActivation = Snapshot(*dsp);
  // The order jumps up and down and comes back to 0 and 4, so growing, shrinking and repeated
  // modes are all covered.
  for (int mode : {0, 4, 2, 1, 3, 4, 0})
  {
    SCOPED_TRACE(mode);
    NoteOn(60);
    NoteOn(64, 90, 7);
    zentest::AllocationCounter count;
    // A posted Oversample change: the audio thread resets and runs blocks.
    dsp->oversampleModeWanted = mode;
    dsp->Reset(kRate, kMaxBlock);
    NoteOn(67);
    Run(kMaxBlock);
    // Blocks of 1 and 253 frames are no multiple of 32, so partial synth blocks run under the
    // counter too.
    Run(1);
    Run(kMaxBlock - 3);
    NoteOff(60);
    Run(kMaxBlock);
    dsp->ApplyOversampleMode((mode + 1) % 5);
    Run(kMaxBlock);
    // The count has to be read before Snapshot is called, since the snapshot's own vectors
    // allocate on this thread.
    EXPECT_EQ(count.Allocations(), 0);
    EXPECT_EQ(Snapshot(*dsp), afterActivation);
  }
}

TEST_F(EngineFixture, EmptyBlockPublishesZeroCounts)
{
  dsp->shared.modRoutes[0] = ControllerRoute();
  Run(8);
  EXPECT_EQ(dsp->shared.monoEnvCount, 8);
  // Calls the body directly with no frames. The 8 left by the block before must be replaced by 0,
  // or a reader would take old samples for new ones.
  dsp->ProcessBlockBody(outs, 2, 0, dsp->smoothCoeffBase);
  EXPECT_EQ(dsp->shared.monoEnvCount, 0);
  EXPECT_EQ(dsp->shared.modSourceCount, 0);
}

TEST_F(EngineFixture, AnalysisOfThePreviousBlockIsPublished)
{
  Run(16);
  // The first block sees nothing yet; afterwards the previous block's sums.
  dsp->master.PublishAnalysis(dsp->shared.masterAnalysisOut);
  EXPECT_EQ(dsp->shared.masterAnalysisOut.sumCount, 16);
  EXPECT_NE(dsp->shared.masterAnalysisOut.sumL, nullptr);
  dsp->Reset(kRate, kMaxBlock);
  dsp->master.PublishAnalysis(dsp->shared.masterAnalysisOut);
  // After a Reset there is no previous block, so the pointer goes back to null along with the zero
  // count.
  EXPECT_EQ(dsp->shared.masterAnalysisOut.sumL, nullptr);
  EXPECT_EQ(dsp->shared.masterAnalysisOut.analysisCount, 0);
}

TEST_F(EngineFixture, RateCallbackRunsOnEveryModeChange)
{
  int calls = 0;
  // This takes the place of the fixture's callback, so stage times are not applied again in this
  // test.
  dsp->rateCallback = [&calls] { ++calls; };
  dsp->ApplyOversampleMode(3);
  dsp->Reset(kRate, kMaxBlock);
  EXPECT_EQ(calls, 2);
  // A mode outside 0..4 runs at 4x without the oversampler.
  dsp->ApplyOversampleMode(9);
  EXPECT_EQ(dsp->oversampleFactor, 4);
  EXPECT_EQ(dsp->overSampler.GetOverSampling(), iplug::kNone);
}

TEST_F(EngineFixture, SpeedPowerTables)
{
  dsp->RebuildSpdPowerLUT(2.0);
  EXPECT_EQ(dsp->spdPowerBuiltFor, 2.0);
  EXPECT_DOUBLE_EQ(dsp->spdPowerLut[0][2], 0.0);    // x = 1
  EXPECT_DOUBLE_EQ(dsp->spdPowerLut[0][8193], 1.0); // x = 0
  // Entries 2 to 8193 run from x = 1 down to x = 0 in 8191 steps; entry 100 is x = 1 - 98 / 8191,
  // about 0.988. The second table uses the reciprocal power, here a square root.
  const double x = 1.0 - (100 - 2) / 8191.0;
  EXPECT_DOUBLE_EQ(dsp->spdPowerLut[1][100], 1.0 - std::sqrt(x));
  // A planted value that a rebuild would overwrite, so finding it afterwards proves that the table
  // was left alone.
  dsp->spdPowerLut[0][2] = 42.0;
  dsp->RebuildSpdPowerLUT(1.0); // kept through 1
  dsp->RebuildSpdPowerLUT(2.0); // and not rebuilt for the same power
  EXPECT_EQ(dsp->spdPowerLut[0][2], 42.0);
}

// Parameter changes arrive from other threads while blocks run; under the
// thread sanitizer this shows the hand-over is race-free.
TEST_F(EngineFixture, EngineValuesChangeWhileBlocksRun)
{
  std::atomic<bool> stop{false};
  std::thread writer([this, &stop] {
    for (int n = 0; !stop.load(); ++n)
    {
      dsp->SetEnvStage(n % kNumOscs, n % 2 ? 0 : 3, 1.0 + n % 50);
      dsp->SetMonoEnvStage(1, 2.0 + n % 7);
      dsp->shared.osc[n % kNumOscs].sine = (n % 100) / 100.0;
      ModRoute r;
      r.sourceMask = static_cast<uint16_t>(n & 0x7FF);
      r.law = static_cast<uint8_t>(n % 19);
      dsp->shared.modRoutes[n % kNumModRoutes] = r;
      dsp->shared.BumpParamGeneration();
    }
  });
  for (int b = 0; b < 200; ++b)
  {
    if (b % 10 == 0) NoteOn(40 + b % 40);
    // Releases the key pressed five blocks earlier: block 10 starts key 50 and block 15 ends it.
    if (b % 10 == 5) NoteOff(40 + (b - 5) % 40);
    Run(64);
  }
  // The flag must be set before the join, because the writer loops until it sees it.
  stop = true;
  writer.join();
  SUCCEED();
}
