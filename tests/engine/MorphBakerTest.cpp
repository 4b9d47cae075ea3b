#include "engine/MorphBaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/FrameSetMemory.h"
#include "engine/WaveFrames.h"

namespace
{
// The plug-in side of the baker: handle records, wave modes and a pump that
// runs until the bake in progress is installed.
class MorphBakerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    shared = std::make_unique<EngineShared>();
    for (int k = 0; k < kNumOscs; ++k)
    {
      std::copy_n(kTableWaveEndSet, kTableRecordSize, tableHandles[k]);
      SetMorph(k, 0.01f * (k + 1), 0.0f);
    }
  }

  void MakeBaker() { baker = std::make_unique<MorphBaker>(*shared, tableHandles, morphFirst, morphLast); }

  // A sharp morph shape whose rise starts at x1 (and stays put in the last shape).
  void SetMorph(int osc, float x1, float roundness)
  {
    const float first[kMorphRecordSize] = {0.0f,   x1,    0.125f, 0.25f, 0.375f,   0.5f,
                                           0.625f, 0.75f, 0.875f, 1.0f,  roundness};
    std::copy_n(first, kMorphRecordSize, morphFirst[osc]);
    std::copy_n(first, kMorphRecordSize, morphLast[osc]);
  }

  void SetMode(int osc, int mode) { shared->osc[osc].waveMode = mode; }

  // Pumps until nothing is baking; the audio thread's blocks are simulated
  // by bumping the epoch when asked.
  void PumpUntilIdle(bool audioRuns = true)
  {
    baker->Pump();
    while (baker->IsBaking())
    {
      std::this_thread::yield();
      if (audioRuns) shared->blockEpoch.fetch_add(1);
      baker->Pump();
    }
  }

  std::unique_ptr<EngineShared> shared;
  float tableHandles[kNumOscs][kTableRecordSize] = {};
  float morphFirst[kNumOscs][kMorphRecordSize] = {};
  float morphLast[kNumOscs][kMorphRecordSize] = {};
  std::unique_ptr<MorphBaker> baker;
};

TEST_F(MorphBakerTest, TableBakeReachesTheVoicesByPointer)
{
  MakeBaker();
  tableHandles[0][1] = 0.5f;
  SetMode(0, MorphBaker::kWaveModeTable);
  EXPECT_EQ(shared->morphFrames[0].load(), nullptr);
  baker->MarkOscMorphDirty(0);
  baker->Pump();
  EXPECT_TRUE(baker->IsBaking());
  EXPECT_FALSE(baker->IsDirty(0));
  EXPECT_EQ(shared->morphFrames[0].load(), nullptr); // nothing half-baked shows
  PumpUntilIdle();

  const FrameSample* frames = shared->morphFrames[0].load();
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames, baker->LiveFrames(0));
  std::vector<double> expected(kWaveFrameLength);
  BuildTableWave(tableHandles[0], expected.data());
  for (int n = 0; n < kWaveFrameLength; ++n) ASSERT_EQ(frames[n], static_cast<FrameSample>(expected[n])) << n;
  EXPECT_EQ(frames[size_t(1023) * kWaveFrameLength + 1 + 1024], 1.0f); // the end set's crest
}

TEST_F(MorphBakerTest, SineAndSpaceOscillatorsAreSkippedAndLetTheirFramesGo)
{
  MakeBaker();
  SetMode(0, 0);
  SetMode(1, 3);
  SetMode(2, MorphBaker::kWaveModeMorph);
  for (int k : {0, 1, 2}) baker->MarkOscMorphDirty(k);
  baker->MarkOscMorphDirty(6);  // ignored
  baker->MarkOscMorphDirty(-1); // ignored
  baker->Pump();
  EXPECT_FALSE(baker->IsDirty(0));
  EXPECT_FALSE(baker->IsDirty(1));
  PumpUntilIdle();
  EXPECT_EQ(shared->morphFrames[0].load(), nullptr);
  EXPECT_EQ(shared->morphFrames[1].load(), nullptr);
  ASSERT_NE(shared->morphFrames[2].load(), nullptr);

  // Back to Sine: the set leaves the voices, then the process, once no block can read it.
  const int liveBefore = FrameSetCache::Shared().LiveCount();
  SetMode(2, 0);
  baker->MarkOscMorphDirty(2);
  baker->Pump();
  EXPECT_EQ(shared->morphFrames[2].load(), nullptr);
  EXPECT_EQ(FrameSetCache::Shared().LiveCount(), liveBefore);
  shared->blockEpoch.fetch_add(1);
  baker->Pump();
  EXPECT_EQ(FrameSetCache::Shared().LiveCount(), liveBefore - 1);
}

