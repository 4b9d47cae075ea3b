#pragma once
#include "framework/graphics/controls/ITextControl.h"

namespace iplug::igraphics
{
// Shows its parameter's display text; a left or right click asks for a new value
// (a menu of the values for enumerated parameters, else a text entry).
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text = DEFAULT_TEXT,
                  const IColor& bgColor = DEFAULT_BGCOLOR, bool showParamLabel = true);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  void OnInit() override;

private:
  void UpdateStr();
  bool mShowParamLabel = true;
};
} // namespace iplug::igraphics
