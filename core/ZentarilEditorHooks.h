#pragma once
#include <functional>
#include <string>

#include "presets/PresetHost.h"
#include "space/OscSpaceHost.h"

// How the plug-in reaches editor controls it cannot know about: the editor's layout
// installs these while it builds the editor, and the plug-in drops them all when the
// editor closes, before its controls are destroyed. The plug-in runs a hook only while
// an editor is open, never on the audio thread, and always under the task lock; an
// empty hook is skipped.
struct EditorHooks
{
  // The slot buttons show the active slot.
  std::function<void()> redrawSlotButtons;
  // The preset browser's buttons and menus take this state.
  std::function<void(const PresetBrowseControlsState& state)> applyPresetBrowseControls;
  // User tuning row 0 or 1 changed its values or name.
  std::function<void(int row)> refreshUserTuningRow;
  // The page group shown ("M", "1".."6", ...); empty when none is.
  std::function<std::string()> currentPage;
  // The wave browser's buttons of one oscillator page take this state.
  std::function<void(int osc, const WaveBrowseControlsState& state)> applyWaveBrowseControls;
  // Shows or hides the wave library sheet; set only by an editor that has one.
  std::function<void(bool visible)> setWaveSheetVisible;
  // The curve handles were replaced in bulk and their tables rebuilt: the curve,
  // table, morph and key-scaling editors take the stored handles and redraw.
  std::function<void()> curvesRestored;
  std::function<void(int osc)> redrawKlsEditor;
  std::function<void(int osc)> redrawStripSlider;
  // The held route meters (Zentaril::heldRouteIn, heldRouteOut) are fresh for this tick.
  std::function<void()> showRouteMeters;
  // After an oscillator paste: the page's visibility, LFO-only and disabled states.
  std::function<void(int osc)> refreshOscAfterPaste;
  // Fallback messages of the space tables, joined by line breaks; never empty.
  std::function<void(const std::string& text)> showSpaceFallbackAlert;
  // A parameter's new value reached the editor, whose bound controls already show it;
  // the controls whose look depends on it follow.
  std::function<void(int paramIdx)> paramChangedInEditor;
  // The space status line of an oscillator page: whether it shows, its text, a new text
  // (false, "" and nothing when the page has none).
  std::function<bool(int osc)> spaceStatusShown;
  std::function<std::string(int osc)> spaceStatusText;
  std::function<void(int osc, const std::string& text)> setSpaceStatusText;
  // Tells the user something went wrong (a file not written, a missing desktop program)
  // in the editor's alert, under the heading.
  std::function<void(const std::string& heading, const std::string& text)> showNotice;
  // Tells the user something that went well or is worth knowing (a preset saved) in the
  // same box, drawn plainly rather than as an alert.
  std::function<void(const std::string& heading, const std::string& text)> showInfo;
  // The editor is closing; runs once, after every hook was dropped, while the
  // controls still exist.
  std::function<void()> editorClosing;
};
