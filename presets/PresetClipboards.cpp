/*
 * Copies an oscillator or the master part of the live sound into a clipboard and pastes it back.
 * Each clipboard pairs parameter values read from the host with a captured record for the state
 * that is not held in parameters. A paste captures the live state, replaces the target's part,
 * applies it and then writes the parameters, before the active slot is synchronised and the host
 * told of the edit. Both clipboards are shared by all callers, so sClipboardMutex guards them,
 * held only while one is copied in, copied out or reset.
 */
#include "presets/PresetClipboards.h"

#include "presets/SoundFields.h"

#include <algorithm>

std::mutex sClipboardMutex;

namespace
{
OscClipboard sOscClipboard;
MasterClipboard sMasterClipboard;

constexpr int kKbdParamsEnd = kOscKbdRate + 1; // oscillator parameters up to here hold the Kbd block

bool IsOsc(int osc) { return osc >= 0 && osc < kPresetNumOscs; }

// Rows and columns count from 0 here, while AmpMatrixParam is given them from 1.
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
    copy.pmRow[c] = host.ParamValue(PmCell(a, c));
  }
  for (int d = 0; d < 6; ++d)
  {
    copy.amColumn[d] = host.ParamValue(AmCell(d, a));
    copy.pmColumn[d] = host.ParamValue(PmCell(d, a));
  }
  // The seventh entry of the amplitude column is the oscillator's level parameter, not a matrix
  // cell; the phase column has six entries.
  copy.amColumn[6] = host.ParamValue(kOsc1Level + a);
  copy.sound = live;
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
  // A source out of range falls back to b, which makes target leave each index as it is.
  const int a = IsOsc(copy.sourceOsc) ? copy.sourceOsc : b;

  // Flags, routes, page view and handles go in through one apply of the live state with
  // oscillator b's part replaced; the cell modes ride along with it.
  ZentarilPreset live;
  host.CaptureNonParamState(live);
  CopyClipboardFields(ClipPart::oscSlice, live, b, copy.sound, a);

  // The cell that couples b with the source's own column is b's self-modulation cell.
  auto target = [a, b](int index) { return index == a ? b : index; };
  for (int c = 0; c < 7; ++c)
  {
    // Pasting oscillator 1 onto 3 puts the source's column 1 into column 3. The source's own
    // column 3 is skipped, as it would overwrite that cell, and the target's column 1 keeps its
    // value.
    if (c == b && b != a) continue;
    live.ampMode[7 * b + target(c)] = copy.sound.ampMode[7 * a + c];
    live.phaseScale[7 * b + target(c)] = copy.sound.phaseScale[7 * a + c];
  }
  for (int d = 0; d < 7; ++d)
  {
    if (d == b && b != a) continue;
    // Row 6 keeps its place; only the rows before it are remapped.
    live.ampMode[7 * (d == 6 ? 6 : target(d)) + b] = copy.sound.ampMode[7 * d + a];
  }
  for (int d = 0; d < 6; ++d)
  {
    if (d == b && b != a) continue;
    live.phaseScale[7 * target(d) + b] = copy.sound.phaseScale[7 * d + a];
  }
  host.ApplyNonParamState(NormalisedForApply(live));

  const int first = OscParam(b, 0);
  // The pasting flag is up only while the Kbd block is written and is lowered before the remaining
  // parameters go in.
  host.SetPastingOsc(true);
  for (int k = 0; k < kKbdParamsEnd; ++k) host.ApplyParamFromRecord(first + k, copy.oscParams[k]);
  host.SetPastingOsc(false);
  for (int k = kKbdParamsEnd; k < kOscParamCount; ++k) host.ApplyParamFromRecord(first + k, copy.oscParams[k]);

  // The parameter values follow the same skip and remapping as the modes above, so each lands in
  // the cell that received its mode.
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

  // The recorded layer count is capped at kPresetStackDepth.
  host.ReplaceWaveStack(b, copy.sound.spaceStack[a], std::min<int>(copy.sound.spaceStackCount[a], kPresetStackDepth));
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
  // Relies on the four parameters from kSpdAttack on being consecutive; the paste writes them back
  // in the same order.
  for (int k = 0; k < 4; ++k) copy.spdEnvParams[k] = host.ParamValue(kSpdAttack + k);
  copy.sound = live;
  copy.filled = true;

  const std::lock_guard<std::mutex> lock(sClipboardMutex);
  sMasterClipboard = copy;
}

void PasteMasterFromClipboard(PresetSlots& slots)
{
  MasterClipboard copy;
  {
    const std::lock_guard<std::mutex> lock(sClipboardMutex);
    // An empty clipboard ends the paste before the live state is captured or changed.
    if (!sMasterClipboard.filled) return;
    copy = sMasterClipboard;
  }
  PresetHost& host = slots.Host();
  ZentarilPreset live;
  host.CaptureNonParamState(live);
  CopyClipboardFields(ClipPart::master, live, 0, copy.sound, 0);
  host.ApplyNonParamState(NormalisedForApply(live));
  for (int k = 0; k < 4; ++k) host.ApplyParamFromRecord(kSpdAttack + k, copy.spdEnvParams[k]);
  slots.SyncActiveSlotNonParamState();
  host.StateEdited();
}

void ClearZentarilClipboards()
{
  // One lock covers both resets, so no copy or paste can fall between them.
  const std::lock_guard<std::mutex> lock(sClipboardMutex);
  sOscClipboard = OscClipboard{};
  sMasterClipboard = MasterClipboard{};
}
