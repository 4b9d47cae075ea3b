/*
 * Checks the controls that browse an oscillator's waves: a Load button, a tune toggle, three
 * menus, two step buttons and two rows of quick buttons. Clicks go through the graphics context to
 * the controls, which change the shared browser; the browser loads waves through the host and
 * refreshes the controls' visibility, captions and marks. Most tests run on a small fixed
 * catalogue so that expected positions can be worked out by hand. The last two use a null browser
 * and a real plug-in instead.
 */
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "editor/style/HouseStyles.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/waves/WavesFixture.h"

using namespace wavetest;

namespace
{
// Cosmic laws 0, 1 and 13: catalogue index 0 is Mercury - Venus (law 0), 1..40 are
// forty carriers under the Moon (law 1), 41 is Mars - MeanLilith (law 13). Nothing in
// Earth mode. Oscillator 0's page "1" shows its wave view.
class WaveBrowserControls : public WavesFixture
{
protected:
  WaveBrowserControls()
  {
    Write(Key(1, 0, 0, 2), 50.0);
    // Wave i of law 1 is catalogue entry 1 + i, named SE1000 + i, with the value 100 + i.
    // Selecting wave 5 under that law therefore plays entry 6.
    for (int i = 0; i < 40; ++i) Write(Key(0, 1, 1000 + i), 100.0 + i);
    Write(Key(4, 13), 2000.0);
    g.AttachPopupMenuControl(IText(12.f, COLOR_WHITE));
    set = AttachWaveBrowserControls(g, 0, &browser, MakeHouseStyles().kSmallButtonStyle, "1");
    // The host has to know the controls and the current page before the refresh, which decides
    // from the page what is shown.
    host.sets[0] = set;
    host.page = "1";
    browser.RefreshWaveBrowseUI(0);
  }

  std::vector<bool> Visible(WaveQuickButton* const (&row)[WaveBrowser::kQuickButtons]) const
  {
    std::vector<bool> v;
    // Keeping one flag per button, rather than a count, lets a comparison with FirstShown catch
    // gaps in the row.
    for (WaveQuickButton* b : row) v.push_back(!b->IsHidden());
    return v;
  }
  static std::vector<bool> FirstShown(int n)
  {
    std::vector<bool> v(WaveBrowser::kQuickButtons, false);
    // n must not exceed the row's length, since the index is not checked.
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = true;
    return v;
  }
  IPopupMenuControl& Popup() const { return *g.GetPopupMenuControl(); }
  static std::vector<std::string> Items(const IPopupMenu& menu)
  {
    std::vector<std::string> items;
    for (int i = 0; i < menu.NItems(); ++i) items.push_back(menu.GetItemText(i));
    return items;
  }
  static int CheckedItem(const IPopupMenu& menu)
  {
    for (int i = 0; i < menu.NItems(); ++i)
      if (menu.IsItemChecked(i)) return i;
    // -1 stands for a menu without a checked item.
    return -1;
  }
  void ChooseItem(int item)
  {
    ASSERT_TRUE(Popup().IsActive());
    Click(Popup().GetItemRect(0, item));
  }

  WaveBrowserControlSet set;
};

TEST_F(WaveBrowserControls, LoadButtonOpensAndClosesTheBrowser)
{
  // Seven single controls and two rows of sixteen quick buttons make 39.
  ASSERT_EQ(set.All().size(), 39u);
  EXPECT_FALSE(set.load->IsHidden());
  for (IControl* c : set.All())
  {
    if (c != set.load)
    {
      EXPECT_TRUE(c->IsHidden()) << "closed browser: only Load shows";
    }
  }

  Click(set.load->GetRECT());
  ASSERT_TRUE(browser.IsBrowsingWaves(0));
  EXPECT_EQ(set.load->GetValue(), 0.0);
  for (IControl* c :
       {static_cast<IControl*>(set.tune), static_cast<IControl*>(set.top), static_cast<IControl*>(set.modMenu),
        static_cast<IControl*>(set.waveMenu), static_cast<IControl*>(set.prev), static_cast<IControl*>(set.next)})
    EXPECT_FALSE(c->IsHidden());
  EXPECT_EQ(Visible(set.modButtons), FirstShown(3)) << "three laws";
  EXPECT_EQ(Visible(set.waveButtons), FirstShown(1)) << "one wave under law 0";

  browser.SelectWaveMod(0, 1);
  browser.SelectWaveAt(0, 5);
  ASSERT_EQ(Playing(0), 6);

  // Closing hides the browser but leaves entry 6 playing. Reopening works its place out from that
  // entry again: law 1, wave 5.
  Click(set.load->GetRECT());
  EXPECT_FALSE(browser.IsBrowsingWaves(0));
  EXPECT_FALSE(set.load->IsHidden());
  for (IControl* c : set.All())
  {
    if (c != set.load)
    {
      EXPECT_TRUE(c->IsHidden());
    }
  }

  Click(set.load->GetRECT());
  EXPECT_TRUE(browser.IsBrowsingWaves(0));
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 1) << "reopened at the playing wave";
  EXPECT_EQ(browser.CurrentWaveIndex(0), 5);
  EXPECT_EQ(Playing(0), 6);

