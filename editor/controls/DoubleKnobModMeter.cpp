#include "editor/controls/DoubleKnobModMeter.h"

#include "engine/ModRoute.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

void PushRouteMeters(IGraphics& g, const float* inputLevels, const float* modLevels)
{
  if (!inputLevels || !modLevels) return;
  g.ForStandardControlsFunc([&](IControl* control) {
    auto* target = dynamic_cast<IModMeterTarget*>(control);
    if (!target) return;
    const int route = target->ModMeterTarget();
    if (route >= 0 && route < kNumModRoutes) target->SetModMeter(inputLevels[route], modLevels[route]);
  });
}
