#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/EngineShared.h"
#include "engine/FrameSetCache.h"
#include "engine/MorphWave.h"
#include "engine/TableWave.h"
#include "engine/WaveModes.h"

// Bakes the 1024-frame sets of "Table" and "Morph" oscillators in the
// background and hands them to the voices through EngineShared::morphFrames.
// Edits only mark an oscillator dirty; Pump, run by the idle handler, starts
// a bake for every dirty oscillator at once, each on two threads of its own
// (half of the frames each), so a preset load bakes all six side by side. A bake hands its frames to the
// voices the moment it ends; the next pump does the bookkeeping (the cache,
// letting replaced sets go). A shape already baked (by this instance or
// another) is shared through FrameSetCache instead of baked again, and
// oscillators with equal shapes share one bake.
//
// A replaced set is let go only after a later pump and after the audio
// thread has completed a block since the hand-over (EngineShared::blockEpoch),
// so no voice can still be reading it, however long the host's blocks are.
// Voices must load a morphFrames pointer afresh in every block.
class MorphBaker
{
public:
  static constexpr int kWaveModeTable = ::kWaveModeTable;
  static constexpr int kWaveModeMorph = ::kWaveModeMorph;

  using TableHandleSet = float[kNumOscs][kTableRecordSize];
  using MorphPointSet = float[kNumOscs][kMorphRecordSize];

  // The handle records stay owned by the caller and are read only by Pump.
  MorphBaker(EngineShared& shared, const TableHandleSet& tableHandles, const MorphPointSet& morphFirst,
             const MorphPointSet& morphLast);
  ~MorphBaker(); // stops and joins running bakes
  MorphBaker(const MorphBaker&) = delete;
  MorphBaker& operator=(const MorphBaker&) = delete;

  // Oscillator 0..5 needs new frames; other values are ignored. Any thread.
  void MarkOscMorphDirty(int osc);
  // One step of the idle handler.
  void Pump();
  // Offline rendering: bakes every dirty oscillator on the calling thread
  // and waits for bakes in flight, so the frames are in place on return.
  void BakeNow();
  // Something is dirty or baking (any thread).
  bool HasPendingWork() const;

  bool IsBaking() const { return mRunning.load(std::memory_order_acquire) > 0; }
  bool IsDirty(int osc) const;
  int RetiredCount() const { return static_cast<int>(mRetired.size()); }
  const FrameSample* LiveFrames(int osc) const;

private:
  struct Job
  {
    std::thread thread;
    std::atomic<bool> done{false};
    FrameSetKey key;
    std::shared_ptr<FrameSet> set;
    std::atomic<int> oscMask{0}; // the pump adds oscillators with the same shape
  };
  struct Retired
  {
    FrameSetRef set;
    int age = 0;
    uint64_t epoch = 0; // blockEpoch seen right after the hand-over
  };

  void PumpLocked(bool wait);
  void Install(int osc, FrameSetRef set);
  void RecycleRetired();
  FrameSetKey KeyOf(int osc, int mode) const;
  bool InJob(int osc) const;

  EngineShared& mShared;
  const TableHandleSet& mTableHandles;
  const MorphPointSet& mMorphFirst;
  const MorphPointSet& mMorphLast;

  std::mutex mMutex; // the task thread's pump against an offline render's BakeNow
  std::vector<Retired> mRetired;
  FrameSetRef mLive[kNumOscs];
  std::atomic<bool> mDirty[kNumOscs] = {};
  Job mJobs[kNumOscs];
  std::atomic<int> mRunning{0};
  std::atomic<bool> mCancel{false};
};
