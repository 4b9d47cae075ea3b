#pragma once
#include <functional>

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"

// The curve editor of one envelope stage (oscillator attack and release, the mono
// envelope's three stages). The shape is two chained cubic easings from (0, 0) to
// (1, 1), each bent by two control points, so the user edits four handles; an
// empty-area drag bends all four at once and a double click resets them. An
// optional marker, dragged sideways, edits one more 0..1 value the page gives its
// own meaning. The control keeps its own copy of the handles; after each edit its
// action (set by the page) writes them back into the plug-in and rebuilds the table.
class CubicBezierLUTControl : public iplug::igraphics::IControl
{
public:
  // Same layout as two consecutive floats of the plug-in's handle blocks.
  struct Handle
  {
    float x = 0.f;
    float y = 0.f;
  };

  static constexpr int kMaxLutSize = 1024;
  static constexpr int kNumHandles = 4;
  static constexpr int kNumHandleFloats = 2 * kNumHandles;
  static constexpr int kDragIdle = -1;
  static constexpr int kDragMarker = -2;
  static constexpr int kDragBend = 0;

  CubicBezierLUTControl(const iplug::igraphics::IRECT& bounds, int lutSize, bool showDiagonal, float handleRadius,
                        bool invertY, bool showMarker);
  ~CubicBezierLUTControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // `handle` is one of mHandles. Stores the value clamped to the unit square,
  // refreshes the table and redraws; the action does not run.
  void SetHandleNoCallback(Handle& handle, Handle value);
  // All four handles from a stage of the plug-in's handle blocks (x1, y1, .. x4, y4).
  void SetHandlesNoCallback(const float xy[kNumHandleFloats]);
  void GetHandles(float xy[kNumHandleFloats]) const;
  // The marker from the owner, clamped to 0..1; redrawn, no action.
  void SetMarkerNoCallback(float x);
  // The curve's value at u (0..1), read from the table.
  float ValueAt(float u) const;

  int mLutSize;
  float mLut[kMaxLutSize] = {};
  Handle mHandles[kNumHandles];
  bool mShowDiagonal;
  bool mInvertY;
  bool mShowMarker;
  float mHandleRadius;
  int mDragMode = kDragIdle;
  float mPressY = 0.f;
  Handle mSavedHandles[kNumHandles] = {};
  float mMarkerX = 0.f;
  std::function<void(float)> mMarkerAction;
  iplug::igraphics::IColor mMarkerLineColor = iplug::igraphics::IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.9f);
  iplug::igraphics::IColor mMarkerFlagColor = iplug::igraphics::IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.85f);
  // Marker length from the top edge; 0 or less reaches the bottom edge.
  float mMarkerHeight = 0.f;

private:
  void RefreshLut();
  // Redraw, then the page's action.
  void CommitEdit();
  float ScreenX(float x) const;
  float ScreenY(float y) const;
  float MarkerBottom() const;
  // 1..4 for the first handle within reach of (x, y), else 0.
  int HandleAt(float x, float y) const;
};

static_assert(sizeof(CubicBezierLUTControl::Handle) == 2 * sizeof(float));
