#pragma once
#include <functional>

#include "engine/TableWave.h"
#include "framework/graphics/IControl.h"

// The editor of an oscillator's drawn wave: one cycle through a peak, a zero
// crossing and a trough, four cubic segments each shaped by two tangent handles.
// Shows a handle record it does not own; every edit hands a whole new record to the
// store function (the page's stores it in the plug-in, which rebuilds the wave), then
// runs the action.
class TableBuilderControl : public iplug::igraphics::IControl
{
public:
  // Drag targets: the three anchors, then the eight tangents 0..7.
  static constexpr int kNoTarget = -1;
  static constexpr int kFirstTangentTarget = 11;
  static constexpr int kNumTangents = 8;

  using StoreFunc = std::function<void(const TableHandles&)>;

  TableBuilderControl(const iplug::igraphics::IRECT& bounds, const TableHandles* table, StoreFunc store);
  ~TableBuilderControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  void DrawAnchor(iplug::igraphics::IGraphics& g, float x, float v, const iplug::igraphics::IColor& c) const;
  void DrawTangent(iplug::igraphics::IGraphics& g, float x1, float y1, float x2, float y2,
                   const iplug::igraphics::IColor& c) const;
  void DrawSegment(iplug::igraphics::IGraphics& g, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                   float y3, const iplug::igraphics::IColor& c) const;
  // Whether the point (time, value) lies within radius of the mouse on screen.
  bool HitPt(float x, float v, float mouseX, float mouseY, float radius) const;

  // Screen position of a point (time, value).
  float ScreenX(float x) const;
  float ScreenY(float v) const;

  // The sine-like cycle a double click restores.
  static const TableHandles kDefaultHandles;

  const TableHandles* mTable;
  float mHandleRadius = 5.f;
  int mDragTarget = kNoTarget;

private:
  float At(int i) const { return (*mTable)[i]; }
  void Store(const TableHandles& handles);

  StoreFunc mStore;
  void DrawTangentHandle(iplug::igraphics::IGraphics& g, int tangent, const iplug::igraphics::IColor& c) const;
};
