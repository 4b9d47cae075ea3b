/*
 * Drives a two-parameter knob with mouse events and meter levels and checks what it sends and
 * paints. The fixture ties together a delegate that holds the parameters, a graphics object that
 * records strokes, and a house style. A typical test sets the parameters, attaches the knob, acts
 * on it, then reads the parameters, the delegate's log or the strokes of the latest repaint. Arcs
 * are found by exact stroke colour, so the two colour constants must equal the ones the knob uses.
 */
#include <cmath>
#include <vector>

#include "editor/controls/DoubleKnob.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "engine/ModRoute.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "tests/editor/controls/knobs/KnobTestKit.h"

using namespace knobtest;

namespace
{
// Same geometry as the house knob tests: widget 70 x 46 centred on (55, 55).
const IRECT kBounds(20.f, 20.f, 90.f, 90.f);
constexpr float kCx = 55.f, kCy = 55.f;
constexpr float kDragHeight = 46.f;
constexpr float kArcRadius = 0.95f * 23.f;
// Comes to about 16.96 pixels, inside the arc radius of 21.85. A press just inside or just outside
// it decides which parameter a drag moves.
const float kBodyRadius = 0.5f * (kArcRadius - 4.f) * 1.9f;

const IColor kDynArc = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.5f);
const IColor kLevelArc = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.45f);

class DoubleKnobTest : public ::testing::Test
{
protected:
  DoubleKnobTest() : g(&delegate, 200, 200)
  {
    styles = MakeHouseStyles();
    style = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrAM);
    g.AttachPopupMenuControl();
    g.AttachTextEntryControl();
  }

  DoubleKnob* Attach(int second = KnobDelegate::kDyn, bool clamp = true, int route = 36,
                     DoubleKnob::RightClickAction action = nullptr)
  {
    return static_cast<DoubleKnob*>(g.AttachControl(new DoubleKnob(
      kBounds, KnobDelegate::kOwn, "AM", style, -135.f, 135.f, -135.f, second, route, clamp, std::move(action))));
  }
  // The modifier goes with the move only; press and release are plain left clicks. A negative dY
  // moves up and raises the value.
  void Drag(float x, float y, float dY, const IMouseMod& mod = kLeft)
  {
    g.OnMouseDown(x, y, kLeft);
    g.OnMouseDrag(x, y + dY, 0.f, dY, mod);
    g.OnMouseUp(x, y + dY, kLeft);
  }
  // The parameter holds the plain value and an attached knob the normalized one, so both are
  // written. With no knob attached yet, the parameter carries the value to the next one.
  void SetPlain(int param, double value)
  {
    delegate.Param(param)->Set(value);
    g.SetControlValueFromDelegate(param, delegate.Param(param)->GetNormalized());
  }
  double Normalized(int param) { return delegate.Param(param)->GetNormalized(); }
  // The only knob, on an own level and a Dyn amount set first.
  DoubleKnob* FreshKnob(double own, double dyn, bool clamp)
  {
    g.RemoveAllControls();
    SetPlain(KnobDelegate::kOwn, own);
    SetPlain(KnobDelegate::kDyn, dyn);
    return Attach(KnobDelegate::kDyn, clamp);
  }

  // Declared ahead of g, which is built with its address and is destroyed first.
  KnobDelegate delegate;
  RecordingGraphics g;
  HouseStyles styles;
  IVStyle style;
};
} // namespace

TEST_F(DoubleKnobTest, SecondSlotFollowsTheDynParameter)
{
  SetPlain(KnobDelegate::kDyn, 50.0);
  DoubleKnob* knob = Attach();
  ASSERT_EQ(knob->NVals(), 2);
  EXPECT_EQ(knob->GetParamIdx(1), KnobDelegate::kDyn);
  // 50 on a range of -100 to 100 is (50 + 100) / 200 = 0.75.
  EXPECT_DOUBLE_EQ(knob->GetValue(1), 0.75);

  // A Dyn parameter the plug-in lacks leaves the slot at 0 and draws no Dyn arc.
  g.RemoveAllControls();
  DoubleKnob* orphan = Attach(99);
  EXPECT_DOUBLE_EQ(orphan->GetValue(1), 0.0);
  g.Repaint();
  EXPECT_TRUE(g.ArcsIn(kDynArc).empty());
}

