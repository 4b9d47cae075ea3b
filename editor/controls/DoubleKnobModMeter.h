#pragma once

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
