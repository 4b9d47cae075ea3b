/*
 * Drives the editor's page buttons, their right-click menus, the arrow keys and the title link,
 * and checks which page shows and which parameters change. Tests that click or press keys first
 * call Build, which lays out an off-screen editor. Tests of the menu items can do without one:
 * they fill a menu and hand it straight to the function that applies the choice. The current page
 * lives in the frame and the oscillator settings in the plug-in instance.
 */
#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/EditorFrameKeys.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "presets/PresetClipboards.h"
#include "tests/editor/layout/frame/FrameHarness.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
class NavAndKeysTest : public FrameHarness
{
protected:
  // Chooses an item of the open in-window menu by clicking it.
  void ClickMenuItem(const char* text, IPopupMenu& menu)
  {
    // The menu must already be open, since the item's rectangle comes from the popup control. A
    // failed ASSERT leaves this helper but not the calling test.
    const int item = menu.GetIndexOfItemText(text);
    ASSERT_GE(item, 0) << text;
    const IRECT r = g->GetPopupMenuControl()->GetItemRect(0, item);
    ASSERT_FALSE(r.Empty()) << text;
    Click(r.MW(), r.MH());
  }

  std::string Items(const IPopupMenu& menu)
  {
    // A separator appears as a bare dash, so Off, a separator and Copy Osc read Off|-|Copy Osc|.
    std::string items;
    for (int i = 0; i < menu.NItems(); ++i)
      items += menu.GetItem(i)->GetIsSeparator() ? std::string("-") + "|" : std::string(menu.GetItemText(i)) + "|";
    return items;
  }

  // Chooses `item` of a freshly filled navigation menu and applies it.
  void Choose(int index, const char* item)
  {
    // Goes past the popup: the chosen index is set by hand, so no editor has to be built.
    IPopupMenu menu;
    FillNavContextMenu(menu, index);
    menu.SetChosenItemIdx(menu.GetIndexOfItemText(item));
    ApplyNavContextSelection(&menu, index, &frame);
  }

  std::string OscKind(int osc)
  {
    // Three digits for on, LFO and fixed: 101 is an oscillator that is on, not an LFO, and fixed.
    return std::to_string(static_cast<int>(plug.Value(OscParam(osc, kOscOn)))) +
           std::to_string(static_cast<int>(plug.Value(OscParam(osc, kOscIsLFO)))) +
           std::to_string(static_cast<int>(plug.Value(OscParam(osc, kOscFixed))));
  }
};
} // namespace

TEST_F(NavAndKeysTest, SetButtonTogglesBetweenMainAndSetupWithEitherButton)
{
  // The builders are registered before Build so that the layout can use them. ShownPages then
  // lists their visible controls in name order, with BOT staying shown beside the page.
  RegisterStandInBuilders();
  Build();
  Click(764, 69);
  EXPECT_STREQ(frame.CurrentPage(), "ST");
  EXPECT_EQ(ShownPages(), "BOT ST ");
  Click(764, 69);
  EXPECT_STREQ(frame.CurrentPage(), "M");
  EXPECT_EQ(ShownPages(), "BOT M ");
  Click(764, 69, true); // no menu: a right click acts like a left one
  EXPECT_STREQ(frame.CurrentPage(), "ST");
  EXPECT_FALSE(g->GetPopupMenuControl()->IsActive());
  // From any other page the button shows its own page.
  ShowPageGroup(g.get(), "3", &frame);
  Click(764, 69);
  EXPECT_STREQ(frame.CurrentPage(), "ST");
}

TEST_F(NavAndKeysTest, ActivePageButtonDrawsPressedWithTheAccentOutline)
{
  Build();
  auto* nav = dynamic_cast<PageNavButton*>(g->GetControl(1));
  ASSERT_NE(nav, nullptr);
  g->PaintAll();
  EXPECT_EQ(nav->GetValue(), 0.0);
  // The top edges of the two outlines fill rows 59 and 60 exactly.
  EXPECT_NE(g->GetPixel(764, 59), ZentarilColors::kAccentBorderSolid);
  EXPECT_NE(g->GetPixel(764, 60), ZentarilColors::kAccentBorderSolid);

  // The page is changed without a click, so the pressed value comes from the page being shown and
  // not from the mouse.
  ShowPageGroup(g.get(), kPageSetup, &frame);
  g->PaintAll();
  EXPECT_EQ(nav->GetValue(), 1.0);
  EXPECT_EQ(g->GetPixel(764, 59), ZentarilColors::kAccentBorderSolid);
  EXPECT_EQ(g->GetPixel(764, 60), ZentarilColors::kAccentBorderSolid);
}

