#pragma once
#include <string>

#include "editor/controls/RoutePaneColumns.h"
#include "framework/graphics/IControl.h"

class Zentaril;

// The modulation route pane: an overlay over the whole editor with a centred panel
// that edits one route's source mask and law, and for an oscillator's Sine or Cosine
// route also that oscillator's wave mode or cosine mode. It shows, takes typed and
// learns the three user controller numbers. Any press outside the panel, or on its
// close button, hides it.
class KnobSetPane : public iplug::igraphics::IControl
{
public:
  using EColKind = routepane::EColKind;

  // bounds: the whole editor. Built hidden, with no route.
  KnobSetPane(const iplug::igraphics::IRECT& bounds, Zentaril& plug);

  // Shows the pane for `route` (any value; 0..47 are the routes). Ends any pending
  // learn. The panel is always centred; `anchor` (the opener's bounds) is accepted so
  // that openers can pass it and is not used for placement.
  void Open(int route, const iplug::igraphics::IRECT& anchor = iplug::igraphics::IRECT());
  int Route() const { return mRoute; }

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // Geometry of the open route: the panel, and the left edge of a column kind (-1
  // when the route has no such column).
  iplug::igraphics::IRECT PanelRect() const;
  float ColumnLeft(EColKind kind) const;
  // Sine or Cosine route of an oscillator: the Mode column is shown.
  bool HasModeColumn() const;

  // The title: "Osc%d  %s" for an oscillator's routes, else the target's name.
  std::string TargetName() const;
  static const char* SrcLabel(int bit) { return routepane::SourceLabel(bit); }
  // Mode row labels of the open route (wave modes or cosine modes); "" without a Mode column.
  const char* ModeLabel(int row) const;

private:
  bool IsSineRoute() const;
  int ModeRowSelected() const;
  void PressMode(int row);

  Zentaril* mPlug;
  int mRoute = -1;
};
