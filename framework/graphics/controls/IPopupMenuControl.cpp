#include "framework/graphics/controls/IPopupMenuControl.h"

#include <algorithm>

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
constexpr IColor kDisabledText(255, 150, 150, 150);
} // namespace

IPopupMenuControl::IPopupMenuControl(const IText& text, const IRECT& bounds) : IControl(bounds)
{
  mText = text;
  Hide(true);
}

IPopupMenuControl::Panel IPopupMenuControl::LayoutPanel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor)
{
  Panel panel;
  panel.menu = &menu;
  IGraphics* g = GetUI();
  const float itemHeight = mText.mSize + 8.f;
  float width = 40.f;
  float height = 2.f;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    if (g && !item->GetIsSeparator())
    {
      IRECT measure;
      width = std::max(width, g->MeasureText(mText, item->GetText(), measure) + 2.f * kPadding + kMarkWidth + kArrowWidth);
    }
    height += item->GetIsSeparator() ? kSeparatorHeight : itemHeight;
  }
  // Place below (or beside, for submenus) the anchor and keep it inside the editor.
  float left = besideAnchor ? anchor.R : anchor.L;
  float top = besideAnchor ? anchor.T : anchor.B;
  if (top + height > mRECT.B)
    top = besideAnchor ? mRECT.B - height : anchor.T - height;
  if (left + width > mRECT.R)
    left = besideAnchor ? anchor.L - width : mRECT.R - width;
  left = std::max(left, mRECT.L);
  top = std::max(top, mRECT.T);
  panel.rect = IRECT(left, top, left + width, top + height);
  float y = top + 1.f;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const float h = menu.GetItem(i)->GetIsSeparator() ? kSeparatorHeight : itemHeight;
    panel.items.emplace_back(left + 1.f, y, left + width - 1.f, y + h);
    y += h;
  }
  return panel;
}

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor)
{
  mPanels.clear();
  menu.SetChosenItemIdx(-1);
  mPanels.push_back(LayoutPanel(menu, anchor, false));
  Hide(false);
}

void IPopupMenuControl::Close()
{
  mPanels.clear();
  Hide(true);
}

void IPopupMenuControl::Dismiss()
{
  if (!IsActive())
    return;
  Close();
  if (GetUI())
    GetUI()->SetControlValueAfterPopupMenu(nullptr);
}

void IPopupMenuControl::Choose(int panel, int item)
{
  IPopupMenu* menu = mPanels[static_cast<size_t>(panel)].menu;
  menu->SetChosenItemIdx(item);
  if (!menu->GetCanMultiCheck())
    menu->CheckItemAlone(item);
  Close();
  // The control's answer may open another menu, so the menu is closed first.
  if (GetUI())
    GetUI()->SetControlValueAfterPopupMenu(menu);
}

void IPopupMenuControl::OpenSubmenu(int panel, int item)
{
  mPanels.resize(static_cast<size_t>(panel) + 1);
  IPopupMenu::Item* it = mPanels[static_cast<size_t>(panel)].menu->GetItem(item);
  if (!it || !it->GetSubmenu() || !it->GetEnabled())
    return;
  it->GetSubmenu()->SetChosenItemIdx(-1);
  const IRECT anchor = mPanels[static_cast<size_t>(panel)].items[static_cast<size_t>(item)];
  mPanels.push_back(LayoutPanel(*it->GetSubmenu(), anchor, true));
  SetDirty(false);
}

bool IPopupMenuControl::FindItem(float x, float y, int& panel, int& item) const
{
  for (int p = NPanels() - 1; p >= 0; --p)
  {
    const Panel& pn = mPanels[static_cast<size_t>(p)];
    if (!pn.rect.Contains(x, y))
      continue;
    panel = p;
    item = -1;
    for (int i = 0; i < static_cast<int>(pn.items.size()); ++i)
      if (pn.items[static_cast<size_t>(i)].Contains(x, y))
        item = i;
    return true;
  }
  return false;
}

