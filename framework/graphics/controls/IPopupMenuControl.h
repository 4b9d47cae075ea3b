#pragma once
#include <vector>

#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// The menu drawn inside the editor. While open it covers its whole area: a click on an
// item chooses it, a click on a submenu item opens the submenu beside it, a click
// elsewhere dismisses the menu. Keys: arrows move, Return chooses, Escape dismisses.
class IPopupMenuControl : public IControl
{
public:
  IPopupMenuControl(const IText& text, const IRECT& bounds);

  // Opens `menu` next to anchor (below it, or above when there is no room).
  void CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor);
  bool IsActive() const { return !mPanels.empty(); }
  // Closes without a choice and tells the control that asked.
  void Dismiss();

  void Draw(IGraphics& g) override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;

  // Layout, for scripted clicks: the panels open now and their item rectangles.
  int NPanels() const { return static_cast<int>(mPanels.size()); }
  IRECT GetItemRect(int panel, int item) const;
  IRECT GetPanelRect(int panel) const;

private:
  struct Panel
  {
    IPopupMenu* menu = nullptr;
    IRECT rect;
    std::vector<IRECT> items;
    int hover = -1;
  };

  Panel LayoutPanel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor);
  void OpenSubmenu(int panel, int item);
  void Choose(int panel, int item);
  void Close();
  // Panel and item under a point, from the topmost panel down; false when none.
  bool FindItem(float x, float y, int& panel, int& item) const;

  std::vector<Panel> mPanels;
};
} // namespace iplug::igraphics
