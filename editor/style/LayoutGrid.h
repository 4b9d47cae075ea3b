#pragma once
#include "framework/graphics/IRECT.h"

// The editor's grid: 800 x 600 logical pixels, rows given as offsets from the
// vertical centre. There is no row 1.
namespace zgrid
{
inline constexpr iplug::igraphics::IRECT b(0.f, 0.f, 800.f, 600.f);
inline constexpr float cx = 400.f;
inline constexpr float cy = 300.f;
inline constexpr float yr0 = -279.f;
inline constexpr float yr2 = -231.f;
inline constexpr float yr3 = -189.f;
inline constexpr float yr4 = -147.f;
inline constexpr float yr5 = -105.f;
inline constexpr float yr6 = -63.f;
inline constexpr float yr7 = -6.f;
inline constexpr float yr8 = 36.f;
inline constexpr float yr9 = 78.f;

// A w x h box centred on (400 + dx, 300 + rowOffset).
constexpr iplug::igraphics::IRECT GridBox(float w, float h, float dx, float rowOffset)
{
  const float left = cx - w / 2.f + dx;
  const float top = cy - h / 2.f + rowOffset;
  return {left, top, left + w, top + h};
}

// Horizontal offset of column i in a row of repeated controls centred on index c.
constexpr float ColumnOffset(int i, float c, float pitch) { return (static_cast<float>(i) - c) * pitch; }
} // namespace zgrid
