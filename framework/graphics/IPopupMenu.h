#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics
{
// A menu for the in-window popup: items with text, check mark, enabled state,
// an optional submenu and a tag; after a choice it knows the chosen item.
class IPopupMenu
{
public:
  class Item
  {
  public:
    enum Flags
    {
      kNoFlags = 0,
      kDisabled = 1,
      kTitle = 2,
      kChecked = 4,
      kSeparator = 8
    };

    Item(const char* text, int flags = kNoFlags, int tag = -1) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}
    Item(const char* text, IPopupMenu* submenu) : mText(text ? text : ""), mSubmenu(submenu) {}

    const char* GetText() const { return mText.c_str(); }
    void SetText(const char* text) { mText = text ? text : ""; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    void SetEnabled(bool on) { SetFlag(kDisabled, !on); }
    void SetChecked(bool on) { SetFlag(kChecked, on); }
    void SetTitle(bool on) { SetFlag(kTitle, on); }
    // An item that can be chosen: not a separator, not a title, enabled, no submenu.
    bool IsChoosable() const { return GetEnabled() && !GetIsSeparator() && !GetIsTitle() && !mSubmenu; }

  private:
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    std::string mText;
    std::unique_ptr<IPopupMenu> mSubmenu;
    int mFlags = kNoFlags;
    int mTag = -1;
  };

  using CompletionFunc = std::function<void(IPopupMenu* menu)>;

  IPopupMenu(const char* title = "", int prefix = 0, bool multipleCheck = false,
             const std::initializer_list<const char*>& items = {});
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  Item* AddItem(const char* text, int index = -1, int itemFlags = Item::kNoFlags);
  // The menu takes ownership of the submenu.
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1);
  // The menu takes ownership of the item; null is ignored.
  Item* AddItem(Item* item, int index = -1);
  Item* AddSeparator(int index = -1);
  void RemoveItem(int index);
  void Clear(bool resetEverything = true);

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index);
  const Item* GetItem(int index) const;
  // The item with that text; -1 when none.
  int GetIndexOfItemText(const char* text) const;
  const char* GetItemText(int index) const;
  void SetItemEnabled(int index, bool on);
  void SetItemChecked(int index, bool on);
  // Checks exactly one item (or none, with -1) unless the menu allows several checks.
  void CheckItemAlone(int index);
  bool IsItemChecked(int index) const;

  const char* GetTitle() const { return mTitle.c_str(); }
  void SetTitle(const char* title) { mTitle = title ? title : ""; }
  int GetPrefix() const { return mPrefix; }
  bool GetCanMultiCheck() const { return mCanMultiCheck; }

  // The chosen item; -1 after a dismissal.
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  Item* GetChosenItem() { return GetItem(mChosenItemIdx); }

  void SetFunction(CompletionFunc func) { mPopupFunc = std::move(func); }
  void ExecFunction()
  {
    if (mPopupFunc) mPopupFunc(this);
  }
  bool HasFunction() const { return static_cast<bool>(mPopupFunc); }

private:
  std::vector<std::unique_ptr<Item>> mItems;
  std::string mTitle;
  int mPrefix = 0;
  bool mCanMultiCheck = false;
  int mChosenItemIdx = -1;
  CompletionFunc mPopupFunc;
};
} // namespace iplug::igraphics
