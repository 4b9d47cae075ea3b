#pragma once
#include <cstdint>

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/controls/IVKnobControl.h"

// The house knob: the framework's vector knob (binding, drag, reset, text entry) with
// its own face: a bitmap, a body, a value arc with three ticks, an optional
// modulation arc and a pointer. Only HouseSmall and its subclasses are built.
class HouseKnob : public iplug::igraphics::IVKnobControl
{
public:
  // The last modulation-range message; only the arc's extent in degrees is drawn.
  struct ModRange
  {
    int32_t lo = -1;
    int32_t hi = 1;
    float centre = 0.f;
    float extentDegrees = 0.f;
  };
  static_assert(sizeof(ModRange) == 16, "the message carries exactly these 16 bytes");

  static constexpr float kGearing = 4.f;
  static constexpr float kTrackSize = 2.f;

  void OnInit() override;
  // A right click types a value on the value's line, not in a box over the whole knob.
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  // Tag 0 with at least 16 bytes replaces the modulation range.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;

  void DrawWidget(iplug::igraphics::IGraphics& g) override;
  void DrawIndicatorTrack(iplug::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;
  void DrawPointer(iplug::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

  const iplug::igraphics::IBitmap& GetFaceBitmap() const { return mBitmap; }
  const ModRange& GetModRange() const { return mModRange; }
  // The face image for a sweep: knobs that turn all the way round get their own.
  static const char* FaceBitmapName(float startAngle, float endAngle);

protected:
  HouseKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
            const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
            bool valueIsEditable);

  // The geometry every house knob draws with, from the widget rectangle.
  struct Geometry
  {
    float cx = 0.f;
    float cy = 0.f;
    float radius = 0.f;    // half the smaller side
    float arcRadius = 0.f; // 0.95 radius
    float bodySide = 1.f;  // the body's diameter
  };
  Geometry GetGeometry() const;
  // The three ticks at the start, the end and the anchor of the sweep, from a cached layer.
  void DrawTicks(iplug::igraphics::IGraphics& g, float cx, float cy, float radius, float thickness);
  // The knob's cached layers: its face, then its tick ring.
  static constexpr int kFaceLayer = 0;
  static constexpr int kTickLayer = 1;
  static constexpr int kBodyLayer = 2;
  static float BodySide(float arcRadius);
  float PointerAngle() const;

  iplug::igraphics::IBitmap mBitmap;
  ModRange mModRange;
};

// The small house knob: its label, or while the mouse is over it its value, in one
// box on the middle of the widget's top edge.
class HouseSmall : public HouseKnob
{
public:
  HouseSmall(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
             const iplug::igraphics::IVStyle& style, float startAngle = -135.f, float endAngle = 135.f,
             float anchorAngle = -135.f, bool valueIsEditable = true);

  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  // The value entry opens on the line where the value shows.
  void OnResize() override;
  void DrawLabel(iplug::igraphics::IGraphics& g) override;
  void DrawValue(iplug::igraphics::IGraphics& g, bool mouseOver) override;

  bool ShowsLabelText() const { return mShowLabelText; }
  bool ShowsValueText() const { return mShowValueText; }
  // The shared box of the label and the value text.
  virtual iplug::igraphics::IRECT GetTextBox() const;

protected:
  bool mShowLabelText = true;
  bool mShowValueText = false;
};
