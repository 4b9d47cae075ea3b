#pragma once
#include "framework/graphics/IControl.h"

class Zentaril;

// The decay editor's action for oscillator `osc`: writes the editor's twelve values
// into the plug-in's decay handle block, rebuilds the oscillator's decay tables with
// the plug-in's own builder and stores the non-parameter state into the active slot.
// An oscillator outside 0..5 gives a function that does nothing. The decay-low
// marker uses MakeParamMarkerFunc (EnvStageCurveEditorActions.h).
iplug::igraphics::IActionFunction MakeOscDecayEditFunc(Zentaril& plug, int osc);
