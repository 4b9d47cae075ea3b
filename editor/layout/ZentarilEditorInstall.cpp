/*
 * Assembles an instance's whole editor and returns it as one owning pointer. MakeZentarilEditor
 * creates the frame, has the registration calls put their builders into it, then installs the
 * layout function that runs those builders when an editor opens. The builder lambdas therefore run
 * later than the code around them, and hooks they install keep plain pointers or references to
 * controls and the frame. A static initialiser hands MakeZentarilEditor to the plug-in class as
 * its editor factory.
 */
#include "editor/layout/ZentarilEditorInstall.h"

#include <algorithm>
#include <memory>

#include "core/Zentaril.h"
#include "editor/controls/DoubleKnobModMeter.h"
#include "editor/controls/RoutePane.h"
#include "editor/controls/SpaceFallbackAlert.h"
#include "editor/controls/StripModPane.h"
#include "editor/controls/WaveLibrarySheet.h"
#include "editor/layout/BottomStrip.h"
#include "editor/layout/BottomStripSlider.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/MainPageRegistration.h"
#include "editor/layout/MatrixPagesRegistration.h"
#include "editor/layout/OscPagesRegistration.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ParamReactions.h"
#include "editor/layout/SetupPageRegistration.h"
#include "editor/layout/SpeedPageRegistration.h"
#include "editor/layout/ZentarilLayout.h"
#include "platform/linux/IGraphicsLinux.h"

using namespace iplug::igraphics;

namespace
{
void RegisterBottomStrip(EditorFrame& frame)
{
  frame.SetPageBuilder("BOT", [](PageBuildContext& ctx) {
    EditorFrame& f = ctx.frame;
    const StripSliders sliders = AttachBottomStrip(
      ctx.g, &ctx.plug, ctx.styles,
      [&f](int strip) {
        // The pane is looked up when the callback runs, because the overlays are attached after
        // the strip is built. If the pointer is null or of another type, the cast gives null and
        // nothing opens.
        if (auto* pane = dynamic_cast<SliderSetPane*>(f.mSliderSetPane)) pane->Open(strip);
      },
      ctx.group);
    // Kept in the frame because the redraw hook and the modulation bands look the sliders up there
    // after this builder has returned.
    std::copy(sliders.begin(), sliders.end(), f.mStripSliders);
    const StripCaptions captions = AttachStripCaptions(ctx.g, sliders, ctx.styles, ctx.group);
    std::copy(captions.begin(), captions.end(), f.mStripCaptions);
    // Each idle pass: the double knobs' meters and the strips' modulation bands.
    Zentaril& plug = ctx.plug;
    IGraphics& g = ctx.g;
    // The closure shares ownership of the pusher, so one pusher serves successive idle passes, and
    // the next build replaces it together with the reference to the old graphics.
    plug.Hooks().showRouteMeters = [&plug, &g, &f, meters = std::make_shared<RouteMeterPusher>()] {
      meters->Push(g, plug.RouteMetersIn(), plug.RouteMetersOut());
      RefreshStripModBands(plug, f.mStripSliders);
    };
  });
}

void RegisterOverlays(EditorFrame& frame)
{
  frame.SetOverlayBuilder(EOverlay::KnobSetPane, [](const IRECT& b, Zentaril& p) { return new KnobSetPane(b, p); });
  frame.SetOverlayBuilder(EOverlay::SliderSetPane, [](const IRECT& b, Zentaril& p) { return new SliderSetPane(b, p); });
  frame.SetOverlayBuilder(EOverlay::WaveSheetPane, [](const IRECT& b, Zentaril& p) {
    auto* sheet = new WaveSheetPane(b, &p);
    p.Hooks().setWaveSheetVisible = [sheet](bool visible) {
      sheet->Hide(!visible);
      // False asks for a redraw without triggering the control's action.
      sheet->SetDirty(false);
    };
    return sheet;
  });
  frame.SetOverlayBuilder(EOverlay::FallbackAlert, [](const IRECT& b, Zentaril& p) {
    auto* alert = new SpaceFallbackAlert(b);
    // This hook and the two below share one alert control and hold it by raw pointer. Each build
    // makes a new alert and points them at it.
    p.Hooks().showSpaceFallbackAlert = [alert](const std::string& text) { alert->ShowMessage(text); };
    p.Hooks().showNotice = [alert](const std::string& heading, const std::string& text) {
      alert->ShowNotice(heading, text);
    };
    p.Hooks().showInfo = [alert](const std::string& heading, const std::string& text) {
      alert->ShowInfo(heading, text);
    };
    return alert;
  });
}
} // namespace

std::shared_ptr<void> MakeZentarilEditor(Zentaril& plug)
{
  auto frame = std::make_shared<EditorFrame>(plug);
  Zentaril* p = &plug;
  // The 800 by 600 size matches zgrid::b, the area the page boxes are placed in. A change here
  // needs the same change in the grid.
  plug.SetMakeGraphicsFunc([p] { return new iplug::igraphics::IGraphicsLinux(p, 800, 600, 60, 1.f); });
  RegisterMainPage(*frame);
  RegisterSetupPage(*frame);
  RegisterMatrixPages(*frame);
  RegisterOscPages(*frame);
  RegisterSpeedPage(*frame); // after the oscillator pages: its restore step runs after theirs
  RegisterBottomStrip(*frame);
  RegisterOverlays(*frame);
  InstallZentarilLayout(plug, *frame); // stand-ins only where a page has no builder
  InstallParamReactions(*frame);       // wraps the bottom strip's builder
  // The layout function and hooks refer to the frame without owning it, so it must outlive the
  // editors. Converting to shared_ptr<void> keeps the original deleter, so the EditorFrame is
  // still destroyed properly.
  return frame;
}

namespace
{
// Built into the plug-in module only: every instance the module makes gets the
// whole editor.
[[maybe_unused]] const bool sEditorFactoryRegistered = [] {
  // The constant exists only so that this call runs during static initialisation.
  Zentaril::SetEditorFactory(&MakeZentarilEditor);
  return true;
}();
} // namespace
