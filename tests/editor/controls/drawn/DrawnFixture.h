/*
 * Hosts one control on an 800 by 600 Cairo surface and feeds it mouse events, so that tests can
 * check its state or its pixels. Press, DragTo and Release belong in that order, because they
 * share the last pointer position, from which the drag deltas and the release point come. Drag
 * runs the three as one gesture with a single drag step, and PixelIs compares a painted pixel
 * channel by channel within a tolerance.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/graphics/IGraphicsCairo.h"
#include "tests/framework/graphics/TestDelegate.h"

// An off-screen editor of the plug-in's size with one editor attached, driven by
// pointer events at editor coordinates.
namespace drawntest
{
using namespace iplug::igraphics;

inline const IMouseMod kLeft(true);
inline const IMouseMod kRight(false, true);

template <typename TControl>
class OffscreenEditor
{
public:
  explicit OffscreenEditor(TControl* control) : g(&delegate, 800, 600)
  {
    g.AttachPopupMenuControl(IText(14.f, COLOR_BLACK));
    c = static_cast<TControl*>(g.AttachControl(control));
  }

  void Press(float x, float y, const IMouseMod& mod = kLeft)
  {
    Last(x, y);
    g.OnMouseDown(x, y, mod);
  }
  void DragTo(float x, float y)
  {
    // The deltas need the previous position, so Last runs only after the event is sent.
    g.OnMouseDrag(x, y, x - mX, y - mY, kLeft);
    Last(x, y);
  }
  void Release() { g.OnMouseUp(mX, mY, kLeft); }
  void Drag(float x0, float y0, float x1, float y1)
  {
    Press(x0, y0);
    DragTo(x1, y1);
    Release();
  }

  // Declared before g, which is built with its address and is destroyed first.
  TestDelegate delegate;
  IGraphicsCairo g;
  TControl* c = nullptr;

private:
  void Last(float x, float y)
  {
    mX = x;
    mY = y;
  }
  float mX = 0.f, mY = 0.f;
};

inline ::testing::AssertionResult PixelIs(const IGraphicsCairo& g, float fx, float fy, const IColor& want,
                                          int tolerance = 3)
{
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const IColor got = g.GetPixel(x, y);
  if (std::abs(got.A - want.A) <= tolerance && std::abs(got.R - want.R) <= tolerance &&
      std::abs(got.G - want.G) <= tolerance && std::abs(got.B - want.B) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.A << "," << got.R << ","
                                       << got.G << "," << got.B << ", want " << want.A << "," << want.R << "," << want.G
                                       << "," << want.B;
}
} // namespace drawntest
