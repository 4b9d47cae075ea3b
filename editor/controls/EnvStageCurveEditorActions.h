#pragma once
#include <functional>

#include "framework/graphics/IControl.h"

class Zentaril;

// The functions the pages bind to the envelope curve editors. Each captures the
// plug-in (which outlives every editor) and runs on the editor's thread. A handle
// edit writes the editor's handles into the plug-in's handle block, rebuilds that
// stage's table with the plug-in's own builder (as a restore does) and stores the
// non-parameter state into the active slot. Out-of-range oscillators or stages
// give functions that do nothing.

// Curve edit of oscillator `osc`'s stage 0 (attack) or 2 (release).
iplug::igraphics::IActionFunction MakeOscCurveEditFunc(Zentaril& plug, int osc, int stage);
// Curve edit of the mono envelope's stage 0..2.
iplug::igraphics::IActionFunction MakeMonoCurveEditFunc(Zentaril& plug, int stage);

// Attack markers: store the high-velocity point, refresh the engine's seven copies
// and sync the active slot.
std::function<void(float)> MakeOscAttackMarkerFunc(Zentaril& plug, int osc);
std::function<void(float)> MakeMonoAttackMarkerFunc(Zentaril& plug);

// A marker that stands for a percent parameter ("Osc%d DecayLo", "Spd DecayLo"):
// sets it to 100 x the marker position (stepped, limited to its range) as a user
// edit the host learns of, and sends the value to the editor.
std::function<void(float)> MakeParamMarkerFunc(Zentaril& plug, int paramIdx);
