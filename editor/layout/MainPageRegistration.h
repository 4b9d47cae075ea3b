#pragma once
#include "editor/controls/RoutePane.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/MainPage.h"
#include "editor/layout/PageGroups.h"

// Gives the frame the main page's builder; the double knobs open the frame's route
// pane. Inline: only the layout, which links the frame, calls it.
inline void RegisterMainPage(EditorFrame& frame)
{
  frame.SetPageBuilder(kPageMain, [](PageBuildContext& ctx) {
    EditorFrame& f = ctx.frame;
    AttachMainPage(ctx.g, ctx.plug, ctx.styles, [&f](int route) {
      if (auto* pane = dynamic_cast<KnobSetPane*>(f.mKnobSetPane)) pane->Open(route);
    });
  });
}
