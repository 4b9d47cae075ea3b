// Frame sets of "Table" and "Morph" oscillators:
// - the time of one bake on one core (best and median of several bakes);
// - how long after a preset load six oscillators play their own frames,
//   with the baker pumped every 20 ms as by the idle timer: the first load
//   in the process and a third one;
// - the resident memory the frame sets of one and two instances hold.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "engine/FrameSetMemory.h"
#include "engine/MorphBaker.h"
#include "engine/MorphWave.h"
#include "engine/TableWave.h"

namespace
{
constexpr int kRuns = 9;

double ThreadCpuMs() { return benchprocess::ThreadCpuSeconds() * 1e3; }

template <typename Bake>
void Report(const char* name, Bake bake)
{
  std::vector<FrameSample> frames(kMorphFrameSetValues);
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run)
  {
    const double start = ThreadCpuMs();
    bake(frames.data());
    ms.push_back(ThreadCpuMs() - start);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s best %7.2f ms  median %7.2f ms\n", name, ms.front(), ms[ms.size() / 2]);
}

// The shape records of one instance: six table shapes or six morph shapes,
// all different or all the same.
struct Shapes
{
  float table[kNumOscs][kTableRecordSize];
  float first[kNumOscs][kMorphRecordSize];
  float last[kNumOscs][kMorphRecordSize];

  explicit Shapes(bool different)
  {
    for (int k = 0; k < kNumOscs; ++k)
    {
      const float d = different ? 0.01f * k : 0.0f;
      std::copy_n(kTableWaveEndSet, kTableRecordSize, table[k]);
      table[k][0] = 0.15f + d; // the crest moves
      const float morph[kMorphRecordSize] = {0.0f, 0.02f + d, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 0.4f};
      std::copy_n(morph, kMorphRecordSize, first[k]);
      std::copy_n(morph, kMorphRecordSize, last[k]);
      last[k][kMorphRoundnessSlot] = 1.5f;
    }
  }
};

// Marks all six oscillators dirty and pumps every 20 ms until every one plays
// new frames (shapes new to it); returns the wall-clock milliseconds that took.
double LoadAndWait(EngineShared& shared, MorphBaker& baker)
{
  using Clock = std::chrono::steady_clock;
  const FrameSample* before[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k) before[k] = shared.morphFrames[k].load();
  const auto start = Clock::now();
  for (int k = 0; k < kNumOscs; ++k) baker.MarkOscMorphDirty(k);
  auto nextPump = start;
  for (;;)
  {
    if (Clock::now() >= nextPump)
    {
      baker.Pump();
      nextPump += std::chrono::milliseconds(20);
    }
    shared.blockEpoch.fetch_add(1); // the audio thread's blocks
    bool all = true;
    for (int k = 0; k < kNumOscs; ++k)
    {
      const FrameSample* now = shared.morphFrames[k].load();
      all = all && now != nullptr && now != before[k];
    }
    if (all) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  while (baker.IsBaking()) // the bookkeeping of the last bakes
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    baker.Pump();
  }
  return ms;
}

// Lets the sets a load replaced go, as the idle timer does while the audio
// thread runs, so that their memory is kept for the next load.
void Settle(EngineShared& shared, MorphBaker& baker)
{
  for (int k = 0; k < 3; ++k)
  {
    shared.blockEpoch.fetch_add(1);
    baker.Pump();
  }
}

void ReportLoads()
{
  std::printf("Six oscillators after a preset load, pumped every 20 ms: frames in place after\n");
  std::printf("(the first load in the process, and a third load, of other shapes)\n");
  for (int mode : {MorphBaker::kWaveModeTable, MorphBaker::kWaveModeMorph})
    for (bool different : {true, false})
    {
      auto shared = std::make_unique<EngineShared>();
      for (auto& o : shared->osc) o.waveMode = mode;
      Shapes shapes(different);
      framesetmemory::ReleaseAll(); // the sets of the case before
      const double before = benchprocess::ResidentMegabytes();
      MorphBaker baker(*shared, shapes.table, shapes.first, shapes.last);
      const double ms = LoadAndWait(*shared, baker);
      const double one = benchprocess::ResidentMegabytes() - before;
      // A second instance with the same shapes shares the first one's sets.
      double two = 0;
      {
        auto sharedTwo = std::make_unique<EngineShared>();
        for (auto& o : sharedTwo->osc) o.waveMode = mode;
        MorphBaker second(*sharedTwo, shapes.table, shapes.first, shapes.last);
        LoadAndWait(*sharedTwo, second);
        two = benchprocess::ResidentMegabytes() - before;
      }
      // Then the first instance loads other shapes, twice: from the third
      // load on, bakes write into the memory the load before last held.
      double later = 0;
      for (int load = 0; load < 2; ++load)
      {
        for (int k = 0; k < kNumOscs; ++k)
        {
          shapes.table[k][0] += 0.005f;
          shapes.first[k][1] += 0.005f;
        }
        Settle(*shared, baker);
        later = LoadAndWait(*shared, baker);
      }
      std::printf(
        "%-5s %-9s shapes %7.1f ms, third load %7.1f ms; frame sets resident: one instance %6.1f MB, two %6.1f MB\n",
        mode == MorphBaker::kWaveModeTable ? "Table" : "Morph", different ? "different" : "identical", ms, later, one,
        two);
    }
}
} // namespace

int main()
{
  // A drawn table far from the end set (a saw-like ramp with a late trough).
  const TableHandles table = {0.1f,  0.9f, 0.55f, 0.8f,  -0.7f, 0.02f, 0.4f,  0.06f, 0.8f,  0.2f, 1.0f,
                              0.45f, 0.2f, 0.6f,  -0.3f, 0.7f,  -0.9f, 0.85f, -0.9f, 0.95f, -0.3f};
  const MorphPoints pulse = {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 0.3f};
  const MorphPoints square = {0.0f, 0.0f, 0.02f, 0.48f, 0.5f, 0.5f, 0.52f, 0.98f, 1.0f, 1.0f, 0.0f};
  const MorphPoints blurred = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.6f};
  const MorphPoints widest = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 2.0f};
  const MorphPoints widestPulse = {0.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.5f, 0.55f, 0.8f, 0.85f, 1.0f, 2.0f};

  // Memory first, while the heap holds nothing freed that could be reused.
  ReportLoads();
  std::printf("\nFrame-set bake, 1024 frames of 4096 points, one thread\n");
  Report("Table (drawn shape to end set)", [&](FrameSample* f) { BuildMorphFramesTable(f, table); });
  Report("Table (the end set itself)", [&](FrameSample* f) { BuildMorphFramesTable(f, kTableWaveEndSet); });
  Report("Morph (pulse to square)", [&](FrameSample* f) { BuildMorphFramesMorph(f, pulse, square); });
  Report("Morph (rounded to blurred)", [&](FrameSample* f) { BuildMorphFramesMorph(f, pulse, blurred); });
  // A shape to itself repeats one frame; a moving one blurs every frame.
  Report("Morph (widest blur)", [&](FrameSample* f) { BuildMorphFramesMorph(f, widest, widest); });
  Report("Morph (widest blur, shape moving)", [&](FrameSample* f) { BuildMorphFramesMorph(f, widest, widestPulse); });
  return 0;
}
