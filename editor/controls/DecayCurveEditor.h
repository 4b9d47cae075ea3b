#pragma once
#include <functional>

#include "framework/graphics/IControl.h"

// The editor of an oscillator envelope's decay stage: over time 0..1 the level runs
// from a start level through a movable middle point to an end level, as two cubic
// Bezier segments whose inner control points are tangent handles. Twelve floats
// describe the shape (the layout of the plug-in's decay handle block):
//   [0] start level, [1] [2] middle point (time, level),
//   [3] [4] middle in-tangent offset, [5] [6] middle out-tangent offset,
//   [7] start tangent time, [8] its level offset from [0],
//   [9] end tangent time offset from 1, [10] its level offset from [11], [11] end level.
// The control keeps its own copy; after each edit its action (set by the page)
// writes it back and rebuilds the decay table. A marker shows the decay-low level.
class DecayCurveControl : public iplug::igraphics::IControl
{
public:
  static constexpr int kShapeSize = 12;
  static constexpr float kDefaultShape[kShapeSize] = {1.f,   0.5f, 0.5f,  -0.1f, 0.1f, 0.1f,
                                                      -0.1f, 0.2f, -0.2f, -0.2f, 0.2f, 0.01f};

  // Handle ids of HitTest and mDragTarget.
  enum Target
  {
    kNone = 0,
    kStartPoint = 1,
    kMiddlePoint = 2,
    kMiddleIn = 3,
    kMiddleOut = 4,
    kEndPoint = 5,
    kStartTangent = 6,
    kEndTangent = 7,
    kMarker = -2,
  };

  explicit DecayCurveControl(const iplug::igraphics::IRECT& bounds);
  ~DecayCurveControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The handle id under (x, y): tangents before points, then the marker, else 0.
  int HitTest(float x, float y) const;

  // The stored shape from the plug-in: the points are kept inside the ranges the
  // editor drags them in, the tangents copied; redrawn, no action.
  void SetShapeNoCallback(const float shape[kShapeSize]);
  // The marker from the owner, clamped to 0..1; redrawn, no action.
  void SetMarkerNoCallback(float x);

  // Plot geometry: inset from the top and bottom edges, and the screen position
  // of a level and a time.
  float Inset() const { return 1.3f * mHandleRadius + 2.f; }
  float LevelY(float v) const;
  float TimeX(float x) const;

  float mShape[kShapeSize];
  float mHandleRadius = 5.f;
  bool mShowMarker = true;
  int mDragTarget = kNone;
  float mMarkerX = 0.f;
  std::function<void(float)> mMarkerAction;

private:
  struct Point
  {
    float x, y;
  };
  // Screen position of handle id 1..7.
  Point HandlePoint(int id) const;
  void CommitEdit();
};
