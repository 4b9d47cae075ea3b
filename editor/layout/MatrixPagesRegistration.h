#pragma once
#include "editor/layout/EditorFrame.h"
#include "editor/layout/MatrixPages.h"
#include "editor/layout/PageGroups.h"

// Gives the frame the builders of pages "A" and "P". Inline: only the layout, which
// links the frame, calls it.
inline void RegisterMatrixPages(EditorFrame& frame)
{
  frame.SetPageBuilder(kPageAmpMatrix,
                       [](PageBuildContext& ctx) { AttachMatrixPage(ctx.g, &ctx.plug, ctx.styles, true); });
  frame.SetPageBuilder(kPagePhaseMatrix,
                       [](PageBuildContext& ctx) { AttachMatrixPage(ctx.g, &ctx.plug, ctx.styles, false); });
}
