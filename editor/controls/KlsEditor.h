#pragma once
#include "engine/KlsCurve.h"
#include "framework/graphics/IControl.h"

class Zentaril;

// The editor of an oscillator's keyboard level scaling: a left and a right cubic
// curve meeting at 0 dB at the break point, drawn over a strip of 128 piano keys
// that plays the key under the pointer and lights the keys being held. Each edit hands
// the plug-in a whole new handle record, and the plug-in rebuilds the gain table.
class KeyboardScalingControl : public iplug::igraphics::IControl
{
public:
  // Handle identifiers.
  enum EHandle
  {
    kNone = 0,
    kLeftEnd = 1,
    kLeftSecond = 2,
    kRightFirst = 3,
    kRightEnd = 4,
    kBreak = 5,
    kLeftFirst = 6,
    kRightSecond = 7
  };
  static constexpr int kStripVelocity = 100;

  KeyboardScalingControl(const iplug::igraphics::IRECT& bounds, int osc, Zentaril* plug);
  ~KeyboardScalingControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawPianoStrip(iplug::igraphics::IGraphics& g) const;

  // The flat 0 dB curve a double click restores.
  static const KlsHandles kFlatHandles;

  int mOsc;
  Zentaril* mPlug;
  int mDragTarget = kNone;
  int mHeldNote = -1;

private:
  // The oscillator's record in the plug-in; null without a plug-in or for a bad oscillator.
  const float* Handles() const;
  // The key under x on the strip, clamped to 0..127.
  int KeyAt(float x) const;
  float StripTop() const { return mRECT.B - mRECT.H() / 8.f; }
  void DragHandle(float* h, float nx, float ny);
};
