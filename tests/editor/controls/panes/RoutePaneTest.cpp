/*
 * Drives a KnobSetPane, which edits one modulation route, through clicks at computed coordinates,
 * and checks the result in the plug-in's state and in the painted pixels. Open picks the route,
 * and the route decides the title and whether a Mode column stands before Sources and Mods. Edits
 * must reach the live state, the engine's shared values and the active preset slot alike. Pixels
 * show the last paint and Paint also marks controls clean, so the tests paint before they sample a
 * marker or ask whether one action caused a redraw.
 */
#include <string>

#include "presets/ZentarilParamIds.h"
#include "editor/controls/RoutePane.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "tests/editor/controls/panes/PaneFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// The panel of a three-column route spans x 147..653, of a two-column route 229..571;
// both y 50..550. Rows are 22 high from y 102.
constexpr float kModeX = 161.f, kSourcesX3 = 325.f, kModsX3 = 489.f; // three columns
// Both layouts start their first column 14 inside the panel's left edge and set columns 164 apart:
// 229 + 14 = 243, then 243 + 164 = 407.
constexpr float kSourcesX2 = 243.f, kModsX2 = 407.f;                 // two columns
// The vertical centre of a row: 102 plus half of 22 is 113 for row 0, and row 7 lies at 267.
constexpr float RowY(int row) { return 113.f + 22.f * static_cast<float>(row); }
constexpr int kRandomSource = 10;
// First of three consecutive user source rows, 7 to 9; controller slot n belongs to row 7 + n.
constexpr int kUserRow = 7;
// The horizontal centre of a user row's controller badge, measured from the column's left edge.
constexpr float BadgeX(float x0) { return x0 + 131.f; }

class RoutePane : public PaneTest
{
protected:
  RoutePane()
  {
    // The pane covers the whole editor, so clicks beside its panel still reach it. The tag is what
    // lets messages from the plug-in find it.
    pane = static_cast<KnobSetPane*>(g.AttachControl(new KnobSetPane(kEditor, *plug), Zentaril::kCtrlTagKnobSetPane));
  }
  void OpenAndPaint(int route)
  {
    pane->Open(route);
    Paint();
  }
  // The row's marker is filled.
  bool Selected(float x0, int row) const { return Lit(static_cast<int>(x0) + 6, static_cast<int>(RowY(row))); }

  KnobSetPane* pane = nullptr;
};
} // namespace

TEST_F(RoutePane, TitleAndPanelFollowTheRoute)
{
  struct Case
  {
    int route;
    const char* title;
    float width;
    bool modeColumn;
  };
  // Routes 0 to 35 come in sixes per oscillator: 33 = 6 * 5 + 3 is the fourth route of oscillator
  // 6. Only the second and third of each six, Sine and Cosine, have the Mode column and with it
  // the wider panel. Numbers outside the table, here -1 and 48, fall back to the plain Modulation
  // title.
  const Case cases[] = {
    {0, "Osc1  Phase", 342.f, false}, {7, "Osc2  Sine", 506.f, true},       {8, "Osc2  Cosine", 506.f, true},
    {10, "Osc2  A/B", 342.f, false},  {33, "Osc6  CosPhase", 342.f, false}, {35, "Osc6  AB/C", 342.f, false},
    {36, "AM Dyn", 342.f, false},     {37, "FM Dyn", 342.f, false},         {38, "Speed Dyn", 342.f, false},
    {39, "Time Dyn", 342.f, false},   {40, "Modulation", 342.f, false},     {46, "Modulation", 342.f, false},
    {47, "FB Dyn", 342.f, false},     {-1, "Modulation", 342.f, false},     {48, "Modulation", 342.f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.route);
    pane->Open(c.route);
    EXPECT_EQ(pane->TargetName(), c.title);
    EXPECT_EQ(pane->PanelRect(), IRECT::MakeMidXYWH(400.f, 300.f, c.width, 500.f));
    EXPECT_EQ(pane->HasModeColumn(), c.modeColumn);
  }
  // Just inside the wide panel's left edge: it stays open for a Sine route and closes
  // for a two-column route, whose panel ends further in.
  pane->Open(7);
  Click(150.f, 300.f);
  EXPECT_FALSE(pane->IsHidden());
  pane->Open(10);
  Click(150.f, 300.f);
  EXPECT_TRUE(pane->IsHidden());
}

