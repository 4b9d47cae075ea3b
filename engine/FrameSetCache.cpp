/*
 * Turns a wave's shape values into a key, bakes the frames that key describes, and shares finished
 * sets by key. The order of use is Find, then on a miss a bake into a new FrameSet, then Offer,
 * whose result replaces the caller's own set. Baking runs outside the cache's mutex, which guards
 * only the entry list, so a long bake holds up no lookup.
 */
#include "engine/FrameSetCache.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/FrameSetMemory.h"

FrameSetKey FrameSetKey::ForTable(const TableHandles& handles)
{
  FrameSetKey key;
  key.mode = 1;
  std::copy_n(handles, kTableRecordSize, key.shape);
  return key;
}

FrameSetKey FrameSetKey::ForMorph(const MorphPoints& first, const MorphPoints& last)
{
  // The two morph records may exceed shape by one value at most, the one lastRoundness carries; a
  // longer record would lose values from the key.
  static_assert(2 * kMorphRecordSize <= kTableRecordSize + 1);
  FrameSetKey key;
  key.mode = 2;
  std::copy_n(first, kMorphRecordSize, key.shape);
  std::copy_n(last, kTableRecordSize - kMorphRecordSize, key.shape + kMorphRecordSize);
  key.lastRoundness = last[kMorphRoundnessSlot];
  return key;
}

bool FrameSetKey::operator==(const FrameSetKey& other) const
{
  // Bit for bit: the bake reads exactly these values.
  return mode == other.mode && std::memcmp(shape, other.shape, sizeof shape) == 0 &&
         std::memcmp(&lastRoundness, &other.lastRoundness, sizeof lastRoundness) == 0;
}

// Plain pages: asked for huge ones, the system may first spend tens of
// milliseconds compacting memory, on a preset load of all times.
FrameSet::FrameSet() : mData(framesetmemory::Take()) {}

FrameSet::~FrameSet() { framesetmemory::Give(mData); }

void FrameSet::Bake(const FrameSetKey& key, const std::atomic<bool>* cancel)
{
  BakeFrames(key, cancel, 0, kMorphFrameCount);
}

void FrameSet::BakeInParts(const FrameSetKey& key, const std::atomic<bool>* cancel)
{
  // The frames are independent: helpers bake all parts but the first (each
  // part's first frame starts the Table roots afresh). A part without a
  // thread now stays with this one.
  std::thread helpers[kBakeParts - 1];
  int from = kMorphFrameCount;
  for (int part = kBakeParts - 1; part >= 1; --part)
  {
    const int first = part * kMorphFrameCount / kBakeParts;
    try
    {
      helpers[part - 1] = std::thread([this, &key, cancel, first, from] { BakeFrames(key, cancel, first, from); });
      // Lowered only once the thread has started, so the caller's range still covers whatever no
      // helper took. With 1024 frames and two parts the helper bakes 512 to 1023 and the caller 0
      // to 511; if the start fails, from stays 1024 and the caller bakes them all.
      from = first;
    }
    catch (const std::system_error&)
    {
      break;
    }
  }
  BakeFrames(key, cancel, 0, from);
  for (std::thread& helper : helpers)
    if (helper.joinable()) helper.join();
}

void FrameSet::BakeFrames(const FrameSetKey& key, const std::atomic<bool>* cancel, int from, int to)
{
  if (!mData) return;
  if (key.mode == 2)
  {
    MorphPoints first, last;
    std::copy_n(key.shape, kMorphRecordSize, first);
    std::copy_n(key.shape + kMorphRecordSize, kTableRecordSize - kMorphRecordSize, last);
    // Undoes ForMorph's split before the last shape is read.
    last[kMorphRoundnessSlot] = key.lastRoundness;
    BuildMorphFramesMorph(mData, first, last, cancel, from, to);
  }
  else
  {
    TableHandles handles;
    std::copy_n(key.shape, kTableRecordSize, handles);
    BuildMorphFramesTable(mData, handles, cancel, from, to);
  }
}

FrameSetCache& FrameSetCache::Shared()
{
  static FrameSetCache cache;
  return cache;
}

// Takes no lock itself: callers already hold mMutex, which cannot be locked twice by one thread.
void FrameSetCache::Prune()
{
  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.second.expired(); }),
                 mEntries.end());
}

FrameSetRef FrameSetCache::Find(const FrameSetKey& key)
{
  std::lock_guard<std::mutex> lock(mMutex);
  Prune();
  // A holder can drop the last reference without mMutex, even just after Prune, so lock() may
  // still give null and the search goes on.
  for (const auto& e : mEntries)
    if (e.first == key)
      if (FrameSetRef set = e.second.lock()) return set;
  return nullptr;
}

// Two threads can both miss in Find and bake the same key; the second to arrive here gets the
// first one's set while that is still alive.
FrameSetRef FrameSetCache::Offer(const FrameSetKey& key, FrameSetRef baked)
{
  std::lock_guard<std::mutex> lock(mMutex);
  Prune();
  for (const auto& e : mEntries)
    if (e.first == key)
      if (FrameSetRef set = e.second.lock()) return set;
  mEntries.emplace_back(key, baked);
  return baked;
}

int FrameSetCache::LiveCount()
{
  std::lock_guard<std::mutex> lock(mMutex);
  Prune();
  return static_cast<int>(mEntries.size());
}
