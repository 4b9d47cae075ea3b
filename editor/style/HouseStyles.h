#pragma once
#include "framework/graphics/IColor.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/IVStyle.h"

// The house style and its variants. Built at the start of every editor build and
// kept only for that build.
struct HouseStyles
{
  iplug::igraphics::IColor labelGold;
  iplug::igraphics::IColor frameGold;
  iplug::igraphics::IColor arcGold;

  iplug::igraphics::IVStyle kHouseStyle;
  iplug::igraphics::IVStyle kButtonStyle;      // text buttons: label vertically centred
  iplug::igraphics::IVStyle kViewButtonStyle;  // page view buttons: label 11
  iplug::igraphics::IVStyle kSmallButtonStyle; // wave browser buttons: label 9
  iplug::igraphics::IVStyle kMenuStyle;        // parameter menu buttons: value 12
  iplug::igraphics::IVStyle kTabStyle;         // tab switches: value 11
  iplug::igraphics::IVStyle kSliderStyle;      // no label, no value
  iplug::igraphics::IVStyle kToggleValueStyle; // state shown as a 9 pt gold value
  iplug::igraphics::IVStyle kReadoutStyle18;   // large readouts: label and value 18
  iplug::igraphics::IVStyle kReadoutStyle12;   // large readouts: label and value 12

  iplug::igraphics::IText kText18; // page headings
  iplug::igraphics::IText kText14;
  iplug::igraphics::IText kText12;
  iplug::igraphics::IText kText10;
  iplug::igraphics::IText kTitleText;
};

HouseStyles MakeHouseStyles();
