/*
 * Writes an oscillator's four frequency parameters as a short text. Each draw goes from Draw to
 * TextFor, which fetches the parameters, and on to Format, which works on plain numbers and needs
 * no plug-in.
 */
#include "editor/controls/RatioReadout.h"

#include <cmath>
#include <cstdio>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

RatioReadout::RatioReadout(const IRECT& bounds, const IText& text, int osc, Zentaril* plug)
  : ITextControl(bounds, "", text, COLOR_TRANSPARENT), mOsc(osc), mPlug(plug)
{
}

std::string RatioReadout::Format(double coarseValue, double denomValue, double fine, double fixed)
{
  char buf[32];
  const int coarse = static_cast<int>(coarseValue);
  if (fixed >= 0.5)
  {
    // Coarse picks the decade (1, 10, 100, 1000 Hz, cyclically), Fine the place in it.
    const double f = std::pow(10.0, static_cast<double>(coarse & 3) + fine / 100.0);
    // Coarse 6 and Fine 50 give 10^(2 + 0.5), shown as "316Hz"; Coarse 3 and Fine 0 give 1000,
    // shown as "1.00k".
    if (f >= 1000.0)
      std::snprintf(buf, sizeof buf, "%.2fk", f / 1000.0);
    else
      std::snprintf(buf, sizeof buf, "%.0fHz", f);
    return buf;
  }
  const int denom = static_cast<int>(denomValue);
  // Coarse 0 stands for one half, so a denominator of 2 shows "0.25". Fine has no effect on the
  // ratio text.
  if (coarse == 0)
    std::snprintf(buf, sizeof buf, "%.2f", 0.5 / denom);
  else if (denom == 1)
    std::snprintf(buf, sizeof buf, "%d", coarse);
  else
    std::snprintf(buf, sizeof buf, "%d/%d", coarse, denom);
  return buf;
}

std::string RatioReadout::TextFor(const Zentaril& plug, int osc)
{
  if (osc < 0 || osc >= kNumOscBlocks) return {};
  const iplug::IParam* coarse = plug.GetParam(OscParam(osc, kOscCoarse));
  const iplug::IParam* denom = plug.GetParam(OscParam(osc, kOscDenom));
  const iplug::IParam* fine = plug.GetParam(OscParam(osc, kOscFine));
  const iplug::IParam* fixed = plug.GetParam(OscParam(osc, kOscFixed));
  // One missing parameter blanks the whole text.
  if (!coarse || !denom || !fine || !fixed) return {};
  return Format(coarse->Value(), denom->Value(), fine->Value(), fixed->Value());
}

void RatioReadout::Draw(IGraphics& g)
{
  SetStr(mPlug ? TextFor(*mPlug, mOsc).c_str() : "");
  ITextControl::Draw(g);
}
