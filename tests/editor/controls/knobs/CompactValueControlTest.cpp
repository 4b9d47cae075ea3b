#include <cmath>
#include <string>

#include "editor/controls/CompactValueControl.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "tests/editor/controls/knobs/KnobTestKit.h"

using namespace knobtest;

namespace
{
// 112 x 35 like the envelope fields.
const IRECT kBounds(92.f, 213.5f, 204.f, 248.5f);

class CompactControlTest : public ::testing::Test
{
protected:
  CompactControlTest() : g(&delegate, 400, 300)
  {
    g.EnableMouseOver(true);
    styles = MakeHouseStyles();
  }

  CompactControl* Attach(int param, const char* label = "Attack")
  {
    return static_cast<CompactControl*>(g.AttachControl(new CompactControl(
      kBounds, param, label, ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrTime), 4.0)));
  }

  KnobDelegate delegate;
  RecordingGraphics g;
  HouseStyles styles;
};
} // namespace

TEST_F(CompactControlTest, PressPositionSetsTheDragResolution)
{
  struct Case
  {
    float x;
    double gearing;
  };
  const Case cases[] = {
    {kBounds.L, 4.0},          {kBounds.MW(), 4.0 * std::sqrt(40.0)}, // about 25.3
    {kBounds.R, 160.0},        {kBounds.L - 30.f, 4.0},               // outside: the nearer edge
    {kBounds.R + 30.f, 160.0},
  };
  CompactControl* field = Attach(KnobDelegate::kTime);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(field->GearingAt(c.x), c.gearing, 1e-9);
  }

  // A press at the middle: dragging up by the field's height moves 1 / 25.3 of the range,
  // and moving sideways during the drag changes nothing.
  const double before = delegate.Param(KnobDelegate::kTime)->GetNormalized();
  const float h = kBounds.H();
  g.OnMouseDown(kBounds.MW(), kBounds.MH(), kLeft);
  EXPECT_NEAR(field->GetGearing(), 4.0 * std::sqrt(40.0), 1e-9);
  g.OnMouseDrag(kBounds.L, kBounds.MH() - h, -56.f, -h, kLeft);
  g.OnMouseUp(kBounds.L, kBounds.MH() - h, kLeft);
  const double after = delegate.Param(KnobDelegate::kTime)->GetNormalized();
  // The attack parameter snaps to 0.1 ms steps.
  EXPECT_NEAR(after - before, 1.0 / (4.0 * std::sqrt(40.0)), 0.1 / 2999.0);
  EXPECT_NEAR(field->GetGearing(), 4.0 * std::sqrt(40.0), 1e-9);

  // From the left edge, four field heights sweep the whole range.
  g.OnMouseDown(kBounds.L, kBounds.MH(), kLeft);
  g.OnMouseDrag(kBounds.L, 0.f, 0.f, -4.f * h, kLeft);
  g.OnMouseUp(kBounds.L, 0.f, kLeft);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kTime)->GetNormalized(), 1.0);
}

TEST_F(CompactControlTest, ValueTextWithUnitOnlyWhenThereIsOne)
{
  struct Case
  {
    int param;
    double value;
    const char* text;
  };
  const Case cases[] = {
    {KnobDelegate::kTime, 5.0, "5.0 ms"},
    {KnobDelegate::kLevel, 42.0, "42"},
    {KnobDelegate::kMode, 2.0, "Morph"},
  };
  for (const Case& c : cases)
  {
    delegate.Param(c.param)->Set(c.value);
    CompactControl* field = Attach(c.param);
    EXPECT_EQ(field->ValueText(), c.text);
  }
  CompactControl* unbound = Attach(iplug::igraphics::kNoParameter, nullptr);
  EXPECT_EQ(unbound->ValueText(), "");
  EXPECT_STREQ(unbound->GetLabel(), "");
}

TEST_F(CompactControlTest, NameIdleValueWhileHoveredOrDragged)
{
  Attach(KnobDelegate::kTime);
  const IRECT topHalf(kBounds.L, kBounds.T, kBounds.R, kBounds.MH());

  g.Repaint();
  EXPECT_EQ(g.GlyphsIn(topHalf, styles.labelGold), 6); // "Attack" at the top of the field
  EXPECT_EQ(g.GlyphsOf(COLOR_WHITE), 0);
  EXPECT_TRUE(g.strokes.empty()); // no frame, no bar

  g.OnMouseOver(kBounds.MW(), kBounds.MH(), IMouseMod());
  g.Repaint();
  EXPECT_EQ(g.GlyphsOf(styles.labelGold), 0);
  EXPECT_GE(g.GlyphsIn(topHalf, COLOR_WHITE), 5); // "5.0 ms"

  // A drag keeps the value shown after the pointer left the field.
  g.OnMouseDown(kBounds.MW(), kBounds.MH(), kLeft);
  g.OnMouseOut();
  g.Repaint();
  EXPECT_GE(g.GlyphsOf(COLOR_WHITE), 5);
  g.OnMouseUp(kBounds.MW(), kBounds.MH(), kLeft);
  g.Repaint();
  EXPECT_EQ(g.GlyphsOf(COLOR_WHITE), 0);
  EXPECT_GT(g.GlyphsOf(styles.labelGold), 0);
}

TEST_F(CompactControlTest, DoubleClickResetsToTheDefault)
{
  delegate.Param(KnobDelegate::kTime)->Set(1200.0);
  Attach(KnobDelegate::kTime);
  g.OnMouseDblClick(kBounds.MW(), kBounds.MH(), kLeft);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kTime)->Value(), 5.0);
}
