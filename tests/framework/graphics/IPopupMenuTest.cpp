/*
 * Builds one menu by several routes, then reads it back by index and text, moves its check mark,
 * runs its callback and empties it. The steps share that menu, so the indices expected later
 * depend on the order of the insertions.
 */
#include <gtest/gtest.h>

#include "framework/graphics/IPopupMenu.h"

using namespace iplug::igraphics;

TEST(IPopupMenu, ItemsSubmenusAndChecks)
{
  IPopupMenu menu("", 0, false, {"Osc", "Fix"});
  menu.AddSeparator();
  auto* sub = new IPopupMenu("", 0, false, {"A", "B"});
  menu.AddItem("More", sub);
  // This moves "Fix" to 2, the separator to 3 and "More" to 4; "Tail" then lands at 5.
  menu.AddItem("Off", 1, IPopupMenu::Item::kDisabled); // inserted at index 1
  menu.AddItem(new IPopupMenu::Item("Tail", IPopupMenu::Item::kChecked, 42));
  // A null item is refused and adds no entry, so the count below stays 6.
  EXPECT_EQ(menu.AddItem(static_cast<IPopupMenu::Item*>(nullptr)), nullptr);

  ASSERT_EQ(menu.NItems(), 6);
  EXPECT_EQ(menu.GetItem(5)->GetTag(), 42);
  EXPECT_TRUE(menu.IsItemChecked(5));
  EXPECT_STREQ(menu.GetItemText(0), "Osc");
  EXPECT_STREQ(menu.GetItemText(1), "Off");
  EXPECT_FALSE(menu.GetItem(1)->IsChoosable());
  EXPECT_TRUE(menu.GetItem(3)->GetIsSeparator());
  EXPECT_EQ(menu.GetItem(4)->GetSubmenu(), sub);
  EXPECT_FALSE(menu.GetItem(4)->IsChoosable());
  EXPECT_EQ(menu.GetIndexOfItemText("Fix"), 2);
  EXPECT_EQ(menu.GetIndexOfItemText("nope"), -1);
  EXPECT_EQ(menu.GetItem(99), nullptr);
  EXPECT_STREQ(menu.GetItemText(-1), "");

  // "Tail" was created checked, so the two calls must clear both its mark and the one set on item
  // 0.
  menu.CheckItemAlone(0);
  menu.CheckItemAlone(2);
  EXPECT_FALSE(menu.IsItemChecked(0));
  EXPECT_FALSE(menu.IsItemChecked(5));
  EXPECT_TRUE(menu.IsItemChecked(2));

  int calls = 0;
  // Adding the index checks two things at once: a total of 2 means one run that saw index 2, while
  // two runs would give 4.
  menu.SetFunction([&](IPopupMenu* m) { calls += m->GetChosenItemIdx(); });
  menu.SetChosenItemIdx(2);
  menu.ExecFunction();
  EXPECT_EQ(calls, 2);
  EXPECT_STREQ(menu.GetChosenItem()->GetText(), "Fix");

  menu.Clear();
  EXPECT_EQ(menu.NItems(), 0);
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  EXPECT_EQ(menu.GetChosenItem(), nullptr);
}
