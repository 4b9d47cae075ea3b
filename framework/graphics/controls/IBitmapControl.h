#pragma once
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// Draws a bitmap: stretched over the control, or, for a strip of frames, the frame
// picked by the value.
class IBitmapControl : public IControl
{
public:
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override;
  const IBitmap& GetBitmap() const { return mBitmap; }

private:
  IBitmap mBitmap;
};
} // namespace iplug::igraphics
