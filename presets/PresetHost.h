#pragma once
#include <cstdint>
#include <string>

#include "presets/PresetParamRange.h"
#include "presets/ZentarilPreset.h"

enum class PresetFileAction
{
  open,
  save
};

// How an asked-for save ended: nothing asked (no editor, no dialog), the user cancelled,
// the file written, or the file could not be written (the caller tells the user).
enum class FileSaveResult
{
  notAsked,
  cancelled,
  saved,
  writeFailed
};

// Which preset-browser controls of the main page are shown.
struct PresetBrowseControlsState
{
  bool browsing = false; // the "Load" button's look
  bool shown = false;    // menus and arrows shown: page "M" with the browser open
  int folderButtons = 0; // folder buttons 0..folderButtons-1 shown, the rest hidden
  int presetButtons = 0; // preset buttons 0..presetButtons-1 shown, the rest hidden
};

// What the slots, preset files, clipboards, the preset browser and the user Scala
// rows need of the plug-in. The plug-in implements it; tests use a recorder. Every
// call comes from the task thread (or a locked editor entry). Editor hooks do nothing
// while no editor is open.
class PresetHost
{
public:
  virtual ~PresetHost() = default;

  // Parameters, in their own units.
  virtual double ParamValue(int index) const = 0;
  // Applies a stored value the way a recalled sound does: rounded to the step, clamped,
  // stored, sent to the editor normalised, then OnParamChange. The host is not told.
  virtual void ApplyParamFromRecord(int index, double value) = 0;
  // 413 entries: default and range of each parameter.
  virtual const PresetParamRange* ParamRanges() const = 0;

  // The live non-parameter state into a record: every field a slot holds except
  // params, tuningTable, spaceStack and spaceStackCount, which stay as they are.
  virtual void CaptureNonParamState(ZentarilPreset& record) const = 0;
  // The record's non-parameter state (already normalised: flags 0/1, page views 0..2)
  // becomes live: cell modes, cosine modes and the engine's cosine values, routes and
  // user controllers with their engine copies, strip scales and mutes pushed to the
  // engine, page views, handles, then every lookup table rebuilt from the handles.
  virtual void ApplyNonParamState(const ZentarilPreset& record) = 0;
  // The active tuning table (12 values).
  virtual void CopyActiveTuning(double out[12]) const = 0;

  // Wave stacks, as 28-byte key images.
  virtual int WaveStackCount(int osc) const = 0;
  virtual void WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const = 0;
  // Empties the stack and appends the images; with two or more keys the averaged table
  // is rebuilt.
  virtual void ReplaceWaveStack(int osc, const uint8_t (*images)[kSpaceKeyImageSize], int count) = 0;
  // The six stacks become the record's (count limited to 8), without requesting tables.
  virtual void RestoreSpaceStackFromSlot(const ZentarilPreset& record) = 0;
  virtual void RequestOscSpaceTable(int osc) = 0;
  virtual void FlushSpaceFallbackAlerts() = 0;
  // A whole sound was applied: what follows from it (the wave bakes) starts now, not at
  // the next idle tick.
  virtual void SoundApplied() {}
  // The user changed the saved sound or a slot outside the parameters: the host hears of it.
  virtual void StateEdited() {}
  // The active slot's sound was replaced by a recall or a paste: what the editor names
  // (the current preset) follows it.
  virtual void ActiveSoundReplaced() {}

  // While set, a Kbd parameter change leaves the key-scaling handles alone.
  virtual void SetPastingOsc(bool pasting) = 0;

  // Editor.
  virtual bool EditorOpen() const = 0;
  virtual std::string CurrentPageName() const = 0;
  virtual void RedrawSlotButtons() = 0;
  // After an oscillator paste: page controls, LFO-only controls, disabled states.
  virtual void RefreshOscAfterPaste(int osc) = 0;
  virtual void ApplyPresetBrowseControls(const PresetBrowseControlsState& state) = 0;
  // A user tuning row changed (values or name): rebuild the active table when "Tuning"
  // is User and redraw the row.
  virtual void OnUserTuningRowChanged(int row) = 0;
  // Tells the user, in the open editor, that an import left files unconverted.
  virtual void ShowImportAlert(const std::string& /*text*/) {}
  // Tells the user, in the editor's alert, why something they asked for did not happen.
  virtual void ShowNotice(const std::string& /*heading*/, const std::string& /*text*/) {}
  // The modal file dialog. False when it could not be shown; otherwise fileName is the
  // chosen full path, or empty when the user cancelled.
  virtual bool PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                             const char* extension) = 0;
};
