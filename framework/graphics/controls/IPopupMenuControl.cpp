/*
 * Lays out, draws and drives a stack of menu panels, the root first and each open submenu after
 * its parent. CreatePopupMenu builds the root, hovering or clicking a submenu item pushes another
 * panel, and shortening mPanels closes the deeper ones. Panels hold plain pointers to their menus,
 * which must therefore outlive them. An empty item rectangle marks an entry scrolled out of view,
 * and scrolling, drawing and paging rely on that. A choice or a dismissal clears the stack before
 * the result goes to SetControlValueAfterPopupMenu.
 */
#include "framework/graphics/controls/IPopupMenuControl.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
namespace
{
constexpr float kPadding = 8.f;
constexpr float kMarkWidth = 14.f;
constexpr float kArrowWidth = 14.f;
constexpr float kSeparatorHeight = 7.f;
constexpr IColor kPanelColor(245, 240, 240, 240);
constexpr IColor kFrameColor(255, 70, 70, 70);
constexpr IColor kHoverColor(255, 190, 205, 230);
constexpr IColor kCurrentColor(255, 222, 214, 190);
constexpr IColor kDisabledText(255, 150, 150, 150);
} // namespace

IPopupMenuControl::IPopupMenuControl(const IText& text, const IRECT& bounds) : IControl(bounds)
{
  mText = text;
  Hide(true);
}

// Measures the entries, fits the panel into mRECT near the anchor, then places the items. Without
// a UI nothing can be measured and the width stays at its minimum of 40.
IPopupMenuControl::Panel IPopupMenuControl::LayoutPanel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor)
{
  Panel panel;
  panel.menu = &menu;
  IGraphics* g = GetUI();
  const float itemHeight = mText.mSize + 8.f;
  float width = 40.f;
  // One pixel of frame at the top and one at the bottom; PlaceItems starts one pixel in to match.
  float height = 2.f;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    if (g && !item->GetIsSeparator())
    {
      IRECT measure;
      width =
        std::max(width, g->MeasureText(mText, item->GetText(), measure) + 2.f * kPadding + kMarkWidth + kArrowWidth);
    }
    panel.heights.push_back(item->GetIsSeparator() ? kSeparatorHeight : itemHeight);
    height += panel.heights.back();
  }
  // Taller than the area: the whole height, with an arrow row at either end.
  if (height > mRECT.H())
  {
    panel.scrolls = true;
    height = mRECT.H();
  }
  // Place below (or beside, for submenus) the anchor and keep it inside the editor.
  float left = besideAnchor ? anchor.R : anchor.L;
  float top = besideAnchor ? anchor.T : anchor.B;
  // A root menu flips above its anchor, while a submenu slides up to end at the bottom edge. With
  // mRECT.B = 400, an anchor from 350 to 370 and a height of 100, the root's top goes from 370 to
  // 250.
  if (top + height > mRECT.B) top = besideAnchor ? mRECT.B - height : anchor.T - height;
  if (left + width > mRECT.R) left = besideAnchor ? anchor.L - width : mRECT.R - width;
  // Applied last, so the top-left corner stays inside even when the panel is too wide.
  left = std::max(left, mRECT.L);
  top = std::max(top, mRECT.T);
  panel.rect = IRECT(left, top, left + width, top + height);
  if (panel.scrolls)
  {
    panel.upRow = IRECT(left + 1.f, top + 1.f, left + width - 1.f, top + 1.f + itemHeight);
    panel.downRow = IRECT(left + 1.f, top + height - 1.f - itemHeight, left + width - 1.f, top + height - 1.f);
  }
  // Needs the panel rectangle and the arrow rows set above.
  PlaceItems(panel);
  return panel;
}

void IPopupMenuControl::PlaceItems(Panel& p)
{
  const int n = static_cast<int>(p.heights.size());
  // Every rectangle is reset first, so entries before `first` or past the bottom stay empty.
  p.items.assign(static_cast<size_t>(n), IRECT());
  float y = p.scrolls ? p.upRow.B : p.rect.T + 1.f;
  const float bottom = p.scrolls ? p.downRow.T : p.rect.B;
  for (int i = p.first; i < n; ++i)
  {
    const float h = p.heights[static_cast<size_t>(i)];
    // The small tolerance keeps float rounding from dropping an item that just fits.
    if (p.scrolls && y + h > bottom + 0.01f) break;
    p.items[static_cast<size_t>(i)] = IRECT(p.rect.L + 1.f, y, p.rect.R - 1.f, y + h);
    y += h;
  }
}

