#pragma once
#include <algorithm>

#include "framework/graphics/IGraphics.h"

// Shapes the envelope and decay curve editors both draw.
namespace curve_editor
{
inline float Clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

// The marker: a vertical line from `top` to `bottom` with a small flag at the top.
inline void DrawMarker(iplug::igraphics::IGraphics& g, float x, float top, float bottom,
                       const iplug::igraphics::IColor& line, const iplug::igraphics::IColor& flag,
                       const iplug::igraphics::IBlend* blend)
{
  g.DrawLine(line, x, top, x, bottom, blend, 2.f);
  g.FillTriangle(flag, x, top, x + 14.f, top + 5.f, x, top + 10.f, blend);
}

// A handle: a filled dot outlined in black.
inline void DrawHandle(iplug::igraphics::IGraphics& g, float x, float y, float radius,
                       const iplug::igraphics::IColor& fill, const iplug::igraphics::IBlend* blend)
{
  g.FillCircle(fill, x, y, radius, blend);
  g.DrawCircle(iplug::igraphics::COLOR_BLACK, x, y, radius, blend, 1.f);
}

// One open path through n points with the default stroke options.
inline void StrokePath(iplug::igraphics::IGraphics& g, const float* xs, const float* ys, int n,
                       const iplug::igraphics::IColor& color, float thickness, const iplug::igraphics::IBlend* blend)
{
  if (n < 2) return;
  g.PathClear();
  g.PathMoveTo(xs[0], ys[0]);
  for (int i = 1; i < n; ++i) g.PathLineTo(xs[i], ys[i]);
  g.PathStroke(color, thickness, iplug::igraphics::IStrokeOptions(), blend);
}
} // namespace curve_editor
