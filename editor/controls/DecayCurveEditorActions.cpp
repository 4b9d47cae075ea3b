/*
 * Connects the decay editor to the plug-in: the action copies the calling control's shape and
 * passes it on for one oscillator.
 */
#include "editor/controls/DecayCurveEditorActions.h"

#include <algorithm>

#include "core/Zentaril.h"
#include "editor/controls/DecayCurveEditor.h"

using iplug::igraphics::IActionFunction;
using iplug::igraphics::IControl;

static_assert(DecayCurveControl::kShapeSize == ZentarilLiveState::kDecayHandles);

IActionFunction MakeOscDecayEditFunc(Zentaril& plug, int osc)
{
  if (osc < 0 || osc >= ZentarilLiveState::kOscs) return [](IControl*) {};
  // Captures the plug-in by reference, so it must outlive any control holding this action.
  return [&plug, osc](IControl* caller) {
    const auto* editor = dynamic_cast<const DecayCurveControl*>(caller);
    if (!editor) return;
    float handles[ZentarilLiveState::kDecayHandles];
    std::copy(std::begin(editor->mShape), std::end(editor->mShape), handles);
    plug.SetOscDecayHandles(osc, handles);
  };
}
