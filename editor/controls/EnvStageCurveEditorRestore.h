#pragma once

class Zentaril;
class CubicBezierLUTControl;
class DecayCurveControl;

// The curve editors of one open editor, as the layout keeps them; null where an
// editor does not exist (the oscillator decay stage has no stage editor).
struct CurveEditorSet
{
  static constexpr int kOscs = 6;
  static constexpr int kStages = 3;

  CubicBezierLUTControl* oscEnv[kOscs][kStages] = {};
  DecayCurveControl* oscDecay[kOscs] = {};
  CubicBezierLUTControl* mono[kStages] = {};
};

// After a state restore, slot recall or paste: shows the plug-in's stored handles,
// decay shapes and attack markers in the open editors, without running any editor
// action. The decay-low markers follow their parameters instead.
void PushRestoredCurvesToEditors(const Zentaril& plug, const CurveEditorSet& editors);