TEST(RoutePaneLabels, RowTexts)
{
  // Laws 1 to 7 are the envelopes and 8 to 13 the oscillators, so law 13 reads OSC 6 (13 - 7). Law
  // 19 is the first past the end and has an empty label.
  const std::pair<int, const char*> laws[] = {
    {0, "1\u00D7 (off)"}, {1, "ADSR 1"},   {6, "ADSR 6"},  {7, "ADSR 7"}, {8, "OSC 1"},   {13, "OSC 6"},
    {14, "M.Peak"},       {15, "M.VURMS"}, {16, "M.C.CV"}, {17, "Reso"},  {18, "Random"}, {19, ""},
  };
  for (const auto& [law, label] : laws) EXPECT_EQ(routepane::LawLabel(law), label) << law;
  const std::pair<int, const char*> sources[] = {
    {0, "Velocity"}, {2, "Mod Wheel"}, {3, "Aftertouch"}, {6, "Expression"},
    {7, "User"},     {9, "User"},      {10, "Random"},    {11, ""},
  };
  for (const auto& [bit, label] : sources) EXPECT_STREQ(KnobSetPane::SrcLabel(bit), label) << bit;
}

TEST_F(RoutePane, OpensAndClosesAndEachEndsALearn)
{
  EXPECT_TRUE(pane->IsHidden());
  EXPECT_EQ(pane->Route(), -1);

  struct Case
  {
    const char* what;
    float x, y;
  };
  // Route 8 has the wide panel, x 147 to 653 and y 50 to 550. The close button is 17 in from its
  // top right corner, and y 560 is just below it.
  const Case closers[] = {{"dimmed area", 20.f, 20.f}, {"close button", 636.f, 67.f}, {"below panel", 400.f, 560.f}};
  for (const Case& c : closers)
  {
    SCOPED_TRACE(c.what);
    // Armed before opening, to show that Open itself ends a learn; the one armed further down
    // shows the same of closing.
    plug->StartUserCCLearn(1);
    pane->Open(8);
    EXPECT_FALSE(pane->IsHidden());
    EXPECT_EQ(plug->UserCCLearnSlot(), -1);
    plug->StartUserCCLearn(2); // armed while open
    // Marks the pane clean, so the dirty state checked after the click comes from closing.
    Paint();
    Click(c.x, c.y);
    EXPECT_TRUE(pane->IsHidden());
    EXPECT_TRUE(pane->IsDirty());
    EXPECT_EQ(plug->UserCCLearnSlot(), -1);
    EXPECT_EQ(pane->Route(), 8); // kept while hidden
  }
}

TEST_F(RoutePane, PressesOutsideRowsChangeNothingAndDoNotRedraw)
{
  pane->Open(7);
  // Mask 0x5 sets sources 0 and 2. Starting from known values, a press that hit a row by mistake
  // would show in the final checks.
  ZentarilTestAccess::Live(*plug).modRouting[7] = {0x5, 3, 0};
  const float misses[][2] = {
    {kSourcesX3 + 60.f, 91.f},     // the Sources header
    {kModsX3 + 60.f, 60.f},        // the title
    {kModeX + 60.f, RowY(4)},      // below the last Mode row
    {kSourcesX3 + 60.f, RowY(11)}, // below the last source row
    {kModsX3 + 60.f, RowY(19)},    // below the last law
    {kSourcesX3 + 155.f, RowY(2)}, // the gap between two columns
  };
  for (const auto& m : misses)
  {
    SCOPED_TRACE(testing::Message() << m[0] << ", " << m[1]);
    // Repeated for each press, so that a redraw asked for by one cannot be blamed on the next.
    Paint();
    Click(m[0], m[1]);
    EXPECT_FALSE(pane->IsHidden());
    EXPECT_FALSE(pane->IsDirty());
  }
  EXPECT_EQ(LiveRoute(7).sourceMask, 0x5);
  EXPECT_EQ(LiveRoute(7).law, 3);
}