IRECT IPopupMenuControl::GetItemRect(int panel, int item) const
{
  if (panel < 0 || panel >= NPanels())
    return {};
  const Panel& p = mPanels[static_cast<size_t>(panel)];
  return item >= 0 && item < static_cast<int>(p.items.size()) ? p.items[static_cast<size_t>(item)] : IRECT();
}

IRECT IPopupMenuControl::GetPanelRect(int panel) const
{
  return panel >= 0 && panel < NPanels() ? mPanels[static_cast<size_t>(panel)].rect : IRECT();
}

bool IPopupMenuControl::IsHit(float x, float y) const
{
  return IsActive() && mRECT.Contains(x, y);
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  int panel = -1, item = -1;
  if (!FindItem(x, y, panel, item))
  {
    Dismiss();
    return;
  }
  if (item < 0)
    return;
  const IPopupMenu::Item* it = mPanels[static_cast<size_t>(panel)].menu->GetItem(item);
  if (it->GetSubmenu())
    OpenSubmenu(panel, item);
  else if (it->IsChoosable())
    Choose(panel, item);
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  int panel = -1, item = -1;
  if (!FindItem(x, y, panel, item))
    return;
  Panel& p = mPanels[static_cast<size_t>(panel)];
  if (p.hover != item)
  {
    p.hover = item;
    const IPopupMenu::Item* it = item >= 0 ? p.menu->GetItem(item) : nullptr;
    if (it && it->GetSubmenu())
      OpenSubmenu(panel, item);
    else if (panel + 1 < NPanels())
      mPanels.resize(static_cast<size_t>(panel) + 1);
    SetDirty(false);
  }
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!IsActive())
    return false;
  const int top = NPanels() - 1;
  Panel& p = mPanels[static_cast<size_t>(top)];
  const int n = p.menu->NItems();
  auto step = [&](int dir) {
    for (int k = 0; k < n; ++k)
    {
      p.hover = p.hover < 0 ? (dir > 0 ? 0 : n - 1) : (p.hover + dir + n) % n;
      const IPopupMenu::Item* it = p.menu->GetItem(p.hover);
      if (it && !it->GetIsSeparator() && it->GetEnabled())
        break;
    }
  };
  switch (key.VK)
  {
    case kVK_ESCAPE: Dismiss(); return true;
    case kVK_DOWN: if (n > 0) step(1); break;
    case kVK_UP: if (n > 0) step(-1); break;
    case kVK_LEFT:
      if (top > 0)
        mPanels.pop_back();
      break;
    case kVK_RIGHT:
      if (p.hover >= 0)
        OpenSubmenu(top, p.hover);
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
    default: return true;
  }
  SetDirty(false);
  return true;
}

void IPopupMenuControl::Draw(IGraphics& g)
{
  for (const Panel& p : mPanels)
  {
    g.FillRect(kPanelColor, p.rect);
    g.DrawRect(kFrameColor, p.rect);
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i)
    {
      const IPopupMenu::Item* item = p.menu->GetItem(i);
      const IRECT& r = p.items[static_cast<size_t>(i)];
      if (item->GetIsSeparator())
      {
        g.DrawLine(kDisabledText, r.L + kPadding, r.MH(), r.R - kPadding, r.MH());
        continue;
      }
      if (i == p.hover && item->GetEnabled() && !item->GetIsTitle())
        g.FillRect(kHoverColor, r);
      const IText text = mText.WithAlign(EAlign::Near).WithFGColor(
        item->GetEnabled() && !item->GetIsTitle() ? mText.mFGColor : kDisabledText);
      if (item->GetChecked())
        g.DrawText(text, "\xE2\x9C\x93", r.GetFromLeft(kMarkWidth + kPadding).GetReducedFromLeft(kPadding * 0.5f));
      g.DrawText(text, item->GetText(), r.GetReducedFromLeft(kPadding + kMarkWidth).GetReducedFromRight(kArrowWidth));
      if (item->GetSubmenu())
        g.DrawText(text.WithAlign(EAlign::Center), "\xE2\x96\xB8", r.GetFromRight(kArrowWidth));
    }
  }
}
} // namespace iplug::igraphics
