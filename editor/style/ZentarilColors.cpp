/*
 * Defines the editor's shared palette and two helpers for applying it. The six base colours differ
 * only in hue, and several role colours are plain copies of them, so changing a base also changes
 * its roles.
 */
#include "editor/style/ZentarilColors.h"

namespace ZentarilColors
{
const IColor kGold = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.25f);
const IColor kGreen = IColor::FromHSLA(0.287f, 0.5f, 0.5f, 0.25f);
const IColor kCyan = IColor::FromHSLA(0.453f, 0.5f, 0.5f, 0.25f);
const IColor kBlue = IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.25f);
const IColor kMagenta = IColor::FromHSLA(0.787f, 0.5f, 0.5f, 0.25f);
const IColor kRed = IColor::FromHSLA(0.953f, 0.5f, 0.5f, 0.25f);

// Same translation unit as the bases, so these copies are initialised after them.
const IColor kClrDyn = kGold;
const IColor kClrAM = kCyan;
const IColor kClrFM = kMagenta;
const IColor kClrSpeed = kGreen;
const IColor kClrTime = kBlue;
const IColor kClrAlert = kRed;
const IColor kClrSelf = kRed;
const IColor kClrAmpNoLat = kCyan;
const IColor kClrAmpLat = IColor::FromHSLA(0.453f, 0.18f, 0.4f, 0.4f);
const IColor kClrPhaseNoLat = kMagenta;
const IColor kClrPhaseLat = IColor::FromHSLA(0.787f, 0.18f, 0.4f, 0.4f);
const IColor kAccentBorder = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.49019608f);
const IColor kAccentBorderSolid = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 1.0f);

IVStyle Tinted(const IVStyle& style, const IColor& color)
{
  IVStyle tinted = style;
  tinted.colorSpec[iplug::igraphics::kFG] = color;
  tinted.colorSpec[iplug::igraphics::kFR] = color;
  return tinted;
}
} // namespace ZentarilColors

void DrawActivePageAccent(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r)
{
  // Two outlines one pixel thick, inset by 1 and 2, lie side by side as one thicker border. On a
  // 100 by 40 button they measure 98 by 38 and 96 by 36.
  g.DrawRect(ZentarilColors::kAccentBorderSolid, r.GetPadded(-1.f), nullptr, 1.f);
  g.DrawRect(ZentarilColors::kAccentBorderSolid, r.GetPadded(-2.f), nullptr, 1.f);
}
