#pragma once
#include <vector>

#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// The menu drawn inside the editor. While open it covers its whole area: a click on an
// item chooses it, a click on a submenu item opens the submenu beside it, a click
// elsewhere dismisses the menu. Keys: arrows move, Return chooses, Escape dismisses.
// A menu taller than the area scrolls: the wheel, the arrow rows at its top and bottom
// and the arrow keys bring every item into view. A menu opens with its first checked
// entry, the current one, highlighted and scrolled into view.
class IPopupMenuControl : public IControl
{
public:
  IPopupMenuControl(const IText& text, const IRECT& bounds);

  // Opens `menu` next to anchor (below it, or above when there is no room), with its
  // first checked entry, the current one, in view.
  void CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor);
  bool IsActive() const { return !mPanels.empty(); }
  // Closes without a choice and tells the control that asked.
  void Dismiss();

  void Draw(IGraphics& g) override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;

  // Layout, for scripted clicks: the panels open now and their item rectangles (empty
  // for an item scrolled out of view).
  int NPanels() const { return static_cast<int>(mPanels.size()); }
  IRECT GetItemRect(int panel, int item) const;
  IRECT GetPanelRect(int panel) const;
  IPopupMenu* GetPanelMenu(int panel) const;
  // The arrow rows of a scrolling panel; empty when the panel does not scroll.
  IRECT GetScrollRowRect(int panel, bool down) const;
  // The entry marked as current in a panel, -1 for none.
  int GetCurrentItem(int panel) const;
  // Scrolls a panel so that the item is in view.
  void ScrollToItem(int panel, int item);

private:
  struct Panel
  {
    IPopupMenu* menu = nullptr;
    IRECT rect;
    std::vector<IRECT> items;
    std::vector<float> heights;
    int hover = -1;
    int current = -1;
    // Scrolling: the first item in view and the two arrow rows.
    bool scrolls = false;
    int first = 0;
    IRECT upRow, downRow;
  };

  Panel LayoutPanel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor);
  // Places the items in view from `first` on.
  static void PlaceItems(Panel& p);
  static int LastFirst(const Panel& p);
  static void ScrollBy(Panel& p, int items);
  static void KeepInView(Panel& p, int item);
  void OpenSubmenu(int panel, int item);
  void Choose(int panel, int item);
  void Close();
  // Panel and item under a point, from the topmost panel down; false when none.
  bool FindItem(float x, float y, int& panel, int& item) const;

  std::vector<Panel> mPanels;
};
} // namespace iplug::igraphics
