#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "presets/PresetPaths.h"
#include "presets/SoundFields.h"

// The plug-in side of slots, preset files, clipboards, the preset tree and the user
// tuning rows: parameters and the live non-parameter state in and out of records.

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
} // namespace

double Zentaril::ParamValue(int index) const
{
  const iplug::IParam* p = GetParam(index);
  return p ? p->Value() : 0.0;
}

void Zentaril::ApplyParamFromRecord(int index, double value)
{
  iplug::IParam* p = GetParam(index);
  if (!p) return;
  // A value that is not a number never reaches the engine.
  p->Set(std::isnan(value) ? p->GetDefault() : value);
  SendParameterValueFromDelegate(index, p->GetNormalized(), true);
  OnParamChange(index);
  // Recalls change many values at once: the host reads them all back.
  InformHostOfParamValuesChanged();
}

const PresetParamRange* Zentaril::ParamRanges() const { return mParamRanges; }

void Zentaril::FillParamRanges()
{
  for (int i = 0; i < kPresetNumParams && i < NParams(); ++i)
  {
    const iplug::IParam* p = GetParam(i);
    mParamRanges[i] = PresetParamRange{p->GetDefault(), p->GetMin(), p->GetMax()};
  }
}

void Zentaril::CaptureNonParamState(ZentarilPreset& r) const { CopySoundFields(r, mLive); }

void Zentaril::ApplyNonParamState(const ZentarilPreset& r)
{
  CopySoundFields(mLive, r);
  PushNonParamStateToDSP();
  ApplyRestoredHandles();
}

void Zentaril::ApplyRestoredHandles()
{
  IPlugTaskThread::ScopeLock lock; // the table draft's one writer at a time
  mEnvCurves.RebuildAll();
  RebuildAllOscCustomVizLUTs();
  RebuildAllOscKlsLuts(); // publishes the voice tables
  mDsp.SetAttackHiVel(mLive.oscAttackHiVel, mLive.spdAttackHiVel);
  // The editors show the restored curves once the tables behind them are rebuilt.
  CallEditorHook(mEditorHooks.curvesRestored);
}

void Zentaril::CopyActiveTuning(double out[12]) const
{
  const ZentarilTuning tuning = CurrentTuning();
  std::copy(tuning.activeTuning.begin(), tuning.activeTuning.end(), out);
}

int Zentaril::WaveStackCount(int osc) const { return mSpace.WaveStackCount(osc); }

void Zentaril::WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const
{
  const std::vector<SpaceTableKey> stack = mSpace.WaveStack(osc);
  const SpaceTableKey key =
    index >= 0 && index < static_cast<int>(stack.size()) ? stack[static_cast<size_t>(index)] : SpaceTableKey{};
  key.ToBytes(out);
}

void Zentaril::ReplaceWaveStack(int osc, const uint8_t (*images)[kSpaceKeyImageSize], int count)
{
  if (!ValidOsc(osc)) return;
  std::vector<SpaceTableKey> stack;
  for (int i = 0; i < count && images && i < static_cast<int>(OscSpaceTables::kMaxStack); ++i)
    stack.push_back(SpaceTableKey::FromBytes(images[i]));
  const bool averaged = stack.size() >= 2;
  mSpace.SetWaveStack(osc, std::move(stack));
  if (averaged) mSpace.RebuildOscSpaceStackTable(osc);
}

void Zentaril::RestoreSpaceStackFromSlot(const ZentarilPreset& record)
{
  uint8_t counts[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k)
    counts[k] = std::min<uint8_t>(record.spaceStackCount[k], static_cast<uint8_t>(OscSpaceTables::kMaxStack));
  mSpace.RestoreSpaceStackFromSlot(record.spaceStack, counts);
}

bool Zentaril::PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                             const char* extension)
{
  if (!mFileDialog) return false;
  return mFileDialog(fileName, folder, action, extension);
}

// --- hooks of the dispatch, the editor operations and construction ---

void Zentaril::MirrorParamToActiveSlot(int index, double value) { mSlots.MirrorParam(index, value); }
void Zentaril::SyncActiveSlotNonParamState() { mSlots.SyncActiveSlotNonParamState(); }
void Zentaril::CaptureToSlot(int slot) { mSlots.CaptureToSlot(slot); }
void Zentaril::EnsurePresetDir() { EnsureZentarilPresetDir(); }

void Zentaril::SoundApplied()
{
  PumpMorphBaker();
  if (OnProcessingSide()) return;
  // A browsing oscillator names the wave its new sound plays.
  IPlugTaskThread::ScopeLock lock;
  mWaves.FollowPlayingWaves();
}

void Zentaril::ActiveSoundReplaced()
{
  if (OnProcessingSide()) return;
  IPlugTaskThread::ScopeLock lock;
  mPresetFiles.FollowActiveSlot();
  mPresetBrowser.FollowCurrentPreset();
}
