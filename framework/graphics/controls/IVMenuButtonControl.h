/*
 * Declares a button that keeps its popup menu and the matching parameter values as members, so
 * that both outlast the press that opened the menu.
 */
#pragma once
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "framework/graphics/controls/ParamChoices.h"

namespace iplug::igraphics
{
// A button that shows its parameter's value and opens a menu of the values.
class IVMenuButtonControl : public IControl, public IVectorBase
{
public:
  IVMenuButtonControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                      EVShape shape = EVShape::Rectangle);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx) override;
  void OnResize() override;
  void OnInit() override;
  IPopupMenu& GetMenu() { return mMenu; }

private:
  // The selection callback compares addresses with this object to recognise its own menu.
  IPopupMenu mMenu;
  // Entry i belongs to menu item i and holds the value to set.
  std::vector<ParamChoice> mChoices;
};
} // namespace iplug::igraphics
