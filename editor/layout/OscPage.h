#pragma once
#include "editor/controls/RoutePaneOpener.h"
#include "editor/layout/OscPageControls.h"

namespace iplug::igraphics
{
class IGraphics;
}
class Zentaril;
class OscPageViews;
struct HouseStyles;

// What an oscillator page hands back to whoever builds the editor: the modulation
// route pane (for the knobs' right clicks) and what the title's mode menu does with
// a choice. Either may be empty, which does nothing.
struct OscPageActions
{
  RoutePaneOpener openRoutePane;
  OscTitleToggle::MenuChoiceFunc titleChoice;
};

// Attaches oscillator osc's page (0..5) to g, every control to page group "1".."6"
// without a tag, and enters its controls into views.Controls(osc). The page shows its
// title, ratio, tuning, level and phase knobs at all times; below them the envelope,
// wave (Table, Morph or Space) and key-scaling views, which views.RefreshVisibility
// chooses between. The curve, table and morph editors edit the plug-in's records.
// Nothing for an oscillator outside 0..5.
void AttachOscPage(iplug::igraphics::IGraphics& g, Zentaril& plug, const HouseStyles& styles, int osc,
                   OscPageViews& views, const OscPageActions& actions);
