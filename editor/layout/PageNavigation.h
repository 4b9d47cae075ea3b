#pragma once

namespace iplug::igraphics
{
class IGraphics;
}
class EditorFrame;
struct HouseStyles;

// The page buttons in the title band: "M" and "1".."6" left of the title, "A", "P" and
// "S" right of it, all in group "NAV" so every page shows them. "1".."6" carry their
// oscillator's context menu and "S" the master envelope's.
void AttachPageNavigation(iplug::igraphics::IGraphics& g, EditorFrame& frame, const HouseStyles& styles);
