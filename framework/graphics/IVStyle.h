/*
 * Bundles the colours, flags, sizes and text styles that a vector control draws with. A style is a
 * value: each With method copies the whole style, changes one member and returns the copy, so
 * DEFAULT_STYLE can start a chain and stay unchanged. IVectorBase reads these members when it lays
 * out and paints.
 */
#pragma once
#include <array>
#include <initializer_list>

#include "framework/graphics/IColor.h"
#include "framework/graphics/IText.h"

namespace iplug::igraphics
{
// The colours of a vector control, one per EVColor slot.
struct IVColorSpec
{
  // Positions must match the EVColor values, because GetColor and the operators index by slot
  // without a range check.
  std::array<IColor, kNumVColors> mColors{DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                          DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                          DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};

  IVColorSpec() = default;
  // Colours in slot order; slots not given keep their defaults.
  IVColorSpec(std::initializer_list<IColor> colors)
  {
    int i = 0;
    // Two colours fill slots 0 and 1 and leave the rest at their defaults; colours beyond the last
    // slot are dropped.
    for (const IColor& c : colors)
      if (i < kNumVColors) mColors[static_cast<size_t>(i++)] = c;
  }
  const IColor& GetColor(EVColor c) const { return mColors[static_cast<size_t>(c)]; }
  IColor& operator[](EVColor c) { return mColors[static_cast<size_t>(c)]; }
  const IColor& operator[](EVColor c) const { return mColors[static_cast<size_t>(c)]; }
};

// Gives size 19 (14 + 5), for which IVectorBase::MakeRects reserves a strip 21 high.
const IText DEFAULT_LABEL_TEXT{DEFAULT_TEXT_SIZE + 5.f, EVAlign::Top};
const IText DEFAULT_VALUE_TEXT{DEFAULT_TEXT_SIZE, EVAlign::Bottom};

// The look of a vector control.
struct IVStyle
{
  bool hideCursor = true;
  bool showLabel = true;
  bool showValue = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  // Fraction of half the short side: 0 gives square corners, 1 fully rounded ends.
  float roundness = 0.f;
  float frameThickness = 1.f;
  // Also the amount by which an unpressed rectangle or ellipse shrinks to make room for its
  // shadow.
  float shadowOffset = 3.f;
  // Share of the widget area's width and height, clamped to 0..1 by MakeRects.
  float widgetFrac = 1.f;
  float angle = 0.f;
  IVColorSpec colorSpec;
  IText labelText = DEFAULT_LABEL_TEXT;
  IText valueText = DEFAULT_VALUE_TEXT;

  IVStyle() = default;
  // Explicit, so a braced list of colours does not silently become a style.
  explicit IVStyle(std::initializer_list<IColor> colors) : colorSpec(colors) {}

  IVStyle WithShowLabel(bool v = true) const
  {
    IVStyle s = *this;
    s.showLabel = v;
    return s;
  }
  IVStyle WithShowValue(bool v = true) const
  {
    IVStyle s = *this;
    s.showValue = v;
    return s;
  }
  IVStyle WithDrawFrame(bool v = true) const
  {
    IVStyle s = *this;
    s.drawFrame = v;
    return s;
  }
  IVStyle WithDrawShadows(bool v = true) const
  {
    IVStyle s = *this;
    s.drawShadows = v;
    return s;
  }
  IVStyle WithEmboss(bool v = true) const
  {
    IVStyle s = *this;
    s.emboss = v;
    return s;
  }
  IVStyle WithRoundness(float v) const
  {
    IVStyle s = *this;
    s.roundness = v;
    return s;
  }
  IVStyle WithFrameThickness(float v) const
  {
    IVStyle s = *this;
    s.frameThickness = v;
    return s;
  }
  IVStyle WithShadowOffset(float v) const
  {
    IVStyle s = *this;
    s.shadowOffset = v;
    return s;
  }
  IVStyle WithWidgetFrac(float v) const
  {
    IVStyle s = *this;
    s.widgetFrac = v;
    return s;
  }
  IVStyle WithAngle(float v) const
  {
    IVStyle s = *this;
    s.angle = v;
    return s;
  }
  IVStyle WithColor(EVColor slot, const IColor& c) const
  {
    IVStyle s = *this;
    s.colorSpec[slot] = c;
    return s;
  }
  // Replaces every slot, including those the given set left at their defaults.
  IVStyle WithColors(const IVColorSpec& colorSet) const
  {
    IVStyle s = *this;
    s.colorSpec = colorSet;
    return s;
  }
  IVStyle WithLabelText(const IText& t) const
  {
    IVStyle s = *this;
    s.labelText = t;
    return s;
  }
  IVStyle WithValueText(const IText& t) const
  {
    IVStyle s = *this;
    s.valueText = t;
    return s;
  }
  IVStyle WithHideCursor(bool v = true) const
  {
    IVStyle s = *this;
    s.hideCursor = v;
    return s;
  }
};

// Must stay below the default label and value texts, which it copies during initialization.
const IVStyle DEFAULT_STYLE{};
} // namespace iplug::igraphics