TEST_F(RoutePane, SourceRowsToggleTheirBitInEveryCopy)
{
  OpenAndPaint(10); // oscillator 2 A/B: two columns
  // The expected masks are derived from this starting value by exclusive or, so the first checks
  // do not depend on the route's default mask.
  const ModRoute before = LiveRoute(10);
  const uint16_t randomBit = 1u << kRandomSource;

  Click(kSourcesX2 + 60.f, RowY(kRandomSource));
  EXPECT_EQ(LiveRoute(10).sourceMask, before.sourceMask ^ randomBit);
  EXPECT_EQ(EngineRoute(10).sourceMask, before.sourceMask ^ randomBit);
  EXPECT_EQ(SlotRoute(10).sourceMask, before.sourceMask ^ randomBit);
  EXPECT_EQ(LiveRoute(10).law, before.law);
  Paint();
  EXPECT_TRUE(Selected(kSourcesX2, kRandomSource));

  Click(kSourcesX2 + 2.f, RowY(kRandomSource)); // on the marker itself
  EXPECT_EQ(LiveRoute(10).sourceMask, before.sourceMask);
  EXPECT_EQ(EngineRoute(10).sourceMask, before.sourceMask);
  Paint();
  EXPECT_FALSE(Selected(kSourcesX2, kRandomSource));

  // Each row owns its bit; the user rows away from their badges too.
  for (int bit = 0; bit < kNumModSources; ++bit)
  {
    SCOPED_TRACE(bit);
    // Read afresh for each row because the clicks are not undone: the toggled bits pile up from
    // row to row.
    const uint16_t mask = LiveRoute(10).sourceMask;
    Click(kSourcesX2 + 60.f, RowY(bit));
    EXPECT_EQ(LiveRoute(10).sourceMask, mask ^ (1u << bit));
  }
  // The clicks landed 60 into the column, well short of the badges centred at 131, so no user row
  // started a learn.
  EXPECT_EQ(plug->UserCCLearnSlot(), -1);
}

TEST_F(RoutePane, ModRowsSetTheLaw)
{
  OpenAndPaint(37); // FM Dyn
  // The row number is stored as the law. The list includes the first row, 0, and the last, 18.
  for (int law : {17, 0, 18, 7})
  {
    SCOPED_TRACE(law);
    Click(kModsX2 + 60.f, RowY(law));
    EXPECT_EQ(LiveRoute(37).law, law);
    EXPECT_EQ(EngineRoute(37).law, law);
    EXPECT_EQ(SlotRoute(37).law, law);
    Paint();
    EXPECT_TRUE(Selected(kModsX2, law));
    // Looks at a row other than the chosen one, row 0 or, when that is chosen, row 1, to see that
    // choosing a law does not leave several markers filled.
    EXPECT_FALSE(Selected(kModsX2, law == 0 ? 1 : 0));
  }
}

TEST_F(RoutePane, RoutesOutsideTheTableReadAsVelocityAndStayUnchanged)
{
  // A copy of the whole table, since a write through -1 or 48 could land in some other route than
  // the one opened.
  ModRoute before[kNumModRoutes];
  for (int r = 0; r < kNumModRoutes; ++r) before[r] = LiveRoute(r);
  for (int route : {-1, 48})
  {
    SCOPED_TRACE(route);
    OpenAndPaint(route);
    EXPECT_TRUE(Selected(kSourcesX2, 0)); // mask 1
    EXPECT_FALSE(Selected(kSourcesX2, 1));
    EXPECT_TRUE(Selected(kModsX2, 0)); // law 0
    Click(kSourcesX2 + 60.f, RowY(3));
    // The press still counts as a hit on a row and asks for a redraw, though there is no route to
    // write to.
    EXPECT_TRUE(pane->IsDirty());
    Click(kModsX2 + 60.f, RowY(5));
  }
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    EXPECT_EQ(LiveRoute(r).sourceMask, before[r].sourceMask) << r;
    EXPECT_EQ(LiveRoute(r).law, before[r].law) << r;
  }
}

