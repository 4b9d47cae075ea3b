#pragma once
#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"

namespace iplug::igraphics
{
// A push button: a press sets the value to 1 and runs the action; the value returns
// to 0 when the press animation ends.
class IVButtonControl : public IControl, public IVectorBase
{
public:
  IVButtonControl(const IRECT& bounds, IActionFunction actionFunc = SplashClickActionFunc, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool labelInButton = true, bool valueInButton = true,
                  EVShape shape = EVShape::Rectangle);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnEndAnimation() override;
  void OnResize() override;
  void OnInit() override;
  bool IsHit(float x, float y) const override;
};
} // namespace iplug::igraphics