TEST_F(NavAndKeysTest, TitleBandButtonsShowEveryPageAndCarryTheirMenus)
{
  RegisterStandInBuilders();
  Build();
  std::vector<PageNavButton*> buttons;
  g->ForControlInGroup("NAV", [&](IControl* c) {
    if (auto* nav = dynamic_cast<PageNavButton*>(c); nav && std::string(nav->GetLabelStr()) != "Set")
      buttons.push_back(nav);
  });
  // An ASSERT, because the loop below uses a button's position to index the ten cases.
  ASSERT_EQ(buttons.size(), 10u);
  struct Case
  {
    const char* page;
    int menuItems; // on a right click; 0: it shows the page instead
  };
  // Buttons 4 to 6 have one item more than 1 to 3, the LFO entry; the separator counts as an item.
  const Case cases[] = {{"M", 0}, {"1", 6}, {"2", 6}, {"3", 6}, {"4", 7},
                        {"5", 7}, {"6", 7}, {"A", 0}, {"P", 0}, {"S", 2}};
  for (size_t i = 0; i < buttons.size(); ++i)
  {
    const Case& c = cases[i];
    PageNavButton* button = buttons[i];
    SCOPED_TRACE(c.page);
    EXPECT_STREQ(button->GetLabelStr(), c.page);
    const IRECT r = button->GetRECT();
    // In the title band, clear of the title link's box.
    EXPECT_LT(r.B, 40.f);
    EXPECT_TRUE(r.R <= 300.f || r.L >= 500.f);

    ShowPageGroup(g.get(), kPageSetup, &frame);
    Click(r.MW(), r.MH());
    EXPECT_STREQ(frame.CurrentPage(), c.page);
    // ShownPages sorts by group name: the digits and A come before BOT, while M, P and S come
    // after it.
    EXPECT_EQ(ShownPages(),
              std::string(c.page) < "BOT" ? std::string(c.page) + " BOT " : std::string("BOT ") + c.page + " ");
    Click(r.MW(), r.MH()); // not a toggle: the page stays
    EXPECT_STREQ(frame.CurrentPage(), c.page);
    g->PaintAll();
    EXPECT_EQ(button->GetValue(), 1.0);

    ShowPageGroup(g.get(), kPageSetup, &frame);
    Click(r.MW(), r.MH(), true);
    EXPECT_EQ(g->GetPopupMenuControl()->IsActive(), c.menuItems > 0);
    EXPECT_EQ(button->Menu().NItems(), c.menuItems);
    EXPECT_STREQ(frame.CurrentPage(), c.menuItems > 0 ? "ST" : c.page);
    // The menu is closed so that it is not still open when the next button is clicked.
    g->GetPopupMenuControl()->Dismiss();
  }
}

TEST_F(NavAndKeysTest, ContextMenusListTheOscillatorAndMasterItems)
{
  struct Case
  {
    int index;
    const char* items;
  };
  // Indexes 0 to 5 are oscillators counted from zero, 6 is the master and -1 has no menu. Cases 2
  // and 3 sit on either side of the point where the LFO item comes in.
  const Case cases[] = {
    {-1, ""},
    {0, "Osc|Fix|Off|-|Copy Osc|Paste Osc|"},
    {2, "Osc|Fix|Off|-|Copy Osc|Paste Osc|"},
    {3, "Osc|Fix|LFO|Off|-|Copy Osc|Paste Osc|"},
    {5, "Osc|Fix|LFO|Off|-|Copy Osc|Paste Osc|"},
    {6, "Copy ADSR + Curves|Paste ADSR + Curves|"},
  };
  for (const Case& c : cases)
  {
    PageNavButton button(IRECT(0, 0, 40, 20), "x", "1", &frame, IVStyle(), c.index, false);
    EXPECT_EQ(Items(button.Menu()), c.items) << c.index;
  }
}

