/*
 * Implements a momentary button whose value goes to 1 on a press and back to 0 at the end of the
 * animation. OnResize computes the widget rectangle that drawing and hit testing both use, so it
 * must run before either; OnInit makes the first call.
 */
#include "framework/graphics/controls/IVButtonControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction actionFunc, const char* label,
                                 const IVStyle& style, bool labelInButton, bool valueInButton, EVShape shape)
  : IControl(bounds, kNoParameter, std::move(actionFunc)), IVectorBase(style, labelInButton, valueInButton)
{
  mText = style.valueText;
  mShape = shape;
  AttachIControl(this, label);
  // The second click of a double click counts as another press, so fast clicking loses none.
  mDblAsSingleClick = true;
}

void IVButtonControl::OnInit() { OnResize(); }

void IVButtonControl::OnResize()
{
  SetTargetRECT(MakeRects(mRECT, true));
  SetDirty(false);
}

void IVButtonControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g, false);
}

void IVButtonControl::DrawWidget(IGraphics& g)
{
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue() > 0.5, mMouseIsOver, IsDisabled());
}

void IVButtonControl::OnMouseDown(float, float, const IMouseMod&)
{
  SetValue(1.0);
  SetDirty(true);
}

void IVButtonControl::OnEndAnimation()
{
  // Resetting the value before the base call means the base class already sees the released state.
  SetValue(0.0);
  IControl::OnEndAnimation();
}

// Only the button shape reacts, not a label laid out beside it.
bool IVButtonControl::IsHit(float x, float y) const { return mWidgetBounds.Contains(x, y); }
} // namespace iplug::igraphics
