/*
 * Keeps a menu's items in one owned list and addresses them by position. The adding methods return
 * a plain pointer to the stored item, and GetItem turns a bad index into null, which the accessors
 * built on it ignore or answer with a fallback. The chosen index is stored apart from the list, so
 * inserting or removing items does not adjust it.
 */
#include "framework/graphics/IPopupMenu.h"

#include <cstring>

namespace iplug::igraphics
{
IPopupMenu::IPopupMenu(const char* title, int prefix, bool multipleCheck,
                       const std::initializer_list<const char*>& items)
  : mTitle(title ? title : ""), mPrefix(prefix), mCanMultiCheck(multipleCheck)
{
  for (const char* text : items) AddItem(text);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int itemFlags)
{
  auto item = std::make_unique<Item>(text, itemFlags);
  // Taken before the move empties item; it survives growth of the vector, since items live on the
  // heap, but not removal of the item.
  Item* raw = item.get();
  // With 3 items, index 1 inserts before the second, while -1 or 3 appends.
  if (index < 0 || index >= NItems())
    mItems.push_back(std::move(item));
  else
    mItems.insert(mItems.begin() + index, std::move(item));
  return raw;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index)
{
  auto item = std::make_unique<Item>(text, submenu);
  Item* raw = item.get();
  if (index < 0 || index >= NItems())
    mItems.push_back(std::move(item));
  else
    mItems.insert(mItems.begin() + index, std::move(item));
  return raw;
}

// The item must come from new and belong to no other menu, because the list will delete it.
IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index)
{
  if (!item) return nullptr;
  if (index < 0 || index >= NItems())
    mItems.emplace_back(item);
  else
    mItems.emplace(mItems.begin() + index, item);
  return item;
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem("", index, Item::kSeparator); }

void IPopupMenu::RemoveItem(int index)
{
  if (index >= 0 && index < NItems()) mItems.erase(mItems.begin() + index);
}

void IPopupMenu::Clear(bool resetEverything)
{
  mItems.clear();
  // The title and the completion function survive in both modes.
  mChosenItemIdx = -1;
  if (resetEverything)
  {
    mPrefix = 0;
    mCanMultiCheck = false;
  }
}

IPopupMenu::Item* IPopupMenu::GetItem(int index)
{
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

const IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

int IPopupMenu::GetIndexOfItemText(const char* text) const
{
  if (!text) return -1;
  // The first exact match wins, and submenus are not searched.
  for (int i = 0; i < NItems(); ++i)
    if (std::strcmp(mItems[static_cast<size_t>(i)]->GetText(), text) == 0) return i;
  return -1;
}

const char* IPopupMenu::GetItemText(int index) const
{
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

void IPopupMenu::SetItemEnabled(int index, bool on)
{
  if (Item* item = GetItem(index)) item->SetEnabled(on);
}

void IPopupMenu::SetItemChecked(int index, bool on)
{
  if (Item* item = GetItem(index)) item->SetChecked(on);
}

void IPopupMenu::CheckItemAlone(int index)
{
  // With items 0 and 2 checked, index 1 leaves only 1 checked, or 0, 1 and 2 if the menu allows
  // several checks.
  for (int i = 0; i < NItems(); ++i)
  {
    if (i == index)
      mItems[static_cast<size_t>(i)]->SetChecked(true);
    else if (!mCanMultiCheck)
      mItems[static_cast<size_t>(i)]->SetChecked(false);
  }
}

bool IPopupMenu::IsItemChecked(int index) const
{
  const Item* item = GetItem(index);
  return item && item->GetChecked();
}
} // namespace iplug::igraphics
