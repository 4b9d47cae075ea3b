/*
 * Switches an opened editor between its pages and checks which control groups stay visible, which
 * refreshers run and where the strip sliders end up. Builders and refreshers are registered first
 * because Build() uses both, and calls are recorded as words in one log string, so a single
 * comparison covers both presence and order. Later ShowPageGroup calls act on that same build, and
 * the frame carries the current page from one call to the next. The closing test covers the name
 * helpers without an editor.
 */
#include "tests/editor/layout/frame/FrameHarness.h"

using namespace iplug::igraphics;

namespace
{
class PageGroupsTest : public FrameHarness
{
protected:
  // Has to run before Build(), which calls the refreshers itself. Each lambda ends its word with a
  // space, so the expected strings end with one too.
  void InstallLoggingRefreshers()
  {
    PageRefreshers& r = frame.refreshers;
    r.oscPageVisibility = [this](int osc) { log += "osc" + std::to_string(osc) + " "; };
    r.speedPageVisibility = [this] { log += "speed "; };
    r.glideKnobVisibility = [this] { log += "glide "; };
    r.tuningEditVisibility = [this] { log += "tuning "; };
    r.oscDisabledStates = [this] { log += "disabled "; };
    r.userEditorRow = [this](int row) { log += "row" + std::to_string(row) + " "; };
  }
};
} // namespace

TEST_F(PageGroupsTest, ShowsOneGroupHidesTheOthersAndRunsThatPagesRefreshers)
{
  RegisterStandInBuilders();
  InstallLoggingRefreshers();
  Build();
  // The build runs the value-dependent refreshers after showing the main page.
  EXPECT_EQ(log, "M 1 2 3 4 5 6 A P S ST BOT tuning disabled glide row0 row1 tuning ");

  struct Case
  {
    const char* page;
    const char* shown;
    const char* refreshed;
  };
  // Oscillator pages are named from one but refreshed by an index from zero, so "4" logs "osc3". A
  // null or unknown name hides every page group, leaves BOT and runs no refresher. The groups in
  // the second column are in ASCII order, hence "1 BOT" but "BOT M".
  const Case cases[] = {
    {"1", "1 BOT ", "osc0 "}, {"4", "4 BOT ", "osc3 "}, {"6", "6 BOT ", "osc5 "},  {"M", "BOT M ", "tuning "},
    {"A", "A BOT ", ""},      {"P", "BOT P ", ""},      {"S", "BOT S ", "speed "}, {"ST", "BOT ST ", "glide tuning "},
    {nullptr, "BOT ", ""},    {"Nowhere", "BOT ", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.page ? c.page : "(null)");
    // Clearing the log and painting come before the switch, so the words and the dirty flag
    // checked below can only stem from this one call.
    log.clear();
    g->PaintAll();
    ShowPageGroup(g.get(), c.page, &frame);
    EXPECT_EQ(ShownPages(), c.shown);
    EXPECT_EQ(log, c.refreshed);
    EXPECT_TRUE(SamePage(frame.CurrentPage(), c.page));
    // The always-shown groups stay, and everything is redrawn.
    EXPECT_FALSE(g->GetControl(1)->IsHidden());
    EXPECT_TRUE(g->GetControl(1)->IsDirty());
  }
}

TEST_F(PageGroupsTest, WithoutAFrameOnlyTheGroupsChange)
{
  RegisterStandInBuilders();
  InstallLoggingRefreshers();
  Build();
  log.clear();
  ShowPageGroup(g.get(), kPageSetup, nullptr);
  EXPECT_EQ(ShownPages(), "BOT ST ");
  // The current page is kept in the frame, so without one it stays at the "M" of the build
  // although the Setup group is showing.
  EXPECT_STREQ(frame.CurrentPage(), "M");
  EXPECT_EQ(log, "");
  ShowPageGroup(nullptr, kPageMain, &frame); // no editor: nothing at all
  EXPECT_EQ(ShownPages(), "BOT ST ");
}

