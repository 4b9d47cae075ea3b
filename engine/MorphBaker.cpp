#include "engine/MorphBaker.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/WaveFrames.h"

namespace
{
constexpr size_t kFrameSetBytes = kMorphFrameSetDoubles * sizeof(double); // a multiple of 32
constexpr size_t kFrameSetAlign = 32;
} // namespace

MorphBaker::MorphBaker(EngineShared& shared, const TableHandleSet& tableHandles, const MorphPointSet& morphFirst,
                       const MorphPointSet& morphLast, int poolSize)
: mShared(shared), mTableHandles(tableHandles), mMorphFirst(morphFirst), mMorphLast(morphLast),
  mPoolSize(std::max(poolSize, 1))
{
  // Sized once, so the pump never allocates.
  mPool.reserve(static_cast<size_t>(mPoolSize));
  mFree.reserve(static_cast<size_t>(mPoolSize));
  mRetired.reserve(static_cast<size_t>(mPoolSize));
}

MorphBaker::~MorphBaker()
{
  if (mThread.joinable())
  {
    mCancel.store(true, std::memory_order_relaxed);
    mThread.join();
  }
  // The engine must not keep pointers into the pool it outlives.
  for (auto& frames : mShared.morphFrames) frames.store(nullptr);
  for (double* buffer : mPool) std::free(buffer);
}

void MorphBaker::MarkOscMorphDirty(int osc)
{
  if (osc < 0 || osc >= kNumOscs) return;
  mDirty[osc].store(true, std::memory_order_relaxed);
}

bool MorphBaker::IsDirty(int osc) const
{
  return osc >= 0 && osc < kNumOscs && mDirty[osc].load(std::memory_order_relaxed);
}

const double* MorphBaker::LiveFrames(int osc) const
{
  return (osc >= 0 && osc < kNumOscs) ? mLive[osc] : nullptr;
}

int MorphBaker::EnsureMorphPool()
{
  if (!mPoolTried)
  {
    mPoolTried = true;
    for (int k = 0; k < mPoolSize; ++k)
    {
      auto* buffer = static_cast<double*>(std::aligned_alloc(kFrameSetAlign, kFrameSetBytes));
      if (!buffer) continue;
      mPool.push_back(buffer);
      mFree.push_back(buffer);
    }
  }
  return static_cast<int>(mPool.size());
}

void MorphBaker::Pump()
{
  double* replaced = nullptr;
  uint64_t replacedEpoch = 0;
  if (IsBaking())
  {
    if (!mDone.load(std::memory_order_acquire)) return;
    mThread.join();
    const int osc = mBakeOsc;
    replaced = mLive[osc];
    // Sequentially consistent with the epoch read below and with the voices'
    // loads: a block that still saw the old set ends with a later epoch.
    mShared.morphFrames[osc].store(mBakeBuffer);
    replacedEpoch = mShared.blockEpoch.load();
    mLive[osc] = mBakeBuffer;
    mBakeOsc = -1;
    mBakeBuffer = nullptr;
  }

  // Entries retired by earlier pumps age first; this pump's one waits.
  RecycleRetired();
  if (replaced) mRetired.push_back(Retired{replaced, 0, replacedEpoch});

  const int osc = NextDirtyOsc();
  if (osc < 0) return;
  if (EnsureMorphPool() == 0 || mFree.empty()) return; // keeps its flag for a later tick
  StartBake(osc, mShared.osc[osc].waveMode);
}

void MorphBaker::RecycleRetired()
{
  const uint64_t epoch = mShared.blockEpoch.load();
  auto reusable = [this, epoch](Retired& r)
  {
    ++r.age;
    if (r.age <= 0 || epoch <= r.epoch) return false;
    mFree.push_back(r.buffer);
    return true;
  };
  mRetired.erase(std::remove_if(mRetired.begin(), mRetired.end(), reusable), mRetired.end());
}

int MorphBaker::NextDirtyOsc()
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (!mDirty[k].load(std::memory_order_relaxed)) continue;
    const int mode = mShared.osc[k].waveMode;
    if (mode == kWaveModeTable || mode == kWaveModeMorph) return k;
    // Sine and Space read no frames.
    mDirty[k].store(false, std::memory_order_relaxed);
  }
  return -1;
}

void MorphBaker::StartBake(int osc, int mode)
{
  double* buffer = mFree.back();
  mFree.pop_back();
  mDirty[osc].store(false, std::memory_order_relaxed);
  std::copy_n(mTableHandles[osc], kTableRecordSize, mTableSnapshot);
  std::copy_n(mMorphFirst[osc], kMorphRecordSize, mFirstSnapshot);
  std::copy_n(mMorphLast[osc], kMorphRecordSize, mLastSnapshot);
  mBakeOsc = osc;
  mBakeMode = mode;
  mBakeBuffer = buffer;
  mDone.store(false, std::memory_order_relaxed);
  try
  {
    mThread = std::thread([this] { Bake(); });
  }
  catch (const std::system_error&)
  {
    // No thread now: give everything back and try again at a later tick.
    mFree.push_back(buffer);
    mBakeOsc = -1;
    mBakeBuffer = nullptr;
    mDirty[osc].store(true, std::memory_order_relaxed);
  }
}

void MorphBaker::Bake()
{
  if (mBakeMode == kWaveModeMorph)
    BuildMorphFramesMorph(mBakeBuffer, mFirstSnapshot, mLastSnapshot, &mCancel);
  else
    BuildMorphFramesTable(mBakeBuffer, mTableSnapshot, &mCancel);
  mDone.store(true, std::memory_order_release);
}
