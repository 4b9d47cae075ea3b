/*
 * Declares a knob that adds vector drawing and an editable value text to the drag behaviour of its
 * base class. DrawWidget calls the track and pointer methods with one angle and one centre, so a
 * subclass can replace either part without repeating the geometry.
 */
#pragma once
#include "framework/graphics/IVectorBase.h"
#include "framework/graphics/controls/IKnobControlBase.h"

namespace iplug::igraphics
{
// A rotary knob: angles in degrees, 0 pointing up and growing clockwise. The value arc
// runs from the anchor angle to the value's angle.
class IVKnobControl : public IKnobControlBase, public IVectorBase
{
public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                float aAnchor = -135.f, EDirection direction = EDirection::Vertical, double gearing = 4.0,
                float trackSize = 2.f);
  // For a knob that runs an action instead of being tied to a parameter.
  IVKnobControl(const IRECT& bounds, IActionFunction actionFunc, const char* label = "",
                const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false, bool valueInWidget = false,
                float a1 = -135.f, float a2 = 135.f, float aAnchor = -135.f,
                EDirection direction = EDirection::Vertical, double gearing = 4.0, float trackSize = 2.f);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  // The angle is the value's; the radius is that of the full widget.
  virtual void DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius);
  // The radius is that of the handle, not the widget, so the pointer scales with the handle.
  virtual void DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnInit() override;
  bool IsHit(float x, float y) const override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;

  float GetAngle1() const { return mAngle1; }
  float GetAngle2() const { return mAngle2; }
  float GetAnchorAngle() const { return mAnchorAngle; }
  float GetTrackSize() const { return mTrackSize; }
  bool GetValueMouseOver() const { return mValueMouseOver; }

protected:
  // The value text from the parameter, with its unit.
  void UpdateValueStr();

  // Angles for the values 0 and 1; those between are interpolated.
  float mAngle1 = -135.f;
  float mAngle2 = 135.f;
  // Set to the middle of the range, it makes the arc grow both ways from the centre.
  float mAnchorAngle = -135.f;
  float mTrackSize = 2.f;
  // Subtracted from the widget's radius to get the handle's radius.
  float mTrackToHandleDistance = 4.f;
  // Both fractions are of the handle's radius: at radius 16 the pointer runs from 1.6 to 16.
  float mInnerPointerFrac = 0.1f;
  float mOuterPointerFrac = 1.f;
  float mPointerThickness = 2.5f;
  bool mValueIsEditable = false;
  bool mValueMouseOver = false;
};
} // namespace iplug::igraphics
