/*
 * Routes a changed parameter to the controls of the open editor that depend on it.
 * ReactToParamChange splits an oscillator parameter into oscillator and offset for ReactToOscParam
 * and handles a few global ones itself. The views are looked up through the frame at the time of
 * the change and may be absent, so their users test for null. The wave modes last seen are kept in
 * the frame's page state, which lets a repeated mode be told from a new one.
 */
#include "editor/layout/ParamReactions.h"

#include <utility>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/OscPageViews.h"
#include "editor/layout/OscPagesRegistration.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SpeedPage.h"
#include "editor/layout/SpeedPageRegistration.h"

namespace
{
double Value(const Zentaril& plug, int paramIdx) { return plug.ParamValue(paramIdx); }

// The ratio readout and the title read several parameters at once: redraw everything.
void RedrawAll(Zentaril& plug)
{
  if (iplug::igraphics::IGraphics* g = plug.GetUI()) g->SetAllControlsDirty();
}

// Null when the frame holds no oscillator page link or the link has no views yet.
OscPageViews* FindOscPageViews(const EditorFrame& frame)
{
  const OscPagesLink* link = frame.FindPageState<OscPagesLink>();
  return link ? link->views.get() : nullptr;
}

// The wave mode of each oscillator as the open editor last saw it.
struct WaveModesSeen
{
  int mode[kNumOscs] = {};
};

// Takes the modes the parameters hold now as the baseline. Without it a repeated mode would be
// compared with 0 and could turn the page to another view.
void RememberWaveModes(EditorFrame& frame)
{
  WaveModesSeen& seen = frame.PageState<WaveModesSeen>();
  for (int k = 0; k < kNumOscs; ++k) seen.mode[k] = static_cast<int>(Value(frame.Plug(), OscParam(k, kOscWaveMode)));
}

void ReactToOscParam(EditorFrame& frame, int osc, int offset, double value)
{
  OscPageViews* views = FindOscPageViews(frame);
  DecayCurveControl* decayEditor = views ? views->Controls(osc).decayEditor : nullptr;
  switch (offset)
  {
    case kOscCoarse:
    case kOscDenom:
    case kOscFine:
    case kOscDetune:
    case kOscFixed: RedrawAll(frame.Plug()); break;
    case kOscSustain:
      if (decayEditor) decayEditor->SetDirty(false);
      break;
    case kOscKbdBreak:
    case kOscKbdLDepth:
    case kOscKbdRDepth:
    case kOscKbdLCurve:
    case kOscKbdRCurve:
      if (views) views->RedrawKlsEditor(osc);
      break;
    case kOscDecayLo:
      // The parameter is in percent, the marker takes a fraction: 25 becomes 0.25.
      if (decayEditor) decayEditor->SetMarkerNoCallback(static_cast<float>(value / 100.0));
      break;
    case kOscOn: frame.RefreshOscDisabledStates(); break;
    case kOscIsLFO: frame.RefreshLfoVisibility(osc); break;
    case kOscWaveMode:
    {
      // A new wave mode turns the page to what it changed: the wave view, or the
      // envelope view for Sine, whatever view was shown. A slot, preset or state
      // restore brings its own stored views, and the same mode again changes nothing.
      const int mode = static_cast<int>(value);
      WaveModesSeen* seen = frame.FindPageState<WaveModesSeen>();
      const bool changed = !seen || seen->mode[osc] != mode;
      // Stored even while the slots are not live, so a restored mode becomes the baseline for the
      // next edit without moving the view.
      if (seen) seen->mode[osc] = mode;
      if (views && changed && frame.Plug().SlotsLive())
        views->SetView(osc, mode != oscpages::kWaveSine ? oscpages::kViewWave : oscpages::kViewEnvelope);
      frame.RefreshOscPageVisibility(osc);
      break;
    }
    default:
      if (offset >= kOscSpaceMode) RedrawAll(frame.Plug());
      break;
  }
}
} // namespace

void ReactToParamChange(EditorFrame& frame, int paramIdx)
{
  Zentaril& plug = frame.Plug();
  if (paramIdx < 0 || paramIdx >= plug.NParams()) return;
  const double value = Value(plug, paramIdx);
  if (paramIdx >= kOscParamBase && paramIdx < kAmpMatrixBase)
  {
    // Oscillator parameters lie in consecutive runs of kOscParamCount: a difference of
    // kOscParamCount + 2 gives oscillator 1, offset 2.
    const int offset = paramIdx - kOscParamBase;
    ReactToOscParam(frame, offset / kOscParamCount, offset % kOscParamCount, value);
    return;
  }
  switch (paramIdx)
  {
    case kSpdDecayLo:
      if (SpeedPageView* speed = FindSpeedPageView(frame)) speed->ShowDecayLoMarker(value);
      break;
    case kTuning: frame.RefreshTuningEditVisibility(); break;
    case kMaxVoices: frame.RefreshGlideKnobVisibility(); break;
    default: break;
  }
}

void InstallParamReactions(EditorFrame& frame)
{
  const PageBuilder* registered = frame.FindPageBuilder(kGroupBottom);
  // A copy, because the entry found above is replaced under the same name just below.
  PageBuilder before = registered ? *registered : PageBuilder{};
  frame.SetPageBuilder(kGroupBottom, [before = std::move(before)](PageBuildContext& ctx) {
    if (before) before(ctx);
    EditorFrame& f = ctx.frame;
    // Comes before the hook is set, so the first change reported already finds a baseline.
    RememberWaveModes(f);
    ctx.plug.Hooks().paramChangedInEditor = [&f](int paramIdx) { ReactToParamChange(f, paramIdx); };
  });
}
