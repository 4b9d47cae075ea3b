#pragma once
#include <string>

#include "framework/graphics/controls/IVButtonControl.h"

namespace iplug::igraphics
{
// A two-state switch; each click flips the value between 0 and 1. The value text is
// the off or on text.
class IVToggleControl : public IVButtonControl
{
public:
  IVToggleControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "OFF", const char* onText = "ON");
  IVToggleControl(const IRECT& bounds, IActionFunction actionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "OFF", const char* onText = "ON",
                  bool initialState = false);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnEndAnimation() override;

private:
  std::string mOffText;
  std::string mOnText;
};
} // namespace iplug::igraphics
