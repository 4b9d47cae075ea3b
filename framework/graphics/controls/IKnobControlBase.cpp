/*
 * Turns mouse and wheel input into normalised parameter values for two kinds of control: knobs,
 * which move relative to the drag, and sliders, which jump to the pointer. Both clamp and snap
 * values through Constrain, then call SetValue and SetDirty(true). Changes to a linked parameter
 * are bracketed by a begin and an end call to the delegate: a press opens the bracket and the
 * release closes it, while a wheel step sends its own pair.
 */
#include "framework/graphics/controls/IKnobControlBase.h"

#include <algorithm>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
namespace
{
constexpr double kFineFactor = 10.0;

bool IsFine(const IMouseMod& mod) { return mod.C || mod.S; }

// Clamps first, then for stepped parameters goes through the real value and back, so the
// parameter's own Constrain decides the step. Without a parameter only the clamp applies.
double Constrain(const IParam* param, double value)
{
  value = std::clamp(value, 0.0, 1.0);
  if (param && param->GetStepped() && param->GetStep() > 0.0)
    value = param->ToNormalized(param->Constrain(param->FromNormalized(value)));
  return value;
}
} // namespace

// A gearing of zero or less falls back to 4, since the drag code divides by it.
IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing > 0.0 ? gearing : 4.0)
{
}

double IKnobControlBase::ConstrainNormalized(double value) const { return Constrain(GetParam(), value); }

void IKnobControlBase::BeginGesture()
{
  if (GetParamIdx() > kNoParameter && GetDelegate()) GetDelegate()->BeginInformHostOfParamChangeFromUI(GetParamIdx());
}

void IKnobControlBase::EndGesture()
{
  if (GetParamIdx() > kNoParameter && GetDelegate()) GetDelegate()->EndInformHostOfParamChangeFromUI(GetParamIdx());
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // The drag accumulates from the value at the press.
  mMouseDragValue = GetValue();
  BeginGesture();
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true, true);
  SetDirty(false);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  // Without a matching press there is no gesture to end.
  if (!mMouseDown) return;
  mMouseDown = false;
  EndGesture();
  if (GetUI()) GetUI()->HideMouseCursor(false, false);
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const IRECT drag = GetKnobDragBounds();
  const double length = mDirection == EDirection::Vertical ? drag.H() : drag.W();
  // Avoids dividing by an empty drag area; the negated test also catches NaN.
  if (!(length > 0.0)) return;
  const double gearing = IsFine(mod) ? mGearing * kFineFactor : mGearing;
  // Screen y grows downwards, so moving up raises the value.
  const double delta = mDirection == EDirection::Vertical ? -dY : dX;
  // Kept unsnapped, so small moves add up until they reach the next step instead of being rounded
  // away one by one. Ten pixels over a length of 100 with gearing 4 add 0.025, or 0.0025 in fine
  // mode.
  mMouseDragValue = std::clamp(mMouseDragValue + delta / length / gearing, 0.0, 1.0);
  const double value = ConstrainNormalized(mMouseDragValue);
  if (value != GetValue())
  {
    SetValue(value);
    SetDirty(true);
  }
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float delta)
{
  const double step = IsFine(mod) ? 0.001 : 0.01;
  const double value = ConstrainNormalized(GetValue() + step * delta);
  BeginGesture();
  SetValue(value);
  SetDirty(true);
  EndGesture();
}

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing,
                                       float handleSize)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing > 0.0 ? gearing : 4.0), mHandleSize(handleSize),
    mTrackBounds(bounds)
{
}

double ISliderControlBase::ConstrainNormalized(double value) const { return Constrain(GetParam(), value); }

// Takes the pointer's share of the track, measured from the bottom or the left: with B = 200 and H
// = 100, y = 150 gives 0.5. Positions beyond the ends are clamped, and a track without length
// gives 0.
void ISliderControlBase::SnapToMouse(float x, float y)
{
  double value = 0.0;
  if (mDirection == EDirection::Vertical)
    value = mTrackBounds.H() > 0.f ? (mTrackBounds.B - y) / mTrackBounds.H() : 0.0;
  else
    value = mTrackBounds.W() > 0.f ? (x - mTrackBounds.L) / mTrackBounds.W() : 0.0;
  value = ConstrainNormalized(value);
  if (value != GetValue())
  {
    SetValue(value);
    SetDirty(true);
  }
  else
  {
    // Redraws for the press even though the value stayed the same.
    SetDirty(false);
  }
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A right click is left to the base class and starts no gesture, so the later release and drags
  // are ignored here.
  if (mod.R)
  {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  mMouseDown = true;
  if (GetParamIdx() > kNoParameter && GetDelegate()) GetDelegate()->BeginInformHostOfParamChangeFromUI(GetParamIdx());
  SnapToMouse(x, y);
}

void ISliderControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (!mMouseDown) return;
  mMouseDown = false;
  if (GetParamIdx() > kNoParameter && GetDelegate()) GetDelegate()->EndInformHostOfParamChangeFromUI(GetParamIdx());
  SetDirty(false);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (!mMouseDown) return;
  // Fine mode moves relative to the current value instead of jumping to the pointer: 10 pixels on
  // a track of 100 add 0.01.
  if (IsFine(mod))
  {
    const double length = mDirection == EDirection::Vertical ? mTrackBounds.H() : mTrackBounds.W();
    if (!(length > 0.0)) return;
    const double delta = mDirection == EDirection::Vertical ? -dY : dX;
    const double value = ConstrainNormalized(GetValue() + delta / length / kFineFactor);
    SetValue(value);
    SetDirty(true);
    return;
  }
  SnapToMouse(x, y);
}

void ISliderControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float delta)
{
  const double step = IsFine(mod) ? 0.001 : 0.01;
  // The same index serves both calls, keeping the begin and end paired.
  const int paramIdx = GetParamIdx();
  if (paramIdx > kNoParameter && GetDelegate()) GetDelegate()->BeginInformHostOfParamChangeFromUI(paramIdx);
  SetValue(ConstrainNormalized(GetValue() + step * delta));
  SetDirty(true);
  if (paramIdx > kNoParameter && GetDelegate()) GetDelegate()->EndInformHostOfParamChangeFromUI(paramIdx);
}
} // namespace iplug::igraphics
