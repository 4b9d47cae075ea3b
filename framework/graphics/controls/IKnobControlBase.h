#pragma once
#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// A control changed by dragging: the value moves by 1 / (length x gearing) per pixel
// along the drag direction, ten times finer with Ctrl or Shift held; the wheel steps
// it by 0.01 (0.001 fine); a double click resets it to the default.
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;

  void SetGearing(double gearing) { mGearing = gearing; }
  double GetGearing() const { return mGearing; }
  bool IsMouseDown() const { return mMouseDown; }

protected:
  // The length a full sweep is measured against.
  virtual IRECT GetKnobDragBounds() const { return mTargetRECT; }
  // Snaps a normalised value to the parameter's steps.
  double ConstrainNormalized(double value) const;
  void BeginGesture();
  void EndGesture();

  EDirection mDirection = EDirection::Vertical;
  double mGearing = 4.0;
  double mMouseDragValue = 0.0;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

// A control whose value follows the pointer's position along a track.
class ISliderControlBase : public IControl
{
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = 4.0, float handleSize = 0.f);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;
  bool IsMouseDown() const { return mMouseDown; }

protected:
  // Sets the value from the pointer position along mTrackBounds.
  void SnapToMouse(float x, float y);
  double ConstrainNormalized(double value) const;

  EDirection mDirection = EDirection::Vertical;
  double mGearing = 4.0;
  float mHandleSize = 0.f;
  IRECT mTrackBounds;
  bool mMouseDown = false;
};
} // namespace iplug::igraphics