TEST_F(RoutePane, SineRouteModeRowsSetTheWaveMode)
{
  // Route 7 is 6 * 1 + 1, the Sine route of oscillator index 1, so its Mode rows edit that
  // oscillator's wave mode.
  const int waveMode = OscParam(1, kOscWaveMode);
  OpenAndPaint(7);
  // Before any click the marked row must already match the parameter's current value.
  EXPECT_TRUE(Selected(kModeX, static_cast<int>(plug.Value(waveMode))));
  for (int row : {1, 0, 2, 3})
  {
    SCOPED_TRACE(row);
    Click(kModeX + 60.f, RowY(row));
    EXPECT_EQ(plug.Value(waveMode), row);
    Paint();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Selected(kModeX, r), r == row) << r;
  }
  EXPECT_STREQ(pane->ModeLabel(0), "Sine");
  EXPECT_STREQ(pane->ModeLabel(3), "Space");
  EXPECT_EQ(plug.Value(OscParam(0, kOscWaveMode)), 3); // oscillator 1 untouched
}

TEST_F(RoutePane, CosineRouteModeRowsSetFlipAndMod)
{
  const int osc = 2;
  // 6 * 2 + 2 = 14, the Cosine route of oscillator index 2.
  OpenAndPaint(6 * osc + 2);
  struct Case
  {
    int row;
    bool flip, mod;
  };
  // The row number packs both flags as flip + 2 * mod: row 1 is flip alone, row 2 is mod alone and
  // row 3 is both.
  for (const Case& c : {Case{3, true, true}, Case{1, true, false}, Case{2, false, true}, Case{0, false, false}})
  {
    SCOPED_TRACE(c.row);
    Click(kModeX + 60.f, RowY(c.row));
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineFlip[osc], c.flip);
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineMod[osc], c.mod);
    EXPECT_EQ(plug.Shared().osc[osc].cosineMod.Get(), c.mod ? 1 : 0);
    Paint();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Selected(kModeX, r), r == c.row) << r;
  }
  // The selection is read from the flags, however they were set.
  plug->SetCosineMode(osc, true, true);
  Paint();
  EXPECT_TRUE(Selected(kModeX, 3));
  EXPECT_STREQ(pane->ModeLabel(1), "\u2212");
  EXPECT_STREQ(pane->ModeLabel(3), "m-");
}

TEST_F(RoutePane, BadgesArmMoveAndDisarmTheLearn)
{
  OpenAndPaint(36);
  const ModRoute before = LiveRoute(36);
  const auto badgeIsLearning = [&](int slot) {
    // The learn fill is brighter than the grey of an idle badge.
    const IColor c = g.GetPixel(static_cast<int>(BadgeX(kSourcesX2)) - 15, static_cast<int>(RowY(kUserRow + slot)) + 5);
    return c.R > 100;
  };
  // One learn runs at a time: pressing an idle badge arms its slot, pressing another moves the
  // learn there, and pressing the armed one ends it.
  Click(BadgeX(kSourcesX2), RowY(kUserRow));
  EXPECT_EQ(plug->UserCCLearnSlot(), 0);
  Paint();
  EXPECT_TRUE(badgeIsLearning(0));
  Click(BadgeX(kSourcesX2), RowY(kUserRow + 2));
  EXPECT_EQ(plug->UserCCLearnSlot(), 2);
  Paint();
  EXPECT_FALSE(badgeIsLearning(0));
  EXPECT_TRUE(badgeIsLearning(2));
  Click(BadgeX(kSourcesX2), RowY(kUserRow + 2));
  EXPECT_EQ(plug->UserCCLearnSlot(), -1);
  Paint();
  EXPECT_FALSE(badgeIsLearning(2));
  EXPECT_EQ(LiveRoute(36).sourceMask, before.sourceMask); // badges toggle no source
}

