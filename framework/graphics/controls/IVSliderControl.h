/*
 * Declares a slider that adds vector drawing to the drag behaviour of its base class. DrawWidget
 * works out the filled area and the handle's rectangle and passes them to two virtual methods, so
 * a subclass can restyle either part and keep the positions.
 */
#pragma once
#include "framework/graphics/IVectorBase.h"
#include "framework/graphics/controls/IKnobControlBase.h"

namespace iplug::igraphics
{
// A linear slider with a track, a filled part from the start and a round handle.
class IVSliderControl : public ISliderControlBase, public IVectorBase
{
public:
  IVSliderControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false,
                  EDirection direction = EDirection::Vertical, double gearing = 4.0, float handleSize = 8.f,
                  float trackSize = 2.f, bool handleInsideTrack = false);
  IVSliderControl(const IRECT& bounds, IActionFunction actionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false,
                  EDirection direction = EDirection::Vertical, double gearing = 4.0, float handleSize = 8.f,
                  float trackSize = 2.f, bool handleInsideTrack = false);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  // The area passed in spans the track's full width; the method itself narrows it to the track's
  // thickness.
  virtual void DrawTrack(IGraphics& g, const IRECT& filledArea);
  // The rectangle is a square of the handle's size, centred on the current position.
  virtual void DrawHandle(IGraphics& g, const IRECT& bounds);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnResize() override;
  void OnInit() override;
  // The handle's centre for the current value.
  void GetHandlePosition(float& x, float& y) const;

protected:
  void UpdateValueStr();

  // Thickness across the direction of travel, not length.
  float mTrackSize = 2.f;
  // When true, the track keeps the widget's full length; otherwise it is shortened by half a
  // handle at each end.
  bool mHandleInsideTrack = false;
  bool mValueIsEditable = false;
};
} // namespace iplug::igraphics
