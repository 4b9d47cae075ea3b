#pragma once
#include "editor/controls/RoutePaneOpener.h"
#include "framework/graphics/IRECT.h"

namespace iplug::igraphics
{
class IGraphics;
}
class Zentaril;
struct HouseStyles;

// The main page, shown at every opening: the preset file actions and browser, the
// three slots, the global octave and root note, and the five master knobs of the
// sound. Four of those knobs (AM, FM, Speed, Time) also carry their Dyn amount on an
// outer ring and open their modulation route on a right click.
namespace mainpage
{
inline constexpr const char* kGroup = "M";
inline constexpr int kRootTag = 0;

// The routes the double knobs open, in page order AM, FM, Speed, Time.
inline constexpr int kNumDoubleKnobs = 4;
inline constexpr int kDoubleKnobRoutes[kNumDoubleKnobs] = {36, 37, 38, 39};

// The four buttons of the top-left row (0 "Save", 1 "Load", 2 "<", 3 ">").
iplug::igraphics::IRECT TopRowButton(int j);
// Slot button s = 0..2 ("A", "B", "C").
iplug::igraphics::IRECT SlotButtonRect(int slot);
// The five large knobs, n = 0 "Dyn", then AM, FM, Speed, Time.
iplug::igraphics::IRECT LargeKnobRect(int n);
iplug::igraphics::IRECT OctaveKnobRect();
iplug::igraphics::IRECT RootMenuRect();
} // namespace mainpage

// Attaches the main page to g, every control in group "M", in this order: "Save",
// "Load" (tag 5), the slots (tags 1..3), the octave knob, the preset browser column
// (tags 6..26), the root note menu (tag 0), the Dyn knob and the four double knobs. A
// right click on a double knob calls openRoutePane with its route. While the editor is
// open the plug-in redraws the slot buttons and shows the browser controls through the
// hooks installed here.
void AttachMainPage(iplug::igraphics::IGraphics& g, Zentaril& plug, const HouseStyles& styles,
                    RoutePaneOpener openRoutePane);
