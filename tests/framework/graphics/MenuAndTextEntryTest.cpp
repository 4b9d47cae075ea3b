#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/ICaptionControl.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "framework/graphics/controls/IVKnobControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "framework/graphics/controls/IVSliderControl.h"
#include "framework/graphics/controls/IVTabSwitchControl.h"
#include "framework/graphics/controls/IVToggleControl.h"
#include "tests/framework/graphics/TestDelegate.h"

using namespace iplug::igraphics;

namespace
{
const IMouseMod kLeft(true);

// Opens its own menu (with a submenu) on a click and records the answers.
class MenuOwner : public IControl
{
public:
  explicit MenuOwner(const IRECT& r) : IControl(r)
  {
    auto* sub = new IPopupMenu("", 0, false, {"Deep 1", "Deep 2"});
    menu.AddItem("First");
    menu.AddSeparator();
    menu.AddItem("Sub", sub);
    menu.AddItem("Disabled", -1, IPopupMenu::Item::kDisabled);
    menu.AddItem("Last");
    menu.SetFunction([this](IPopupMenu* m) { functionCalls += std::to_string(m->GetChosenItemIdx()) + " "; });
  }
  void Draw(IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod&) override { GetUI()->CreatePopupMenu(*this, menu, mRECT, 3); }
  void OnPopupMenuSelection(IPopupMenu* selected, int valIdx) override
  {
    answers += selected ? std::string(selected->GetChosenItem()->GetText()) : std::string("none");
    answers += "@" + std::to_string(valIdx) + " ";
  }
  void OnTextEntryCompletion(const char* str, int valIdx) override
  {
    answers += std::string("text:") + str + "@" + std::to_string(valIdx) + " ";
  }

  IPopupMenu menu;
  std::string answers;
  std::string functionCalls;
};

class Flows : public ::testing::Test
{
protected:
  Flows() : g(&delegate, 300, 300)
  {
    g.AttachPopupMenuControl(IText(14.f, COLOR_BLACK));
    g.AttachTextEntryControl();
  }

  void Click(float x, float y)
  {
    g.OnMouseDown(x, y, kLeft);
    g.OnMouseUp(x, y, kLeft);
  }
  void ClickItem(int panel, int item)
  {
    const IRECT r = g.GetPopupMenuControl()->GetItemRect(panel, item);
    ASSERT_FALSE(r.Empty()) << "panel " << panel << " item " << item;
    Click(r.MW(), r.MH());
  }
  void Type(int vk, const char* text = "") { g.OnKeyDown(0, 0, IKeyPress(text, vk)); }

  TestDelegate delegate;
  IGraphicsCairo g;
};
} // namespace

TEST_F(Flows, MenuButtonChoosesAParameterValue)
{
  auto* button = static_cast<IVMenuButtonControl*>(
    g.AttachControl(new IVMenuButtonControl(IRECT(10, 10, 110, 50), TestDelegate::kMode, "Mode")));
  const IRECT w = button->GetWidgetBounds();
  Click(w.MW(), w.MH());
  IPopupMenuControl* popup = g.GetPopupMenuControl();
  ASSERT_TRUE(popup->IsActive());
  ASSERT_EQ(button->GetMenu().NItems(), 4);
  EXPECT_TRUE(button->GetMenu().IsItemChecked(0));
  EXPECT_GE(popup->GetPanelRect(0).T, w.B); // opened below the button

  ClickItem(0, 2);
  EXPECT_FALSE(popup->IsActive());
  ASSERT_EQ(delegate.sent.size(), 1u);
  EXPECT_EQ(delegate.sent[0].paramIdx, TestDelegate::kMode);
  EXPECT_DOUBLE_EQ(delegate.sent[0].normalized, 2.0 / 3.0);
  EXPECT_EQ(delegate.Param(TestDelegate::kMode)->Int(), 2);
  EXPECT_EQ(delegate.log, "B1 E1 ");

  // Dismissed with Escape: no change.
  Click(w.MW(), w.MH());
  EXPECT_TRUE(button->GetMenu().IsItemChecked(2));
  Type(kVK_ESCAPE);
  EXPECT_FALSE(popup->IsActive());
  EXPECT_EQ(delegate.sent.size(), 1u);
}

