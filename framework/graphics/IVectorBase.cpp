/*
 * Lays out and paints the common parts of a vector control from its style. MakeRects must run
 * first, since it stores the label, value and widget bounds that the drawing methods use; the
 * setters only mark the attached control dirty and do not redo that layout. The pressable shapes
 * paint in layers: shadow where there is one, face, hover highlight, then frame. Until a control
 * is attached, setters skip the dirty mark and drawing passes a null blend.
 */
#include "framework/graphics/IVectorBase.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
IVectorBase::IVectorBase(const IVStyle& style, bool labelInWidget, bool valueInWidget)
  : mStyle(style), mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget)
{
}

void IVectorBase::AttachIControl(IControl* control, const char* label)
{
  // The pointer is not owned, so the control must outlive its use here.
  mControl = control;
  mLabelStr = label ? label : "";
}

void IVectorBase::SetStyle(const IVStyle& style)
{
  mStyle = style;
  if (mControl) mControl->SetDirty(false);
}

void IVectorBase::SetColor(EVColor slot, const IColor& color)
{
  mStyle.colorSpec[slot] = color;
  if (mControl) mControl->SetDirty(false);
}

void IVectorBase::SetLabelStr(const char* str)
{
  // MakeRects gives an empty label no strip, so changing between empty and non-empty text needs a
  // new layout as well as a redraw.
  mLabelStr = str ? str : "";
  if (mControl) mControl->SetDirty(false);
}

void IVectorBase::SetValueStr(const char* str)
{
  mValueStr = str ? str : "";
  if (mControl) mControl->SetDirty(false);
}

float IVectorBase::GetRoundedCornerRadius(const IRECT& bounds) const
{
  // For 100 x 40 bounds, roundness 0.5 gives 0.5 * 0.5 * 40 = 10.
  return mStyle.roundness * 0.5f * std::min(bounds.W(), bounds.H());
}

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& r)
{
  const IBlend* blend = mControl ? &mControl->GetBlend() : nullptr;
  g.FillRect(GetColor(kBG), r, blend);
}

// Paints nothing by default; derived controls override it to draw their own widget.
void IVectorBase::DrawWidget(IGraphics&) {}

void IVectorBase::DrawLabel(IGraphics& g)
{
  // The height test skips a label whose bounds are still empty.
  if (!mStyle.showLabel || mLabelStr.empty() || mLabelBounds.H() <= 0.f) return;
  g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, mControl ? &mControl->GetBlend() : nullptr);
}

void IVectorBase::DrawValue(IGraphics& g, bool mouseOver)
{
  // Comes before the text test, so a hovered value area is highlighted even when no text is drawn.
  if (mouseOver) g.FillRect(GetColor(kHL), mValueBounds);
  if (!mStyle.showValue || mValueStr.empty()) return;
  g.DrawText(mStyle.valueText, mValueStr.c_str(), mValueBounds, mControl ? &mControl->GetBlend() : nullptr);
}

IRECT IVectorBase::DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                                      bool disabled)
{
  switch (shape)
  {
    case EVShape::Ellipse: return DrawPressableEllipse(g, bounds, pressed, mouseOver, disabled);
    case EVShape::Triangle: return DrawPressableTriangle(g, bounds, pressed, mouseOver, mStyle.angle, disabled);
    case EVShape::EndsRounded:
      return DrawPressableRectangle(g, bounds, pressed, mouseOver, disabled, true, false, true, false);
    case EVShape::AllRounded:
    case EVShape::Rectangle: break;
  }
  // Rectangle and AllRounded both end here with all four corners enabled, so only a roundness of 0
  // makes them square.
  return DrawPressableRectangle(g, bounds, pressed, mouseOver, disabled);
}

IRECT IVectorBase::DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                          bool disabled, bool rtl, bool rtr, bool rbl, bool rbr)
{
  const IBlend* blend = mControl ? &mControl->GetBlend() : nullptr;
  IRECT handle = bounds;
  // Shrinking the right and bottom edges keeps the shadow inside bounds. With 100 x 40 at the
  // origin and offset 3, the face is 97 x 37 and its shadow spans 3,3 to 100,40. A pressed shape
  // fills the full bounds, so its face grows as the shadow goes.
  if (mStyle.drawShadows && !pressed) handle = bounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset);
  const float r = GetRoundedCornerRadius(handle);
  // The drawing calls take the corners clockwise (tl, tr, br, bl), unlike this method's
  // parameters, which put bottom left before bottom right.
  const float tl = rtl ? r : 0.f, tr = rtr ? r : 0.f, bl = rbl ? r : 0.f, br = rbr ? r : 0.f;
  if (mStyle.drawShadows && !pressed)
    g.FillRoundRect(GetColor(kSH), handle.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset), tl, tr, br, bl,
                    blend);
  // Disabled wins over pressed for the face colour.
  if (disabled)
    g.FillRoundRect(GetColor(kBG).WithOpacity(0.25f), handle, tl, tr, br, bl, blend);
  else
    g.FillRoundRect(pressed ? GetColor(kPR) : GetColor(kFG), handle, tl, tr, br, bl, blend);
  if (mouseOver) g.FillRoundRect(GetColor(kHL), handle, tl, tr, br, bl, blend);
  if (mStyle.drawFrame) g.DrawRoundRect(GetColor(kFR), handle, tl, tr, br, bl, blend, mStyle.frameThickness);
  return handle;
}

