/*
 * Draws a level slider in layers: state background, modulation band, track and handle, live
 * position line and polarity badge. UpdateModBand stores the band in normalised values and marks
 * the control dirty; the drawing methods turn these into pixels with TrackPos, along the track
 * that OnResize sets. Mute, polarity and right-click behaviour come from function members that are
 * tested before they are called, so a slider without them still works.
 */
#include "editor/layout/BottomStripSlider.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

namespace
{
constexpr float kHandleSize = 11.f;
constexpr float kTrackSize = 2.f;
constexpr double kGearing = 4.0;
constexpr float kBandMoved = 0.001f;

bool Moved(float a, float b) { return std::fabs(a - b) > kBandMoved; }
} // namespace

StripSlider::StripSlider(const IRECT& bounds, int paramIdx, int onParamIdx, int lfoParamIdx, const IVStyle& style)
  : IVSliderControl(bounds, paramIdx, "", style, false, EDirection::Vertical, kGearing, kHandleSize, kTrackSize, false),
    mOnParamIdx(onParamIdx), mLfoParamIdx(lfoParamIdx)
{
}

void StripSlider::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A right click belongs to CreateContextMenu; the value is not typed in.
  if (mod.R) return;
  IVSliderControl::OnMouseDown(x, y, mod);
}

void StripSlider::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IVSliderControl::OnMouseOver(x, y, mod);
  // Label and value share one row, so the two flags are switched together; OnMouseOut switches
  // them back.
  mShowLabel = false;
  mShowValue = true;
  SetDirty(false);
}

void StripSlider::OnMouseOut()
{
  IVSliderControl::OnMouseOut();
  mShowLabel = true;
  mShowValue = false;
  SetDirty(false);
}

void StripSlider::OnResize()
{
  // The base layout has to come first, because the track below is cut from mWidgetBounds.
  IVSliderControl::OnResize();
  // The handle's centre stops half a handle short of either end of the widget, so the
  // whole handle, the band and the position line stay inside the slider.
  const float inset = mHandleInsideTrack ? 0.f : 0.5f * mHandleSize;
  // Padding is added to each coordinate, hence the minus on the far side. With a handle of 11 the
  // inset is 5.5, so a widget from 394 to 575 gets a track from 399.5 to 569.5.
  const IRECT track = mDirection == EDirection::Vertical ? mWidgetBounds.GetPadded(0.f, inset, 0.f, -inset)
                                                         : mWidgetBounds.GetPadded(inset, 0.f, -inset, 0.f);
  // A widget too short for the inset would leave an empty or inverted track, so it keeps its full
  // length.
  mTrackBounds = track.IsDegenerate() ? mWidgetBounds : track;
}

void StripSlider::CreateContextMenu(IPopupMenu&)
{
  // The menu stays empty, so no popup shows.
  if (!mRightClickAction) return;
  mRightClickAction();
  SetDirty(false);
}

IColor StripSlider::StateBgColor() const
{
  static const IColor kMaster = IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.35f);
  static const IColor kMuted = IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.15f);
  static const IColor kOn = IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.35f);
  static const IColor kOnLfo = IColor::FromHSLA(0.787f, 0.5f, 0.34f, 0.15f);
  static const IColor kOff = IColor::FromHSLA(0.f, 0.f, 0.f, 0.15f);

  if (mOnParamIdx < 0) return kMaster;
  // The order of these tests is the priority: mute hides the on, off and LFO colours, and an
  // oscillator that is off shows as off even when it is set to be an LFO.
  if (mIsMuted && mIsMuted()) return kMuted;
  const IEditorDelegate* delegate = GetDelegate();
  if (!delegate) return kOn;
  const iplug::IParam* on = delegate->GetParam(mOnParamIdx);
  // Switch parameters are read as doubles, with 0.5 as the dividing line. A missing "On" parameter
  // counts as off.
  if (!on || on->Value() < 0.5) return kOff;
  if (mLfoParamIdx >= 0)
    if (const iplug::IParam* lfo = delegate->GetParam(mLfoParamIdx); lfo && lfo->Value() >= 0.5) return kOnLfo;
  return kOn;
}

float StripSlider::TrackPos(float p) const
{
  // Screen y grows downwards, so the value is measured up from the bottom. On a track from 399.5
  // to 569.5, p = 0.25 gives 569.5 - 0.25 * 170 = 527.
  if (mDirection == EDirection::Vertical) return mTrackBounds.B - p * (mTrackBounds.B - mTrackBounds.T);
  return mTrackBounds.L + p * (mTrackBounds.R - mTrackBounds.L);
}

void StripSlider::FillStateBackground(IGraphics& g)
{
  g.FillRoundRect(StateBgColor(), mWidgetBounds, GetRoundedCornerRadius(mWidgetBounds), &mBlend);
}

