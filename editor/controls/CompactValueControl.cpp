/*
 * Shows a parameter as plain text and leaves the drag itself to IKnobControlBase. A press first
 * sets the gearing from its position, then goes to the base class; hovering or dragging swaps the
 * label for the value.
 */
#include "editor/controls/CompactValueControl.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

CompactControl::CompactControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                               double baseGearing)
  : IKnobControlBase(bounds, paramIdx, EDirection::Vertical, 4.0), mStyle(style), mLabel(label ? label : ""),
    mBaseGearing(baseGearing)
{
  mHideCursorOnDrag = true;
}

double CompactControl::GearingAt(float x) const
{
  const float width = mRECT.W();
  // A control without width gets the base gearing. With base 4, a press in the middle gives 4 x
  // 40^0.5, about 25.3, and one at the right edge 160.
  const double f = width > 0.f ? std::clamp(static_cast<double>((x - mRECT.L) / width), 0.0, 1.0) : 0.0;
  return mBaseGearing * std::pow(kGearingSpan, f);
}

void CompactControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Fixed for the whole drag: moving sideways later changes nothing.
  SetGearing(GearingAt(x));
  IKnobControlBase::OnMouseDown(x, y, mod);
}

std::string CompactControl::ValueText() const
{
  const iplug::IParam* param = GetParam();
  if (!param) return {};
  std::string text;
  param->GetDisplay(GetValue(), true, text);
  // Without a unit the text gets no trailing space.
  if (*param->GetLabel())
  {
    text += ' ';
    text += param->GetLabel();
  }
  return text;
}

void CompactControl::Draw(IGraphics& g)
{
  if (IsMouseDown() || mMouseIsOver)
  {
    const std::string text = ValueText();
    // The text is empty when no parameter is attached.
    if (!text.empty()) g.DrawText(mStyle.valueText, text.c_str(), mRECT, &mBlend);
  }
  else if (!mLabel.empty())
  {
    g.DrawText(mStyle.labelText, mLabel.c_str(), mRECT, &mBlend);
  }
}