TEST_F(RoutePane, LearntControllerRedrawsThePaneAndClosingCancels)
{
  OpenAndPaint(36);
  Click(BadgeX(kSourcesX2), RowY(kUserRow + 1));
  plug.Controller(21, 100);
  plug.Idle(); // the learnt controller reaches the live state on the task thread
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 21);
  EXPECT_EQ(plug.Shared().userCCs[1].Get(), 21);
  Paint();
  // A message with another tag must leave the clean pane alone; the learnt message that follows
  // carries no data and serves as a request to redraw.
  g.SendControlMsgFromDelegate(Zentaril::kCtrlTagKnobSetPane, iplug::FourCC("cMET"), 0, nullptr);
  EXPECT_FALSE(pane->IsDirty());
  g.SendControlMsgFromDelegate(Zentaril::kCtrlTagKnobSetPane, Zentaril::kMsgTagUserCCLearnt, 0, nullptr);
  EXPECT_TRUE(pane->IsDirty());

  // Armed, then closed: the next controller is not learnt.
  Click(BadgeX(kSourcesX2), RowY(kUserRow));
  // This point is outside the panel, so the click closes the pane and with it ends the learn just
  // armed.
  Click(5.f, 5.f);
  plug.Controller(30, 1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[0], -1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 21);
}

TEST_F(RoutePane, TypedControllerNumbers)
{
  OpenAndPaint(7); // three columns: the badges sit in column 1
  struct Case
  {
    const char* typed;
    int stored;
  };
  // Numbers are held to 0..127, even when far too long for an int. Leading spaces and text after
  // the digits are ignored, text without digits counts as 0, and an empty entry stores -1, which
  // unassigns the slot.
  const Case cases[] = {{"200", 127},         {"-5", 0}, {"abc", 0}, {"", -1}, {"  42 cc", 42},
                        {"99999999999", 127}, {"64", 64}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.typed);
    DoubleClick(BadgeX(kSourcesX3), RowY(kUserRow + 2));
    ASSERT_TRUE(g.IsInTextEntry());
    EXPECT_EQ(g.GetControlInTextEntry(), pane);
    EXPECT_EQ(plug->UserCCLearnSlot(), 2); // the double click's first press armed it
    TypeEntry(c.typed);
    EXPECT_FALSE(g.IsInTextEntry());
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[2], c.stored);
    EXPECT_EQ(plug.Shared().userCCs[2].Get(), c.stored);
    EXPECT_EQ(plug->Slots().Slot(plug->ActiveSlot()).userCC[2], c.stored);
    // Committing the entry also ends the learn that the double click had armed.
    EXPECT_EQ(plug->UserCCLearnSlot(), -1);
  }
  // The entry opens on the current number, empty when unassigned.
  DoubleClick(BadgeX(kSourcesX3), RowY(kUserRow + 2));
  // 64 is the last number typed in the loop above.
  EXPECT_STREQ(g.GetTextEntryControl()->GetStr(), "64");
  TypeEntry("");
  DoubleClick(BadgeX(kSourcesX3), RowY(kUserRow + 2));
  EXPECT_STREQ(g.GetTextEntryControl()->GetStr(), "");
  TypeEntry("5");
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[0], -1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], -1);

  // Only badges open an entry, and only slots 0..2 take a result.
  DoubleClick(kSourcesX3 + 60.f, RowY(kUserRow));
  EXPECT_FALSE(g.IsInTextEntry());
  // The second argument is the slot that receives the number; 3 and -1 lie on either side of the
  // valid range.
  pane->OnTextEntryCompletion("9", 3);
  pane->OnTextEntryCompletion("9", -1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[0], -1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[2], 5);
}
