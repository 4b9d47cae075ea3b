#pragma once
#include <string>

#include "framework/graphics/controls/ITextControl.h"

class Zentaril;

// The oscillator's frequency setting beside its page title: a ratio of the played
// pitch ("3/2", "5", "0.25") or, in Fixed mode, a frequency ("316Hz", "1.00k"). It
// reads the parameters afresh at every draw and ignores the mouse.
class RatioReadout : public iplug::igraphics::ITextControl
{
public:
  RatioReadout(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IText& text, int osc, Zentaril* plug);

  void Draw(iplug::igraphics::IGraphics& g) override;

  // The text for the raw values of "Osc%d Coarse", "Osc%d Denom", "Osc%d Fine" and
  // "Osc%d Fixed".
  static std::string Format(double coarse, double denom, double fine, double fixed);
  // The text for oscillator `osc` of `plug`; empty when a parameter is missing.
  static std::string TextFor(const Zentaril& plug, int osc);

  int mOsc = 0;
  Zentaril* mPlug = nullptr;
};
