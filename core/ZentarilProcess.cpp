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

  const int oversample = oversampleRequest.exchange(-1, std::memory_order_acq_rel);
  const int maxVoices = maxVoicesRequest.exchange(-1, std::memory_order_acq_rel);
  if (oversample != -1 || maxVoices != -1)
  {
    if (oversample != -1) dsp.oversampleModeWanted = oversample;
    if (maxVoices != -1) dsp.SetMaxVoices(DSP::VoiceLimitForChoice(maxVoices));
    OnReset();
    Silence(outputs, nFrames);
    return;
  }

  SyncSharedGlobals();

  const iplug::ITimeInfo& time = GetTimeInfo();
  const double tempo = time.mTempo > 0.0 ? time.mTempo : 120.0;
  dsp.shared.tempo = tempo;
  dsp.transportRunning = time.mTransportIsRunning ? 1 : 0;
  // A count-in runs at negative positions, which the host's beats still describe.
  dsp.shared.beatPos = (time.mTransportIsRunning && time.mHasPPQPos) ? time.mPPQPos : dsp.freeBeatPos;

  if (dsp.oversampleModeWanted != dsp.oversampleMode) dsp.ApplyOversampleMode(dsp.oversampleModeWanted);

  const double power = dsp.shared.spdPower;
  if (power != 1.0 && power != dsp.spdPowerBuiltFor) dsp.RebuildSpdPowerLUT(power);

  Silence(outputs, nFrames);
  if (outputs && outputs[0] && outputs[1] && nFrames > 0) dsp.ProcessBlock(outputs, 2, nFrames);

  if (!time.mTransportIsRunning && dsp.baseRate > 0.0)
    dsp.freeBeatPos += tempo / 60.0 * nFrames / dsp.baseRate;
}

void Zentaril::OnReset()
{
  // Rate, block size, post-sum chain, mono envelope and its held keys, smoothers,
  // the oversampling mode with the rate callback, and every voice silenced.
  dsp.Reset(GetSampleRate(), GetBlockSize());
  RefreshSRDependentParams();
  heldRootKeys = 0;
  AdoptSharedGlobals();
}