TEST_F(NavAndKeysTest, OscillatorItemsSetTheKindAndClearTheStripMute)
{
  struct Case
  {
    const char* item;
    const char* kindBefore; // On, IsLFO, Fixed
    const char* kindAfter;
  };
  // Osc clears the LFO and fixed digits, Fix and LFO set one of them and clear the other, and Off
  // touches just the first digit: 111 becomes 011.
  const Case cases[] = {
    {"Osc", "011", "100"}, {"Fix", "010", "101"}, {"LFO", "001", "110"},
    {"Off", "111", "011"}, {"Off", "100", "000"}, // off keeps the kind
  };
  const int osc = 3;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.item) + " from " + c.kindBefore);
    plug.Set(OscParam(osc, kOscOn), c.kindBefore[0] - '0');
    plug.Set(OscParam(osc, kOscIsLFO), c.kindBefore[1] - '0');
    plug.Set(OscParam(osc, kOscFixed), c.kindBefore[2] - '0');
    // Muted before each choice, so the checks below show that the item cleared it, even when the
    // item is Off.
    plug->SetOscStripMute(osc, true);
    Choose(osc, c.item);
    EXPECT_EQ(OscKind(osc), c.kindAfter);
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscStripMute[osc], 0);
    EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).shared.oscStripMute[osc].Get(), 0);
  }

  // An oscillator page's own mode switch takes over once installed.
  std::string calls;
  frame.refreshers.oscMode = [&](int o, bool on, bool isLfo, bool fixed) {
    calls += std::to_string(o) + ":" + std::to_string(on) + std::to_string(isLfo) + std::to_string(fixed) + " ";
  };
  plug.Set(OscParam(1, kOscIsLFO), 1.0);
  plug.Set(OscParam(1, kOscFixed), 0.0);
  Choose(1, "Fix");
  Choose(1, "Off");
  // Fix reports 1, 0, 1. The callback merely records, and the parameters keep LFO 1 and fixed 0,
  // so Off then reports 0, 1, 0. Had Fix written the parameters as well, Off would report 0, 0, 1.
  EXPECT_EQ(calls, "1:101 1:010 ");
}

TEST_F(NavAndKeysTest, ItemsThatMatchNoActionChangeNothing)
{
  const std::string before = OscKind(0);
  IPopupMenu menu;
  FillNavContextMenu(menu, 0);
  ApplyNavContextSelection(&menu, 0, &frame); // nothing chosen
  menu.AddItem("Unknown");
  menu.SetChosenItemIdx(menu.GetIndexOfItemText("Unknown"));
  ApplyNavContextSelection(&menu, 0, &frame);
  // Osc stays chosen for the calls that follow, so they differ in the index or in a null argument.
  menu.SetChosenItemIdx(menu.GetIndexOfItemText("Osc"));
  ApplyNavContextSelection(&menu, 7, &frame); // an oscillator item on the master menu
  ApplyNavContextSelection(&menu, -1, &frame);
  ApplyNavContextSelection(&menu, 0, nullptr);
  ApplyNavContextSelection(nullptr, 0, &frame);
  EXPECT_EQ(OscKind(0), before);
}

TEST_F(NavAndKeysTest, CopyAndPasteThroughTheRightClickMenus)
{
  // The clipboards are reached without an instance, so their content can outlast a test; they are
  // emptied here and again at the end.
  ClearZentarilClipboards();
  Build();
  // Labels and pages count from 1 but the menu index from 0, so button 2 works on oscillator 1 and
  // button 5 on oscillator 4.
  auto* osc2 = static_cast<PageNavButton*>(
    g->AttachControl(new PageNavButton(IRECT(10, 100, 50, 120), "2", "2", &frame, IVStyle(), 1, false), kNoTag, "NAV"));
  auto* osc5 = static_cast<PageNavButton*>(g->AttachControl(
    new PageNavButton(IRECT(60, 100, 100, 120), "5", "5", &frame, IVStyle(), 4, false), kNoTag, "NAV"));
  auto* master = static_cast<PageNavButton*>(g->AttachControl(
    new PageNavButton(IRECT(110, 100, 150, 120), "S", "S", &frame, IVStyle(), 6, false), kNoTag, "NAV"));

  plug.Set(OscParam(1, kOscCoarse), 7.0);
  Click(30, 110, true);
  ASSERT_TRUE(g->GetPopupMenuControl()->IsActive());
  EXPECT_STREQ(frame.CurrentPage(), "M"); // the menu opens instead of the page
  ClickMenuItem("Copy Osc", osc2->Menu());
  Click(80, 110, true);
  ClickMenuItem("Paste Osc", osc5->Menu());
  EXPECT_DOUBLE_EQ(plug.Value(OscParam(4, kOscCoarse)), 7.0);

  plug.Set(kSpdAttack, 123.0);
  Click(130, 110, true);
  ClickMenuItem("Copy ADSR + Curves", master->Menu());
  // The value is changed after the copy, so the 123 checked below has to come from the paste.
  plug.Set(kSpdAttack, 5.0);
  Click(130, 110, true);
  ClickMenuItem("Paste ADSR + Curves", master->Menu());
  EXPECT_NEAR(plug.Value(kSpdAttack), 123.0, 1e-9);

  // A left click still shows the button's page.
  Click(80, 110);
  EXPECT_STREQ(frame.CurrentPage(), "5");
  ClearZentarilClipboards();
}

