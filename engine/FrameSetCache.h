#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/MorphWave.h"
#include "engine/TableWave.h"
#include "engine/WaveFrames.h"

// What a frame set is baked from: the wave mode and the shape records. Two
// oscillators (of any instance) with equal keys play the same frames.
struct FrameSetKey
{
  int mode = 0; // 1 "Table", 2 "Morph"
  // The table handles, or the first morph shape then the last one's ten
  // positions, its roundness kept apart.
  float shape[kTableRecordSize] = {};
  float lastRoundness = 0;

  static FrameSetKey ForTable(const TableHandles& handles);
  static FrameSetKey ForMorph(const MorphPoints& first, const MorphPoints& last);
  bool operator==(const FrameSetKey& other) const;
};

// One baked frame set, 1024 x 4099 single-precision values.
class FrameSet
{
public:
  FrameSet();
  ~FrameSet();
  FrameSet(const FrameSet&) = delete;
  FrameSet& operator=(const FrameSet&) = delete;

  bool Valid() const { return mData != nullptr; }
  FrameSample* Data() { return mData; }
  const FrameSample* Data() const { return mData; }
  // Bakes the frames of key (on the calling thread); stops early once cancel is set.
  void Bake(const FrameSetKey& key, const std::atomic<bool>* cancel = nullptr);
  // The same in kBakeParts runs of frames side by side, all but the first on
  // helper threads it waits for.
  void BakeInParts(const FrameSetKey& key, const std::atomic<bool>* cancel = nullptr);
  static constexpr int kBakeParts = 2;

private:
  void BakeFrames(const FrameSetKey& key, const std::atomic<bool>* cancel, int from, int to);

  FrameSample* mData = nullptr;
};

using FrameSetRef = std::shared_ptr<const FrameSet>;

// The process-wide table of baked frame sets by key. It only remembers sets:
// each is freed when its last holder lets it go. Any thread but the audio
// thread.
class FrameSetCache
{
public:
  static FrameSetCache& Shared();

  // The set held for key, or null.
  FrameSetRef Find(const FrameSetKey& key);
  // Offers a freshly baked set: returns the set already held for its key
  // (the offer is dropped) or the offer, now held.
  FrameSetRef Offer(const FrameSetKey& key, FrameSetRef baked);
  // Sets currently alive (for tests and figures).
  int LiveCount();

private:
  void Prune();

  std::mutex mMutex;
  std::vector<std::pair<FrameSetKey, std::weak_ptr<const FrameSet>>> mEntries;
};