// Finds the furthest scroll position by adding heights from the end while they fit. With room for
// 100 and ten items of 24, four fit, so the result is 6.
int IPopupMenuControl::LastFirst(const Panel& p)
{
  if (!p.scrolls) return 0;
  const float room = p.downRow.T - p.upRow.B + 0.01f;
  float used = 0.f;
  int first = static_cast<int>(p.heights.size());
  while (first > 0 && used + p.heights[static_cast<size_t>(first - 1)] <= room)
    used += p.heights[static_cast<size_t>(--first)];
  return first;
}

void IPopupMenuControl::ScrollBy(Panel& p, int items)
{
  // Clamping here lets callers pass any offset without checking the ends.
  const int first = std::clamp(p.first + items, 0, LastFirst(p));
  if (first == p.first) return;
  p.first = first;
  PlaceItems(p);
}

void IPopupMenuControl::KeepInView(Panel& p, int item)
{
  if (!p.scrolls || item < 0 || item >= static_cast<int>(p.items.size())) return;
  // An item above the view becomes the first one. For an item below, the loop advances one entry
  // at a time because heights differ, and stops at the last scroll position.
  if (item < p.first) ScrollBy(p, item - p.first);
  while (p.items[static_cast<size_t>(item)].Empty() && p.first < LastFirst(p)) ScrollBy(p, 1);
}

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor)
{
  mPanels.clear();
  // Clears the choice left from an earlier opening.
  menu.SetChosenItemIdx(-1);
  int current = -1;
  for (int i = 0; i < menu.NItems() && current < 0; ++i)
    if (menu.GetItem(i)->GetChecked()) current = i;
  Panel panel = LayoutPanel(menu, anchor, false);
  if (current >= 0 && current < menu.NItems())
  {
    panel.current = current;
    // Centred in view where the list allows.
    if (panel.scrolls)
    {
      int inView = 0;
      for (const IRECT& r : panel.items) inView += r.Empty() ? 0 : 1;
      // With entry 20 current and 7 in view, the list starts at 17 and shows 17 to 23. Separators
      // are lower than items, so the count is only an estimate and KeepInView corrects it.
      ScrollBy(panel, current - inView / 2);
      KeepInView(panel, current);
    }
  }
  mPanels.push_back(std::move(panel));
  Hide(false);
}

void IPopupMenuControl::Close()
{
  mPanels.clear();
  Hide(true);
}

void IPopupMenuControl::Dismiss()
{
  if (!IsActive()) return;
  Close();
  // Null tells the receiver that nothing was chosen.
  if (GetUI()) GetUI()->SetControlValueAfterPopupMenu(nullptr);
}

void IPopupMenuControl::Choose(int panel, int item)
{
  // Fetched before Close, which destroys the panel that holds the pointer.
  IPopupMenu* menu = mPanels[static_cast<size_t>(panel)].menu;
  menu->SetChosenItemIdx(item);
  if (!menu->GetCanMultiCheck()) menu->CheckItemAlone(item);
  Close();
  // The control's answer may open another menu, so the menu is closed first.
  if (GetUI()) GetUI()->SetControlValueAfterPopupMenu(menu);
}

void IPopupMenuControl::OpenSubmenu(int panel, int item)
{
  // Drops panels deeper than this one first, so at most one submenu chain is open, even when the
  // item turns out to have no usable submenu.
  mPanels.resize(static_cast<size_t>(panel) + 1);
  IPopupMenu::Item* it = mPanels[static_cast<size_t>(panel)].menu->GetItem(item);
  if (!it || !it->GetSubmenu() || !it->GetEnabled()) return;
  it->GetSubmenu()->SetChosenItemIdx(-1);
  // A copy, because push_back may move the panels and their storage.
  const IRECT anchor = mPanels[static_cast<size_t>(panel)].items[static_cast<size_t>(item)];
  mPanels.push_back(LayoutPanel(*it->GetSubmenu(), anchor, true));
  SetDirty(false);
}

// Searches the deepest panel first, since submenus are drawn over their parents. A point on a
// panel but on no item, such as an arrow row, returns true with item -1.
bool IPopupMenuControl::FindItem(float x, float y, int& panel, int& item) const
{
  for (int p = NPanels() - 1; p >= 0; --p)
  {
    const Panel& pn = mPanels[static_cast<size_t>(p)];
    if (!pn.rect.Contains(x, y)) continue;
    panel = p;
    item = -1;
    for (int i = 0; i < static_cast<int>(pn.items.size()); ++i)
      if (pn.items[static_cast<size_t>(i)].Contains(x, y)) item = i;
    return true;
  }
  return false;
}

