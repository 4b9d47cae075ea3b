#include "editor/controls/HouseKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LayerKey.h"

using namespace iplug::igraphics;

namespace
{
// Space between the value arc and the body.
constexpr float kTrackToHandle = 4.f;
constexpr float kTickThickness = 2.f;
} // namespace

HouseKnob::HouseKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style, float startAngle,
                     float endAngle, float anchorAngle, bool valueIsEditable)
  : IVKnobControl(bounds, paramIdx, label, style, valueIsEditable, false, startAngle, endAngle, anchorAngle,
                  EDirection::Vertical, kGearing, kTrackSize)
{
  // Label and value share one box; both are always laid out.
  mStyle.showLabel = true;
  mStyle.showValue = true;
}

const char* HouseKnob::FaceBitmapName(float startAngle, float endAngle)
{
  return std::fabs(startAngle - endAngle) > 300.f ? "MyKnob360.png" : "MyKnob.png";
}

void HouseKnob::OnInit()
{
  IVKnobControl::OnInit();
  if (IGraphics* ui = GetUI()) mBitmap = ui->LoadBitmap(FaceBitmapName(mAngle1, mAngle2), 1, false, 0);
}

void HouseKnob::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R && !mValueBounds.Empty())
  {
    // Knobs of two values (the double knobs) type none, as before.
    PromptUserInput(mValueBounds, GetValIdxForPos(x, y));
    return;
  }
  IVKnobControl::OnMouseDown(x, y, mod);
}

void HouseKnob::OnMouseOver(float x, float y, const IMouseMod& mod) { IVKnobControl::OnMouseOver(x, y, mod); }

void HouseKnob::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
}

void HouseKnob::OnMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  if (IsDisabled() || msgTag != 0) return;
  if (data && dataSize >= static_cast<int>(sizeof(ModRange))) std::memcpy(&mModRange, data, sizeof(ModRange));
  SetDirty(false);
}

float HouseKnob::BodySide(float arcRadius) { return std::max((arcRadius - kTrackToHandle) * 1.9f, 1.f); }

HouseKnob::Geometry HouseKnob::GetGeometry() const
{
  Geometry geo;
  geo.cx = mWidgetBounds.MW();
  geo.cy = mWidgetBounds.MH();
  geo.radius = 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
  geo.arcRadius = 0.95f * geo.radius;
  geo.bodySide = BodySide(geo.arcRadius);
  return geo;
}

float HouseKnob::PointerAngle() const { return mAngle1 + static_cast<float>(GetValue()) * (mAngle2 - mAngle1); }

void HouseKnob::DrawWidget(IGraphics& g)
{
  const Geometry geo = GetGeometry();
  // The face never changes but costs a resampling of its image: drawn once into a
  // layer, then copied, until its size or fading changes.
  LayerKey key;
  key.Add(static_cast<const void*>(mBitmap.GetAPIBitmap())).Add(mWidgetBounds.L).Add(mWidgetBounds.T);
  key.Add(mWidgetBounds.R).Add(mWidgetBounds.B).Add(mBlend.mWeight);
  g.DrawCachedLayer(this, kFaceLayer, mRECT, key.Value(), &mBlend, [&] {
    if (mBitmap.IsValid())
    {
      // The face reaches 5 % past the widget on each side.
      const float side = std::max(2.1f * geo.radius, 1.f);
      g.DrawFittedBitmap(mBitmap, mWidgetBounds.GetCentredInside(side), &mBlend);
    }
  });

  const float angle = PointerAngle();
  // The body's shadow, fill and frame change only with a press, the pointer and the colours.
  const IRECT body = mWidgetBounds.GetCentredInside(geo.bodySide);
  LayerKey bodyKey;
  bodyKey.Add(body.L).Add(body.T).Add(body.R).Add(body.B).Add(mMouseDown ? 1 : 0).Add(mMouseIsOver ? 1 : 0);
  bodyKey.Add(IsDisabled() ? 1 : 0).Add(mStyle.drawShadows ? 1 : 0).Add(mStyle.drawFrame ? 1 : 0);
  bodyKey.Add(mStyle.shadowOffset).Add(mStyle.frameThickness).Add(mBlend.mWeight);
  for (EVColor colour : {kBG, kFG, kPR, kFR, kHL, kSH}) bodyKey.Add(GetColor(colour));
  g.DrawCachedLayer(this, kBodyLayer, mRECT, bodyKey.Value(), &mBlend,
                    [&] { DrawPressableShape(g, EVShape::Ellipse, body, mMouseDown, mMouseIsOver, IsDisabled()); });
  DrawIndicatorTrack(g, angle, geo.cx, geo.cy, geo.arcRadius);

  const float m = mModRange.extentDegrees;
  const float alpha = m < -360.f ? 0.f : 1.f;
  if (m != 0.f && alpha > 0.f)
  {
    float hue = 0.f;
    if (mTrackSize > 2.f)
      hue = 0.12f + 0.001f * m;
    else
      hue = m > 0.f ? 0.12f - 0.001f * m : 0.4765f - 0.001f * m;
    const IColor colour = IColor::FromHSLA(hue, 0.5f, 0.333f, alpha);
    const float from = m > 0.f ? angle - m : angle;
    const float to = m > 0.f ? angle : angle - m;
    g.DrawArc(colour, geo.cx, geo.cy, geo.arcRadius, from, to, &mBlend, 0.125f * geo.arcRadius);
  }

  DrawPointer(g, angle, geo.cx, geo.cy, 0.5f * geo.bodySide);
}

