/*
 * Turns arrow presses into steps through presets or waves, chosen by the page the frame shows.
 * Each test that fails returns false before anything is changed, so the key stays available to
 * others; true is returned only after a step was made.
 */
#include "editor/layout/EditorFrameKeys.h"

#include "core/Zentaril.h"
#include "engine/WaveModes.h"
#include "presets/ZentarilParamIds.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kWaveView = 1;
} // namespace

int ArrowKeyStep(int virtualKey)
{
  switch (virtualKey)
  {
    case kVK_LEFT:
    case kVK_UP: return -1;
    case kVK_RIGHT:
    case kVK_DOWN: return 1;
    default: return 0;
  }
}

bool HandleFrameKey(EditorFrame& frame, const IKeyPress& key, bool isUp)
{
  if (isUp) return false;
  const int step = ArrowKeyStep(key.VK);
  const char* page = frame.CurrentPage();
  if (step == 0 || !page) return false;

  Zentaril& plug = frame.Plug();
  if (SamePage(page, kPageMain))
  {
    if (!plug.PresetBrowse().IsBrowsing()) return false;
    plug.PresetBrowse().StepPreset(step);
    return true;
  }
  const int osc = OscPageIndex(page);
  if (osc < 0) return false;
  const iplug::IParam* waveMode = plug.GetParam(OscParam(osc, kOscWaveMode));
  // A missing parameter counts as another wave mode. The value is stored as a double and is cut to
  // an integer before the comparison.
  const bool spaceWaves = waveMode && static_cast<int>(waveMode->Value()) == kWaveModeSpace;
  if (!plug.Waves().IsBrowsingWaves(osc) || !spaceWaves || plug.OscPageView(osc) != kWaveView) return false;
  plug.Waves().StepWave(osc, step);
  return true;
}