IRECT IVectorBase::DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled)
{
  const IBlend* blend = mControl ? &mControl->GetBlend() : nullptr;
  IRECT handle = bounds;
  if (mStyle.drawShadows && !pressed)
  {
    handle = bounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset);
    g.FillEllipse(GetColor(kSH), handle.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset), blend);
  }
  if (disabled)
    g.FillEllipse(GetColor(kBG).WithOpacity(0.25f), handle, blend);
  else
    g.FillEllipse(pressed ? GetColor(kPR) : GetColor(kFG), handle, blend);
  if (mouseOver) g.FillEllipse(GetColor(kHL), handle, blend);
  if (mStyle.drawFrame) g.DrawEllipse(GetColor(kFR), handle, blend, mStyle.frameThickness);
  return handle;
}

IRECT IVectorBase::DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                                         bool disabled)
{
  const IBlend* blend = mControl ? &mControl->GetBlend() : nullptr;
  const float cx = bounds.MW(), cy = bounds.MH();
  const float r = 0.5f * std::min(bounds.W(), bounds.H());
  float x[3], y[3];
  for (int i = 0; i < 3; ++i)
  {
    // Angle 0 points up and larger angles turn clockwise, because y grows downwards and the cosine
    // is subtracted. In 100 x 100 bounds at the origin, angle 0 gives about (50, 0), (93.3, 75)
    // and (6.7, 75).
    const float a = (angle + 120.f * static_cast<float>(i)) * 3.14159265f / 180.f;
    x[i] = cx + r * std::sin(a);
    y[i] = cy - r * std::cos(a);
  }
  const IColor face = disabled ? GetColor(kBG).WithOpacity(0.25f) : (pressed ? GetColor(kPR) : GetColor(kFG));
  g.FillTriangle(face, x[0], y[0], x[1], y[1], x[2], y[2], blend);
  if (mouseOver) g.FillTriangle(GetColor(kHL), x[0], y[0], x[1], y[1], x[2], y[2], blend);
  if (mStyle.drawFrame) g.DrawTriangle(GetColor(kFR), x[0], y[0], x[1], y[1], x[2], y[2], blend, mStyle.frameThickness);
  // No shadow is drawn here, so the face uses the bounds unreduced.
  return bounds;
}

IRECT IVectorBase::MakeRects(const IRECT& parent, bool hasHandle)
{
  // Each step cuts from what the previous one left. With default styles and a label, a 100 x 100
  // parent gives the label y 0 to 21, the value 84 to 100 and the widget 21 to 84.
  IRECT clickable = parent;
  if (mStyle.showLabel && !mLabelStr.empty() && !mLabelInWidget)
  {
    const float h = mStyle.labelText.mSize + 2.f;
    mLabelBounds = parent.GetFromTop(h);
    clickable = clickable.GetReducedFromTop(h);
  }
  else
  {
    mLabelBounds = mLabelInWidget ? parent : IRECT();
  }
  // Unlike the label, the value keeps its strip even while its text is empty, so the layout does
  // not jump when text arrives.
  if (mStyle.showValue && !mValueInWidget)
  {
    const float h = mStyle.valueText.mSize + 2.f;
    mValueBounds = clickable.GetFromBottom(h);
    clickable = clickable.GetReducedFromBottom(h);
  }
  else
  {
    mValueBounds = mValueInWidget ? clickable : IRECT();
  }
  // Set again now that both strips are cut, so text inside the widget is placed in the remaining
  // area only.
  if (mLabelInWidget) mLabelBounds = clickable;
  if (mValueInWidget) mValueBounds = clickable;
  // Insets by half the frame thickness, so a stroke centred on the edge stays inside the area.
  if (hasHandle) clickable = clickable.GetPadded(-0.5f * mStyle.frameThickness);
  mWidgetBounds = clickable.GetScaledAboutCentre(std::clamp(mStyle.widgetFrac, 0.f, 1.f));
  // Returns the area before widgetFrac scaling, so it can be larger than mWidgetBounds.
  return clickable;
}
} // namespace iplug::igraphics
