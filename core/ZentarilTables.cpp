#include <memory>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "engine/KlsCurve.h"
#include "framework/plug/IPlugTaskThread.h"

// The tables built from curve handles: the voice tables (envelope stages and
// key-scaling gains), rebuilt in the draft and published whole, and the table and
// morph frame sets, baked in the background and handed to the voices by the baker.
// Every rebuild runs off the audio thread and holds the task lock (recursive, so
// callers that hold it already pass): the draft and the publisher have one writer
// at a time, and the idle tick frees replaced sets under the same lock.

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
} // namespace

void Zentaril::BuildKlsHandlesFromParams(int osc)
{
  if (!ValidOsc(osc)) return;
  BuildKlsHandlesFromParams(osc, mLive.oscKlsHandles[osc]);
}

void Zentaril::BuildKlsHandlesFromParams(int osc, KlsHandles& out) const
{
  auto value = [&](int offset) { return ParamValue(OscParam(osc, offset)); };
  ZentarilBuildKlsHandles(value(kOscKbdBreak), value(kOscKbdLDepth), value(kOscKbdRDepth), value(kOscKbdLCurve),
                          value(kOscKbdRCurve), out);
}

void Zentaril::RebuildOscKlsLut(int osc)
{
  if (!ValidOsc(osc)) return;
  IPlugTaskThread::ScopeLock lock;
  mTableDraft.klsAudioCount[osc] = mDsp.KlsAudioCount(osc); // the latest row wins
  BuildKlsLut(mLive.oscKlsHandles[osc], mTableDraft.klsGain[osc]);
  PublishVoiceTables();
}

void Zentaril::RebuildAllOscKlsLuts()
{
  IPlugTaskThread::ScopeLock lock;
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    mTableDraft.klsAudioCount[osc] = mDsp.KlsAudioCount(osc);
    BuildKlsLut(mLive.oscKlsHandles[osc], mTableDraft.klsGain[osc]);
  }
  PublishVoiceTables();
}

void Zentaril::RebuildOscEnvTable(int osc, int stage)
{
  IPlugTaskThread::ScopeLock lock;
  mEnvCurves.RecalcOscEnvLUT(osc, stage);
  PublishVoiceTables();
}

void Zentaril::RebuildMonoEnvTable(int stage)
{
  IPlugTaskThread::ScopeLock lock;
  mEnvCurves.RecalcMonoEnvLUT(stage);
  PublishVoiceTables();
}

void Zentaril::PublishVoiceTables()
{
  IPlugTaskThread::ScopeLock lock;
  mDsp.voiceTables.Publish(std::make_unique<VoiceTables>(mTableDraft));
}

void Zentaril::TakeKlsRebuilds()
{
  bool any = false;
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    if (!mKlsRebuildPending[osc].exchange(false, std::memory_order_acq_rel)) continue;
    // Counted before the parameters are read: the row holds every change up to there.
    mTableDraft.klsAudioCount[osc] = mDsp.KlsAudioCount(osc);
    BuildKlsHandlesFromParams(osc);
    BuildKlsLut(mLive.oscKlsHandles[osc], mTableDraft.klsGain[osc]);
    RequestKlsRedraw(osc);
    any = true;
  }
  if (!any) return;
  PublishVoiceTables();
  SyncActiveSlotNonParamState();
}

// Marking is an atomic store, safe from the audio thread; the idle tick's pump bakes.
void Zentaril::RebuildOscWaveLUT(int osc)
{
  if (mBaker) mBaker->MarkOscMorphDirty(osc);
}

void Zentaril::RebuildAllOscCustomVizLUTs()
{
  for (int osc = 0; osc < kNumOscs; ++osc) RebuildOscWaveLUT(osc);
}

void Zentaril::PumpMorphBaker()
{
  if (mBaker) mBaker->Pump();
}

void Zentaril::StopMorphBaker() { mBaker.reset(); }