TEST_F(Flows, SubmenusSeparatorsAndKeys)
{
  auto* owner = static_cast<MenuOwner*>(g.AttachControl(new MenuOwner(IRECT(10, 10, 60, 30))));
  IPopupMenuControl* popup = g.GetPopupMenuControl();

  Click(20, 20);
  ClickItem(0, 1); // separator: nothing
  ClickItem(0, 3); // disabled: nothing
  EXPECT_TRUE(popup->IsActive());
  ClickItem(0, 2); // opens the submenu beside its item
  ASSERT_EQ(popup->NPanels(), 2);
  EXPECT_GE(popup->GetPanelRect(1).L, popup->GetItemRect(0, 2).R);
  ClickItem(1, 1);
  EXPECT_EQ(owner->answers, "Deep 2@3 ");
  EXPECT_EQ(owner->functionCalls, ""); // the submenu has no function of its own

  // Keyboard: Down twice skips the separator, Return chooses.
  owner->answers.clear();
  Click(20, 20);
  Type(kVK_DOWN);
  Type(kVK_DOWN);
  Type(kVK_DOWN); // "Disabled" is skipped as well
  Type(kVK_RETURN);
  EXPECT_EQ(owner->answers, "Last@3 ");
  EXPECT_EQ(owner->functionCalls, "4 ");

  // A click outside dismisses.
  owner->answers.clear();
  Click(20, 20);
  Click(290, 290);
  EXPECT_EQ(owner->answers, "none@3 ");
  EXPECT_FALSE(g.IsInPopupMenu());
}

TEST_F(Flows, TextEntryEditsCommitsAndCancels)
{
  auto* owner = static_cast<MenuOwner*>(g.AttachControl(new MenuOwner(IRECT(10, 10, 60, 30))));
  g.CreateTextEntry(*owner, IText(12.f, COLOR_BLACK), IRECT(10, 10, 110, 30), "abc", 2);
  ASSERT_TRUE(g.IsInTextEntry());
  EXPECT_EQ(g.GetControlInTextEntry(), owner);
  Type(kVK_END);  // ends the initial selection
  Type(kVK_BACK); // "ab"
  Type(kVK_HOME);
  Type(kVK_DELETE);           // "b"
  Type(kVK_NONE, "\xC3\xA9"); // "éb"
  Type(kVK_RIGHT);
  Type(kVK_NONE, "!"); // "éb!"
  Type(kVK_LEFT);
  Type(kVK_LEFT);
  Type(kVK_LEFT);      // back over a two-byte character in one step
  Type(kVK_NONE, "<"); // "<éb!"
  Type(kVK_RETURN);
  EXPECT_FALSE(g.IsInTextEntry());
  EXPECT_EQ(owner->answers, "text:<\xC3\xA9"
                            "b!@2 ");

  // Typing replaces the initial text; Escape cancels without an answer.
  owner->answers.clear();
  g.CreateTextEntry(*owner, IText(), IRECT(10, 10, 110, 30), "old", 0);
  Type(kVK_NONE, "n");
  Type(kVK_ESCAPE);
  EXPECT_EQ(owner->answers, "");
  EXPECT_EQ(g.GetControlInTextEntry(), nullptr);

  // A click outside the box commits.
  g.CreateTextEntry(*owner, IText(), IRECT(10, 10, 110, 30), "old", 0);
  Type(kVK_NONE, "n");
  Type(kVK_NONE, "e");
  Type(kVK_NONE, "w");
  Click(200, 200);
  EXPECT_EQ(owner->answers, "text:new@0 ");
}

