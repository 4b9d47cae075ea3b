#pragma once
#include <memory>

#include "core/Zentaril.h"
#include "editor/controls/RoutePane.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SpeedPage.h"

// The open editor's link to the Speed page's view: dropped with the frame's other
// bookkeeping (at every build and when the editor closes), when it makes the view
// forget the editor's controls.
struct SpeedPageLink
{
  std::shared_ptr<SpeedPageView> view;

  SpeedPageLink() = default;
  SpeedPageLink(const SpeedPageLink&) = delete;
  SpeedPageLink& operator=(const SpeedPageLink&) = delete;
  ~SpeedPageLink()
  {
    if (view) view->Forget();
  }
};

// Gives the frame the Speed page's builder and visibility refresher. The view lives as
// long as the frame's builders, so the chosen view survives closing the editor. The
// resonator feedback knob opens the frame's route pane; after a restore replaced the
// stored curves the mono editors show them (after any restore hook installed before).
// Inline: only the layout, which links the frame, calls it.
inline void RegisterSpeedPage(EditorFrame& frame)
{
  auto view = std::make_shared<SpeedPageView>([&frame] { return SamePage(frame.CurrentPage(), kPageSpeed); });
  frame.SetPageBuilder(kPageSpeed, [view](PageBuildContext& ctx) {
    EditorFrame& f = ctx.frame;
    f.PageState<SpeedPageLink>().view = view;
    EditorHooks& hooks = ctx.plug.Hooks();
    hooks.curvesRestored = [before = std::move(hooks.curvesRestored), view, &plug = ctx.plug] {
      if (before) before();
      view->PushStoredCurves(plug);
    };
    AttachSpeedPage(ctx.g, ctx.plug, ctx.styles, *view, [&f](int route) {
      if (auto* pane = dynamic_cast<KnobSetPane*>(f.mKnobSetPane)) pane->Open(route);
    });
  });
  frame.refreshers.speedPageVisibility = [view] { view->RefreshVisibility(); };
}

// The Speed page's view while an editor with the page is open, else null.
inline SpeedPageView* FindSpeedPageView(const EditorFrame& frame)
{
  const SpeedPageLink* link = frame.FindPageState<SpeedPageLink>();
  return link ? link->view.get() : nullptr;
}