IRECT IPopupMenuControl::GetItemRect(int panel, int item) const
{
  if (panel < 0 || panel >= NPanels()) return {};
  const Panel& p = mPanels[static_cast<size_t>(panel)];
  return item >= 0 && item < static_cast<int>(p.items.size()) ? p.items[static_cast<size_t>(item)] : IRECT();
}

IRECT IPopupMenuControl::GetPanelRect(int panel) const
{
  return panel >= 0 && panel < NPanels() ? mPanels[static_cast<size_t>(panel)].rect : IRECT();
}

IPopupMenu* IPopupMenuControl::GetPanelMenu(int panel) const
{
  return panel >= 0 && panel < NPanels() ? mPanels[static_cast<size_t>(panel)].menu : nullptr;
}

IRECT IPopupMenuControl::GetScrollRowRect(int panel, bool down) const
{
  if (panel < 0 || panel >= NPanels() || !mPanels[static_cast<size_t>(panel)].scrolls) return {};
  const Panel& p = mPanels[static_cast<size_t>(panel)];
  return down ? p.downRow : p.upRow;
}

int IPopupMenuControl::GetCurrentItem(int panel) const
{
  return panel >= 0 && panel < NPanels() ? mPanels[static_cast<size_t>(panel)].current : -1;
}

void IPopupMenuControl::ScrollToItem(int panel, int item)
{
  if (panel < 0 || panel >= NPanels()) return;
  KeepInView(mPanels[static_cast<size_t>(panel)], item);
  SetDirty(false);
}

// Claims the whole area while open, so clicks beside the panels arrive here and dismiss the menu.
bool IPopupMenuControl::IsHit(float x, float y) const { return IsActive() && mRECT.Contains(x, y); }

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  int panel = -1, item = -1;
  if (!FindItem(x, y, panel, item))
  {
    Dismiss();
    return;
  }
  if (item < 0)
  {
    Panel& p = mPanels[static_cast<size_t>(panel)];
    if (p.scrolls && (p.upRow.Contains(x, y) || p.downRow.Contains(x, y)))
    {
      // A page at a time, keeping one item of the last page in view.
      int inView = 0;
      for (const IRECT& r : p.items) inView += r.Empty() ? 0 : 1;
      // With 8 items in view a page is 7; the minimum of 1 keeps the arrows working when a single
      // item fits.
      const int page = std::max(1, inView - 1);
      ScrollBy(p, p.downRow.Contains(x, y) ? page : -page);
      // Submenus were anchored to item positions that have just moved, so they close. Shrinking
      // leaves the reference p valid.
      mPanels.resize(static_cast<size_t>(panel) + 1);
      SetDirty(false);
    }
    return;
  }
  const IPopupMenu::Item* it = mPanels[static_cast<size_t>(panel)].menu->GetItem(item);
  if (it->GetSubmenu())
    OpenSubmenu(panel, item);
  else if (it->IsChoosable())
    Choose(panel, item);
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  int panel = -1, item = -1;
  if (!FindItem(x, y, panel, item)) return;
  Panel& p = mPanels[static_cast<size_t>(panel)];
  // Acts only when the hovered item changes; otherwise each mouse move would rebuild the submenu.
  if (p.hover != item)
  {
    // Set before OpenSubmenu, whose push_back can invalidate p.
    p.hover = item;
    const IPopupMenu::Item* it = item >= 0 ? p.menu->GetItem(item) : nullptr;
    if (it && it->GetSubmenu())
      OpenSubmenu(panel, item);
    else if (panel + 1 < NPanels())
      mPanels.resize(static_cast<size_t>(panel) + 1);
    SetDirty(false);
  }
}

