/*
 * Hands each modulation route's levels to the controls that display it. PushRouteMeters searches
 * the controls on every call, while RouteMeterPusher searches once, keeps the targets it found,
 * and afterwards updates only those whose route has changed.
 */
#include "editor/controls/DoubleKnobModMeter.h"

#include <cmath>
#include <limits>

#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
bool ValidRoute(int route) { return route >= 0 && route < kNumModRoutes; }

// Levels that decay towards 0 take hundreds of ticks to reach it; below this they look
// like 0 on every meter and count as it.
float Shown(float level) { return std::fabs(level) < 1e-4f ? 0.f : level; }
} // namespace

void PushRouteMeters(IGraphics& g, const float* inputLevels, const float* modLevels)
{
  if (!inputLevels || !modLevels) return;
  g.ForStandardControlsFunc([&](IControl* control) {
    auto* target = dynamic_cast<IModMeterTarget*>(control);
    if (!target) return;
    const int route = target->ModMeterTarget();
    if (ValidRoute(route)) target->SetModMeter(inputLevels[route], modLevels[route]);
  });
}

void RouteMeterPusher::Push(IGraphics& g, const float* inputLevels, const float* modLevels)
{
  if (!inputLevels || !modLevels) return;
  if (!mFound)
  {
    // While mFound is set the list is reused as it is, so its controls must stay alive and keep
    // their routes.
    mFound = true;
    g.ForStandardControlsFunc([&](IControl* control) {
      auto* target = dynamic_cast<IModMeterTarget*>(control);
      if (target && ValidRoute(target->ModMeterTarget())) mTargets.emplace_back(target, target->ModMeterTarget());
    });
    for (int r = 0; r < kNumModRoutes; ++r) mShownIn[r] = mShownOut[r] = std::numeric_limits<float>::quiet_NaN();
  }
  bool moved[kNumModRoutes];
  bool any = false;
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    // Compared after flattening: a fall from 0.00005 to 0.00002 counts as no change.
    const float in = Shown(inputLevels[r]), out = Shown(modLevels[r]);
    // NaN never equals itself: the first push reaches every control.
    moved[r] = !(in == mShownIn[r] && out == mShownOut[r]);
    any = any || moved[r];
    mShownIn[r] = in;
    mShownOut[r] = out;
  }
  if (!any) return;
  for (const auto& [target, route] : mTargets)
    if (moved[route]) target->SetModMeter(inputLevels[route], modLevels[route]);
}
