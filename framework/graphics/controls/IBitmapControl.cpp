/*
 * Draws a bitmap blended with mBlend, nothing when it is invalid, and maps the value to a frame
 * for strips.
 */
#include "framework/graphics/controls/IBitmapControl.h"

#include <cmath>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
  : IControl(bounds, paramIdx), mBitmap(bitmap)
{
}

void IBitmapControl::Draw(IGraphics& g)
{
  if (!mBitmap.IsValid()) return;
  if (mBitmap.N() > 1)
  {
    // Frames count from 1: with N() = 5, a value of 0.5 rounds to 2 and picks frame 3.
    const int frame = 1 + static_cast<int>(std::lround(GetValue() * (mBitmap.N() - 1)));
    g.DrawBitmapFrame(mBitmap, mRECT, frame, &mBlend);
    return;
  }
  g.DrawFittedBitmap(mBitmap, mRECT, &mBlend);
}
} // namespace iplug::igraphics