  host.page = "M";
  browser.RefreshWaveBrowseUI(0);
  for (IControl* c : set.All()) EXPECT_TRUE(c->IsHidden()) << "another page";
}

TEST_F(WaveBrowserControls, WaveRowPagesWithTheCurrentWave)
{
  browser.EnterWaveBrowse(0);
  browser.SelectWaveMod(0, 1);
  // Wave 37 lies on the third page of sixteen, which starts at 32, so button 5 is the current one.
  // Waves 32 to 39 fill eight buttons; the rest still get targets but stay hidden.
  browser.SelectWaveAt(0, 37);
  for (int i = 0; i < WaveBrowser::kQuickButtons; ++i)
  {
    EXPECT_EQ(set.waveButtons[i]->Target(), 32 + i);
    EXPECT_EQ(set.waveButtons[i]->IsCurrent(), i == 5) << i;
  }
  EXPECT_EQ(Visible(set.waveButtons), FirstShown(8)) << "forty waves end at button 7";
  EXPECT_EQ(set.waveButtons[0]->Label(), "SE1032 - M");

  // Wave 15 is the last of the first page, so a single step forward has to turn the row and a step
  // back has to return it.
  browser.SelectWaveAt(0, 15);
  EXPECT_EQ(set.waveButtons[15]->Target(), 15);
  Click(set.next->GetRECT());
  EXPECT_EQ(browser.CurrentWaveIndex(0), 16);
  EXPECT_EQ(set.waveButtons[0]->Target(), 16) << "the row turned its page";
  EXPECT_TRUE(set.waveButtons[0]->IsCurrent());
  EXPECT_EQ(Visible(set.waveButtons), FirstShown(16));
  EXPECT_EQ(set.next->GetValue(), 0.0);

  Click(set.prev->GetRECT());
  EXPECT_EQ(browser.CurrentWaveIndex(0), 15);
  EXPECT_EQ(set.waveButtons[15]->Target(), 15);

  Click(set.waveButtons[3]->GetRECT());
  EXPECT_EQ(browser.CurrentWaveIndex(0), 3);
  // Law 1 starts at entry 1, so its wave 3 is entry 4.
  EXPECT_EQ(Playing(0), 4);

  Click(set.modButtons[2]->GetRECT());
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 2);
  EXPECT_TRUE(set.modButtons[2]->IsCurrent());
  EXPECT_EQ(Playing(0), 41) << "the law's first wave loads";
  EXPECT_EQ(Visible(set.waveButtons), FirstShown(1));
}

TEST_F(WaveBrowserControls, MenusOfferTheListsAndSelect)
{
  browser.EnterWaveBrowse(0);
  Click(set.modMenu->GetRECT());
  EXPECT_EQ(Items(set.modMenu->Menu()), (std::vector<std::string>{"0\u00B0Ari", "Moon", "MeanLilith"}));
  EXPECT_EQ(CheckedItem(set.modMenu->Menu()), 0);
  // Choosing a law also loads its first wave, here entry 1, and closes the menu with the new
  // caption in place.
  ChooseItem(1);
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 1);
  EXPECT_EQ(Playing(0), 1);
  EXPECT_EQ(set.modMenu->Caption(), "Moon");

  Click(set.waveMenu->GetRECT());
  const std::vector<std::string> waves = Items(set.waveMenu->Menu());
  ASSERT_EQ(waves.size(), 40u);
  // Each item joins the wave's name, its law and its value with one decimal: for i = 2 that is
  // SE1002 and 102.0.
  EXPECT_EQ(waves[2], "SE1002 - Moon \u00B7 102.0 d");
  ChooseItem(2);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 2);
  EXPECT_EQ(set.waveMenu->Caption(), waves[2]);

  // A dismissed menu changes nothing.
  Click(set.waveMenu->GetRECT());
  EXPECT_EQ(CheckedItem(set.waveMenu->Menu()), 2);
  // The popup is closed without a choice, and the selection has to stay at wave 2.
  Popup().Dismiss();
  EXPECT_EQ(browser.CurrentWaveIndex(0), 2);

  EXPECT_EQ(set.top->Caption(), "Cosmic");
  Click(set.top->GetRECT());
  EXPECT_EQ(Items(set.top->Menu()), (std::vector<std::string>{"Cosmic", "Earth"}));
  ChooseItem(1);
  EXPECT_EQ(browser.CurrentWaveTopIndex(0), 1);
  EXPECT_EQ(set.top->Caption(), "Earth");
  EXPECT_EQ(browser.WaveModCount(0), 1) << "no Earth waves: the fixed point alone";

  // An empty wave list opens no menu.
  Click(set.waveMenu->GetRECT());
  EXPECT_FALSE(Popup().IsActive());
  EXPECT_EQ(set.waveMenu->Caption(), "");
}