TEST_F(MorphBakerTest, AllDirtyOscillatorsBakeAtOnceAndEqualShapesShareASet)
{
  MakeBaker();
  for (int k = 0; k < kNumOscs; ++k)
  {
    SetMode(k, MorphBaker::kWaveModeMorph);
    if (k >= 4) SetMorph(k, 0.05f, 0.0f); // oscillators 5 and 6 alike
    baker->MarkOscMorphDirty(k);
  }
  baker->Pump();
  for (int k = 0; k < kNumOscs; ++k) EXPECT_FALSE(baker->IsDirty(k)) << k; // every bake started
  PumpUntilIdle();
  for (int k = 0; k < kNumOscs; ++k)
  {
    // Each frame set starts from its own shape: flat until x1.
    const FrameSample* f = shared->morphFrames[k].load();
    ASSERT_NE(f, nullptr);
    const int riseStart = static_cast<int>((k >= 4 ? 0.05f : 0.01f * (k + 1)) * kWavePoints);
    EXPECT_EQ(f[1 + riseStart], 0.0f) << k;
    EXPECT_GT(f[1 + riseStart + 8], 0.0f) << k;
  }
  EXPECT_EQ(shared->morphFrames[4].load(), shared->morphFrames[5].load());

  // A second instance with the same shape bakes nothing and plays the same set.
  EngineShared other;
  MorphBaker second(other, tableHandles, morphFirst, morphLast);
  other.osc[0].waveMode = MorphBaker::kWaveModeMorph;
  second.MarkOscMorphDirty(0);
  second.Pump();
  EXPECT_FALSE(second.IsBaking());
  EXPECT_EQ(other.morphFrames[0].load(), shared->morphFrames[0].load());
}

TEST_F(MorphBakerTest, ReplacedSetWaitsForAPumpAndACompletedBlock)
{
  MakeBaker();
  SetMode(0, MorphBaker::kWaveModeMorph);
  SetMorph(0, 0.0625f, 0.0f);
  baker->MarkOscMorphDirty(0);
  PumpUntilIdle();
  const FrameSample* first = shared->morphFrames[0].load();

  // A second bake of the same oscillator while the audio thread is stalled
  // inside a block.
  SetMorph(0, 0.03125f, 0.25f);
  baker->MarkOscMorphDirty(0);
  PumpUntilIdle(false);
  EXPECT_NE(shared->morphFrames[0].load(), first);
  EXPECT_EQ(baker->RetiredCount(), 1);
  for (int i = 0; i < 5; ++i) baker->Pump(); // many ticks, but no block ended
  EXPECT_EQ(baker->RetiredCount(), 1);

  shared->blockEpoch.fetch_add(1); // the block that might have read it ends
  baker->Pump();
  EXPECT_EQ(baker->RetiredCount(), 0);
  // Its memory is kept for the next bake, until the last instance closes.
  EXPECT_EQ(framesetmemory::KeptCount(), 1);
  SetMorph(0, 0.05f, 0.0f);
  baker->MarkOscMorphDirty(0);
  PumpUntilIdle();
  EXPECT_EQ(shared->morphFrames[0].load(), first);
  EXPECT_EQ(framesetmemory::KeptCount(), 0);
  baker.reset();
  EXPECT_EQ(framesetmemory::KeptCount(), 0);
}

TEST_F(MorphBakerTest, EditDuringABakeBakesAgainAfterInstalling)
{
  MakeBaker();
  SetMode(0, MorphBaker::kWaveModeMorph);
  SetMorph(0, 0.1f, 0.0f);
  baker->MarkOscMorphDirty(0);
  baker->Pump();
  ASSERT_TRUE(baker->IsBaking());
  SetMorph(0, 0.03125f, 0.0f);
  baker->MarkOscMorphDirty(0);
  EXPECT_TRUE(baker->IsDirty(0));
  // The pump that installs the first bake starts the second.
  while (!shared->morphFrames[0].load())
  {
    std::this_thread::yield();
    baker->Pump();
  }
  const FrameSample* firstBake = shared->morphFrames[0].load();
  EXPECT_EQ(firstBake[1 + 256], 0.0f); // the old shape: flat until x = 0.1
  EXPECT_TRUE(baker->IsBaking());
  PumpUntilIdle();
  EXPECT_GT(shared->morphFrames[0].load()[1 + 256], 0.0f); // the edit
}

