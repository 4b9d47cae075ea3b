#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Zentaril.h"
#include "core/ZentarilParamIds.h"
#include "presets/PresetPaths.h"

// The plug-in side of slots, preset files, clipboards, the preset tree and the user
// tuning rows: parameters and the live non-parameter state in and out of records.

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }

template <class T, size_t N>
void CopyArray(T (&to)[N], const T (&from)[N])
{
  std::memcpy(to, from, sizeof to);
}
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

void Zentaril::CaptureNonParamState(ZentarilPreset& r) const
{
  std::memcpy(r.ampMode, live.ampMode, sizeof r.ampMode);
  std::memcpy(r.phaseScale, live.phaseScale, sizeof r.phaseScale);
  CopyArray(r.cosineFlip, live.cosineFlip);
  CopyArray(r.cosineMod, live.cosineMod);
  CopyArray(r.showTable, live.showTable);
  CopyArray(r.oscEnvHandles, live.oscEnvHandles);
  CopyArray(r.monoEnvHandles, live.monoEnvHandles);
  CopyArray(r.oscDecayHandles, live.oscDecayHandles);
  CopyArray(r.oscAttackHiVel, live.oscAttackHiVel);
  r.spdAttackHiVel = live.spdAttackHiVel;
  CopyArray(r.oscTableHandles, live.oscTableHandles);
  CopyArray(r.morphFirst, live.morphFirst);
  CopyArray(r.morphLast, live.morphLast);
  CopyArray(r.oscKlsHandles, live.oscKlsHandles);
  CopyArray(r.modRouting, live.modRouting);
  CopyArray(r.stripModScale, live.stripModScale);
  CopyArray(r.oscStripMute, live.oscStripMute);
  std::copy(std::begin(live.userCC), std::end(live.userCC), r.userCC);
}

void Zentaril::ApplyNonParamState(const ZentarilPreset& r)
{
  std::memcpy(live.ampMode, r.ampMode, sizeof r.ampMode);
  std::memcpy(live.phaseScale, r.phaseScale, sizeof r.phaseScale);
  CopyArray(live.cosineFlip, r.cosineFlip);
  CopyArray(live.cosineMod, r.cosineMod);
  CopyArray(live.showTable, r.showTable);
  CopyArray(live.oscEnvHandles, r.oscEnvHandles);
  CopyArray(live.monoEnvHandles, r.monoEnvHandles);
  CopyArray(live.oscDecayHandles, r.oscDecayHandles);
  CopyArray(live.oscAttackHiVel, r.oscAttackHiVel);
  live.spdAttackHiVel = r.spdAttackHiVel;
  CopyArray(live.oscTableHandles, r.oscTableHandles);
  CopyArray(live.morphFirst, r.morphFirst);
  CopyArray(live.morphLast, r.morphLast);
  CopyArray(live.oscKlsHandles, r.oscKlsHandles);
  CopyArray(live.modRouting, r.modRouting);
  CopyArray(live.stripModScale, r.stripModScale);
  CopyArray(live.oscStripMute, r.oscStripMute);
  std::copy(std::begin(r.userCC), std::end(r.userCC), live.userCC);
  PushNonParamStateToDSP();
  ApplyRestoredHandles();
}

void Zentaril::ApplyRestoredHandles()
{
  envCurves.RebuildAll();
  RebuildAllOscCustomVizLUTs();
  RebuildAllOscKlsLuts();
  dsp.SetAttackHiVel(live.oscAttackHiVel, live.spdAttackHiVel);
}

void Zentaril::CopyActiveTuning(double out[12]) const
{
  std::copy(tuning.activeTuning.begin(), tuning.activeTuning.end(), out);
}

int Zentaril::WaveStackCount(int osc) const { return mSpace.WaveStackCount(osc); }

void Zentaril::WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const
{
  const std::vector<SpaceTableKey> stack = mSpace.WaveStack(osc);
  const SpaceTableKey key = index >= 0 && index < static_cast<int>(stack.size()) ? stack[static_cast<size_t>(index)]
                                                                                 : SpaceTableKey{};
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

// Editor hooks: nothing to show while no editor is open.
void Zentaril::RedrawSlotButtons() {}
void Zentaril::RefreshOscAfterPaste(int /*osc*/) {}
void Zentaril::ApplyPresetBrowseControls(const PresetBrowseControlsState& /*state*/) {}

void Zentaril::OnUserTuningRowChanged(int /*row*/)
{
  if (static_cast<int>(GetParam(kTuning)->Value()) == ZentarilTuning::kTuningUser) RebuildActiveTuningTable();
}

bool Zentaril::PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                             const char* extension)
{
  if (!fileDialog) return false;
  return fileDialog(fileName, folder, action, extension);
}

// --- hooks of the dispatch, the editor operations and construction ---

void Zentaril::MirrorParamToActiveSlot(int index, double value) { mSlots.MirrorParam(index, value); }
void Zentaril::SyncActiveSlotNonParamState() { mSlots.SyncActiveSlotNonParamState(); }
void Zentaril::CaptureToSlot(int slot) { mSlots.CaptureToSlot(slot); }
void Zentaril::EnsurePresetDir() { EnsureZentarilPresetDir(); }
