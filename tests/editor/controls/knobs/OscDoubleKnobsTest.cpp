/*
 * Checks the sine, cosine and A/B knobs of one oscillator against a plug-in instance. Each knob is
 * built with the oscillator's index and a pointer to the plug-in, and with a callback for right
 * clicks; the fixture's callbacks collect the opened routes in a list. The wave mode links several
 * tests: it names the sine knob, can be chosen through it, and limits how far the A/B knob can be
 * dragged.
 */
#include <cstring>
#include <vector>

#include "editor/controls/DoubleKnobOscVariants.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/knobs/KnobTestKit.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace knobtest;

namespace
{
// The knobs' routes follow from it: 6 * 2 + 1, + 2 and + 4 give 13, 14 and 16.
constexpr int kOsc = 2;
// The oscillator page's rectangles: Sine, Cosine and A/B.
const IRECT kSineRect(29.f, 55.f, 99.f, 125.f);
const IRECT kCosineRect(141.f, 55.f, 211.f, 125.f);
const IRECT kMixRect(589.f, 55.f, 659.f, 125.f);

class OscDoubleKnobsTest : public ::testing::Test
{
protected:
  OscDoubleKnobsTest() : g(&*plug, 800, 600)
  {
    styles = MakeHouseStyles();
    dynStyle = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrDyn);
    g.AttachPopupMenuControl();
    g.AttachTextEntryControl();
  }

  RoutePaneOpener Opener()
  {
    return [this](int route) { opened.push_back(route); };
  }
  SineDoubleKnob* AttachSine()
  {
    return static_cast<SineDoubleKnob*>(
      g.AttachControl(new SineDoubleKnob(kSineRect, OscParam(kOsc, kOscSine), "Sine", dynStyle, -135.f, 135.f, -135.f,
                                         OscParam(kOsc, kOscSineDyn), 6 * kOsc + 1, true, kOsc, &*plug, Opener())));
  }
  CosineDoubleKnob* AttachCosine()
  {
    return static_cast<CosineDoubleKnob*>(g.AttachControl(
      new CosineDoubleKnob(kCosineRect, OscParam(kOsc, kOscCosine), "Cosine", dynStyle, -135.f, 135.f, -135.f,
                           OscParam(kOsc, kOscCosineDyn), 6 * kOsc + 2, true, kOsc, &*plug, Opener())));
  }
  // Unlike the other two, this knob takes a callback without a route number, placed ahead of the
  // oscillator index, so the route is written out here.
  MixABDoubleKnob* AttachMix()
  {
    return static_cast<MixABDoubleKnob*>(g.AttachControl(new MixABDoubleKnob(
      kMixRect, OscParam(kOsc, kOscAB), "A/B", dynStyle, -135.f, 135.f, -135.f, OscParam(kOsc, kOscABDyn), 6 * kOsc + 4,
      true, [this] { opened.push_back(6 * kOsc + 4); }, kOsc, &*plug)));
  }
  void RightClick(const IRECT& r)
  {
    g.OnMouseDown(r.MW(), r.MH(), kRight);
    g.OnMouseUp(r.MW(), r.MH(), kRight);
  }
  // A drag on the knob's body, in widget heights (one height is a quarter of the range).
  void DragBody(const DoubleKnob& knob, float heights)
  {
    // The mouse position is the same in all three events; the knob moves by the dY it is handed,
    // and positive heights mean up.
    const IRECT w = knob.GetWidgetBounds();
    g.OnMouseDown(w.MW(), w.MH(), kLeft);
    g.OnMouseDrag(w.MW(), w.MH(), 0.f, -heights * w.H(), kLeft);
    g.OnMouseUp(w.MW(), w.MH(), kLeft);
  }

  ZentarilInstance plug;
  RecordingGraphics g;
  HouseStyles styles;
  IVStyle dynStyle;
  std::vector<int> opened;
};
} // namespace

// The loop index is the wave mode's value, so the names must stay in that order. The label is read
// after a repaint, which leaves the knob free to update it while drawing.
TEST_F(OscDoubleKnobsTest, SineLabelNamesTheWaveSource)
{
  SineDoubleKnob* knob = AttachSine();
  const char* names[] = {"Sine", "Table", "Morph", "Space"};
  for (int mode = 0; mode < 4; ++mode)
  {
    plug.Set(OscParam(kOsc, kOscWaveMode), mode);
    g.Repaint();
    EXPECT_STREQ(knob->GetLabelStr(), names[mode]);
  }
}