void IPopupMenuControl::OnMouseWheel(float x, float y, const IMouseMod&, float delta)
{
  int panel = -1, item = -1;
  if (!FindItem(x, y, panel, item) || delta == 0.f) return;
  Panel& p = mPanels[static_cast<size_t>(panel)];
  if (!p.scrolls) return;
  // Wheel up (positive) shows earlier items, three per notch.
  const int items = static_cast<int>(std::lround(-3.f * delta));
  // A small delta such as 0.1 rounds to 0 items, so it still moves by one in its direction.
  ScrollBy(p, items != 0 ? items : (delta > 0.f ? -1 : 1));
  mPanels.resize(static_cast<size_t>(panel) + 1);
  p.hover = -1;
  SetDirty(false);
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!IsActive()) return false;
  // Keys act on the deepest open panel.
  const int top = NPanels() - 1;
  Panel& p = mPanels[static_cast<size_t>(top)];
  const int n = p.menu->NItems();
  auto step = [&](int dir) {
    for (int k = 0; k < n; ++k)
    {
      // With no hover, Down starts at the first entry and Up at the last. Adding n keeps the
      // remainder non-negative: from 0 upwards among 5 entries, (0 - 1 + 5) % 5 = 4. The loop is
      // limited to n tries, so it ends even if every entry is disabled.
      p.hover = p.hover < 0 ? (dir > 0 ? 0 : n - 1) : (p.hover + dir + n) % n;
      const IPopupMenu::Item* it = p.menu->GetItem(p.hover);
      if (it && !it->GetIsSeparator() && it->GetEnabled()) break;
    }
    KeepInView(p, p.hover);
  };
  switch (key.VK)
  {
    case kVK_ESCAPE: Dismiss(); return true;
    case kVK_DOWN:
      if (n > 0) step(1);
      break;
    case kVK_UP:
      if (n > 0) step(-1);
      break;
    case kVK_LEFT:
      // The root panel stays; Left closes submenus only.
      if (top > 0) mPanels.pop_back();
      break;
    case kVK_RIGHT:
      if (p.hover >= 0) OpenSubmenu(top, p.hover);
      break;
    case kVK_RETURN:
      if (p.hover >= 0)
      {
        const IPopupMenu::Item* it = p.menu->GetItem(p.hover);
        if (it->GetSubmenu())
          OpenSubmenu(top, p.hover);
        else if (it->IsChoosable())
          Choose(top, p.hover);
      }
      return true;
    // Other keys are swallowed while the menu is open.
    default: return true;
  }
  SetDirty(false);
  return true;
}

void IPopupMenuControl::Draw(IGraphics& g)
{
  // Root first, so each submenu paints over its parent.
  for (const Panel& p : mPanels)
  {
    g.FillRect(kPanelColor, p.rect);
    g.DrawRect(kFrameColor, p.rect);
    if (p.scrolls)
    {
      // An arrow is greyed when there is nothing further in its direction.
      const bool more[2] = {p.first > 0, p.first < LastFirst(p)};
      const IRECT* rows[2] = {&p.upRow, &p.downRow};
      const char* arrows[2] = {"\xE2\x96\xB4", "\xE2\x96\xBE"}; // ▴ ▾
      for (int k = 0; k < 2; ++k)
        g.DrawText(mText.WithAlign(EAlign::Center).WithFGColor(more[k] ? mText.mFGColor : kDisabledText), arrows[k],
                   *rows[k]);
    }
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i)
    {
      const IPopupMenu::Item* item = p.menu->GetItem(i);
      const IRECT& r = p.items[static_cast<size_t>(i)];
      if (r.Empty()) continue;
      if (item->GetIsSeparator())
      {
        g.DrawLine(kDisabledText, r.L + kPadding, r.MH(), r.R - kPadding, r.MH());
        continue;
      }
      // Hover outranks the current mark, but disabled entries and titles get no hover colour.
      if (i == p.hover && item->GetEnabled() && !item->GetIsTitle())
        g.FillRect(kHoverColor, r);
      else if (i == p.current)
        g.FillRect(kCurrentColor, r);
      const IText text = mText.WithAlign(EAlign::Near)
                           .WithFGColor(item->GetEnabled() && !item->GetIsTitle() ? mText.mFGColor : kDisabledText);
      if (item->GetChecked())
        g.DrawText(text, "\xE2\x9C\x93", r.GetFromLeft(kMarkWidth + kPadding).GetReducedFromLeft(kPadding * 0.5f));
      g.DrawText(text, item->GetText(), r.GetReducedFromLeft(kPadding + kMarkWidth).GetReducedFromRight(kArrowWidth));
      if (item->GetSubmenu()) g.DrawText(text.WithAlign(EAlign::Center), "\xE2\x96\xB8", r.GetFromRight(kArrowWidth));
    }
  }
}
} // namespace iplug::igraphics