namespace
{
// An editor whose clipboard is a string; an empty one has nothing to paste.
class ClipboardGraphics : public IGraphicsCairo
{
public:
  using IGraphicsCairo::IGraphicsCairo;
  bool GetTextFromClipboard(std::string& text) override
  {
    if (clipboard.empty()) return false;
    text += clipboard;
    return true;
  }
  bool SetTextInClipboard(const char* text) override
  {
    clipboard = text;
    return true;
  }
  std::string clipboard;
};
} // namespace

TEST(TextEntryClipboard, CtrlCXAndVCopyCutAndPaste)
{
  TestDelegate delegate;
  ClipboardGraphics g(&delegate, 300, 300);
  g.AttachTextEntryControl();
  auto* owner = static_cast<MenuOwner*>(g.AttachControl(new MenuOwner(IRECT(10, 10, 60, 30))));
  const auto ctrl = [&g](int vk) { g.OnKeyDown(0, 0, IKeyPress("", vk, false, true)); };
  const auto type = [&g](const char* text) { g.OnKeyDown(0, 0, IKeyPress(text, kVK_NONE)); };
  const auto commit = [&g] { g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN)); };

  struct Case
  {
    const char* name;
    const char* initial;
    const char* clipboardBefore;
    std::vector<int> keys; // pressed with Ctrl, then "!" typed
    const char* answer;
    const char* clipboardAfter;
  };
  const Case cases[] = {
    // The initial text is selected: copy takes it, paste replaces it.
    {"copy keeps the text", "12.5", "", {kVK_C}, "text:!@0 ", "12.5"},
    {"cut empties the entry", "12.5", "", {kVK_X}, "text:!@0 ", "12.5"},
    {"paste replaces the selection", "12.5", "7", {kVK_V}, "text:7!@0 ", "7"},
    {"only the first line is pasted", "x", "3.25\nrm\tthis", {kVK_V}, "text:3.25!@0 ", "3.25\nrm\tthis"},
    {"control bytes are dropped", "x", "4\t2", {kVK_V}, "text:42!@0 ", "4\t2"},
    {"nothing to paste keeps the text", "keep", "", {kVK_V}, "text:!@0 ", ""},
    {"copy, then paste twice", "ab", "", {kVK_C, kVK_V, kVK_V}, "text:abab!@0 ", "ab"},
  };
  for (const Case& c : cases)
  {
    owner->answers.clear();
    g.clipboard = c.clipboardBefore;
    g.CreateTextEntry(*owner, IText(), IRECT(10, 10, 110, 30), c.initial, 0);
    for (int vk : c.keys) ctrl(vk);
    type("!");
    commit();
    EXPECT_EQ(owner->answers, c.answer) << c.name;
    EXPECT_EQ(g.clipboard, c.clipboardAfter) << c.name;
  }
}

TEST_F(Flows, CaptionPromptsForItsParameter)
{
  auto* gain =
    g.AttachControl(new ICaptionControl(IRECT(10, 100, 110, 120), TestDelegate::kGain, IText(), COLOR_WHITE, true));
  auto* mode = g.AttachControl(new ICaptionControl(IRECT(10, 150, 110, 170), TestDelegate::kMode));
  EXPECT_STREQ(static_cast<ICaptionControl*>(mode)->GetStr(), "Sine");

  // Continuous parameter: a text entry with the current value, parsed on commit.
  Click(50, 110);
  ASSERT_TRUE(g.IsInTextEntry());
  EXPECT_EQ(std::string(g.GetTextEntryControl()->GetStr()).rfind("50", 0), 0u);
  Type(kVK_NONE, "2");
  Type(kVK_NONE, "5");
  Type(kVK_RETURN);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(delegate.Param(TestDelegate::kGain)->Value(), 25.0);

  // Text that does not parse changes nothing.
  Click(50, 110);
  Type(kVK_NONE, "x");
  Type(kVK_RETURN);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.25);

  // Enumerated parameter: a menu of its values.
  g.OnMouseDown(50, 160, IMouseMod(false, true));
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  ClickItem(0, 3);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
  EXPECT_STREQ(static_cast<ICaptionControl*>(mode)->GetStr(), "Space");
}

