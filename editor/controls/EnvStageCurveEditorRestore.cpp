/*
 * Copies handles, decay shapes and attack points from the plug-in's live state into whichever
 * curve editors exist, first for each oscillator and then for the mono envelope.
 */
#include "editor/controls/EnvStageCurveEditorRestore.h"

#include "core/Zentaril.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/EnvStageCurveEditor.h"

namespace
{
constexpr int kAttackStage = 0;
constexpr int kDecayStage = 1;
} // namespace

void PushRestoredCurvesToEditors(const Zentaril& plug, const CurveEditorSet& editors)
{
  const ZentarilLiveState& live = plug.Live();
  for (int osc = 0; osc < CurveEditorSet::kOscs; ++osc)
  {
    for (int stage = 0; stage < CurveEditorSet::kStages; ++stage)
    {
      CubicBezierLUTControl* editor = editors.oscEnv[osc][stage];
      // The decay stage is passed over even if a pointer is set, since its shape goes to the
      // separate decay control below.
      if (!editor || stage == kDecayStage) continue;
      editor->SetHandlesNoCallback(live.oscEnvHandles[osc][stage]);
      if (stage == kAttackStage) editor->SetMarkerNoCallback(live.oscAttackHiVel[osc]);
    }
    if (DecayCurveControl* decay = editors.oscDecay[osc]) decay->SetShapeNoCallback(live.oscDecayHandles[osc]);
  }
  for (int stage = 0; stage < CurveEditorSet::kStages; ++stage)
  {
    CubicBezierLUTControl* editor = editors.mono[stage];
    if (!editor) continue;
    // The mono envelope has no separate decay control, so its middle stage is filled here like the
    // others.
    editor->SetHandlesNoCallback(live.monoEnvHandles[stage]);
    if (stage == kAttackStage) editor->SetMarkerNoCallback(live.spdAttackHiVel);
  }
}
