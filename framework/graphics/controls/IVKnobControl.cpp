/*
 * Draws a knob and routes mouse presses either to a text prompt on its value or to the inherited
 * drag handling. OnResize splits the control into label, widget and value areas, which the drawing
 * and mouse methods then rely on. On each Draw the value text is refreshed from the parameter, and
 * the normalized value is turned into an angle shared by the track and the pointer.
 */
#include "framework/graphics/controls/IVKnobControl.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(style, false, valueInWidget), mAngle1(a1),
    mAngle2(a2), mAnchorAngle(aAnchor), mTrackSize(trackSize), mValueIsEditable(valueIsEditable)
{
  mText = style.valueText;
  mHideCursorOnDrag = style.hideCursor;
  mShape = EVShape::Ellipse;
  AttachIControl(this, label);
}

IVKnobControl::IVKnobControl(const IRECT& bounds, IActionFunction actionFunc, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
  : IVKnobControl(bounds, kNoParameter, label, style, valueIsEditable, valueInWidget, a1, a2, aAnchor, direction,
                  gearing, trackSize)
{
  // The delegated constructor runs with kNoParameter, so the action is attached once the rest is
  // set up.
  SetActionFunction(std::move(actionFunc));
}

void IVKnobControl::OnInit() { OnResize(); }

void IVKnobControl::OnResize()
{
  SetTargetRECT(MakeRects(mRECT));
  SetDirty(false);
}

// The whole control counts as hit, not just the dial, so that presses on the value text can reach
// OnMouseDown.
bool IVKnobControl::IsHit(float x, float y) const { return mRECT.Contains(x, y); }

void IVKnobControl::UpdateValueStr()
{
  // Without a parameter mValueStr keeps whatever it held before.
  if (const IParam* param = GetParam())
  {
    std::string display;
    param->GetDisplayWithLabel(GetValue(), true, display);
    mValueStr = display;
  }
}

void IVKnobControl::Draw(IGraphics& g)
{
  UpdateValueStr();
  DrawBackground(g, mRECT);
  DrawLabel(g);
  DrawWidget(g);
  DrawValue(g, mValueMouseOver);
}

void IVKnobControl::DrawWidget(IGraphics& g)
{
  const float cx = mWidgetBounds.MW();
  const float cy = mWidgetBounds.MH();
  const float radius = 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
  // Linear between the two end angles: with -135 and 135, a value of 0.25 gives -67.5 and 0.5
  // gives 0, straight up.
  const float angle = mAngle1 + static_cast<float>(GetValue()) * (mAngle2 - mAngle1);
  DrawIndicatorTrack(g, angle, cx, cy, radius);
  // The handle leaves a gap inside the track: a 40 by 40 widget has radius 20, so with a distance
  // of 4 the handle is 32 wide. The floor of 1 keeps its size positive in tiny widgets.
  const IRECT handle = mWidgetBounds.GetCentredInside(std::max((radius - mTrackToHandleDistance) * 2.f, 1.f));
  DrawPressableShape(g, EVShape::Ellipse, handle, mMouseDown, mMouseIsOver, IsDisabled());
  DrawPointer(g, angle, cx, cy, 0.5f * handle.W());
}

void IVKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // The arc is given its smaller angle first, since the value may lie on either side of the
  // anchor: with the anchor at 0 and the value at -67.5, it runs from -67.5 to 0.
  if (mTrackSize > 0.f)
    g.DrawArc(GetColor(kX1), cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &mBlend,
              mTrackSize);
}

void IVKnobControl::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  g.DrawRadialLine(GetColor(kFR), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius, &mBlend,
                   mPointerThickness);
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // The value area is tested first, so a press there opens the prompt and does not start a drag.
  if (mStyle.showValue && mValueIsEditable && mValueBounds.Contains(x, y))
  {
    PromptUserInput(mValueBounds, 0);
    return;
  }
  if (mod.R)
  {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IVKnobControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const bool over = mStyle.showValue && mValueIsEditable && mValueBounds.Contains(x, y);
  // Mouse moves arrive often; a redraw is requested only when the pointer enters or leaves the
  // value area.
  if (over != mValueMouseOver)
  {
    mValueMouseOver = over;
    SetDirty(false);
  }
  IControl::OnMouseOver(x, y, mod);
}

void IVKnobControl::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
}

void IVKnobControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  IControl::OnTextEntryCompletion(str, valIdx);
  // Redraws even if the entered text left the value as it was.
  SetDirty(false);
}
} // namespace iplug::igraphics