TEST_F(Flows, ToggleAndTabSwitch)
{
  auto* toggle = g.AttachControl(new IVToggleControl(IRECT(10, 10, 60, 60), TestDelegate::kSwitch, ""));
  auto* tabs = static_cast<IVTabSwitchControl*>(
    g.AttachControl(new IVTabSwitchControl(IRECT(10, 100, 210, 130), TestDelegate::kSteps)));
  Click(35, 40);
  EXPECT_DOUBLE_EQ(toggle->GetValue(), 1.0);
  Click(35, 40);
  EXPECT_DOUBLE_EQ(toggle->GetValue(), 0.0);
  EXPECT_EQ(delegate.sent.size(), 2u);

  ASSERT_EQ(tabs->NTabs(), 4);
  EXPECT_EQ(tabs->GetSelectedIdx(), 1); // the default, 2 of 1..4
  const IRECT w = tabs->GetWidgetBounds();
  Click(w.L + w.W() * 0.9f, w.MH()); // the last tab
  EXPECT_EQ(tabs->GetSelectedIdx(), 3);
  EXPECT_EQ(delegate.Param(TestDelegate::kSteps)->Int(), 4);
}

TEST_F(Flows, SliderFollowsThePointerAndKnobValueIsEditable)
{
  IVStyle plain = DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false);
  auto* slider = static_cast<IVSliderControl*>(g.AttachControl(new IVSliderControl(
    IRECT(10, 10, 40, 210), TestDelegate::kGain, "", plain, false, EDirection::Vertical, 4.0, 0.f)));
  // No handle: the track is the whole widget, bottom = 0, top = 1.
  g.OnMouseDown(25, 160, kLeft);
  EXPECT_DOUBLE_EQ(slider->GetValue(), 0.25);
  g.OnMouseDrag(25, 60, 0, -100, kLeft);
  EXPECT_DOUBLE_EQ(slider->GetValue(), 0.75);
  g.OnMouseDrag(25, -500, 0, -560, kLeft); // captured, clamped
  g.OnMouseUp(25, -500, kLeft);
  EXPECT_DOUBLE_EQ(slider->GetValue(), 1.0);
  EXPECT_EQ(delegate.log, "B0 E0 ");

  // With a handle, its centre travels a track inset by half the handle: the
  // ends of the widget's range are its ends plus and minus 10 px.
  auto* handled = static_cast<IVSliderControl*>(g.AttachControl(new IVSliderControl(
    IRECT(50, 10, 80, 210), TestDelegate::kGain, "", plain, false, EDirection::Vertical, 4.0, 20.f)));
  g.OnMouseDown(65, 200, kLeft);
  g.OnMouseUp(65, 200, kLeft);
  EXPECT_DOUBLE_EQ(handled->GetValue(), 0.0);
  g.OnMouseDown(65, 110, kLeft);
  g.OnMouseUp(65, 110, kLeft);
  EXPECT_DOUBLE_EQ(handled->GetValue(), 0.5);
  g.OnMouseDown(65, 20, kLeft);
  g.OnMouseUp(65, 20, kLeft);
  EXPECT_DOUBLE_EQ(handled->GetValue(), 1.0);

  auto* knob = static_cast<IVKnobControl*>(
    g.AttachControl(new IVKnobControl(IRECT(100, 10, 180, 110), TestDelegate::kGain, "Gain", DEFAULT_STYLE, true)));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
  const IRECT value = knob->GetValueBounds();
  g.OnMouseOver(value.MW(), value.MH(), IMouseMod());
  g.EnableMouseOver(true);
  g.OnMouseOver(value.MW(), value.MH(), IMouseMod());
  EXPECT_TRUE(knob->GetValueMouseOver());
  Click(value.MW(), value.MH());
  ASSERT_TRUE(g.IsInTextEntry());
  Type(kVK_NONE, "1");
  Type(kVK_NONE, "0");
  Type(kVK_RETURN);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.1);
  EXPECT_DOUBLE_EQ(slider->GetValue(), 0.1); // same parameter
}

