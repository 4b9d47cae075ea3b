#pragma once
#include <utility>
#include <vector>

#include "engine/ModRoute.h"

namespace iplug::igraphics
{
class IGraphics;
}

// A control that shows the live modulation level of one route.
class IModMeterTarget
{
public:
  virtual ~IModMeterTarget() = default;
  // The route whose meter the control shows; outside 0..47 it is never updated.
  virtual int ModMeterTarget() const = 0;
  virtual void SetModMeter(float inputLevel, float modLevel) = 0;
};

// Hands each route's two meter values (arrays of 48) to every control of the editor
// that shows that route. Task thread, task lock held.
void PushRouteMeters(iplug::igraphics::IGraphics& g, const float* inputLevels, const float* modLevels);

// The same for one editor build, at the cost of the routes that moved: the controls
// that show a route are looked up once, and a route whose two levels read as before
// is not handed on. Made anew with each build of the editor.
class RouteMeterPusher
{
public:
  void Push(iplug::igraphics::IGraphics& g, const float* inputLevels, const float* modLevels);

private:
  bool mFound = false;
  std::vector<std::pair<IModMeterTarget*, int>> mTargets;
  // What each route showed at the last push; NaN before the first.
  float mShownIn[kNumModRoutes];
  float mShownOut[kNumModRoutes];
};
