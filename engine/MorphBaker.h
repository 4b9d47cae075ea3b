#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/EngineShared.h"
#include "engine/MorphWave.h"
#include "engine/TableWave.h"

// Bakes the 1024-frame sets of "Table" and "Morph" oscillators on one
// background thread per instance and hands them to the voices through
// EngineShared::morphFrames. Edits only mark an oscillator dirty; Pump, run
// by the idle handler, installs a finished bake, recycles buffers and starts
// the next bake. Everything but the bake itself runs on one thread (the task
// thread); the baker thread reads only its snapshot and writes only its
// buffer.
//
// Frame buffers come from a pool allocated once. A replaced buffer is reused
// only after a later pump and after the audio thread has completed a block
// since the hand-over (EngineShared::blockEpoch), so no voice can still be
// reading it, however long the host's blocks are. Voices must load a
// morphFrames pointer afresh in every block.
class MorphBaker
{
public:
  static constexpr int kPoolSize = 7;
  static constexpr int kWaveModeTable = 1;
  static constexpr int kWaveModeMorph = 2;

  using TableHandleSet = float[kNumOscs][kTableRecordSize];
  using MorphPointSet = float[kNumOscs][kMorphRecordSize];

  // The handle records stay owned by the caller and are read only by Pump.
  MorphBaker(EngineShared& shared, const TableHandleSet& tableHandles, const MorphPointSet& morphFirst,
             const MorphPointSet& morphLast, int poolSize = kPoolSize);
  ~MorphBaker(); // stops and joins a running bake, then frees the pool
  MorphBaker(const MorphBaker&) = delete;
  MorphBaker& operator=(const MorphBaker&) = delete;

  // Oscillator 0..5 needs new frames; other values are ignored.
  void MarkOscMorphDirty(int osc);
  // Allocates the pool unless done already; a buffer that cannot be
  // allocated is missing from it. Returns the number of buffers held.
  int EnsureMorphPool();
  // One step of the idle handler.
  void Pump();

  bool IsBaking() const { return mBakeOsc >= 0; }
  int BakingOsc() const { return mBakeOsc; }
  bool IsDirty(int osc) const;
  int FreeBufferCount() const { return static_cast<int>(mFree.size()); }
  int RetiredBufferCount() const { return static_cast<int>(mRetired.size()); }
  const double* LiveFrames(int osc) const;

private:
  struct Retired
  {
    double* buffer = nullptr;
    int age = 0;
    uint64_t epoch = 0; // blockEpoch seen right after the hand-over
  };

  void InstallFinishedBake();
  void RecycleRetired();
  int NextDirtyOsc();
  void StartBake(int osc, int mode);
  void Bake();

  EngineShared& mShared;
  const TableHandleSet& mTableHandles;
  const MorphPointSet& mMorphFirst;
  const MorphPointSet& mMorphLast;
  const int mPoolSize;

  std::vector<double*> mPool;
  std::vector<double*> mFree;
  std::vector<Retired> mRetired;
  bool mPoolTried = false;
  double* mLive[kNumOscs] = {};
  std::atomic<bool> mDirty[kNumOscs] = {};

  // The bake in progress.
  std::thread mThread;
  std::atomic<bool> mDone{false};
  std::atomic<bool> mCancel{false};
  int mBakeOsc = -1;
  int mBakeMode = 0;
  double* mBakeBuffer = nullptr;
  TableHandles mTableSnapshot = {};
  MorphPoints mFirstSnapshot = {};
  MorphPoints mLastSnapshot = {};
};
