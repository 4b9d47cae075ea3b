#include "engine/MorphBaker.h"

#include <algorithm>
#include <system_error>

#include "engine/FrameSetMemory.h"

namespace
{
std::atomic<int> gBakers{0}; // instances alive, for the memory kept between loads
} // namespace

MorphBaker::MorphBaker(EngineShared& shared, const TableHandleSet& tableHandles, const MorphPointSet& morphFirst,
                       const MorphPointSet& morphLast)
  : mShared(shared), mTableHandles(tableHandles), mMorphFirst(morphFirst), mMorphLast(morphLast)
{
  mRetired.reserve(2 * kNumOscs);
  gBakers.fetch_add(1);
}

MorphBaker::~MorphBaker()
{
  mCancel.store(true, std::memory_order_relaxed);
  for (Job& job : mJobs)
    if (job.thread.joinable()) job.thread.join();
  // The engine must not keep pointers into sets it outlives.
  for (auto& frames : mShared.morphFrames) frames.store(nullptr);
  for (Job& job : mJobs) job.set.reset();
  for (FrameSetRef& live : mLive) live.reset();
  mRetired.clear();
  // The last instance closing lets the kept memory go with its own sets.
  if (gBakers.fetch_sub(1) == 1) framesetmemory::ReleaseAll();
}

void MorphBaker::MarkOscMorphDirty(int osc)
{
  if (osc < 0 || osc >= kNumOscs) return;
  mDirty[osc].store(true, std::memory_order_release);
}

bool MorphBaker::IsDirty(int osc) const
{
  return osc >= 0 && osc < kNumOscs && mDirty[osc].load(std::memory_order_relaxed);
}

bool MorphBaker::HasPendingWork() const
{
  if (IsBaking()) return true;
  for (const auto& dirty : mDirty)
    if (dirty.load(std::memory_order_acquire)) return true;
  return false;
}

const FrameSample* MorphBaker::LiveFrames(int osc) const
{
  return (osc >= 0 && osc < kNumOscs && mLive[osc]) ? mLive[osc]->Data() : nullptr;
}

void MorphBaker::Pump()
{
  std::lock_guard<std::mutex> lock(mMutex);
  PumpLocked(false);
  framesetmemory::ReleaseIdle();
}

void MorphBaker::BakeNow()
{
  std::lock_guard<std::mutex> lock(mMutex);
  PumpLocked(true);
}

FrameSetKey MorphBaker::KeyOf(int osc, int mode) const
{
  return mode == kWaveModeMorph ? FrameSetKey::ForMorph(mMorphFirst[osc], mMorphLast[osc])
                                : FrameSetKey::ForTable(mTableHandles[osc]);
}

bool MorphBaker::InJob(int osc) const
{
  for (const Job& job : mJobs)
    if (job.thread.joinable() && (job.oscMask.load() & (1 << osc))) return true;
  return false;
}

void MorphBaker::Install(int osc, FrameSetRef set)
{
  // Sequentially consistent with the epoch read below and with the voices'
  // loads: a block that still saw the old set ends with a later epoch.
  mShared.morphFrames[osc].store(set ? set->Data() : nullptr);
  mShared.morphFramesSerial[osc].fetch_add(1);
  const uint64_t epoch = mShared.blockEpoch.load();
  if (mLive[osc]) mRetired.push_back(Retired{std::move(mLive[osc]), 0, epoch});
  mLive[osc] = std::move(set);
}

