/*
 * Implements a two-state switch on top of the button control. Any value above 0.5 counts as on,
 * and both the text and the pressed look are worked out from the stored value while drawing, so
 * there is no separate on flag to keep in step.
 */
#include "framework/graphics/controls/IVToggleControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
IVToggleControl::IVToggleControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 const char* offText, const char* onText)
  : IVButtonControl(bounds, DefaultClickActionFunc, label, style, false, true), mOffText(offText ? offText : ""),
    mOnText(onText ? onText : "")
{
  SetParamIdx(paramIdx);
  mDblAsSingleClick = true;
}

IVToggleControl::IVToggleControl(const IRECT& bounds, IActionFunction actionFunc, const char* label,
                                 const IVStyle& style, const char* offText, const char* onText, bool initialState)
  : IVButtonControl(bounds, std::move(actionFunc), label, style, false, true), mOffText(offText ? offText : ""),
    mOnText(onText ? onText : "")
{
  // This form sets no parameter index, so the starting state comes from the caller.
  SetValue(initialState ? 1.0 : 0.0);
  mDblAsSingleClick = true;
}

void IVToggleControl::Draw(IGraphics& g)
{
  // Chosen anew on each draw, so the text also follows a value that changed without a click.
  mValueStr = GetValue() > 0.5 ? mOnText : mOffText;
  IVButtonControl::Draw(g);
}

void IVToggleControl::DrawWidget(IGraphics& g)
{
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue() > 0.5, mMouseIsOver, IsDisabled());
}

void IVToggleControl::OnMouseDown(float, float, const IMouseMod&)
{
  SetValueFromUserInput(GetValue() > 0.5 ? 0.0 : 1.0, 0);
}

// A toggle keeps its state when an animation ends.
void IVToggleControl::OnEndAnimation() { IControl::OnEndAnimation(); }
} // namespace iplug::igraphics
