#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/controls/WaveBrowserControlsAttach.h"
#include "engine/WaveModes.h"

namespace iplug::igraphics
{
class IControl;
class IGraphics;
class ITextControl;
} // namespace iplug::igraphics
class Zentaril;
class CubicBezierLUTControl;
class DecayCurveControl;
class KeyboardScalingControl;
class TableBuilderControl;
class MorphTableControl;
class OscTitleToggle;

namespace oscpages
{
inline constexpr int kNumOscPages = 6;
inline constexpr int kViewEnvelope = 0;
inline constexpr int kViewWave = 1;
inline constexpr int kViewKeyScaling = 2;
inline constexpr int kWaveSine = kWaveModeSine;
inline constexpr int kWaveTable = kWaveModeTable;
inline constexpr int kWaveMorph = kWaveModeMorph;
inline constexpr int kWaveSpace = kWaveModeSpace;
// Oscillators from the fourth on can run as LFOs.
inline constexpr int kFirstLfoOsc = 3;
// "Osc%d Space Planet" of the Ascendant.
inline constexpr int kPlanetAscendant = 16;
} // namespace oscpages

// The controls of one oscillator page that its refreshers and the plug-in's hooks
// reach, in attach order. Pointers are the editor's (not owned), null where a control
// was not built.
struct OscPageControls
{
  using IControl = iplug::igraphics::IControl;

  std::vector<IControl*> lfo;         // shown only while the oscillator is an LFO
  std::vector<IControl*> adsr;        // the envelope view's value fields and sliders
  std::vector<IControl*> envEditors;  // the envelope view's three curve editors
  std::vector<IControl*> keyS;        // the key-scaling editor
  std::vector<IControl*> viewButtons; // wave view, "ADSR", "KeyS"
  std::vector<IControl*> table;       // wave view, Table mode
  std::vector<IControl*> morph;       // wave view, Morph mode: first, last
  std::vector<IControl*> space;       // wave view, Space mode
  IControl* mixAbKnob = nullptr;
  IControl* mixAbcKnob = nullptr;
  OscTitleToggle* title = nullptr;
  CubicBezierLUTControl* envEditor[3] = {}; // attack, none, release
  DecayCurveControl* decayEditor = nullptr;
  KeyboardScalingControl* klsEditor = nullptr;
  TableBuilderControl* tableEditor = nullptr;
  MorphTableControl* morphFirst = nullptr;
  MorphTableControl* morphLast = nullptr;
  iplug::igraphics::ITextControl* spaceStatus = nullptr;
  WaveBrowserControlSet browser;
};

// The views of the six oscillator pages: which of the envelope, wave and key-scaling
// views each page shows (the oscillator's stored page view, part of the sound), the
// page controls of the open editor, and the refreshers that show, hide and disable
// them. Owned by whoever builds the editor; lives as long as the plug-in.
class OscPageViews
{
public:
  // `currentPage` names the page group shown ("1".."6", ...), null for none.
  OscPageViews(Zentaril& plug, std::function<const char*()> currentPage);

  Zentaril& Plug() const { return mPlug; }

  // The page is being built into g: the previous editor's controls are forgotten.
  void BeginBuild(iplug::igraphics::IGraphics& g);
  // The editor is going: forgets its graphics and controls.
  void Forget();
  iplug::igraphics::IGraphics* Graphics() const { return mGraphics; }
  // Oscillator osc's controls; osc must be 0..5.
  OscPageControls& Controls(int osc) { return mControls[osc]; }
  const OscPageControls& Controls(int osc) const { return mControls[osc]; }

  // Whether page osc is the page shown.
  bool PageShown(int osc) const;
  // The stored page view (0 envelope, 1 wave, 2 key scaling).
  int View(int osc) const;
  // The oscillator's "Osc%d WaveMode" as 0..3.
  int WaveMode(int osc) const;
  bool OscOn(int osc) const;

  // Selects a view: a Sine oscillator has no wave view. Only a change is stored (the
  // active slot follows) and refreshed; bad oscillators or views are ignored.
  void SetView(int osc, int view);
  // Shows the stored view of the page (the envelope view in Sine mode, which then
  // becomes the stored view), the A/B and AB/C knobs the wave mode uses, and lays out
  // the view buttons: three for a wave mode with a wave view, two for Sine.
  void RefreshVisibility(int osc);
  // The LFO-only controls show while the page is shown and the oscillator is an LFO.
  void RefreshLfoVisibility(int osc);
  // Disables every control of an oscillator's page but its title while the
  // oscillator is off, the matrix cells whose row or source oscillator is off, the
  // strip sliders and pole captions of the oscillators that are off. Either array may
  // be null; the strip array has seven entries (the master last), the captions six.
  void RefreshDisabledStates(iplug::igraphics::IControl* const* stripSliders,
                             iplug::igraphics::IControl* const* poleCaptions);

  // The wave browser's controls of page osc take the browser's state.
  void ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state);
  // Redraws the key-scaling editor of page osc.
  void RedrawKlsEditor(int osc);
  // After a state restore or paste: the curve, table and morph editors show the stored
  // shapes, without running their actions.
  void PushStoredShapes();

  // Values of "Osc%d Space Curve" that cannot be chosen: only "Longitude" for the
  // Ascendant without an asteroid, "Longitude" and "Latitude" otherwise.
  static uint32_t SpaceCurveMask(const Zentaril& plug, int osc);

private:
  static bool ValidOsc(int osc) { return osc >= 0 && osc < oscpages::kNumOscPages; }
  void LayOutViewButtons(int osc, int waveMode, bool shown);

  Zentaril& mPlug;
  std::function<const char*()> mCurrentPage;
  iplug::igraphics::IGraphics* mGraphics = nullptr;
  OscPageControls mControls[oscpages::kNumOscPages];
};
