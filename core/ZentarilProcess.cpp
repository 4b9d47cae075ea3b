#include <algorithm>

#include "core/Zentaril.h"
#include "engine/DenormalGuard.h"

// The audio callback and the reset. Settings posted by other threads are taken
// here by atomic exchange; the block that takes one is silent.

namespace
{
void Silence(iplug::sample** outputs, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  for (int c = 0; c < 2; ++c)
    if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
}
} // namespace

void Zentaril::ProcessBlock(iplug::sample** /*inputs*/, iplug::sample** outputs, int nFrames)
{
  // Flush-to-zero and denormals-are-zero for our block only: the host's own arithmetic
  // and the other plug-ins on this thread get their mode back when the block ends.
  const DenormalGuard noDenormals;

  if (TakePostedSettings())
  {
    OnReset();
    Silence(outputs, nFrames);
    return;
  }

  SyncSharedGlobals();

  // Offline, frames are baked before the first sample that plays them.
  if (GetRenderingOffline() && mBaker && mBaker->HasPendingWork()) mBaker->BakeNow();

  const iplug::ITimeInfo& time = GetTimeInfo();
  const double tempo = time.mTempo > 0.0 ? time.mTempo : 120.0;
  mDsp.shared.tempo = tempo;
  mDsp.transportRunning = time.mTransportIsRunning ? 1 : 0;
  // A count-in runs at negative positions, which the host's beats still describe.
  mDsp.shared.beatPos = (time.mTransportIsRunning && time.mHasPPQPos) ? time.mPPQPos : mDsp.freeBeat.Position();

  if (mDsp.oversampleModeWanted != mDsp.oversampleMode) mDsp.ApplyOversampleMode(mDsp.oversampleModeWanted);

  const double power = mDsp.shared.spdPower;
  if (power != 1.0 && power != mDsp.spdPowerBuiltFor) mDsp.RebuildSpdPowerLUT(power);

  mDsp.usePremixes = !GetRenderingOffline();
  if (outputs && outputs[0] && outputs[1] && nFrames > 0)
    mDsp.ProcessBlock(outputs, 2, nFrames);
  else
    Silence(outputs, nFrames);

  if (!time.mTransportIsRunning) mDsp.freeBeat.Advance(nFrames, tempo, mDsp.baseRate);

  const int remaining = mDsp.silence.Remaining();
  mTailSamples.store(mDsp.Asleep()    ? 0u
                     : remaining >= 0 ? static_cast<uint32_t>(remaining)
                                      : uint32_t{INT32_MAX},
                     std::memory_order_relaxed);
}

bool Zentaril::TakePostedSettings()
{
  const int oversample = mOversampleRequest.exchange(-1, std::memory_order_acq_rel);
  const int maxVoices = mMaxVoicesRequest.exchange(-1, std::memory_order_acq_rel);
  if (oversample != -1) mDsp.oversampleModeWanted = oversample;
  if (maxVoices != -1) mDsp.SetMaxVoices(DSP::VoiceLimitForChoice(maxVoices));
  return oversample != -1 || maxVoices != -1;
}

bool Zentaril::IsAsleep() const
{
  // A pending voice or oversampling change, or an offline bake, wakes it too.
  return mDsp.Asleep() && mOversampleRequest.load(std::memory_order_relaxed) == -1 &&
         mMaxVoicesRequest.load(std::memory_order_relaxed) == -1 &&
         !(GetRenderingOffline() && mBaker && mBaker->HasPendingWork());
}

void Zentaril::SkipSilentBlock(int64_t nFrames)
{
  mDsp.SkipSilentBlock(nFrames);
  const iplug::ITimeInfo& time = GetTimeInfo();
  const double tempo = time.mTempo > 0.0 ? time.mTempo : 120.0;
  if (!time.mTransportIsRunning) mDsp.freeBeat.Advance(nFrames, tempo, mDsp.baseRate);
}

bool Zentaril::TakeSilentEvents()
{
  // A posted setting is taken by a rendered block, which also resets the voices.
  return !RequestPosted() && mDsp.silence.Over() && mDsp.TakeQueuedSilently();
}

void Zentaril::OnReset()
{
  // Rate, block size, post-sum chain, mono envelope and its held keys, smoothers,
  // the oversampling mode with the rate callback, and every voice silenced.
  mDsp.Reset(GetSampleRate(), GetBlockSize());
  RefreshSRDependentParams();
  mHeldRootKeys = 0;
  AdoptSharedGlobals();
}
