/*
 * Fills the control's rectangle with its colour, blended through mBlend.
 */
#include "framework/graphics/controls/IPanelControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
void IPanelControl::Draw(IGraphics& g) { g.FillRect(mColor, mRECT, &mBlend); }
} // namespace iplug::igraphics
