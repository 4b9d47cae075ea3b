#pragma once
#include <functional>

#include "editor/controls/DoubleKnobModMeter.h"
#include "editor/controls/HouseKnob.h"

// A house knob that edits two parameters: its own with the body, and the Dyn amount
// of a modulation route with the outer ring. The Dyn amount shows as a gold arc from
// the pointer, the route's live level inside it; a right click runs the knob's action
// (the pages open the route's modulation pane with it).
class DoubleKnob : public HouseSmall, public IModMeterTarget
{
public:
  using RightClickAction = std::function<void()>;

  DoubleKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
             const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
             int secondParamIdx, int modRoute, bool clampDyn, RightClickAction rightClickAction = nullptr);

  void OnInit() override;
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  // Drags and the wheel on the body send only the knob's own parameter.
  void OnMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float delta) override;
  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawIndicatorTrack(iplug::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

  int ModMeterTarget() const override { return mModRoute; }
  void SetModMeter(float inputLevel, float modLevel) override;

  int GetSecondParamIdx() const { return mSecondParamIdx; }
  bool GetClampDyn() const { return mClampDyn; }
  float GetModMeter() const { return mModMeter; }
  bool IsOuterDrag() const { return mOuterDrag; }
  void SetRightClickAction(RightClickAction action) { mRightClickAction = std::move(action); }

protected:
  void DrawDynRange(iplug::igraphics::IGraphics& g);
  // The Dyn arc's start (the pointer) and extent in degrees; false when it draws none.
  bool DynArc(float& base, float& dynDegrees) const;
  // Where the live level's arc ends, in degrees; NaN when the level draws no arc.
  float MeterEnd(float level) const;

  RightClickAction mRightClickAction;
  int mSecondParamIdx = iplug::igraphics::kNoParameter;
  double mOuterDragValue = 0.0;
  bool mOuterDrag = false;
  bool mClampDyn = false;
  int mModRoute = -1;
  float mModMeter = 0.f;
};
