#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "framework/graphics/controls/ParamChoices.h"

namespace iplug::igraphics
{
// A row (or column) of tabs, one per value; clicking a tab selects it.
class IVTabSwitchControl : public IControl, public IVectorBase
{
public:
  // Without options the tabs are the parameter's values.
  IVTabSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter,
                     const std::initializer_list<const char*>& options = {}, const char* label = "",
                     const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);
  IVTabSwitchControl(const IRECT& bounds, IActionFunction actionFunc, const std::initializer_list<const char*>& options,
                     const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnResize() override;
  void OnInit() override;
  bool IsHit(float x, float y) const override;

  int NTabs() const { return static_cast<int>(mTabLabels.size()); }
  int GetSelectedIdx() const;
  // The tab under (x, y), or -1.
  int GetTabIdxForPos(float x, float y) const;

protected:
  // What a subclass's drawing needs.
  std::vector<std::string> mTabLabels;
  std::vector<IRECT> mTabRects;

private:
  void BuildTabs();

  std::vector<std::string> mOptions;
  std::vector<double> mTabValues;
  EDirection mDirection = EDirection::Horizontal;
};
} // namespace iplug::igraphics
