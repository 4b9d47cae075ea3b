#pragma once
#include <vector>

#include "editor/controls/WaveBrowserControls.h"
#include "space/OscSpaceHost.h"

namespace iplug::igraphics
{
class IGraphics;
}

// The wave browser controls of one oscillator page, in the order the page builds them.
struct WaveBrowserControlSet
{
  WaveLoadButton* load = nullptr;
  WaveLoadTuneToggle* tune = nullptr;
  WaveTopMenu* top = nullptr;
  WaveQuickButton* modButtons[WaveBrowser::kQuickButtons] = {};
  WaveListMenu* modMenu = nullptr;
  WaveQuickButton* waveButtons[WaveBrowser::kQuickButtons] = {};
  WaveListMenu* waveMenu = nullptr;
  WaveArrowButton* prev = nullptr;
  WaveArrowButton* next = nullptr;

  // Every control of the set in build order; empty before it is built.
  std::vector<iplug::igraphics::IControl*> All() const;
};

// Builds oscillator osc's wave browser at its places on the oscillator page, every
// control hidden and attached without a tag to `group`. smallButtonStyle is the house
// style of "Load", "<" and ">".
WaveBrowserControlSet AttachWaveBrowserControls(iplug::igraphics::IGraphics& g, int osc, WaveBrowser* plug,
                                                const iplug::igraphics::IVStyle& smallButtonStyle, const char* group);
WaveBrowserControlSet AttachWaveBrowserControls(iplug::igraphics::IGraphics& g, int osc, Zentaril* plug,
                                                const iplug::igraphics::IVStyle& smallButtonStyle, const char* group);

// Shows the load button while the wave view is visible and the rest while the browser
// is open too, the quick buttons only as far as their lists reach; marks each dirty.
void ShowWaveBrowserControls(const WaveBrowserControlSet& set, const WaveBrowseControlsState& state);