TEST_F(DoubleKnobTest, PressOutsideTheBodyDragsTheDynParameter)
{
  Attach();
  const float ringX = kCx + kBodyRadius + 1.f;

  // One widget height up adds a quarter of the range: 0.5 becomes 0.75.
  Drag(ringX, kCy, -kDragHeight);
  EXPECT_NEAR(Normalized(KnobDelegate::kDyn), 0.75, 1e-9);
  EXPECT_NEAR(Normalized(KnobDelegate::kOwn), 0.5, 1e-9);
  // The host sees the Dyn drag as one gesture.
  EXPECT_NE(delegate.log.find("B1 "), std::string::npos);
  EXPECT_NE(delegate.log.find("E1 "), std::string::npos);

  // A fine drag over the same distance moves a tenth as far, 0.025.
  Drag(ringX, kCy, -kDragHeight, Fine());
  EXPECT_NEAR(Normalized(KnobDelegate::kDyn), 0.775, 1e-9);

  // Just inside the body the knob's own parameter moves, and only it is sent.
  delegate.sent.clear();
  Drag(kCx + kBodyRadius - 1.f, kCy, -kDragHeight);
  EXPECT_NEAR(Normalized(KnobDelegate::kOwn), 0.75, 1e-9);
  EXPECT_NEAR(Normalized(KnobDelegate::kDyn), 0.775, 1e-9);
  g.OnMouseWheel(kCx, kCy, IMouseMod(), 2.f);
  EXPECT_NEAR(Normalized(KnobDelegate::kOwn), 0.77, 1e-9);
  ASSERT_FALSE(delegate.sent.empty());
  for (const auto& s : delegate.sent) EXPECT_EQ(s.paramIdx, KnobDelegate::kOwn);
}

TEST_F(DoubleKnobTest, SteppedDynParameterSnaps)
{
  Attach(KnobDelegate::kDynStepped); // -4..4
  // 0.575 of the range is 0.6, which rounds to 1.
  Drag(kCx + kBodyRadius + 2.f, kCy, -0.3f * kDragHeight);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kDynStepped)->Value(), 1.0);
  ASSERT_FALSE(delegate.sent.empty());
  EXPECT_EQ(delegate.sent.back().paramIdx, KnobDelegate::kDynStepped);
  // The snapped value is the one sent: (1 + 4) / 8 = 0.625, not the 0.575 the drag reached.
  EXPECT_DOUBLE_EQ(delegate.sent.back().normalized, 0.625);
}

