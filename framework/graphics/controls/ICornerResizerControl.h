#pragma once
#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// The handle in the editor's bottom-right corner: dragging it rescales (or resizes)
// the editor; a double click returns to scale 1.
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color, const IColor& mouseOverColor,
                        const IColor& dragColor, EUIResizerMode mode = EUIResizerMode::Scale);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnRescale() override;
  void OnResize() override;
  EUIResizerMode GetMode() const { return mMode; }

private:
  float mSize = 20.f;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  EUIResizerMode mMode = EUIResizerMode::Scale;
  bool mDragging = false;
};
} // namespace iplug::igraphics
