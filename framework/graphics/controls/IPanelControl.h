/*
 * A coloured background area that takes no mouse input.
 */
#pragma once
#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// A plain filled rectangle.
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IColor& color) : IControl(bounds), mColor(color) { mIgnoreMouse = true; }

  void Draw(IGraphics& g) override;
  void SetColor(const IColor& color)
  {
    mColor = color;
    // False because only the look changed, so a redraw without an action is enough.
    SetDirty(false);
  }

private:
  IColor mColor;
};
} // namespace iplug::igraphics
