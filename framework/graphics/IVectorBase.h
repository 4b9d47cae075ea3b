#pragma once
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVStyle.h"

namespace iplug::igraphics
{
class IGraphics;

// The shared drawing of the vector controls: a style, a label and a value text, and
// the split of the control's rectangle into label, widget and value areas.
class IVectorBase
{
public:
  IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false);
  virtual ~IVectorBase() = default;

  void AttachIControl(IControl* control, const char* label);

  virtual void SetStyle(const IVStyle& style);
  const IVStyle& GetStyle() const { return mStyle; }
  void SetColor(EVColor slot, const IColor& color);
  const IColor& GetColor(EVColor slot) const { return mStyle.colorSpec[slot]; }
  void SetLabelStr(const char* str);
  void SetValueStr(const char* str);
  const char* GetLabelStr() const { return mLabelStr.c_str(); }
  const char* GetValueStr() const { return mValueStr.c_str(); }
  void SetShape(EVShape shape) { mShape = shape; }
  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetLabelBounds() const { return mLabelBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

  // Corner radius of a rounded shape in these bounds: roundness of half the short side.
  float GetRoundedCornerRadius(const IRECT& bounds) const;

  virtual void DrawBackground(IGraphics& g, const IRECT& r);
  virtual void DrawWidget(IGraphics& g);
  virtual void DrawLabel(IGraphics& g);
  virtual void DrawValue(IGraphics& g, bool mouseOver);

  // A shape drawn as pressed, hovered or greyed; returns the bounds the face used.
  IRECT DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                           bool disabled);
  IRECT DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled,
                               bool rtl = true, bool rtr = true, bool rbl = true, bool rbr = true);
  IRECT DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled);
  IRECT DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                              bool disabled);

  // Splits parent into the label (top), value (bottom) and widget (between) areas.
  IRECT MakeRects(const IRECT& parent, bool hasHandle = false);

protected:
  IControl* mControl = nullptr;
  IVStyle mStyle;
  bool mLabelInWidget = false;
  bool mValueInWidget = false;
  EVShape mShape = EVShape::Rectangle;
  IRECT mWidgetBounds;
  IRECT mLabelBounds;
  IRECT mValueBounds;
  std::string mLabelStr;
  std::string mValueStr;
};
} // namespace iplug::igraphics
