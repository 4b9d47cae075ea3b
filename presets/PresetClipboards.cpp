#include "presets/PresetClipboards.h"

#include <algorithm>
#include <cstring>

std::mutex sClipboardMutex;

namespace
{
OscClipboard sOscClipboard;
MasterClipboard sMasterClipboard;

constexpr int kKbdParamsEnd = kOscKbdRate + 1; // oscillator parameters up to here hold the Kbd block
constexpr int kRoutesPerOsc = 6;

bool IsOsc(int osc) { return osc >= 0 && osc < kPresetNumOscs; }

int AmCell(int row, int column) { return AmpMatrixParam(row + 1, column + 1); }

int PmCell(int row, int column) { return PhaseMatrixParam(row + 1, column + 1); }
} // namespace

void CopyOscToClipboard(PresetSlots& slots, int a)
{
  if (!IsOsc(a)) return;
  PresetHost& host = slots.Host();
  ZentarilPreset live;
  slots.CaptureLiveState(live);

  OscClipboard copy;
  copy.sourceOsc = a;
  for (int k = 0; k < kOscParamCount; ++k) copy.oscParams[k] = host.ParamValue(OscParam(a, k));
  for (int c = 0; c < 7; ++c)
  {
    copy.amRow[c] = host.ParamValue(AmCell(a, c));
    copy.amModeRow[c] = live.ampMode[7 * a + c];
    copy.amModeColumn[c] = live.ampMode[7 * c + a];
    copy.pmRow[c] = host.ParamValue(PmCell(a, c));
    copy.pmScaleRow[c] = live.phaseScale[7 * a + c];
  }
  for (int d = 0; d < 6; ++d)
  {
    copy.amColumn[d] = host.ParamValue(AmCell(d, a));
    copy.pmColumn[d] = host.ParamValue(PmCell(d, a));
    copy.pmScaleColumn[d] = live.phaseScale[7 * d + a];
  }
  copy.amColumn[6] = host.ParamValue(kOsc1Level + a);
  std::memcpy(copy.envHandles, live.oscEnvHandles[a], sizeof copy.envHandles);
  std::memcpy(copy.decayHandles, live.oscDecayHandles[a], sizeof copy.decayHandles);
  copy.attackHiVel = live.oscAttackHiVel[a];
  std::memcpy(copy.tableHandles, live.oscTableHandles[a], sizeof copy.tableHandles);
  std::memcpy(copy.morphFirst, live.morphFirst[a], sizeof copy.morphFirst);
  std::memcpy(copy.morphLast, live.morphLast[a], sizeof copy.morphLast);
  std::memcpy(copy.klsHandles, live.oscKlsHandles[a], sizeof copy.klsHandles);
  copy.cosineFlip = live.cosineFlip[a];
  copy.cosineMod = live.cosineMod[a];
  copy.pageView = live.showTable[a];
  std::memcpy(copy.routes, &live.modRouting[kRoutesPerOsc * a], sizeof copy.routes);
  std::memcpy(copy.stack, live.spaceStack[a], sizeof copy.stack);
  copy.stackCount = live.spaceStackCount[a];
  copy.filled = true;

  const std::lock_guard<std::mutex> lock(sClipboardMutex);
  sOscClipboard = copy;
}