void StripSlider::DrawStripModRange(IGraphics& g)
{
  static const IColor kBand = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.34f);
  static const IColor kBandEdge = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.55f);

  // A modulation scale of 0 makes both ends equal: no band is drawn then, though the position line
  // still is.
  if (!mBandOn || !(mBandLo < mBandHi)) return;
  const float lo = TrackPos(mBandLo);
  const float hi = TrackPos(mBandHi);
  // On a vertical slider the higher value has the smaller y, so the ends are sorted before they
  // form a rectangle.
  const float a = std::min(lo, hi);
  const float b = std::max(lo, hi);
  if (mDirection == EDirection::Vertical)
  {
    // The band covers 62 % of the width: a widget 56 wide gives 17.36 on either side of its
    // middle.
    const float half = 0.5f * 0.62f * mWidgetBounds.W();
    const float left = mWidgetBounds.MW() - half;
    const float right = mWidgetBounds.MW() + half;
    g.FillRoundRect(kBand, IRECT(left, a, right, b), 2.f, &mBlend);
    g.DrawLine(kBandEdge, left, lo, right, lo, &mBlend, 1.f);
    g.DrawLine(kBandEdge, left, hi, right, hi, &mBlend, 1.f);
  }
  else
  {
    const float half = 0.5f * 0.62f * mWidgetBounds.H();
    const float top = mWidgetBounds.MH() - half;
    const float bottom = mWidgetBounds.MH() + half;
    g.FillRoundRect(kBand, IRECT(a, top, b, bottom), 2.f, &mBlend);
    g.DrawLine(kBandEdge, lo, top, lo, bottom, &mBlend, 1.f);
    g.DrawLine(kBandEdge, hi, top, hi, bottom, &mBlend, 1.f);
  }
}

void StripSlider::DrawBandTrackAndPosition(IGraphics& g)
{
  static const IColor kLivePos = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.95f);

  DrawStripModRange(g);
  // The base version is named explicitly because DrawWidget is overridden here and calls this
  // method; a plain call would recurse.
  IVSliderControl::DrawWidget(g);
  if (!mBandOn) return;
  const float at = TrackPos(std::clamp(mBandPos, 0.f, 1.f));
  if (mDirection == EDirection::Vertical)
  {
    const float half = 0.5f * 0.78f * mWidgetBounds.W();
    g.DrawLine(kLivePos, mWidgetBounds.MW() - half, at, mWidgetBounds.MW() + half, at, &mBlend, 2.f);
  }
  else
  {
    const float half = 0.5f * 0.78f * mWidgetBounds.H();
    g.DrawLine(kLivePos, at, mWidgetBounds.MH() - half, at, mWidgetBounds.MH() + half, &mBlend, 2.f);
  }
}

void StripSlider::DrawWidget(IGraphics& g)
{
  FillStateBackground(g);
  DrawBandTrackAndPosition(g);
}

void StripSlider::DrawHandle(IGraphics& g, const IRECT& bounds)
{
  if (mHandleSize <= 0.f) return;
  // Wider and flatter than the handle's square bounds.
  const IRECT face = bounds.GetCentredInside(1.61f * bounds.W(), 0.61f * bounds.H());
  DrawPressableShape(g, EVShape::Ellipse, face, mMouseDown, mMouseIsOver, IsDisabled());
}

void StripSlider::DrawLabel(IGraphics& g)
{
  if (!mShowLabel || mLabelBounds.H() == 0.f || !mStyle.showLabel) return;
  g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, &mBlend);
}

void StripSlider::DrawValue(IGraphics& g, bool)
{
  // The value takes the label's row while the pointer is over the slider.
  if (!mShowValue || mLabelBounds.H() == 0.f) return;
  // The label gives the row's height, but the text may use the whole width of the control.
  g.DrawText(mStyle.valueText, mValueStr.c_str(), IRECT(mRECT.L, mLabelBounds.T, mRECT.R, mLabelBounds.B), &mBlend);
}

void StripSlider::Draw(IGraphics& g)
{
  static const IColor kBadge = IColor::FromHSLA(0.787f, 0.5f, 0.5f, 0.4f);
  static const IText kSign(13.f, COLOR_WHITE, "Roboto-Bold", EAlign::Center, EVAlign::Middle);

  // The base class draws the whole slider first, so the badge in the top left corner lies over it.
  IVSliderControl::Draw(g);
  if (!mIsFlipped || !mIsFlipped()) return;
  const IRECT badge(mWidgetBounds.L, mWidgetBounds.T, mWidgetBounds.L + 14.f, mWidgetBounds.T + 14.f);
  g.FillRoundRect(kBadge, badge, 3.f, &mBlend);
  g.DrawText(kSign, "\u2212", badge, &mBlend);
}

bool StripSlider::UpdateModBand(bool routed, double scale, double m)
{
  if (!routed)
  {
    // A band that is already cleared needs no redraw, however often the idle handler repeats the
    // call.
    if (!mBandOn && !Moved(mBandLo, 0.f) && !Moved(mBandHi, 0.f) && !Moved(mBandPos, 0.f)) return false;
    mBandOn = false;
    mBandLo = mBandHi = mBandPos = 0.f;
    SetDirty(false);
    return true;
  }
  const double v = GetValue();
  // The scale's size sets the band's full width, centred on the slider's value and cut at 0 and 1.
  // For v = 0.9 and scale 40, d is 0.4 and the band runs from 0.7 to 1.
  const double d = std::fabs(scale) / 100.0;
  const double lo = std::max(0.0, v - d / 2.0);
  const double hi = std::min(1.0, v + d / 2.0);
  // The position is a share of the band after cutting, so it cannot leave it while m is in 0..1. A
  // negative scale reverses the direction: with the band 0.7 to 1, m = 0.25 gives 0.775 for scale
  // 40 and 0.925 for -40.
  const double p = lo + (hi - lo) * (scale < 0.0 ? 1.0 - m : m);
  const float flo = static_cast<float>(lo), fhi = static_cast<float>(hi), fp = static_cast<float>(p);
  // The comparison is with the values last stored, not those of the last pass, so a slow drift
  // adds up until it passes the threshold. Testing mBandOn first makes a newly routed strip store
  // its band in any case.
  if (mBandOn && !Moved(flo, mBandLo) && !Moved(fhi, mBandHi) && !Moved(fp, mBandPos)) return false;
  mBandOn = true;
  mBandLo = flo;
  mBandHi = fhi;
  mBandPos = fp;
  SetDirty(false);
  return true;
}
