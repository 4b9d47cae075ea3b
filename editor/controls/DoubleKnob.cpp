#include "editor/controls/DoubleKnob.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kOwnSlot = 0;
constexpr int kDynSlot = 1;
// Meter changes smaller than this are not worth a redraw.
constexpr float kMeterEpsilon = 0.001f;
constexpr double kFineFactor = 10.0;
} // namespace

DoubleKnob::DoubleKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style, float startAngle,
                       float endAngle, float anchorAngle, int secondParamIdx, int modRoute, bool clampDyn,
                       RightClickAction rightClickAction)
  : HouseSmall(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle),
    mRightClickAction(std::move(rightClickAction)), mSecondParamIdx(secondParamIdx), mClampDyn(clampDyn),
    mModRoute(modRoute)
{
}

void DoubleKnob::OnInit()
{
  HouseKnob::OnInit();
  // Slot 1 follows the Dyn parameter; SetParamIdx takes its current value when it exists.
  SetParamIdx(mSecondParamIdx, kDynSlot);
}

void DoubleKnob::SetModMeter(float /*inputLevel*/, float modLevel)
{
  if (std::fabs(modLevel - mModMeter) <= kMeterEpsilon) return;
  // With no Dyn arc to fill, or the arc already full, the new level looks the same: the
  // level is kept for the next frame, but it asks for none.
  const float before = MeterEnd(mModMeter);
  const float after = MeterEnd(modLevel);
  mModMeter = modLevel;
  if (!(before == after || (std::isnan(before) && std::isnan(after)))) SetDirty(false);
}

void DoubleKnob::CreateContextMenu(IPopupMenu& /*menu*/)
{
  // The menu stays empty: the action opens a pane instead.
  if (mRightClickAction)
  {
    mRightClickAction();
    SetDirty(false);
  }
}

void DoubleKnob::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const Geometry geo = GetGeometry();
  const float dx = x - geo.cx;
  const float dy = y - geo.cy;
  const float bodyRadius = 0.5f * geo.bodySide;
  mOuterDrag = dx * dx + dy * dy > bodyRadius * bodyRadius;
  mOuterDragValue = GetValue(kDynSlot);
  HouseSmall::OnMouseDown(x, y, mod);
  // Only a press that starts the knob's own drag (not a right click, not the value
  // prompt) drags the ring.
  mOuterDrag = mOuterDrag && mMouseDown;
  // The host sees the Dyn parameter's drag as one gesture too.
  if (mOuterDrag && GetDelegate() && GetParam(kDynSlot))
    GetDelegate()->BeginInformHostOfParamChangeFromUI(mSecondParamIdx);
}

void DoubleKnob::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (mOuterDrag && mMouseDown && GetDelegate() && GetParam(kDynSlot))
    GetDelegate()->EndInformHostOfParamChangeFromUI(mSecondParamIdx);
  mOuterDrag = false;
  HouseSmall::OnMouseUp(x, y, mod);
}

void DoubleKnob::OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float dY, const IMouseMod& mod)
{
  const IRECT drag = GetKnobDragBounds();
  if (!(drag.H() > 0.f)) return;
  const double gearing = (mod.C || mod.S) ? mGearing * kFineFactor : mGearing;
  if (!mOuterDrag)
  {
    // The framework's drag, but only the own slot goes out: the Dyn parameter is not
    // re-sent (and recorded by the host) on every move.
    mMouseDragValue = std::clamp(mMouseDragValue + static_cast<double>(dY) / (drag.T - drag.B) / gearing, 0.0, 1.0);
    const double value = ConstrainNormalized(mMouseDragValue);
    if (value != GetValue(kOwnSlot))
    {
      SetValue(value, kOwnSlot);
      SetDirty(true, kOwnSlot);
    }
    return;
  }
  if (!GetDelegate()) return;
  double v = std::clamp(mOuterDragValue + static_cast<double>(dY) / (drag.T - drag.B) / gearing, 0.0, 1.0);
  mOuterDragValue = v;
  if (const iplug::IParam* dyn = GetParam(kDynSlot); dyn && dyn->GetStepped() && dyn->GetStep() > 0.0)
    v = dyn->ToNormalized(dyn->Constrain(dyn->FromNormalized(v)));
  SetValue(v, kDynSlot);
  SetDirty(true, kDynSlot);
}

void DoubleKnob::OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& mod, float delta)
{
  const double step = (mod.C || mod.S) ? 0.001 : 0.01;
  const double value = ConstrainNormalized(GetValue(kOwnSlot) + step * delta);
  BeginGesture();
  SetValue(value, kOwnSlot);
  SetDirty(true, kOwnSlot);
  EndGesture();
}

void DoubleKnob::Draw(IGraphics& g)
{
  HouseSmall::Draw(g);
  DrawDynRange(g);
}

void DoubleKnob::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // The own arc hugs the body; the outer ring is left to the Dyn arcs.
  const float rb = 0.5f * BodySide(radius);
  const IColor& arc = GetColor(kX1);
  g.DrawArc(arc, cx, cy, rb, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &mBlend, 0.125f * rb);
  DrawTicks(g, cx, cy, rb, 2.f);
}

bool DoubleKnob::DynArc(float& base, float& dynDegrees) const
{
  const iplug::IParam* own = GetParam(kOwnSlot);
  const iplug::IParam* dyn = GetParam(kDynSlot);
  if (!GetDelegate() || !own || !dyn || !(own->GetRange() > 0.0)) return false;
  const float sweep = mAngle2 - mAngle1;
  base = mAngle1 + static_cast<float>(own->GetNormalized()) * sweep;
  // The Dyn amount in the own parameter's units, as degrees.
  dynDegrees = static_cast<float>(sweep / own->GetRange() * dyn->Value());
  return std::fabs(dynDegrees) >= 0.5f;
}

float DoubleKnob::MeterEnd(float level) const
{
  float base = 0.f, dynDegrees = 0.f;
  if (level <= kMeterEpsilon || !DynArc(base, dynDegrees)) return std::numeric_limits<float>::quiet_NaN();
  const float end = level > 1.f ? base + dynDegrees : base + level * dynDegrees;
  return mClampDyn ? std::clamp(end, std::min(mAngle1, mAngle2), std::max(mAngle1, mAngle2)) : end;
}

void DoubleKnob::DrawDynRange(IGraphics& g)
{
  float base = 0.f, dynDegrees = 0.f;
  if (!DynArc(base, dynDegrees)) return;

  const Geometry geo = GetGeometry();
  const float lo = std::min(mAngle1, mAngle2);
  const float hi = std::max(mAngle1, mAngle2);
  const float e1 = mClampDyn ? std::clamp(base + dynDegrees, lo, hi) : base + dynDegrees;
  g.DrawArc(IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.5f), geo.cx, geo.cy, geo.arcRadius, std::min(base, e1),
            std::max(base, e1), &mBlend, 0.125f * geo.arcRadius);

  const float e2 = MeterEnd(mModMeter);
  if (std::isnan(e2)) return;
  g.DrawArc(IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.45f), geo.cx, geo.cy, geo.arcRadius, std::min(base, e2),
            std::max(base, e2), &mBlend, 0.09f * geo.arcRadius);
}