void PasteOscFromClipboard(PresetSlots& slots, int b)
{
  if (!IsOsc(b)) return;
  OscClipboard copy;
  {
    const std::lock_guard<std::mutex> lock(sClipboardMutex);
    if (!sOscClipboard.filled) return;
    copy = sOscClipboard;
  }
  PresetHost& host = slots.Host();
  const int a = IsOsc(copy.sourceOsc) ? copy.sourceOsc : b;

  // Flags, routes, page view and handles go in through one apply of the live state with
  // oscillator b's part replaced; the cell modes ride along with it.
  ZentarilPreset live;
  host.CaptureNonParamState(live);
  live.cosineFlip[b] = copy.cosineFlip != 0 ? 1 : 0;
  live.cosineMod[b] = copy.cosineMod != 0 ? 1 : 0;
  std::memcpy(&live.modRouting[kRoutesPerOsc * b], copy.routes, sizeof copy.routes);
  live.showTable[b] = copy.pageView < 3 ? copy.pageView : 0;
  std::memcpy(live.oscEnvHandles[b], copy.envHandles, sizeof copy.envHandles);
  std::memcpy(live.oscDecayHandles[b], copy.decayHandles, sizeof copy.decayHandles);
  live.oscAttackHiVel[b] = copy.attackHiVel;
  std::memcpy(live.oscTableHandles[b], copy.tableHandles, sizeof copy.tableHandles);
  std::memcpy(live.morphFirst[b], copy.morphFirst, sizeof copy.morphFirst);
  std::memcpy(live.morphLast[b], copy.morphLast, sizeof copy.morphLast);
  std::memcpy(live.oscKlsHandles[b], copy.klsHandles, sizeof copy.klsHandles);

  // The cell that couples b with the source's own column is b's self-modulation cell.
  auto target = [a, b](int index) { return index == a ? b : index; };
  for (int c = 0; c < 7; ++c)
  {
    if (c == b && b != a) continue;
    live.ampMode[7 * b + target(c)] = copy.amModeRow[c];
    live.phaseScale[7 * b + target(c)] = copy.pmScaleRow[c];
  }
  for (int d = 0; d < 7; ++d)
  {
    if (d == b && b != a) continue;
    live.ampMode[7 * (d == 6 ? 6 : target(d)) + b] = copy.amModeColumn[d];
  }
  for (int d = 0; d < 6; ++d)
  {
    if (d == b && b != a) continue;
    live.phaseScale[7 * target(d) + b] = copy.pmScaleColumn[d];
  }
  host.ApplyNonParamState(NormalisedForApply(live));

  const int first = OscParam(b, 0);
  host.SetPastingOsc(true);
  for (int k = 0; k < kKbdParamsEnd; ++k) host.ApplyParamFromRecord(first + k, copy.oscParams[k]);
  host.SetPastingOsc(false);
  for (int k = kKbdParamsEnd; k < kOscParamCount; ++k) host.ApplyParamFromRecord(first + k, copy.oscParams[k]);

  for (int c = 0; c < 7; ++c)
  {
    if (c == b && b != a) continue;
    host.ApplyParamFromRecord(AmCell(b, target(c)), copy.amRow[c]);
    host.ApplyParamFromRecord(PmCell(b, target(c)), copy.pmRow[c]);
  }
  for (int d = 0; d < 7; ++d)
  {
    if (d == b && b != a) continue;
    host.ApplyParamFromRecord(d == 6 ? kOsc1Level + b : AmCell(target(d), b), copy.amColumn[d]);
  }
  for (int d = 0; d < 6; ++d)
  {
    if (d == b && b != a) continue;
    host.ApplyParamFromRecord(PmCell(target(d), b), copy.pmColumn[d]);
  }

  host.ReplaceWaveStack(b, copy.stack, std::min<int>(copy.stackCount, kPresetStackDepth));
  slots.SyncActiveSlotNonParamState();
  host.StateEdited();
  host.RefreshOscAfterPaste(b);
}

void CopyMasterToClipboard(PresetSlots& slots)
{
  PresetHost& host = slots.Host();
  ZentarilPreset live;
  host.CaptureNonParamState(live);
  MasterClipboard copy;
  for (int k = 0; k < 4; ++k) copy.spdEnvParams[k] = host.ParamValue(kSpdAttack + k);
  std::memcpy(copy.monoEnvHandles, live.monoEnvHandles, sizeof copy.monoEnvHandles);
  copy.spdAttackHiVel = live.spdAttackHiVel;
  copy.filled = true;

  const std::lock_guard<std::mutex> lock(sClipboardMutex);
  sMasterClipboard = copy;
}

void PasteMasterFromClipboard(PresetSlots& slots)
{
  MasterClipboard copy;
  {
    const std::lock_guard<std::mutex> lock(sClipboardMutex);
    if (!sMasterClipboard.filled) return;
    copy = sMasterClipboard;
  }
  PresetHost& host = slots.Host();
  ZentarilPreset live;
  host.CaptureNonParamState(live);
  std::memcpy(live.monoEnvHandles, copy.monoEnvHandles, sizeof copy.monoEnvHandles);
  live.spdAttackHiVel = copy.spdAttackHiVel;
  host.ApplyNonParamState(NormalisedForApply(live));
  for (int k = 0; k < 4; ++k) host.ApplyParamFromRecord(kSpdAttack + k, copy.spdEnvParams[k]);
  slots.SyncActiveSlotNonParamState();
  host.StateEdited();
}

void ClearZentarilClipboards()
{
  const std::lock_guard<std::mutex> lock(sClipboardMutex);
  sOscClipboard = OscClipboard{};
  sMasterClipboard = MasterClipboard{};
}
