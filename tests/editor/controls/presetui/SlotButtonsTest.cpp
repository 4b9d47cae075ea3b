/*
 * Drives three slot buttons with mouse and keys and checks which sound the plug-in recalls, copies
 * or pastes. The fixture gives each slot its own kAMMaster, so a single parameter value tells
 * which sound is live. A left press goes straight to recall, while a right press opens the menu
 * that MenuChoice steps through. Slots and clipboard live in the plug-in, so the steps within a
 * test build on one another.
 */
#include "tests/editor/controls/presetui/PresetUiFixture.h"

#include "editor/controls/SlotButtons.h"
#include "editor/style/LayoutGrid.h"

using namespace iplug::igraphics;

namespace
{
class SlotButtons : public PresetUiEditor
{
protected:
  SlotButtons()
  {
    const char* labels[3] = {"A", "B", "C"};
    // The grid offset is 56 * (s - 1), so the buttons stand at -56, 0 and 56.
    for (int s = 0; s < 3; ++s)
      buttons[s] = static_cast<SlotButton*>(ui->AttachControl(
        new SlotButton(zgrid::GridBox(42.f, 21.f, 56.f * static_cast<float>(s - 1), zgrid::yr2 + 21.f), labels[s], s,
                       &*plug, styles.kButtonStyle),
        kCtrlTagSlotFirst + s, "M"));
    // Three different sounds, told apart by "AM Master".
    for (int s = 0; s < 3; ++s) plug->Slots().Slot(s).params[kAMMaster] = 50.0 + 50.0 * s;
  }

  void MenuChoice(int slot, int item)
  {
    // A failed assertion here leaves only this helper, and the calling test runs on.
    ClickTag(kCtrlTagSlotFirst + slot, true);
    ASSERT_TRUE(Popup().IsActive());
    ChooseItem(item);
  }

  SlotButton* buttons[3] = {};
};
} // namespace

TEST_F(SlotButtons, PressRecallsTheSlotAndMovesTheAccent)
{
  EXPECT_TRUE(AccentShown(1));
  ClickTag(2);
  EXPECT_EQ(plug->ActiveSlot(), 1);
  EXPECT_DOUBLE_EQ(plug.Value(kAMMaster), 100.0);
  EXPECT_EQ(buttons[1]->GetValue(), 0.0); // never stays pressed
  EXPECT_FALSE(AccentShown(1));
  EXPECT_TRUE(AccentShown(2));
  EXPECT_FALSE(AccentShown(3));

  ClickTag(3);
  EXPECT_EQ(plug->ActiveSlot(), 2);
  EXPECT_DOUBLE_EQ(plug.Value(kAMMaster), 150.0);
}

TEST_F(SlotButtons, RightPressOnlyOpensCopyPaste)
{
  ClickTag(2, true);
  ASSERT_TRUE(Popup().IsActive());
  IPopupMenu& menu = buttons[1]->Menu();
  ASSERT_EQ(menu.NItems(), 2);
  EXPECT_STREQ(menu.GetItemText(0), "Copy");
  EXPECT_STREQ(menu.GetItemText(1), "Paste");
  EXPECT_EQ(plug->ActiveSlot(), 0);
  Type(kVK_ESCAPE); // dismissed: nothing
  EXPECT_FALSE(Popup().IsActive());
  EXPECT_FALSE(plug->Slots().SlotClipboardFilled());
}

TEST_F(SlotButtons, CopyBPasteCBecomesLiveOnlyWhenActive)
{
  const double liveBefore = plug.Value(kAMMaster);
  MenuChoice(1, 0); // B: Copy
  MenuChoice(2, 1); // C: Paste
  EXPECT_DOUBLE_EQ(plug->Slots().Slot(2).params[kAMMaster], 100.0);
  EXPECT_DOUBLE_EQ(plug.Value(kAMMaster), liveBefore); // C is not the active slot
  EXPECT_EQ(plug->ActiveSlot(), 0);

  ClickTag(3);
  EXPECT_DOUBLE_EQ(plug.Value(kAMMaster), 100.0);

  // Pasting into the active slot recalls it at once.
  MenuChoice(0, 0); // A: Copy
  MenuChoice(2, 1); // C: Paste, C active
  // C held B's 100 until now; A's 50 replaces it and is live without another press.
  EXPECT_DOUBLE_EQ(plug.Value(kAMMaster), 50.0);
}

TEST_F(SlotButtons, PasteBeforeAnyCopyChangesNothing)
{
  // Item 1 is Paste, and with an empty clipboard each slot must keep its 50, 100 or 150.
  for (int slot = 0; slot < 3; ++slot) MenuChoice(slot, 1);
  for (int slot = 0; slot < 3; ++slot) EXPECT_DOUBLE_EQ(plug->Slots().Slot(slot).params[kAMMaster], 50.0 + 50.0 * slot);
  EXPECT_EQ(plug->ActiveSlot(), 0);
}