// The Dyn arc starts at the own value's angle. An own value of 150 is 0.75 of the sweep, -135 +
// 0.75 * 270 = 67.5 degrees; a Dyn of 100 adds 135 and would end at 202.5, so clamping cuts it at
// 135. The level arc starts at the same angle, covers the metered share of the uncut Dyn amount,
// at most all of it, and meets the same limit.
TEST_F(DoubleKnobTest, DynAndLevelArcs)
{
  struct Case
  {
    const char* what;
    double own, dyn; // plain values: own 0..200, Dyn -100..100; 1.35 degrees per unit
    bool clamp;
    float meter;
    float dynFrom, dynTo;     // equal: no Dyn arc
    float levelFrom, levelTo; // equal: no level arc
  };
  const Case cases[] = {
    {"up from the pointer", 100.0, 50.0, true, 0.f, 0.f, 67.5f, 0.f, 0.f},
    {"down from the pointer", 100.0, -50.0, true, 0.f, -67.5f, 0.f, 0.f, 0.f},
    {"cut at the sweep's end", 150.0, 100.0, true, 0.f, 67.5f, 135.f, 0.f, 0.f},
    {"past the end unclamped", 150.0, 100.0, false, 0.f, 67.5f, 202.5f, 0.f, 0.f},
    {"meter too small", 100.0, 50.0, true, 0.0005f, 0.f, 67.5f, 0.f, 0.f},
    {"meter half way", 100.0, 50.0, true, 0.5f, 0.f, 67.5f, 0.f, 33.75f},
    {"meter above one", 100.0, 50.0, true, 3.f, 0.f, 67.5f, 0.f, 67.5f},
    {"level clamped too", 150.0, 100.0, true, 3.f, 67.5f, 135.f, 67.5f, 135.f},
    {"no Dyn, whatever the meter", 100.0, 0.0, true, 0.5f, 0.f, 0.f, 0.f, 0.f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    DoubleKnob* knob = FreshKnob(c.own, c.dyn, c.clamp);
    knob->SetModMeter(0.f, c.meter);
    g.Repaint();

    const auto dyn = g.ArcsIn(kDynArc);
    const auto level = g.ArcsIn(kLevelArc);
    ASSERT_EQ(dyn.size(), c.dynFrom == c.dynTo ? 0u : 1u);
    ASSERT_EQ(level.size(), c.levelFrom == c.levelTo ? 0u : 1u);
    if (!dyn.empty())
    {
      EXPECT_FLOAT_EQ(dyn[0].piece.a1, c.dynFrom);
      EXPECT_FLOAT_EQ(dyn[0].piece.a2, c.dynTo);
      EXPECT_FLOAT_EQ(dyn[0].piece.r, kArcRadius);
      EXPECT_FLOAT_EQ(dyn[0].thickness, 0.125f * kArcRadius);
    }
    if (!level.empty())
    {
      EXPECT_FLOAT_EQ(level[0].piece.a1, c.levelFrom);
      EXPECT_FLOAT_EQ(level[0].piece.a2, c.levelTo);
      EXPECT_FLOAT_EQ(level[0].thickness, 0.09f * kArcRadius);
    }
  }
}

// Here the own value's arc runs along the body's edge, while the Dyn arc has the outer radius. At
// 200, the top of the range, it spans the full sweep.
TEST_F(DoubleKnobTest, OwnArcHugsTheBody)
{
  SetPlain(KnobDelegate::kOwn, 200.0);
  Attach();
  g.Repaint();
  const auto arcs = g.ArcsIn(styles.arcGold);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_FLOAT_EQ(arcs[0].piece.r, kBodyRadius);
  EXPECT_FLOAT_EQ(arcs[0].piece.a1, -135.f);
  EXPECT_FLOAT_EQ(arcs[0].piece.a2, 135.f);
  for (const auto& tick : g.LinesIn(styles.arcGold))
  {
    const float far = std::hypot(tick.piece.x2 - kCx, tick.piece.y2 - kCy);
    EXPECT_LT(far, 1.05f * kBodyRadius);
  }
}

// The three knobs share one place and one Dyn parameter and differ only in route, so the levels
// they report depend on the routing alone.
TEST_F(DoubleKnobTest, MetersReachTheKnobOfTheirRoute)
{
  SetPlain(KnobDelegate::kDyn, 50.0); // an arc for the levels to fill
  DoubleKnob* am = Attach(KnobDelegate::kDyn, true, 36);
  DoubleKnob* fb = Attach(KnobDelegate::kDyn, true, 47);
  DoubleKnob* none = Attach(KnobDelegate::kDyn, true, 48);
  EXPECT_EQ(am->ModMeterTarget(), 36);

  std::vector<float> in(kNumModRoutes, 0.f), out(kNumModRoutes, 0.f);
  out[36] = 0.4f;
  out[47] = 0.9f;
  // Differs from the output level of the same route, so the 0.4 read below shows that the knob
  // reports the output.
  in[36] = 0.7f;
  g.SetAllControlsClean();
  PushRouteMeters(g, in.data(), out.data());
  EXPECT_FLOAT_EQ(am->GetModMeter(), 0.4f);
  EXPECT_FLOAT_EQ(fb->GetModMeter(), 0.9f);
  EXPECT_FLOAT_EQ(none->GetModMeter(), 0.f);
  EXPECT_TRUE(am->IsDirty());
  EXPECT_FALSE(none->IsDirty());

  // Changes of a thousandth or less are not worth a redraw.
  g.SetAllControlsClean();
  am->SetModMeter(0.f, 0.4009f);
  // The small change is dropped altogether: the stored level stays 0.4 instead of creeping to
  // 0.4009.
  EXPECT_FLOAT_EQ(am->GetModMeter(), 0.4f);
  EXPECT_FALSE(am->IsDirty());
}

// A redraw is due only when the visible end of the level arc moves. With own at 67.5 degrees and
// Dyn worth 135, levels of 0.6 and 0.9 end at 148.5 and 189: clamped, both show as 135 and nothing
// changes; unclamped, the arc grows.
TEST_F(DoubleKnobTest, ALevelChangeThePictureDoesNotShowAsksForNoFrame)
{
  struct Case
  {
    const char* what;
    double own, dyn;
    bool clamp;
    float from, to;
    bool redraw;
  };
  const Case cases[] = {
    {"the arc grows", 100.0, 50.0, true, 0.2f, 0.6f, true},
    {"the arc appears", 100.0, 50.0, true, 0.f, 0.5f, true},
    {"the arc goes", 100.0, 50.0, true, 0.5f, 0.f, true},
    {"no Dyn arc to fill", 100.0, 0.0, true, 0.2f, 0.6f, false},
    {"full either way above one", 100.0, 50.0, true, 2.f, 3.f, false},
    {"both cut at the sweep's end", 150.0, 100.0, true, 0.6f, 0.9f, false},
    {"past the end unclamped", 150.0, 100.0, false, 0.6f, 0.9f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    DoubleKnob* knob = FreshKnob(c.own, c.dyn, c.clamp);
    knob->SetModMeter(0.f, c.from);
    g.SetAllControlsClean();
    knob->SetModMeter(0.f, c.to);
    EXPECT_EQ(knob->IsDirty(), c.redraw);
    // The level is stored even when no frame is asked for, which the last part of this test builds
    // on.
    EXPECT_FLOAT_EQ(knob->GetModMeter(), c.to);
  }

  // A level kept without a frame is the one drawn once the Dyn arc is turned up.
  g.RemoveAllControls();
  SetPlain(KnobDelegate::kOwn, 100.0);
  SetPlain(KnobDelegate::kDyn, 0.0);
  DoubleKnob* knob = Attach();
  knob->SetModMeter(0.f, 0.6f);
  // No new level is sent after this, so the arc's 0.6 * 67.5 = 40.5 degrees must come from the
  // stored one.
  SetPlain(KnobDelegate::kDyn, 50.0);
  g.Repaint();
  const auto level = g.ArcsIn(kLevelArc);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_FLOAT_EQ(level[0].piece.a2, 0.6f * 67.5f);
}

TEST_F(DoubleKnobTest, RightClickRunsTheActionAndShowsNothing)
{
  int opened = 0;
  Attach(KnobDelegate::kDyn, true, 36, [&] { ++opened; });
  g.OnMouseDown(kCx, kCy, kRight);
  g.OnMouseUp(kCx, kCy, kRight);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_FALSE(g.GetTextEntryControl()->IsActive());
  EXPECT_TRUE(delegate.sent.empty());

  // Without an action a right click is harmless too.
  g.RemoveAllControls();
  // The check below calls through the popup control, so it is attached anew after the controls
  // were removed.
  g.AttachPopupMenuControl();
  Attach();
  g.OnMouseDown(kCx, kCy, kRight);
  g.OnMouseUp(kCx, kCy, kRight);
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_TRUE(delegate.sent.empty());
}

TEST_F(DoubleKnobTest, DoubleClickResetsBothParameters)
{
  SetPlain(KnobDelegate::kOwn, 150.0);
  SetPlain(KnobDelegate::kDyn, 30.0);
  Attach();
  // The body is where a drag moves the own parameter alone, yet a double click there resets both
  // to their defaults.
  g.OnMouseDblClick(kCx, kCy, kLeft);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kOwn)->Value(), 100.0);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kDyn)->Value(), 0.0);
}
