#pragma once
#include <memory>

#include "core/Zentaril.h"
#include "editor/controls/UserTuningEditor.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SetupPage.h"

// Gives the frame the setup page's builder and its refreshers: the glide and tuning
// rules and the user tuning rows' refresh. The page lives as long as the frame's
// builders, so the tuning-editor-open flag belongs to the instance, not to one editor.
// Inline: only the layout, which links the frame, calls it.
inline void RegisterSetupPage(EditorFrame& frame)
{
  auto page = std::make_shared<SetupPage>(frame.Plug(), [&frame] { return frame.CurrentPage(); });
  frame.SetPageBuilder(kPageSetup, [page](PageBuildContext& ctx) {
    page->Attach(ctx.g, ctx.styles);
    Zentaril* plug = &ctx.plug;
    // Scala loads and saves reach the rows through the plug-in.
    ctx.plug.Hooks().refreshUserTuningRow = [plug](int row) { RefreshUserTuningRow(*plug, row); };
  });
  frame.refreshers.glideKnobVisibility = [page] { page->RefreshGlideKnobVisibility(); };
  frame.refreshers.tuningEditVisibility = [page] { page->RefreshTuningEditVisibility(); };
  frame.refreshers.userEditorRow = [&frame](int row) { RefreshUserTuningRow(frame.Plug(), row); };
}
