// The bottom strip under every page of the whole editor: its height per page and the
// captions that name each strip or show its level while it is being used.
#include <gtest/gtest.h>

#include <string>

#include "editor/layout/BottomStripCaption.h"
#include "tests/support/WholeEditor.h"

using namespace iplug::igraphics;

namespace
{
class BottomStripPlacement : public edtest::WholeEditor
{
protected:
  // The cast gives null for a control of another type, which is why the placement test asserts the
  // caption before reading its rectangle.
  StripCaption* Caption(int s) const { return dynamic_cast<StripCaption*>(Frame().mStripCaptions[s]); }
  IControl* Slider(int s) const { return Frame().mStripSliders[s]; }
};
} // namespace

TEST_F(BottomStripPlacement, EachPageGetsItsStripHeight)
{
  struct Case
  {
    const char* page;
    float height;
  };
  // Sliders end at y 575 on these pages, so heights of 181, 118 and 55 put their tops at 394, 457
  // and 520.
  const Case cases[] = {{"M", 181.f}, {"1", 118.f}, {"6", 118.f}, {"A", 55.f},
                        {"P", 55.f},  {"S", 118.f}, {"ST", 118.f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.page);
    ShowPage(c.page);
    for (int s = 0; s < 7; ++s)
    {
      // Strip 3 sits in the middle. Strip 0 gets -336, which puts its slider at x 36 to 92, and
      // strip 6 gets 336, for 708 to 764. Captions are 104 wide, leaving 8 pixels between
      // neighbours.
      const float dx = 112.f * static_cast<float>(s - 3);
      ASSERT_NE(Caption(s), nullptr);
      EXPECT_EQ(Slider(s)->GetRECT(), IRECT(372.f + dx, 575.f - c.height, 428.f + dx, 575.f)) << s;
      EXPECT_EQ(Caption(s)->GetRECT(), IRECT(348.f + dx, 579.f, 452.f + dx, 600.f)) << s;
      EXPECT_TRUE(Caption(s)->GetIgnoreMouse());
    }
  }
}

TEST_F(BottomStripPlacement, CaptionsNameTheStripsAndShowTheLevelWhileHoveredOrDragged)
{
  const char* names[] = {"Osc1", "Osc2", "Osc3", "Osc4", "Osc5", "Osc6", "Master"};
  for (int s = 0; s < 7; ++s) EXPECT_EQ(Caption(s)->CurrentText(), names[s]);

  Change(kMaster, 50.0);
  const IRECT master = Slider(6)->GetRECT();
  in.Hover(master.MW(), master.MH());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves open what follows the number.
  EXPECT_EQ(Caption(6)->CurrentText().rfind("50", 0), 0u) << Caption(6)->CurrentText();
  // The changed text must mark the caption dirty, or the next paint could leave the old words on
  // screen.
  EXPECT_TRUE(Caption(6)->IsDirty());
  in.Paint();
  EXPECT_FALSE(Caption(6)->IsDirty());
  in.Hover(400.f, 300.f);
  EXPECT_EQ(Caption(6)->CurrentText(), "Master");

  // Dragged off the slider, it still shows the level it is being given.
  ui->OnMouseDown(master.MW(), master.MH(), edtest::kLeft);
  // The vertical delta is the full way from the slider's centre to 60 pixels above its top,
  // matching the position passed with it.
  ui->OnMouseDrag(master.MW(), master.T - 60.f, 0.f, -60.f - master.H() / 2.f, edtest::kLeft);
  ui->OnMouseOver(400.f, 300.f, IMouseMod());
  const std::string dragged = Caption(6)->CurrentText();
  EXPECT_NE(dragged, "Master");
  // The cast drops the fraction: a value of 72.4 expects a caption starting with "72".
  EXPECT_EQ(dragged.rfind(std::to_string(static_cast<int>(plug.Value(kMaster))), 0), 0u) << dragged;
  ui->OnMouseUp(master.MW(), master.T - 60.f, edtest::kLeft);
  EXPECT_EQ(Caption(6)->CurrentText(), "Master");
}
