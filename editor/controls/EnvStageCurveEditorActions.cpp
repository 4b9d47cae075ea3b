/*
 * Turns what an envelope curve editor reports into changes on the plug-in. Curve functions receive
 * the control and copy its handles out, while marker functions receive only a position. Oscillator
 * and stage indices are checked once, when a function is made, so the returned function can be
 * called without a further check.
 */
#include "editor/controls/EnvStageCurveEditorActions.h"

#include <algorithm>
#include <cmath>

#include "core/Zentaril.h"
#include "editor/controls/EnvStageCurveEditor.h"

using iplug::igraphics::IActionFunction;
using iplug::igraphics::IControl;

// GetHandles fills local arrays sized by the plug-in's count, so a smaller count there would let
// it write past their end.
static_assert(CubicBezierLUTControl::kNumHandleFloats == ZentarilLiveState::kStageHandles);

namespace
{
constexpr int kAttackStage = 0;
constexpr int kReleaseStage = 2;

bool ValidOsc(int osc) { return osc >= 0 && osc < ZentarilLiveState::kOscs; }
bool ValidStage(int stage) { return stage >= kAttackStage && stage <= kReleaseStage; }
} // namespace

IActionFunction MakeOscCurveEditFunc(Zentaril& plug, int osc, int stage)
{
  // The decay stage has its own editor and its own handle block.
  if (!ValidOsc(osc) || (stage != kAttackStage && stage != kReleaseStage)) return [](IControl*) {};
  return [&plug, osc, stage](IControl* caller) {
    // The action receives a plain control, and null or another kind of control ends the call here.
    const auto* editor = dynamic_cast<const CubicBezierLUTControl*>(caller);
    if (!editor) return;
    float handles[ZentarilLiveState::kStageHandles];
    editor->GetHandles(handles);
    plug.SetOscEnvHandles(osc, stage, handles);
  };
}

IActionFunction MakeMonoCurveEditFunc(Zentaril& plug, int stage)
{
  // Unlike the oscillators, the mono envelope accepts all three stages here.
  if (!ValidStage(stage)) return [](IControl*) {};
  return [&plug, stage](IControl* caller) {
    const auto* editor = dynamic_cast<const CubicBezierLUTControl*>(caller);
    if (!editor) return;
    float handles[ZentarilLiveState::kStageHandles];
    editor->GetHandles(handles);
    plug.SetMonoEnvHandles(stage, handles);
  };
}

std::function<void(float)> MakeOscAttackMarkerFunc(Zentaril& plug, int osc)
{
  if (!ValidOsc(osc)) return [](float) {};
  return [&plug, osc](float x) { plug.SetOscAttackHiVel(osc, x); };
}

std::function<void(float)> MakeMonoAttackMarkerFunc(Zentaril& plug)
{
  return [&plug](float x) { plug.SetMonoAttackHiVel(x); };
}

std::function<void(float)> MakeParamMarkerFunc(Zentaril& plug, int paramIdx)
{
  return [&plug, paramIdx](float x) {
    const iplug::IParam* param = plug.GetParam(paramIdx);
    if (!param) return;
    double value = 100.0 * x;
    // With a step of 0.5, a marker at 0.333 gives 33.3, which is 66.6 steps, rounded to 67 and so
    // 33.5. The range limit follows because rounding may step past an end.
    if (param->GetStepped() && param->GetStep() > 0.0) value = std::round(value / param->GetStep()) * param->GetStep();
    value = std::clamp(value, param->GetMin(), param->GetMax());
    const double normalized = std::clamp(param->ToNormalized(value), 0.0, 1.0);
    plug.SetParameterValue(paramIdx, normalized);
    plug.SendParameterValueFromDelegate(paramIdx, normalized, true);
  };
}