// A menu of 60 entries in an editor 300 high (22-pixel rows): it scrolls, so that every
// entry can be chosen by wheel, arrow rows or keys, and it opens on the current entry.
TEST_F(Flows, ALongMenuScrollsToEveryEntryAndOpensOnTheCurrentOne)
{
  auto* owner = static_cast<MenuOwner*>(g.AttachControl(new MenuOwner(IRECT(10, 10, 60, 30))));
  owner->menu.Clear();
  for (int i = 0; i < 60; ++i) owner->menu.AddItem(("Entry " + std::to_string(i)).c_str());
  IPopupMenuControl& popup = *g.GetPopupMenuControl();
  const auto inView = [&] {
    std::vector<int> shown;
    for (int i = 0; i < 60; ++i)
      if (!popup.GetItemRect(0, i).Empty()) shown.push_back(i);
    return shown;
  };

  Click(20, 20);
  ASSERT_TRUE(popup.IsActive());
  const IRECT panel = popup.GetPanelRect(0);
  EXPECT_LE(panel.B - panel.T, 300.f);
  EXPECT_FALSE(popup.GetScrollRowRect(0, false).Empty());
  std::vector<int> shown = inView();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0);
  const int page = static_cast<int>(shown.size());
  EXPECT_GE(page, 9);
  for (int i : shown) EXPECT_TRUE(panel.Contains(popup.GetItemRect(0, i)));

  // The wheel: three entries a notch, never past either end.
  const IRECT first = popup.GetItemRect(0, 0);
  g.OnMouseWheel(first.MW(), first.MH(), IMouseMod(), -1.f);
  EXPECT_EQ(inView().front(), 3);
  g.OnMouseWheel(first.MW(), first.MH(), IMouseMod(), -100.f);
  g.OnMouseWheel(first.MW(), first.MH(), IMouseMod(), -100.f);
  EXPECT_EQ(inView().back(), 59);
  g.OnMouseWheel(first.MW(), first.MH(), IMouseMod(), 1.f);
  EXPECT_EQ(inView().back(), 56);

  // The arrow rows: a page at a time; a click on them chooses nothing.
  const IRECT up = popup.GetScrollRowRect(0, false);
  for (int i = 0; i < 10; ++i) Click(up.MW(), up.MH());
  EXPECT_EQ(inView().front(), 0);
  const IRECT down = popup.GetScrollRowRect(0, true);
  Click(down.MW(), down.MH());
  EXPECT_EQ(inView().front(), page - 1);
  EXPECT_TRUE(popup.IsActive());

  // The last entry, reached and chosen.
  for (int i = 0; i < 10; ++i) Click(down.MW(), down.MH());
  ClickItem(0, 59);
  EXPECT_EQ(owner->answers, "Entry 59@3 ");

  // Reopened with entry 40 checked, the current one: it is in view and highlighted.
  owner->menu.CheckItemAlone(40);
  Click(20, 20);
  shown = inView();
  EXPECT_NE(std::find(shown.begin(), shown.end(), 40), shown.end());
  EXPECT_EQ(popup.GetCurrentItem(0), 40);
  EXPECT_EQ(owner->menu.GetChosenItemIdx(), -1) << "nothing chosen yet";
  // Keys walk every entry into view.
  for (int i = 0; i < 60; ++i) Type(kVK_UP);
  EXPECT_EQ(inView().front(), 0) << "up from nothing hovered wraps to the last, then walks to the first";
  Type(kVK_ESCAPE);
  EXPECT_FALSE(popup.IsActive());
}

TEST_F(Flows, AShortMenuDoesNotScroll)
{
  auto* owner = static_cast<MenuOwner*>(g.AttachControl(new MenuOwner(IRECT(10, 10, 60, 30))));
  Click(20, 20);
  IPopupMenuControl& popup = *g.GetPopupMenuControl();
  EXPECT_TRUE(popup.GetScrollRowRect(0, false).Empty());
  for (int i = 0; i < owner->menu.NItems(); ++i) EXPECT_FALSE(popup.GetItemRect(0, i).Empty()) << i;
}