TEST_F(NavAndKeysTest, ArrowKeysStepWavesOnlyInTheSpaceWaveViewWhileBrowsing)
{
  Build();
  const int osc = 1;
  // Sets up together what the arrow keys need: oscillator 1's page, wave mode 3, the table view
  // and an open browser.
  const auto ready = [&] {
    ShowPageGroup(g.get(), "2", &frame);
    plug.Set(OscParam(osc, kOscWaveMode), 3.0);
    ZentarilTestAccess::Live(*plug).showTable[osc] = 1;
    plug->Waves().EnterWaveBrowse(osc);
  };
  ready();
  EXPECT_TRUE(Key(kVK_RIGHT));
  EXPECT_TRUE(Key(kVK_LEFT));

  struct Case
  {
    const char* broken;
    std::function<void()> breakIt;
    int key;
    bool up;
  };
  const Case cases[] = {
    {"key release", [] {}, kVK_DOWN, true},
    {"not an arrow", [] {}, kVK_HOME, false},
    {"page view", [&] { ZentarilTestAccess::Live(*plug).showTable[osc] = 0; }, kVK_UP, false},
    {"wave mode", [&] { plug.Set(OscParam(osc, kOscWaveMode), 1.0); }, kVK_UP, false},
    {"browser closed", [&] { plug->Waves().ExitWaveBrowse(osc); }, kVK_UP, false},
    {"another oscillator's page", [&] { ShowPageGroup(g.get(), "3", &frame); }, kVK_UP, false},
    {"setup page", [&] { ShowPageGroup(g.get(), kPageSetup, &frame); }, kVK_UP, false},
    {"no page", [&] { ShowPageGroup(g.get(), nullptr, &frame); }, kVK_UP, false},
    {"main page, no preset browsing", [&] { ShowPageGroup(g.get(), kPageMain, &frame); }, kVK_UP, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.broken);
    // Restores what the case before changed, so that no more than one condition is broken at a
    // time.
    ready();
    c.breakIt();
    EXPECT_FALSE(Key(c.key, c.up));
  }
  EXPECT_EQ(ArrowKeyStep(kVK_LEFT), -1);
  EXPECT_EQ(ArrowKeyStep(kVK_UP), -1);
  EXPECT_EQ(ArrowKeyStep(kVK_RIGHT), 1);
  EXPECT_EQ(ArrowKeyStep(kVK_DOWN), 1);
  EXPECT_EQ(ArrowKeyStep(kVK_SPACE), 0);
}

TEST_F(NavAndKeysTest, TitleOpensTheWebPageAndShowsAHandWhileHovered)
{
  Build();
  g->OnMouseOver(400, 21, IMouseMod());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::HAND);
  Click(400, 21);
  ASSERT_EQ(g->urls.size(), 1u);
  EXPECT_EQ(g->urls[0], "https://zentaril.example/");
  EXPECT_TRUE(g->quietOpens);
  // The click must not leave a control holding the mouse, or the move below could still go to the
  // title.
  EXPECT_EQ(g->GetCapturedControl(), nullptr);
  g->OnMouseOver(400, 300, IMouseMod());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::ARROW);
}
