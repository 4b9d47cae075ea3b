#include "engine/FrameSetCache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kFrameSetBytes = kMorphFrameSetValues * sizeof(FrameSample); // a multiple of 64
// Huge pages where the system grants them on request: a fresh set then
// takes 8 page faults instead of 4100, which otherwise cost a bake as much
// as the baking itself, and the voices' reads miss the TLB far less.
constexpr size_t kFrameSetAlign = size_t(2) << 20;
} // namespace

FrameSetKey FrameSetKey::ForTable(const TableHandles& handles)
{
  FrameSetKey key;
  key.mode = 1;
  std::copy_n(handles, kTableRecordSize, key.shape);
  return key;
}

FrameSetKey FrameSetKey::ForMorph(const MorphPoints& first, const MorphPoints& last)
{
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

FrameSet::FrameSet()
{
  void* data = nullptr;
  if (posix_memalign(&data, kFrameSetAlign, kFrameSetBytes) != 0) return;
  madvise(data, kFrameSetBytes, MADV_HUGEPAGE); // a hint: without it, plain pages
  mData = static_cast<FrameSample*>(data);
}

FrameSet::~FrameSet() { std::free(mData); }

void FrameSet::Bake(const FrameSetKey& key, const std::atomic<bool>* cancel)
{
  if (!mData) return;
  if (key.mode == 2)
  {
    MorphPoints first, last;
    std::copy_n(key.shape, kMorphRecordSize, first);
    std::copy_n(key.shape + kMorphRecordSize, kTableRecordSize - kMorphRecordSize, last);
    last[kMorphRoundnessSlot] = key.lastRoundness;
    BuildMorphFramesMorph(mData, first, last, cancel);
  }
  else
  {
    TableHandles handles;
    std::copy_n(key.shape, kTableRecordSize, handles);
    BuildMorphFramesTable(mData, handles, cancel);
  }
}

FrameSetCache& FrameSetCache::Shared()
{
  static FrameSetCache cache;
  return cache;
}

void FrameSetCache::Prune()
{
  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.second.expired(); }),
                 mEntries.end());
}

FrameSetRef FrameSetCache::Find(const FrameSetKey& key)
{
  std::lock_guard<std::mutex> lock(mMutex);
  Prune();
  for (const auto& e : mEntries)
    if (e.first == key)
      if (FrameSetRef set = e.second.lock()) return set;
  return nullptr;
}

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
