#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/graphics/IGraphicsCairo.h"
#include "tests/framework/graphics/TestDelegate.h"

// An off-screen editor of the plug-in's size, and pointer gestures on it.
namespace curvetest
{
using namespace iplug::igraphics;

// The size and place every curve editor of the pages has.
const IRECT kEditorRect(36.f, 224.f, 260.f, 448.f);
const IMouseMod kLeft(true);

struct Screen
{
  TestDelegate delegate;
  IGraphicsCairo g{&delegate, 800, 600};

  void Press(float x, float y) { g.OnMouseDown(x, y, kLeft); }
  // One drag step from where the pointer is.
  void DragTo(float x, float y)
  {
    float px = 0.f, py = 0.f;
    g.GetMouseLocation(px, py);
    g.OnMouseDrag(x, y, x - px, y - py, kLeft);
  }
  void Release(float x, float y) { g.OnMouseUp(x, y, kLeft); }
  void Drag(float x0, float y0, float x1, float y1)
  {
    Press(x0, y0);
    DragTo(x1, y1);
    Release(x1, y1);
  }
  void DoubleClick(float x, float y) { g.OnMouseDblClick(x, y, kLeft); }
};

// Compares colour channels only: what lies under a nearly opaque shape shows
// through a little.
inline ::testing::AssertionResult RgbNear(const IColor& got, const IColor& want, int tolerance = 4)
{
  if (std::abs(got.R - want.R) <= tolerance && std::abs(got.G - want.G) <= tolerance &&
      std::abs(got.B - want.B) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.A << "," << got.R << "," << got.G << "," << got.B << ", want "
                                       << want.R << "," << want.G << "," << want.B;
}
} // namespace curvetest
