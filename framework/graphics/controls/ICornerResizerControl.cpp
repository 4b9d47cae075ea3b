/*
 * Draws a triangular handle in the bottom-right corner and turns drags on it into requests to the
 * graphics context. The pressed state lives in mDragging and affects only the colour; the size or
 * scale itself belongs to IGraphics.
 */
#include "framework/graphics/controls/ICornerResizerControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
ICornerResizerControl::ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor, EUIResizerMode mode)
  : IControl(editorBounds.GetFromBottom(size).GetFromRight(size)), mSize(size), mColor(color),
    mMouseOverColor(mouseOverColor), mDragColor(dragColor), mMode(mode)
{
}

void ICornerResizerControl::OnResize()
{
  // Recomputed from the current editor bounds, so the handle stays in the corner at the same
  // mSize.
  if (GetUI()) SetTargetAndDrawRECTs(GetUI()->GetBounds().GetFromBottom(mSize).GetFromRight(mSize));
  SetDirty(false);
}

void ICornerResizerControl::OnRescale() { OnResize(); }

void ICornerResizerControl::Draw(IGraphics& g)
{
  // Dragging outranks hovering, so the drag colour holds even if the pointer leaves the handle.
  const IColor& c = mDragging ? mDragColor : (mMouseIsOver ? mMouseOverColor : mColor);
  g.FillTriangle(c, mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B, &mBlend);
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  mDragging = true;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  IGraphics* g = GetUI();
  if (!g) return;
  // In Size mode the pointer position becomes the new width and height, with the draw scale
  // unchanged; otherwise OnDragResize interprets the position.
  if (mMode == EUIResizerMode::Size)
    g->Resize(static_cast<int>(x), static_cast<int>(y), g->GetDrawScale());
  else
    g->OnDragResize(x, y);
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (GetUI()) GetUI()->RequestDrawScale(1.f);
}
} // namespace iplug::igraphics
