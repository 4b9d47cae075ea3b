#pragma once
#include <string>

#include "framework/graphics/IVStyle.h"
#include "framework/graphics/controls/IKnobControlBase.h"

// A text-only value field: its name, or while hovered or dragged its parameter's
// value, changed by a vertical drag. Where the press lands across the width sets the
// drag's resolution: the base gearing at the left edge, forty times finer at the right.
class CompactControl : public iplug::igraphics::IKnobControlBase
{
public:
  static constexpr double kGearingSpan = 40.0;

  CompactControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
                 const iplug::igraphics::IVStyle& style, double baseGearing = 4.0);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The gearing a press at x gives: base x 40^f, f the press's fraction of the width.
  double GearingAt(float x) const;
  // What the field shows while hovered: the display text and, when it has one, the unit.
  std::string ValueText() const;
  const char* GetLabel() const { return mLabel.c_str(); }

private:
  iplug::igraphics::IVStyle mStyle;
  std::string mLabel;
  double mBaseGearing = 4.0;
};
