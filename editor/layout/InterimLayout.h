#pragma once

namespace iplug::igraphics
{
class IGraphics;
}

// The editor until its full pages stand: fonts, the background, the title and one row
// of standard controls bound to real parameters (master level, oscillator 1 level,
// oversampling and the Speed filter type).
void SetupInterimLayout(iplug::igraphics::IGraphics* g);
