#pragma once
#include <atomic>

#include "engine/ModRoute.h"

// Held meter values of the 48 routes: raised (or, for law "M.C.CV", lowered)
// on the audio thread, exchanged by the idle handler on the task thread.
struct RouteMeters
{
  std::atomic<float> in[kNumModRoutes] = {};
  std::atomic<float> out[kNumModRoutes] = {};

  static void RaiseTo(std::atomic<float>& meter, float v)
  {
    float current = meter.load(std::memory_order_relaxed);
    while (v > current && !meter.compare_exchange_weak(current, v, std::memory_order_relaxed))
    {
    }
  }

  static void LowerTo(std::atomic<float>& meter, float v)
  {
    float current = meter.load(std::memory_order_relaxed);
    while (v < current && !meter.compare_exchange_weak(current, v, std::memory_order_relaxed))
    {
    }
  }

  // Takes the value held since the last call and starts a new period.
  static float Take(std::atomic<float>& meter, float restart = 0.0f)
  {
    return meter.exchange(restart, std::memory_order_relaxed);
  }
};