TEST_F(OscDoubleKnobsTest, RightClickOpensTheOscillatorsRoutePaneWithoutMenu)
{
  AttachSine();
  AttachCosine();
  AttachMix();
  RightClick(kSineRect);
  RightClick(kCosineRect);
  RightClick(kMixRect);
  // The exact list demands one call for each click, in click order.
  EXPECT_EQ(opened, (std::vector<int>{6 * kOsc + 1, 6 * kOsc + 2, 6 * kOsc + 4}));
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_FALSE(g.GetTextEntryControl()->IsActive());
}

TEST_F(OscDoubleKnobsTest, ContextChoicesSetWaveAndCosineModes)
{
  SineDoubleKnob* sine = AttachSine();
  CosineDoubleKnob* cosine = AttachCosine();

  sine->OnContextSelection(1);
  EXPECT_DOUBLE_EQ(plug.Value(OscParam(kOsc, kOscWaveMode)), 1.0);
  sine->OnContextSelection(7); // not a wave mode
  sine->OnContextSelection(-1);
  EXPECT_DOUBLE_EQ(plug.Value(OscParam(kOsc, kOscWaveMode)), 1.0);

  // Choice 3 sets flip and mod together, and 2 then clears flip and keeps mod. The 4 in between is
  // not a cosine mode; flip staying at 1 shows that it was ignored.
  cosine->OnContextSelection(3);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineFlip[kOsc], 1);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineMod[kOsc], 1);
  cosine->OnContextSelection(4);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineFlip[kOsc], 1);
  cosine->OnContextSelection(2);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineFlip[kOsc], 0);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).cosineMod[kOsc], 1);
}

TEST_F(OscDoubleKnobsTest, CosineBadgeShowsTheCosineMode)
{
  CosineDoubleKnob* knob = AttachCosine();
  struct Case
  {
    bool flip, modulated;
    const char* badge;
  };
  const Case cases[] = {{false, false, ""}, {true, false, "-"}, {true, true, "m-"}, {false, true, "m+"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.badge);
    plug->SetCosineMode(kOsc, c.flip, c.modulated);
    EXPECT_STREQ(CosineDoubleKnob::BadgeText(c.flip, c.modulated), c.badge);
    g.Repaint();
    // The badge is the only white text of a knob the mouse is not over.
    const int glyphs = static_cast<int>(std::strlen(c.badge));
    // Each badge character gives one glyph, so m- needs two, and without a badge there may be no
    // white at all.
    EXPECT_EQ(g.GlyphsOf(COLOR_WHITE), glyphs);
    if (glyphs)
    {
      // Boxed at the knob's top right, 16 pixels high.
      const IRECT box = knob->BadgeRect(c.badge);
      const IRECT w = knob->GetWidgetBounds();
      EXPECT_EQ(box.R, w.R);
      EXPECT_EQ(box.T, w.T);
      EXPECT_EQ(box.H(), 16.f);
      EXPECT_EQ(g.GlyphsIn(box, COLOR_WHITE), glyphs);
    }
  }
}

// In mode 2, Morph, an upward drag stops at 0.5. A drag of 0.8 heights would add 0.2 and reach
// 140, but parameter and knob both stay at 100. The next one, -0.4 heights, takes off 0.1 and
// lands on 0.4, which is 80, so the part held back earlier is not carried over.
TEST_F(OscDoubleKnobsTest, MorphModeStopsTheABDragAtTheMiddle)
{
  MixABDoubleKnob* knob = AttachMix(); // 0..200, default 100: the middle
  const int mix = OscParam(kOsc, kOscAB);

  plug.Set(OscParam(kOsc, kOscWaveMode), 2);
  DragBody(*knob, 0.8f); // would be 0.7 of the range
  EXPECT_DOUBLE_EQ(plug.Value(mix), 100.0);
  EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.5);
  // Downwards the drag is free.
  DragBody(*knob, -0.4f);
  EXPECT_NEAR(plug.Value(mix), 80.0, 1e-6);

  // A value from the host is not limited.
  plug.Set(mix, 160.0);
  // The parameter and the knob are set one after the other, as for a change from the host. 160 of
  // 200 is 0.8, past the limit for drags.
  g.SetControlValueFromDelegate(mix, plug->GetParam(mix)->GetNormalized());
  EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.8);
  EXPECT_DOUBLE_EQ(plug.Value(mix), 160.0);

  // Other wave modes do not limit the drag.
  plug.Set(mix, 100.0);
  // Parameter and knob both return to the middle, so the next drag starts right where Morph would
  // stop it.
  g.SetControlValueFromDelegate(mix, 0.5);
  plug.Set(OscParam(kOsc, kOscWaveMode), 1);
  DragBody(*knob, 0.4f);
  // 0.5 + 0.4 * 0.25 = 0.6, which is 120 on the 0 to 200 range.
  EXPECT_NEAR(plug.Value(mix), 120.0, 1e-6);
}