TEST_F(WaveBrowserControls, QuickButtonLabels)
{
  browser.EnterWaveBrowse(0); // law 0: Mercury - Venus alone
  struct Case
  {
    const WaveQuickButton* button;
    const char* label;
  };
  // Labels are cut after ten bytes, so "Mercury - Venus" ends behind the dash. A button with
  // nothing behind it shows its position counted from one, which makes index 5 read "6".
  const Case cases[] = {
    {set.modButtons[1], "Moon"},        {set.modButtons[2], "MeanLilith"}, // exactly ten bytes: whole
    {set.modButtons[5], "6"},                                              // no such law: its position
    {set.waveButtons[0], "Mercury - "}, {set.waveButtons[4], "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.button->Label(), c.label);
}

TEST_F(WaveBrowserControls, TuneToggleChangesOnlyTheFlag)
{
  browser.EnterWaveBrowse(0);
  browser.SelectWaveMod(0, 1);
  // Counted after the law is selected, because that selection loads a wave itself; only writes
  // caused by the toggle would then change the count.
  const size_t writes = host.writes.size();
  const int playing = Playing(0);
  const IRECT r = set.tune->GetRECT();

  Click(r);
  EXPECT_TRUE(browser.WaveLoadTune(0));
  EXPECT_EQ(host.writes.size(), writes) << "nothing loads";
  EXPECT_EQ(Playing(0), playing);
  // The toggle's colour is read from the drawn pixels, so each click needs a fresh paint before
  // the comparison.
  g.PaintAll();
  EXPECT_TRUE(PixelIs(g, static_cast<int>(r.L) + 3, static_cast<int>(r.T) + 3, IColor(123, 80, 140, 90)));

  Click(r);
  EXPECT_FALSE(browser.WaveLoadTune(0));
  g.PaintAll();
  EXPECT_TRUE(PixelIs(g, static_cast<int>(r.L) + 3, static_cast<int>(r.T) + 3, IColor(123, 24, 24, 24)));
}

TEST(WaveBrowserControlsWithoutBrowser, DrawAndIgnoreClicks)
{
  TestDelegate delegate;
  IGraphicsCairo g(&delegate, 800, 600);
  g.AttachPopupMenuControl();
  const WaveBrowserControlSet set =
    AttachWaveBrowserControls(g, 0, static_cast<WaveBrowser*>(nullptr), MakeHouseStyles().kSmallButtonStyle, "1");
  // There is no browser to refresh the controls, so they are shown by hand; hidden ones would
  // neither draw nor take the clicks below.
  for (IControl* c : set.All()) c->Hide(false);
  g.PaintAll();
  for (IControl* c : set.All())
  {
    // Each control gets a full press and release, menus included, and none may open a popup or
    // keep a pressed value.
    g.OnMouseDown(c->GetRECT().MW(), c->GetRECT().MH(), kLeft);
    g.OnMouseUp(c->GetRECT().MW(), c->GetRECT().MH(), kLeft);
  }
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_EQ(set.top->Caption(), "");
  EXPECT_EQ(set.waveButtons[0]->Label(), "");
  EXPECT_EQ(set.load->GetValue(), 0.0);
}

// The controls reach a real plug-in's wave browser through the plug-in pointer.
TEST(WaveControlsOnThePlugin, ActOnTheInstancesBrowser)
{
  // Declared before the plug-in, so the temporary home exists when the plug-in is built and is
  // removed only after it is gone.
  spctest::TempHome home;
  ZentarilInstance plug;
  TestDelegate delegate;
  IGraphicsCairo g(&delegate, 800, 600);
  auto* load = new WaveLoadButton(IRECT(253.f, 184.5f, 295.f, 205.5f), 3, &*plug, MakeHouseStyles().kSmallButtonStyle);
  auto* sheet = new WaveSheetPane(IRECT(0.f, 0.f, 800.f, 600.f), &*plug);
  g.AttachControl(load);
  g.AttachControl(sheet, 70);
  // The sheet covers the whole surface and was attached after the button, so while visible it
  // would take the click meant for Load.
  sheet->Hide(true);
  // This point is the middle of the Load button, whose sides are at 253 and 295.
  g.OnMouseDown(274.f, 195.f, kLeft);
  EXPECT_TRUE(plug->Waves().IsBrowsingWaves(3));
  // The button was built for oscillator 3, and that number has to reach the sheet through the
  // plug-in, as the two controls hold no pointer to each other here.
  EXPECT_EQ(sheet->ActingOsc(), 3);
  EXPECT_TRUE(sheet->BrowseMode());
}
} // namespace