void MorphBaker::PumpLocked(bool wait)
{
  // Finished bakes first; an offline render waits for those in flight.
  std::vector<Retired> fresh;
  const size_t retiredBefore = mRetired.size();
  for (Job& job : mJobs)
  {
    if (!job.thread.joinable()) continue;
    if (!wait && !job.done.load(std::memory_order_acquire)) continue;
    job.thread.join();
    mRunning.fetch_sub(1, std::memory_order_release);
    const FrameSetRef baked = std::move(job.set);
    const FrameSetRef set = FrameSetCache::Shared().Offer(job.key, baked);
    const int mask = job.oscMask.exchange(0);
    for (int k = 0; k < kNumOscs; ++k)
      if (mask & (1 << k)) Install(k, set);
    // Another instance baked the same shape meanwhile: the voices may have
    // played this thread's copy, which goes the way of a replaced set.
    if (set != baked) mRetired.push_back(Retired{baked, 0, mShared.blockEpoch.load()});
  }
  // Entries retired by earlier pumps age first; this pump's ones wait.
  fresh.assign(std::make_move_iterator(mRetired.begin() + static_cast<std::ptrdiff_t>(retiredBefore)),
               std::make_move_iterator(mRetired.end()));
  mRetired.resize(retiredBefore);
  RecycleRetired();
  for (Retired& r : fresh) mRetired.push_back(std::move(r));

  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    if (!mDirty[osc].load(std::memory_order_acquire) || InJob(osc)) continue; // an edit mid-bake waits for it
    const int mode = mShared.osc[osc].waveMode;
    mDirty[osc].store(false, std::memory_order_relaxed);
    if (mode != kWaveModeTable && mode != kWaveModeMorph)
    {
      // Sine and Space read no frames: let the old set go.
      if (mLive[osc]) Install(osc, nullptr);
      continue;
    }
    const FrameSetKey key = KeyOf(osc, mode);
    if (FrameSetRef known = FrameSetCache::Shared().Find(key))
    {
      if (known != mLive[osc]) Install(osc, std::move(known));
      continue;
    }
    // Another dirty oscillator with the same shape shares its bake.
    Job* same = nullptr;
    Job* freeJob = nullptr;
    for (Job& job : mJobs)
    {
      if (job.thread.joinable() && job.key == key) same = &job;
      if (!job.thread.joinable() && !freeJob) freeJob = &job;
    }
    if (same)
    {
      same->oscMask.fetch_or(1 << osc);
      continue;
    }
    auto set = std::make_shared<FrameSet>();
    if (!freeJob || !set->Valid())
    {
      mDirty[osc].store(true, std::memory_order_relaxed); // no memory now: a later tick
      continue;
    }
    if (wait)
    {
      set->Bake(key, &mCancel);
      Install(osc, FrameSetCache::Shared().Offer(key, std::move(set)));
      continue;
    }
    freeJob->key = key;
    freeJob->set = std::move(set);
    freeJob->oscMask.store(1 << osc);
    freeJob->done.store(false, std::memory_order_relaxed);
    try
    {
      Job* job = freeJob;
      freeJob->thread = std::thread([this, job] {
        job->set->BakeInParts(job->key, &mCancel);
        // Straight to the voices: the pump that joins this thread keeps
        // the replaced set until no block can read it any more.
        if (!mCancel.load(std::memory_order_relaxed))
        {
          const int mask = job->oscMask.load();
          for (int k = 0; k < kNumOscs; ++k)
            if (mask & (1 << k))
            {
              mShared.morphFrames[k].store(job->set->Data());
              mShared.morphFramesSerial[k].fetch_add(1);
            }
        }
        job->done.store(true, std::memory_order_release);
      });
      mRunning.fetch_add(1, std::memory_order_release);
    }
    catch (const std::system_error&)
    {
      freeJob->set.reset();
      freeJob->oscMask.store(0);
      mDirty[osc].store(true, std::memory_order_relaxed); // no thread now: a later tick
    }
  }
}

void MorphBaker::RecycleRetired()
{
  const uint64_t epoch = mShared.blockEpoch.load();
  auto release = [epoch](Retired& r) {
    ++r.age;
    return r.age > 0 && epoch > r.epoch;
  };
  mRetired.erase(std::remove_if(mRetired.begin(), mRetired.end(), release), mRetired.end());
}
