/*
 * Builds the text and control styles that the editor's pages share. The base style is filled in
 * first and its variants are then taken as modified copies, so a base field changed after that
 * point would not reach them. The three golds have the same hue, saturation and lightness and
 * differ only in opacity.
 */
#include "editor/style/HouseStyles.h"

using namespace iplug::igraphics;

namespace
{
IText CentredText(const char* font, float size, const IColor& color, EVAlign valign)
{
  return IText(size, color, font, EAlign::Center, valign, 0.f);
}

IVStyle WithLabel(const IVStyle& s, float size, EVAlign valign)
{
  return s.WithLabelText(s.labelText.WithSize(size).WithVAlign(valign));
}

IVStyle WithValue(const IVStyle& s, float size, EVAlign valign)
{
  return s.WithValueText(s.valueText.WithSize(size).WithVAlign(valign));
}
} // namespace

HouseStyles MakeHouseStyles()
{
  HouseStyles h;
  h.labelGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
  h.frameGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.5f);
  h.arcGold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.75f);

  // A reference, so the lines below fill the base style inside h directly.
  IVStyle& s = h.kHouseStyle;
  s.hideCursor = s.showLabel = s.showValue = s.drawFrame = true;
  s.drawShadows = s.emboss = false;
  s.roundness = 0.2f;
  s.frameThickness = 1.f;
  s.shadowOffset = 0.5f;
  s.widgetFrac = 1.f;
  s.angle = 0.f;
  s.colorSpec[kBG] = IColor(0, 0, 0, 0);
  // IColor takes alpha first, so this is fully transparent despite the blue of 3, and the next
  // entry is black at 40 of 255.
  s.colorSpec[kFG] = IColor(0, 0, 0, 3);
  s.colorSpec[kPR] = IColor(40, 0, 0, 0);
  s.colorSpec[kFR] = h.frameGold;
  s.colorSpec[kHL] = IColor(30, 255, 255, 255);
  s.colorSpec[kSH] = IColor(60, 0, 0, 0);
  s.colorSpec[kX1] = h.arcGold;
  s.colorSpec[kX2] = IColor(255, 0, 255, 0);
  s.colorSpec[kX3] = IColor(255, 0, 0, 255);
  s.labelText = CentredText("Roboto-Regular", 10.f, h.labelGold, EVAlign::Top);
  s.valueText = CentredText("Roboto-Regular", 10.f, COLOR_WHITE, EVAlign::Top);

  h.kButtonStyle = WithLabel(s, 10.f, EVAlign::Middle);
  h.kViewButtonStyle = WithLabel(s, 11.f, EVAlign::Middle);
  h.kSmallButtonStyle = WithLabel(s, 9.f, EVAlign::Middle);
  // Menus and tabs change only the value text; their label keeps the base size of 10 and its top
  // alignment.
  h.kMenuStyle = WithValue(s, 12.f, EVAlign::Middle);
  h.kTabStyle = WithValue(s, 11.f, EVAlign::Middle);
  h.kSliderStyle = s.WithShowLabel(false).WithShowValue(false);
  // The base value text is white. Here the value stands alone without a label, so it takes the
  // label's gold.
  h.kToggleValueStyle = s.WithShowLabel(false).WithValueText(
    s.valueText.WithSize(9.f).WithVAlign(EVAlign::Middle).WithFGColor(h.labelGold));
  h.kReadoutStyle18 = WithValue(WithLabel(s, 18.f, EVAlign::Middle), 18.f, EVAlign::Middle);
  h.kReadoutStyle12 = WithValue(WithLabel(s, 12.f, EVAlign::Middle), 12.f, EVAlign::Middle);

  h.kText18 = CentredText("Roboto-Regular", 18.f, h.labelGold, EVAlign::Middle);
  h.kText14 = CentredText("Roboto-Regular", 14.f, h.labelGold, EVAlign::Middle);
  h.kText12 = CentredText("Roboto-Regular", 12.f, h.labelGold, EVAlign::Middle);
  h.kText10 = CentredText("Roboto-Regular", 10.f, h.labelGold, EVAlign::Middle);
  h.kTitleText = CentredText("Roboto-Bold", 20.f, h.labelGold, EVAlign::Middle);
  return h;
}
