/*
 * Draws a row of tabs in which the selected one gets its own fill, text colour and accent, and
 * hands out tab rectangles by index. Drawing needs a label for each rectangle, since one index
 * reads both lists.
 */
#include "editor/controls/HouseTabSwitch.h"

#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

void HouseTabSwitch::DrawWidget(IGraphics& g)
{
  static const IColor kChosenFill = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.85f);
  static const IColor kChosenText(255, 24, 20, 12);
  const int selected = GetSelectedIdx();
  for (int i = 0; i < static_cast<int>(mTabRects.size()); ++i)
  {
    const IRECT& r = mTabRects[static_cast<size_t>(i)];
    const char* label = mTabLabels[static_cast<size_t>(i)].c_str();
    if (i != selected)
    {
      DrawPressableShape(g, mShape, r, false, false, IsDisabled());
      g.DrawText(mStyle.valueText, label, r, &mBlend);
      continue;
    }
    g.FillRect(kChosenFill, r, &mBlend);
    g.DrawText(mStyle.valueText.WithFGColor(kChosenText), label, r, &mBlend);
    // The accent comes last so that the fill does not cover it.
    DrawActivePageAccent(g, r);
  }
}

IRECT HouseTabSwitch::TabRect(int i) const
{
  return i >= 0 && i < static_cast<int>(mTabRects.size()) ? mTabRects[static_cast<size_t>(i)] : IRECT();
}
