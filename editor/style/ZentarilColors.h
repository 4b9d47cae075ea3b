#pragma once
#include "framework/graphics/IColor.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IVStyle.h"

// The palette every control of the editor takes its colours from. Computed once when
// the plug-in file is loaded; nothing changes the values afterwards.
namespace ZentarilColors
{
using iplug::igraphics::IColor;
using iplug::igraphics::IVStyle;

extern const IColor kGold;
extern const IColor kGreen;
extern const IColor kCyan;
extern const IColor kBlue;
extern const IColor kMagenta;
extern const IColor kRed;

// Roles; each holds a copy of its base colour.
extern const IColor kClrDyn;
extern const IColor kClrAM;
extern const IColor kClrFM;
extern const IColor kClrSpeed;
extern const IColor kClrTime;
extern const IColor kClrAlert;
extern const IColor kClrSelf;
extern const IColor kClrAmpNoLat;
extern const IColor kClrAmpLat;
extern const IColor kClrPhaseNoLat;
extern const IColor kClrPhaseLat;
extern const IColor kAccentBorder;
extern const IColor kAccentBorderSolid;

// A copy of style whose FG and frame colours are both color.
IVStyle Tinted(const IVStyle& style, const IColor& color);
} // namespace ZentarilColors

// The double outline of the active page or view button, inside r.
void DrawActivePageAccent(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r);