TEST_F(PageGroupsTest, LfoControlsShowOnlyOnTheirPageWhileTheOscillatorIsAnLfo)
{
  IControl* lfoKnob = nullptr;
  frame.SetPageBuilder("5", [&](PageBuildContext& ctx) {
    lfoKnob = ctx.Attach(new StandInControl(IRECT(0, 0, 10, 10)));
    frame.mOscLfoControls[4].push_back(lfoKnob);
  });
  Build();
  struct Case
  {
    bool isLfo;
    const char* page;
    bool shown;
  };
  // Both conditions are needed: the last row has the oscillator as an LFO, but page "4" belongs to
  // index 3, not 4.
  const Case cases[] = {{true, "5", true}, {false, "5", false}, {true, "M", false}, {true, "4", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.page) + (c.isLfo ? " lfo" : " osc"));
    plug.Set(OscParam(4, kOscIsLFO), c.isLfo ? 1.0 : 0.0);
    ShowPageGroup(g.get(), c.page, &frame);
    EXPECT_EQ(!lfoKnob->IsHidden(), c.shown);
  }
  // A change of kind while the page is shown takes effect at the next refresh.
  ShowPageGroup(g.get(), "5", &frame);
  plug.Set(OscParam(4, kOscIsLFO), 1.0);
  frame.RefreshLfoVisibility(4);
  EXPECT_FALSE(lfoKnob->IsHidden());
}

TEST_F(PageGroupsTest, BottomStripMovesOnlyWhereSliderAndCaptionAreBothKept)
{
  const IRECT home(0, 400, 50, 575);
  frame.SetPageBuilder("BOT", [&](PageBuildContext& ctx) {
    for (int s = 0; s < EditorFrame::kNumStrips; ++s) frame.mStripSliders[s] = ctx.Attach(new StandInControl(home));
  });
  Build();
  // No caption is set yet, so a page switch has to leave the sliders where they were built.
  for (const char* page : {"M", "A", "1"})
  {
    ShowPageGroup(g.get(), page, &frame);
    for (IControl* slider : frame.mStripSliders) EXPECT_EQ(slider->GetRECT(), home) << page;
  }

  StandInControl caption0(home), caption6(home);
  frame.mStripCaptions[0] = &caption0;
  frame.mStripCaptions[6] = &caption6;
  struct Case
  {
    const char* page;
    float height;
  };
  // The bottom edge stays at 575 and the height sets the top: on "M" that is 575 - 181 = 394.
  // Strips are 112 apart, so strip 6 starts at 36 + 6 * 112 = 708 and its caption at 12 + 672 =
  // 684.
  for (const Case& c :
       {Case{"M", 181.f}, Case{"A", 55.f}, Case{"P", 55.f}, Case{"1", 118.f}, Case{"ST", 118.f}, Case{nullptr, 118.f}})
  {
    SCOPED_TRACE(c.page ? c.page : "(null)");
    ShowPageGroup(g.get(), c.page, &frame);
    EXPECT_EQ(frame.mStripSliders[0]->GetRECT(), IRECT(36.f, 575.f - c.height, 92.f, 575.f));
    // The mouse area has to move with the drawn area, or clicks would still land at the old place.
    EXPECT_EQ(frame.mStripSliders[0]->GetTargetRECT(), frame.mStripSliders[0]->GetRECT());
    EXPECT_EQ(caption0.GetRECT(), IRECT(12.f, 579.f, 116.f, 600.f));
    EXPECT_EQ(frame.mStripSliders[6]->GetRECT(), IRECT(708.f, 575.f - c.height, 764.f, 575.f));
    EXPECT_EQ(caption6.GetRECT(), IRECT(684.f, 579.f, 788.f, 600.f));
    // Strip 3 has a slider but no caption, so it is not moved.
    EXPECT_EQ(frame.mStripSliders[3]->GetRECT(), home);
  }
  // The captions live on this function's stack while the frame belongs to the fixture, so the
  // pointers must go before the function returns.
  frame.mStripCaptions[0] = frame.mStripCaptions[6] = nullptr;
}

TEST(PageGroupNames, NamesAndHeights)
{
  EXPECT_TRUE(SamePage(nullptr, nullptr));
  EXPECT_FALSE(SamePage("M", nullptr));
  // The copy has another address, so this holds only if the text is compared, not the pointer.
  EXPECT_TRUE(SamePage("ST", std::string("ST").c_str()));
  EXPECT_EQ(OscPageIndex("1"), 0);
  EXPECT_EQ(OscPageIndex("6"), 5);
  EXPECT_EQ(OscPageIndex("7"), -1);
  EXPECT_EQ(OscPageIndex("M"), -1);
  EXPECT_EQ(OscPageIndex(nullptr), -1);
  EXPECT_STREQ(OscPageName(2), "3");
  EXPECT_EQ(OscPageName(6), nullptr);
  for (const char* group : {"1", "6", "M", "A", "P", "S", "ST"}) EXPECT_TRUE(IsPageGroup(group)) << group;
  // BOT and NAV are real groups but not pages, and "st" shows that case counts.
  for (const char* group : {"BOT", "NAV", "", "7", "st"}) EXPECT_FALSE(IsPageGroup(group)) << group;
}