TEST_F(MorphBakerTest, BakeNowInstallsEverythingBeforeReturning)
{
  MakeBaker();
  SetMode(0, MorphBaker::kWaveModeTable);
  SetMode(1, MorphBaker::kWaveModeMorph);
  SetMorph(1, 0.2f, 0.5f);
  tableHandles[0][1] = 0.25f;
  for (int k : {0, 1}) baker->MarkOscMorphDirty(k);
  EXPECT_TRUE(baker->HasPendingWork());
  baker->BakeNow();
  EXPECT_FALSE(baker->HasPendingWork());
  EXPECT_NE(shared->morphFrames[0].load(), nullptr);
  EXPECT_NE(shared->morphFrames[1].load(), nullptr);
}

TEST_F(MorphBakerTest, DestroyingDuringABakeJoinsIt)
{
  MakeBaker();
  SetMode(0, MorphBaker::kWaveModeTable);
  tableHandles[0][3] = 0.6f;
  baker->MarkOscMorphDirty(0);
  baker->Pump();
  ASSERT_TRUE(baker->IsBaking());
  baker.reset();
  EXPECT_EQ(shared->morphFrames[0].load(), nullptr);
}

// Edit, bake and play at once: the task thread edits and pumps, the baker
// bakes, and an audio thread reads whatever set is live in blocks that last
// several idle ticks and hand-overs (a host with long blocks). A buffer reused while a block
// still reads it is a data race here, and shows as a set that changes under
// the reader.
TEST_F(MorphBakerTest, EditBakeAndPlayAtOnce)
{
  MakeBaker();
  SetMode(0, MorphBaker::kWaveModeMorph);
  SetMode(1, MorphBaker::kWaveModeMorph);
  std::atomic<bool> stop{false};
  std::atomic<int> pumps{0};
  std::atomic<int> installs{0};
  std::atomic<int> blocks{0};
  std::atomic<int> changedUnderReader{0};
  auto readSet = [](const FrameSample* frames) {
    double sum = 0;
    for (int frame = 0; frame < kMorphFrameCount; frame += 97)
      for (int j = 0; j < kWaveFrameLength; j += 61) sum += frames[size_t(frame) * kWaveFrameLength + j];
    return sum;
  };
  std::thread audio([&] {
    while (!stop.load())
    {
      const FrameSample* frames[2] = {shared->morphFrames[0].load(), shared->morphFrames[1].load()}; // once per block
      double before[2] = {0, 0};
      for (int k : {0, 1})
        if (frames[k]) before[k] = readSet(frames[k]);
      // Until two more sets were handed over, or a bounded number of ticks
      // when the pool waits for this very block to end.
      const int startInstalls = installs.load();
      const int startPumps = pumps.load();
      while (!stop.load() && installs.load() < startInstalls + 2 && pumps.load() < startPumps + 2000)
        std::this_thread::yield();
      for (int k : {0, 1})
        if (frames[k] && readSet(frames[k]) != before[k]) changedUnderReader.fetch_add(1);
      shared->blockEpoch.fetch_add(1);
      blocks.fetch_add(1);
    }
  });

  const FrameSample* last[2] = {nullptr, nullptr};
  for (int round = 0; installs.load() < 8; ++round)
  {
    const int osc = round % 2;
    SetMorph(osc, 0.01f + 0.001f * (round % 50), (round % 3) * 0.5f);
    baker->MarkOscMorphDirty(osc);
    baker->Pump();
    pumps.fetch_add(1);
    for (int k : {0, 1})
    {
      const FrameSample* now = shared->morphFrames[k].load();
      if (now != last[k]) installs.fetch_add(1);
      last[k] = now;
    }
    std::this_thread::yield();
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(changedUnderReader.load(), 0);
  baker.reset(); // possibly in the middle of a bake
}
} // namespace

namespace
{
// A bake in parts side by side gives the frames of one bake in one run: the
// same for Morph, the same roots (to far below single precision) for Table,
// whose parts start their roots afresh.
TEST(FrameSetBake, PartsSideBySideGiveTheFramesOfOneRun)
{
  TableHandles drawn;
  std::copy_n(kTableWaveEndSet, kTableRecordSize, drawn);
  drawn[0] = 0.4f;
  drawn[1] = 0.5f;
  drawn[14] = 0.2f;
  const MorphPoints first = {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 0.3f};
  const MorphPoints last = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.8f};
  for (const FrameSetKey& key : {FrameSetKey::ForTable(drawn), FrameSetKey::ForMorph(first, last)})
  {
    FrameSet whole, parts;
    ASSERT_TRUE(whole.Valid() && parts.Valid());
    whole.Bake(key);
    parts.BakeInParts(key);
    double worst = 0;
    for (size_t n = 0; n < kMorphFrameSetValues; ++n)
      worst = std::max(worst, std::fabs(double(whole.Data()[n]) - parts.Data()[n]));
    if (key.mode == 2)
      EXPECT_EQ(worst, 0.0);
    else
      EXPECT_LE(worst, 1e-7);
  }
}
} // namespace