void HouseKnob::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  const IColor& arc = GetColor(kX1);
  g.DrawArc(arc, cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &mBlend,
            0.125f * radius);
  DrawTicks(g, cx, cy, radius, kTickThickness);
}

void HouseKnob::DrawTicks(IGraphics& g, float cx, float cy, float radius, float thickness)
{
  // The tick ring never moves: drawn once into its own layer, then copied over the arc.
  const IColor& arc = GetColor(kX1);
  LayerKey key;
  key.Add(arc).Add(cx).Add(cy).Add(radius).Add(thickness).Add(mAngle1).Add(mAngle2).Add(mAnchorAngle);
  key.Add(mBlend.mWeight);
  g.DrawCachedLayer(this, kTickLayer, mRECT, key.Value(), &mBlend, [&] {
    for (float tick : {mAngle1, mAngle2, mAnchorAngle})
      g.DrawRadialLine(arc, cx, cy, tick, 0.96f * radius, 1.04f * radius, &mBlend, thickness);
  });
}

void HouseKnob::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // A bipolar knob at its centre shows no pointer.
  if (angle == 0.f) return;
  g.DrawRadialLine(GetColor(kX1), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius, &mBlend,
                   mPointerThickness);
}

HouseSmall::HouseSmall(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style, float startAngle,
                       float endAngle, float anchorAngle, bool valueIsEditable)
  : HouseKnob(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle, valueIsEditable)
{
}

void HouseSmall::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IVKnobControl::OnMouseOver(x, y, mod);
  mShowLabelText = false;
  mShowValueText = true;
  SetDirty(false);
}

void HouseSmall::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
  mShowLabelText = true;
  mShowValueText = false;
  SetDirty(false);
}

IRECT HouseSmall::GetTextBox() const
{
  const float cx = mWidgetBounds.MW();
  // Above the widget's top edge, so that the text clears the top tick of the ring, but
  // never above the knob's own box (a knob without a label row would lose its value).
  const float top = std::max(mWidgetBounds.T - 12.f, mRECT.T);
  return IRECT(cx - 40.f, top, cx + 40.f, top + 20.f);
}

void HouseSmall::OnResize()
{
  HouseKnob::OnResize();
  // A click on the value's line, inside the knob, types a value; the rest of the knob drags.
  const IRECT box = GetTextBox();
  const float half = 0.5f * (mStyle.valueText.mSize + 2.f);
  mValueBounds = IRECT(std::max(box.L, mRECT.L), box.MH() - half, std::min(box.R, mRECT.R), box.MH() + half);
}

void HouseSmall::DrawLabel(IGraphics& g)
{
  if (mShowLabelText && !mLabelStr.empty()) g.DrawText(mStyle.labelText, mLabelStr.c_str(), GetTextBox(), &mBlend);
}

void HouseSmall::DrawValue(IGraphics& g, bool /*mouseOver*/)
{
  if (mShowValueText && !mValueStr.empty()) g.DrawText(mStyle.valueText, mValueStr.c_str(), GetTextBox(), &mBlend);
}
