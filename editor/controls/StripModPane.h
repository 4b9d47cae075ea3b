#pragma once
#include <string>

#include "editor/controls/RoutePaneColumns.h"
#include "framework/graphics/IControl.h"

class Zentaril;

// The strip modulation pane: an overlay like the route pane that edits one bottom
// strip's modulation, its scale (dragged on a small dial) and the source mask and law
// of the strip's route (40 + strip). Strips 0..5 are the oscillators, 6 the master.
class SliderSetPane : public iplug::igraphics::IControl
{
public:
  using EColKind = routepane::EColKind;
  static constexpr int kMasterStrip = 6;

  // bounds: the whole editor. Built hidden, strip 0, no route.
  SliderSetPane(const iplug::igraphics::IRECT& bounds, Zentaril& plug);

  // Shows the pane for strip 0..6 and ends any drag or pending learn.
  void Open(int strip);
  int Strip() const { return mStrip; }
  int Route() const { return mRoute; }
  bool Dragging() const { return mDragging; }

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  iplug::igraphics::IRECT PanelRect() const;
  // Column c (0 Mode, 1 Sources, 2 Mods) from its header to the panel's foot.
  iplug::igraphics::IRECT ColRect(int c) const;
  // The Mode column's only row: the scale with its dial.
  iplug::igraphics::IRECT ScaleRowRect() const;
  // The strip's scale, -100..100; 50 for a strip outside 0..6.
  double Scale() const;
  std::string Title() const;
  static const char* SrcLabel(int bit) { return routepane::SourceLabel(bit); }
  // "Scale  %+.0f%%".
  static std::string ScaleText(double scale);
  // The dial's pointer angle in radians (y down): -100 up-left, 0 right, +100 down-left.
  static float DialAngle(double scale);

private:
  void DrawScaleRow(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r) const;
  bool ValidStrip() const { return mStrip >= 0 && mStrip <= kMasterStrip; }
  iplug::igraphics::IColor AccentColor() const;

  Zentaril* mPlug;
  int mStrip = 0;
  int mRoute = -1;
  bool mDragging = false;
  float mLastY = 0.f;
};
