#pragma once
#include <memory>
#include <string>

#include "editor/controls/RoutePane.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/OscPage.h"
#include "editor/layout/OscPageViews.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SpeedPageRegistration.h"
#include "framework/graphics/controls/ITextControl.h"
#include "core/Zentaril.h"

// The open editor's link to the oscillator pages' views: dropped with the frame's
// other bookkeeping (at every build and when the editor closes), when it makes the
// views forget the editor's controls.
struct OscPagesLink
{
  std::shared_ptr<OscPageViews> views;

  OscPagesLink() = default;
  OscPagesLink(const OscPagesLink&) = delete;
  OscPagesLink& operator=(const OscPagesLink&) = delete;
  ~OscPagesLink()
  {
    if (views) views->Forget();
  }
};

// The plug-in's hooks into the oscillator pages of the open editor: the wave browser's
// controls, the key-scaling editors' redraw, the refresh after an oscillator paste and,
// after the stored curves were replaced, the page editors' shapes (after whatever
// restore hook another page installed before).
inline void InstallOscPageHooks(EditorFrame& frame, const std::shared_ptr<OscPageViews>& views)
{
  EditorHooks& hooks = frame.Plug().Hooks();
  hooks.applyWaveBrowseControls = [views](int osc, const WaveBrowseControlsState& state) {
    views->ApplyWaveBrowseControls(osc, state);
  };
  hooks.redrawKlsEditor = [views](int osc) { views->RedrawKlsEditor(osc); };
  hooks.spaceStatusShown = [views](int osc) {
    const iplug::igraphics::ITextControl* line = views->Controls(osc).spaceStatus;
    return line && !line->IsHidden();
  };
  hooks.spaceStatusText = [views](int osc) {
    const iplug::igraphics::ITextControl* line = views->Controls(osc).spaceStatus;
    return line ? std::string(line->GetStr()) : std::string();
  };
  hooks.setSpaceStatusText = [views](int osc, const std::string& text) {
    if (iplug::igraphics::ITextControl* line = views->Controls(osc).spaceStatus)
    {
      line->SetStr(text.c_str());
      line->SetDirty(false);
    }
  };
  hooks.refreshOscAfterPaste = [&frame](int osc) {
    frame.RefreshOscPageVisibility(osc);
    frame.RefreshLfoVisibility(osc);
    frame.RefreshOscDisabledStates();
  };
  hooks.curvesRestored = [before = std::move(hooks.curvesRestored), views] {
    if (before) before();
    views->PushStoredShapes();
  };
}

// Gives the frame the builders of pages "1".."6" and their refreshers. The views live
// as long as the frame's builders. The knobs open the frame's route pane; the title
// menus act as the navigation's oscillator menus. Inline: only the layout, which links
// the frame, calls it.
inline void RegisterOscPages(EditorFrame& frame)
{
  auto views = std::make_shared<OscPageViews>(frame.Plug(), [&frame] { return frame.CurrentPage(); });
  for (int k = 0; k < oscpages::kNumOscPages; ++k)
    frame.SetPageBuilder(kTabGroup[k], [views, k](PageBuildContext& ctx) {
      EditorFrame& f = ctx.frame;
      OscPagesLink& link = f.PageState<OscPagesLink>();
      if (!link.views)
      {
        link.views = views;
        views->BeginBuild(ctx.g);
        InstallOscPageHooks(f, views);
      }
      OscPageActions actions;
      actions.openRoutePane = [&f](int route) {
        if (auto* pane = dynamic_cast<KnobSetPane*>(f.mKnobSetPane)) pane->Open(route);
      };
      actions.titleChoice = [&f](iplug::igraphics::IPopupMenu* menu, int osc) {
        ApplyNavContextSelection(menu, osc, &f);
      };
      AttachOscPage(ctx.g, ctx.plug, ctx.styles, k, *views, actions);
      f.mOscLfoControls[k] = views->Controls(k).lfo;
    });

  frame.refreshers.oscPageVisibility = [views](int osc) { views->RefreshVisibility(osc); };
  frame.refreshers.oscDisabledStates = [views, &frame] {
    const SpeedPageView* speed = FindSpeedPageView(frame);
    views->RefreshDisabledStates(frame.mStripSliders, speed ? speed->Controls().poleCaptions : nullptr);
  };
  // Until the plug-in's own reactions to these parameters exist, the switch refreshes
  // what depends on them itself.
  frame.refreshers.oscMode = [&frame](int osc, bool on, bool isLfo, bool fixed) {
    WriteOscModeParams(frame.Plug(), osc, on, isLfo, fixed);
    frame.RefreshOscDisabledStates();
    frame.RefreshLfoVisibility(osc);
    if (iplug::igraphics::IGraphics* g = frame.Plug().GetUI()) g->SetAllControlsDirty();
  };
}
