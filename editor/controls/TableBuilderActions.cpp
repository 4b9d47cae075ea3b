#include "editor/controls/TableBuilderActions.h"

#include "core/Zentaril.h"

iplug::igraphics::IActionFunction MakeOscWaveEditFunc(Zentaril& plug, int osc)
{
  if (osc < 0 || osc >= ZentarilLiveState::kOscs) return [](iplug::igraphics::IControl*) {};
  return [&plug, osc](iplug::igraphics::IControl*) {
    plug.RebuildOscWaveLUT(osc);
    plug.SyncActiveSlotNonParamState();
  };
}
