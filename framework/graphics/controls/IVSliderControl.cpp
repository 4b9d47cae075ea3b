/*
 * Draws a straight slider and opens a text prompt when its editable value is pressed, leaving
 * other presses to the base class. OnResize derives the track from the widget area, and
 * GetHandlePosition maps the normalized value onto that track. Drawing takes both the filled part
 * and the handle from that one position, so the two cannot drift apart.
 */
#include "framework/graphics/controls/IVSliderControl.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
IVSliderControl::IVSliderControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 bool valueIsEditable, EDirection direction, double gearing, float handleSize,
                                 float trackSize, bool handleInsideTrack)
  : ISliderControlBase(bounds, paramIdx, direction, gearing, handleSize), IVectorBase(style), mTrackSize(trackSize),
    mHandleInsideTrack(handleInsideTrack), mValueIsEditable(valueIsEditable)
{
  mText = style.valueText;
  AttachIControl(this, label);
}

IVSliderControl::IVSliderControl(const IRECT& bounds, IActionFunction actionFunc, const char* label,
                                 const IVStyle& style, bool valueIsEditable, EDirection direction, double gearing,
                                 float handleSize, float trackSize, bool handleInsideTrack)
  : IVSliderControl(bounds, kNoParameter, label, style, valueIsEditable, direction, gearing, handleSize, trackSize,
                    handleInsideTrack)
{
  // Set after delegation, because the other constructor takes a parameter index and no action.
  SetActionFunction(std::move(actionFunc));
}

void IVSliderControl::OnInit() { OnResize(); }

void IVSliderControl::OnResize()
{
  SetTargetRECT(MakeRects(mRECT));
  // The handle's centre travels along the track; keep it inside the widget.
  const float inset = mHandleInsideTrack ? 0.f : 0.5f * mHandleSize;
  // The inset is taken off both ends along the direction of travel. An 8-pixel handle gives an
  // inset of 4, so a widget 100 tall has a track 92 tall and the handle's edge just meets the
  // widget's at values 0 and 1.
  mTrackBounds = mDirection == EDirection::Vertical ? mWidgetBounds.GetPadded(0.f, inset, 0.f, -inset)
                                                    : mWidgetBounds.GetPadded(inset, 0.f, -inset, 0.f);
  // A widget too small for the inset would leave no usable track, so the whole widget area is used
  // instead.
  if (mTrackBounds.IsDegenerate()) mTrackBounds = mWidgetBounds;
  SetDirty(false);
}

void IVSliderControl::GetHandlePosition(float& x, float& y) const
{
  const float v = static_cast<float>(GetValue());
  // Screen y grows downwards, so a vertical slider counts up from the bottom: with the track from
  // 10 to 110, a value of 0.25 puts the handle at 110 - 25 = 85.
  if (mDirection == EDirection::Vertical)
  {
    x = mTrackBounds.MW();
    y = mTrackBounds.B - v * mTrackBounds.H();
  }
  else
  {
    x = mTrackBounds.L + v * mTrackBounds.W();
    y = mTrackBounds.MH();
  }
}

void IVSliderControl::UpdateValueStr()
{
  // A slider without a parameter leaves mValueStr untouched.
  if (const IParam* param = GetParam())
  {
    std::string display;
    param->GetDisplayWithLabel(GetValue(), true, display);
    mValueStr = display;
  }
}

void IVSliderControl::Draw(IGraphics& g)
{
  UpdateValueStr();
  DrawBackground(g, mRECT);
  DrawLabel(g);
  DrawWidget(g);
  DrawValue(g, false);
}

void IVSliderControl::DrawWidget(IGraphics& g)
{
  float hx = 0.f, hy = 0.f;
  GetHandlePosition(hx, hy);
  // The filled part reaches from the value 0 end, bottom or left, to the handle's centre.
  const IRECT filled = mDirection == EDirection::Vertical ? IRECT(mTrackBounds.L, hy, mTrackBounds.R, mTrackBounds.B)
                                                          : IRECT(mTrackBounds.L, mTrackBounds.T, hx, mTrackBounds.B);
  DrawTrack(g, filled);
  DrawHandle(g, IRECT::MakeMidXYWH(hx, hy, mHandleSize, mHandleSize));
}

void IVSliderControl::DrawTrack(IGraphics& g, const IRECT& filledArea)
{
  // Track and fill are narrowed across the direction of travel only, by half the thickness on each
  // side of the middle, so their lengths still show the value.
  const float half = 0.5f * mTrackSize;
  IRECT track =
    mDirection == EDirection::Vertical ? mTrackBounds.GetMidHPadded(half) : mTrackBounds.GetMidVPadded(half);
  IRECT fill = mDirection == EDirection::Vertical ? filledArea.GetMidHPadded(half) : filledArea.GetMidVPadded(half);
  // The full track goes first, because the fill is painted over it.
  g.FillRect(GetColor(kSH), track, &mBlend);
  g.FillRect(GetColor(kX1), fill, &mBlend);
}

void IVSliderControl::DrawHandle(IGraphics& g, const IRECT& bounds)
{
  // A handle size of 0 gives a slider with only its track and fill.
  if (mHandleSize > 0.f) DrawPressableShape(g, EVShape::Ellipse, bounds, mMouseDown, mMouseIsOver, IsDisabled());
}

void IVSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Tested before the base class gets the press, so that clicking the value to edit it does not
  // also move the slider.
  if (mStyle.showValue && mValueIsEditable && mValueBounds.Contains(x, y))
  {
    PromptUserInput(mValueBounds, 0);
    return;
  }
  ISliderControlBase::OnMouseDown(x, y, mod);
}
} // namespace iplug::igraphics
