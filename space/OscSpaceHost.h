#pragma once

#include "engine/SpaceTableView.h"
#include "space/SpaceTableKey.h"

#include <string>

// What the oscillator space tables need of the plug-in. The plug-in implements it;
// tests implement it with a recorder.
class OscSpaceHost
{
public:
  virtual ~OscSpaceHost() = default;

  // The oscillator's space parameter values. Its extra-body fields are ignored:
  // the tables keep that state themselves.
  virtual SpaceKeyParamValues SpaceParamValues(int osc) const = 0;
  // "Osc%d WaveMode" taken as an integer (3 = Space).
  virtual int WaveMode(int osc) const = 0;
  virtual bool SlotsLive() const = 0;
  // True on the host's audio thread: requests from there are left to the next idle tick.
  virtual bool OnAudioThread() const = 0;
  // True when the calling thread holds the task lock and so may touch the editor.
  virtual bool MayTouchEditor() const = 0;

  // Writes one space parameter the way a stored sound is applied: snapped to its
  // step, clamped, stored, sent to the editor as a normalised value, then
  // OnParamChange. The host is not told.
  virtual void SetSpaceParamFromKey(int osc, SpaceKeyParam param, double value) = 0;
  // Stores the pointer the voices read, null for none. Called with the space
  // mutex held: store it and return.
  virtual void PublishOscSpaceTable(int osc, const SpaceTableView* view) = 0;
  // Mirrors the non-parameter state (the wave stacks among it) into the active slot.
  virtual void SyncActiveSlotNonParamState() = 0;
  // The user changed the saved sound outside the parameters (a loaded wave, a stack).
  virtual void StateEdited() {}

  // Editor hooks; each does nothing while no editor is open.
  // True when an open editor shows the text.
  virtual bool ShowSpaceFallbackAlert(const std::string& text) = 0;
  // The same for the tables' own fallbacks, which a host may preface (why
  // every Space oscillator plays sine) the first time an editor shows them.
  virtual bool ShowSpaceFallbacks(const std::string& lines) { return ShowSpaceFallbackAlert(lines); }
  // Whether the oscillator's space status line exists, the editor is open and the line is not hidden.
  virtual bool SpaceStatusShown(int osc) const = 0;
  virtual std::string SpaceStatusText(int osc) const = 0;
  // Sets the status line and marks it dirty.
  virtual void SetSpaceStatusText(int osc, const std::string& text) = 0;
};

// Which wave-browser controls of one oscillator page are shown.
struct WaveBrowseControlsState
{
  bool visible = false; // the page shows the oscillator in Space mode with its wave view
  bool shown = false;   // visible and the browser is open
  int modButtons = 0;   // modulator buttons 0..modButtons-1 shown, the rest hidden
  int waveButtons = 0;  // wave buttons 0..waveButtons-1 shown, the rest hidden
};

// What the wave browser needs of the plug-in's editor, beyond OscSpaceHost.
class WaveBrowseHost
{
public:
  virtual ~WaveBrowseHost() = default;

  virtual bool EditorOpen() const = 0;
  // The editor's current page name: "1".."6" for the oscillator pages.
  virtual std::string CurrentPageName() const = 0;
  // 0 envelope, 1 wave view, 2 key scaling.
  virtual int OscPageView(int osc) const = 0;

  // Shows and hides the oscillator's browser controls (browse list, view list,
  // modulator and wave buttons, Load button, Tune toggle) and marks them dirty.
  virtual void ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state) = 0;
  virtual bool HasWaveSheet() const = 0;
  // Shows or hides the wave library sheet and marks it dirty.
  virtual void SetWaveSheetVisible(bool visible) = 0;
  virtual void SetAllControlsDirty() = 0;
};
