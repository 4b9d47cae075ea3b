#pragma once
#include "framework/graphics/IControl.h"

class Zentaril;

// The wave-edit action of the table and morph editors of oscillator `osc`: marks the
// oscillator's wave for rebuilding (the baker bakes it on the next idle tick) and
// stores the non-parameter state into the active slot. An oscillator outside 0..5
// gives a function that does nothing.
iplug::igraphics::IActionFunction MakeOscWaveEditFunc(Zentaril& plug, int osc);
