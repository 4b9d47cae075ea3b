/*
 * Clicks and drags through a pane that edits one strip's modulation route and scale, then reads
 * the results back from the plug-in. Opening strip 0 to 6 selects route 40 to 46, and later input
 * goes to that route until the pane is opened again. Edits are checked in the live parameters, and
 * in places also in the shared values and the active slot, which have to agree. The tests aim by
 * fixed pixel positions, so a change to the panel layout means changing the constants below.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "editor/controls/StripModPane.h"
#include "tests/editor/controls/panes/PaneFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// The panel spans x 147..653, y 51..549; the columns start at x 161, 325 and 489 and
// their rows are 22 high from y 103. The scale row is the Mode column's row 0.
constexpr float kModeX = 161.f, kSourcesX = 325.f, kModsX = 489.f;
// Middle of a row: the first starts at y 103 and is 22 high, so row 0 gives 114 and row 10 gives
// 334.
constexpr float RowY(int row) { return 114.f + 22.f * static_cast<float>(row); }
constexpr float kScaleX = kModeX + 40.f;
// Sources row of user CC slot 0; the next row down belongs to slot 1.
constexpr int kUserRow = 7;

class StripPane : public PaneTest
{
protected:
  StripPane()
  {
    // The tag is what lets SendControlMsgFromDelegate find the pane.
    pane =
      static_cast<SliderSetPane*>(g.AttachControl(new SliderSetPane(kEditor, *plug), Zentaril::kCtrlTagSliderSetPane));
  }
  // A drag of the scale from the scale row through the given pointer heights.
  void DragScale(std::initializer_list<float> ys)
  {
    float lastY = RowY(0);
    g.OnMouseDown(kScaleX, lastY, kLeft);
    for (float y : ys)
    {
      // The pointer's height and its change since the last step are both passed, so lastY has to
      // follow every step.
      g.OnMouseDrag(kScaleX, y, 0.f, y - lastY, kLeft);
      lastY = y;
    }
    g.OnMouseUp(kScaleX, lastY, kLeft);
  }
  double LiveScale(int strip) const { return ZentarilTestAccess::Live(*plug).stripModScale[strip]; }

  SliderSetPane* pane = nullptr;
};
} // namespace

TEST_F(StripPane, OpensOnAStripAndItsRoute)
{
  EXPECT_TRUE(pane->IsHidden());
  struct Case
  {
    int strip;
    int route;
    const char* title;
  };
  for (const Case& c : {Case{0, 40, "Osc1  Strip"}, Case{5, 45, "Osc6  Strip"}, Case{6, 46, "Master  Strip"}})
  {
    SCOPED_TRACE(c.strip);
    // A learn is started first, so the -1 below shows that Open cancels it.
    plug->StartUserCCLearn(0);
    pane->Open(c.strip);
    EXPECT_FALSE(pane->IsHidden());
    EXPECT_EQ(pane->Route(), c.route);
    EXPECT_EQ(pane->Title(), c.title);
    EXPECT_EQ(plug->UserCCLearnSlot(), -1);
    EXPECT_EQ(pane->PanelRect(), IRECT(147.f, 51.f, 653.f, 549.f));
  }
  EXPECT_EQ(pane->ColRect(1), IRECT(325.f, 81.f, 475.f, 535.f));

  // The master strip edits route 46 and no oscillator strip's route.
  const ModRoute osc6 = ZentarilTestAccess::Live(*plug).modRouting[45];
  // The loop left the pane on strip 6, so these clicks edit route 46. Row 10 stands for bit 10 of
  // the source mask, and row 17 of the other column for law 17.
  Click(kSourcesX + 60.f, RowY(10));
  Click(kModsX + 60.f, RowY(17));
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[46].sourceMask & (1u << 10), 1u << 10);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[46].law, 17);
  EXPECT_EQ(plug.Shared().modRoutes[46].Get().law, 17);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[45].sourceMask, osc6.sourceMask);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[45].law, osc6.law);

  // The first point lies outside the panel, the second 17 pixels in from its top right corner;
  // both close the pane and end the learn.
  for (const auto& [x, y] : {std::pair{20.f, 20.f}, std::pair{636.f, 68.f}})
  {
    pane->Open(3);
    plug->StartUserCCLearn(1);
    Click(x, y);
    EXPECT_TRUE(pane->IsHidden());
    EXPECT_EQ(plug->UserCCLearnSlot(), -1);
  }
}

TEST_F(StripPane, DraggingTheDialChangesTheScale)
{
  pane->Open(2);
  ASSERT_EQ(LiveScale(2), 50.0);
  // A pixel is worth half a percent and upward adds: 10 then 30 pixels make 20, so 50 becomes 70.
  DragScale({RowY(0) - 10.f, RowY(0) - 40.f}); // 40 pixels up
  EXPECT_DOUBLE_EQ(LiveScale(2), 70.0);
  EXPECT_DOUBLE_EQ(plug.Shared().stripModScale[2].Get(), 70.0);
  EXPECT_DOUBLE_EQ(plug->Slots().Slot(plug->ActiveSlot()).stripModScale[2], 70.0);
  // The pointer ends at y 52, just inside the panel's top edge at 51; beyond it the drag would be
  // ignored.
  DragScale({RowY(0) - 62.f}); // 31 more would pass +100: held there
  EXPECT_DOUBLE_EQ(LiveScale(2), 100.0);
  DragScale({RowY(0) + 200.f, RowY(0) + 400.f}); // 400 down from +100
  EXPECT_DOUBLE_EQ(LiveScale(2), -100.0);
  for (int s : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(LiveScale(s), 50.0) << s;
}

TEST_F(StripPane, DragsOutsideThePanelAreIgnoredAndRelease)
{
  pane->Open(6);
  // Clears the dirty flag, without which the check after the press would prove nothing.
  Paint();
  g.OnMouseDown(kScaleX, RowY(0), kLeft);
  EXPECT_TRUE(pane->Dragging());
  EXPECT_FALSE(pane->IsDirty()); // pressing the scale row draws nothing
  g.OnMouseDrag(kScaleX, RowY(0) - 4.f, 0.f, -4.f, kLeft);
  EXPECT_DOUBLE_EQ(LiveScale(6), 52.0);
  EXPECT_TRUE(pane->IsDirty());
  g.OnMouseDrag(100.f, 10.f, -101.f, -100.f, kLeft); // left of the panel, far up
  EXPECT_DOUBLE_EQ(LiveScale(6), 52.0);
  // Back inside: measured from the last y seen inside.
  g.OnMouseDrag(kScaleX, RowY(0) - 14.f, 101.f, 90.f, kLeft);
  // 10 pixels above the last height seen inside, so 52 + 5 = 57. The step of 90 passed in is not
  // used; it would have lowered the scale.
  EXPECT_DOUBLE_EQ(LiveScale(6), 57.0);
  g.OnMouseUp(kScaleX, RowY(0) - 14.f, kLeft);
  EXPECT_FALSE(pane->Dragging());
  // A press elsewhere in the panel starts no drag.
  g.OnMouseDown(kModeX + 40.f, RowY(3), kLeft);
  g.OnMouseDrag(kModeX + 40.f, RowY(1), 0.f, -44.f, kLeft);
  g.OnMouseUp(kModeX + 40.f, RowY(1), kLeft);
  EXPECT_DOUBLE_EQ(LiveScale(6), 57.0);
  // Reopening ends a drag that never saw its release.
  g.OnMouseDown(kScaleX, RowY(0), kLeft);
  pane->Open(6);
  EXPECT_FALSE(pane->Dragging());
}

TEST_F(StripPane, ScaleTextAndDial)
{
  struct Case
  {
    double scale;
    const char* text;
    float angle;
  };
  constexpr float pi = std::numbers::pi_v<float>;
  // The angle is 0.75 pi per 100%, so 70% gives 0.525 pi. Zero still carries a plus sign in the
  // text.
  for (const Case& c :
       {Case{50.0, "Scale  +50%", 0.375f * pi}, Case{0.0, "Scale  +0%", 0.f}, Case{-100.0, "Scale  -100%", -0.75f * pi},
        Case{100.0, "Scale  +100%", 0.75f * pi}, Case{70.0, "Scale  +70%", 0.525f * pi}})
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SliderSetPane::ScaleText(c.scale), c.text);
    EXPECT_NEAR(SliderSetPane::DialAngle(c.scale), c.angle, 1e-5f);
  }
}

TEST_F(StripPane, SharesTheRoutePaneColumnsAndBadges)
{
  pane->Open(4); // route 44
  const ModRoute before = ZentarilTestAccess::Live(*plug).modRouting[44];
  Click(kSourcesX + 60.f, RowY(1));
  // A click flips the source's bit, so the expected mask is an XOR that holds whether the bit was
  // set before or not.
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[44].sourceMask, before.sourceMask ^ 2u);
  EXPECT_EQ(plug.Shared().modRoutes[44].Get().sourceMask, before.sourceMask ^ 2u);
  Click(kModsX + 60.f, RowY(14));
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[44].law, 14);

  // Double-clicking a badge opens a text entry for its controller number; this row is slot 1, and
  // no learn may be left running afterwards.
  DoubleClick(kSourcesX + 131.f, RowY(kUserRow + 1));
  ASSERT_TRUE(g.IsInTextEntry());
  TypeEntry("11");
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 11);
  EXPECT_EQ(plug->UserCCLearnSlot(), -1);

  // Painted clean first, so only the message can make the pane dirty again.
  Paint();
  g.SendControlMsgFromDelegate(Zentaril::kCtrlTagSliderSetPane, Zentaril::kMsgTagUserCCLearnt, 0, nullptr);
  EXPECT_TRUE(pane->IsDirty());
}

TEST_F(StripPane, LearnBadgeTakesTheStripColour)
{
  // Master: the AM colour (green-blue); oscillators: the gold of the Dyn controls.
  for (int strip : {6, 1})
  {
    SCOPED_TRACE(strip);
    // Opening also ends the learn left by the round before, so the click below starts a new one.
    pane->Open(strip);
    Click(kSourcesX + 131.f, RowY(kUserRow));
    Paint();
    // 15 pixels left of the click and 5 below the row's middle.
    const IColor c = g.GetPixel(static_cast<int>(kSourcesX) + 116, static_cast<int>(RowY(kUserRow)) + 5);
    if (strip == 6)
      EXPECT_GT(c.G, c.R);
    else
      EXPECT_GT(c.R, c.B);
  }
}

TEST_F(StripPane, StripOutsideTheTableEditsNoRoute)
{
  ModRoute before[kNumModRoutes];
  for (int r = 0; r < kNumModRoutes; ++r) before[r] = ZentarilTestAccess::Live(*plug).modRouting[r];
  // Strip -1 has no route: Route answers -1, Scale falls back to 50, and the clicks and the drag
  // below must leave every route and scale as it was.
  pane->Open(-1);
  EXPECT_EQ(pane->Route(), -1);
  EXPECT_EQ(pane->Scale(), 50.0);
  Click(kSourcesX + 60.f, RowY(2));
  Click(kModsX + 60.f, RowY(3));
  DragScale({RowY(0) - 20.f});
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[r].sourceMask, before[r].sourceMask) << r;
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).modRouting[r].law, before[r].law) << r;
  }
  for (int s = 0; s < 7; ++s) EXPECT_EQ(LiveScale(s), 50.0) << s;
}
