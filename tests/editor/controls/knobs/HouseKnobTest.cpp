/*
 * Checks a single-parameter knob: face image, label and value text, drag and reset, value arc and
 * modulation arc. Tests attach a knob, change it by mouse, parameter or control message, then
 * repaint and compare the recorded strokes, glyphs and images with geometry worked out from the
 * constants below. Angles are in degrees with 0 pointing up. The recordings hold the latest
 * repaint only, so a check of the picture needs a repaint after the change.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/controls/HouseKnob.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "tests/editor/controls/knobs/KnobTestKit.h"

using namespace knobtest;

namespace
{
// A 70 x 70 knob at (20, 20): label and value rows of 12 leave a widget of 70 x 46
// centred on (55, 55).
const IRECT kBounds(20.f, 20.f, 90.f, 90.f);
constexpr float kCx = 55.f, kCy = 55.f;
constexpr float kRadius = 23.f;
constexpr float kArcRadius = 0.95f * kRadius;
// (21.85 - 4) * 1.9 gives about 33.9; half of it is how far the pointer reaches.
const float kBodySide = (kArcRadius - 4.f) * 1.9f;

class HouseKnobTest : public ::testing::Test
{
protected:
  HouseKnobTest() : g(&delegate, 200, 200)
  {
    g.EnableMouseOver(true);
    styles = MakeHouseStyles();
    style = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrDyn);
  }

  HouseSmall* Attach(int param, float a1 = -135.f, float a2 = 135.f, float anchor = -135.f, const char* label = "Level")
  {
    return static_cast<HouseSmall*>(g.AttachControl(new HouseSmall(kBounds, param, label, style, a1, a2, anchor)));
  }
  void SetNormalized(int param, double normalized)
  {
    delegate.Param(param)->SetNormalized(normalized);
    g.SetControlValueFromDelegate(param, normalized);
  }

  KnobDelegate delegate;
  RecordingGraphics g;
  HouseStyles styles;
  IVStyle style;
};

// Angle (degrees, 0 up, clockwise) and the two radii of a stroked radial line.
struct Radial
{
  float angle, rMin, rMax;
};
// Expects a line that is drawn outwards: the first point gives rMin, the second rMax and the
// angle. Because y grows downwards, it is negated for atan2. An end point straight to the right of
// the centre gives 90, one equally far down and left gives -135.
Radial ToRadial(const RecordingGraphics::Piece& p)
{
  const float d1 = std::hypot(p.x1 - kCx, p.y1 - kCy);
  const float d2 = std::hypot(p.x2 - kCx, p.y2 - kCy);
  const float angle = std::atan2(p.x2 - kCx, -(p.y2 - kCy)) * 180.f / 3.14159265f;
  return {angle, d1, d2};
}
} // namespace

TEST_F(HouseKnobTest, FaceImageFollowsTheSweepAndIsDrawnPastTheWidget)
{
  TempPng png;
  std::vector<std::string> asked;
  // Answers every name with the same PNG and notes the name, which is all that tells the faces
  // apart.
  auto locator = [&](const char* name) {
    asked.push_back(name);
    return png.Path();
  };
  struct Case
  {
    float a1, a2;
    const char* face;
  };
  // Only the full circle takes the 360 face; a sweep widened to 300 degrees keeps the ordinary
  // one.
  const Case cases[] = {{-135.f, 135.f, "MyKnob.png"}, {-180.f, 180.f, "MyKnob360.png"}, {-150.f, 150.f, "MyKnob.png"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.face);
    // A fresh editor each time: images are cached by name.
    RecordingGraphics editor(&delegate, 200, 200);
    // Has to be in place before the knob is attached, since the names asked for are checked right
    // after that.
    editor.SetResourceLocator(locator);
    asked.clear();
    auto* knob = static_cast<HouseSmall*>(
      editor.AttachControl(new HouseSmall(kBounds, KnobDelegate::kOwn, "Level", style, c.a1, c.a2, c.a1)));
    EXPECT_EQ(asked, std::vector<std::string>{c.face});
    EXPECT_TRUE(knob->GetFaceBitmap().IsValid());
    EXPECT_EQ(knob->GetFaceBitmap().GetResourceName(), c.face);

    editor.Repaint();
    ASSERT_EQ(editor.images.size(), 1u);
    const IRECT face = editor.images[0];
    // 2.1 * 23 = 48.3 pixels, taller than the 46 pixel widget.
    EXPECT_FLOAT_EQ(face.W(), 2.1f * kRadius);
    EXPECT_FLOAT_EQ(face.H(), 2.1f * kRadius);
    EXPECT_FLOAT_EQ(face.MW(), kCx);
    EXPECT_FLOAT_EQ(face.MH(), kCy);
  }
}

TEST_F(HouseKnobTest, KnobWithoutImageDrawsNoFace)
{
  // Nothing answers for "MyKnob.png": the knob still draws its body and arcs.
  HouseSmall* knob = Attach(KnobDelegate::kOwn);
  EXPECT_FALSE(knob->GetFaceBitmap().IsValid());
  g.Repaint();
  EXPECT_TRUE(g.images.empty());
  EXPECT_FALSE(g.ArcsIn(styles.arcGold).empty());
}

TEST_F(HouseKnobTest, ShowsLabelAndValueWhateverTheStyleSays)
{
  // Switched off before attaching, because the knob is given the style in its constructor.
  style = style.WithShowLabel(false).WithShowValue(false);
  HouseSmall* knob = Attach(KnobDelegate::kOwn);
  EXPECT_TRUE(knob->GetStyle().showLabel);
  EXPECT_TRUE(knob->GetStyle().showValue);
  // 70 less two text rows of 12, so both rows are reserved although the style asked for neither.
  EXPECT_FLOAT_EQ(knob->GetWidgetBounds().H(), 46.f);
  EXPECT_TRUE(knob->ShowsLabelText());
  EXPECT_FALSE(knob->ShowsValueText());
}

TEST_F(HouseKnobTest, DragFineDragAndDoubleClickReset)
{
  Attach(KnobDelegate::kOwn); // 0..200, default 100
  const float dragHeight = 46.f;

  g.OnMouseDown(kCx, kCy, kLeft);
  g.OnMouseDrag(kCx, kCy - dragHeight, 0.f, -dragHeight, kLeft);
  g.OnMouseUp(kCx, kCy - dragHeight, kLeft);
  EXPECT_NEAR(delegate.Param(KnobDelegate::kOwn)->GetNormalized(), 0.75, 1e-6);

  g.OnMouseDown(kCx, kCy, kLeft);
  g.OnMouseDrag(kCx, kCy + dragHeight, 0.f, dragHeight, Fine());
  g.OnMouseUp(kCx, kCy + dragHeight, kLeft);
  // One widget height added 0.25 above; the same distance down with the fine modifier takes off
  // only 0.025.
  EXPECT_NEAR(delegate.Param(KnobDelegate::kOwn)->GetNormalized(), 0.725, 1e-6);

  g.OnMouseDblClick(kCx, kCy, kLeft);
  EXPECT_DOUBLE_EQ(delegate.Param(KnobDelegate::kOwn)->Value(), 100.0);
}

// The value arc runs between the anchor's angle and the value's, lower angle first. With the
// anchor at 0, a normalized 0.0 gives -135 to 0 and 1.0 gives 0 to 135. At 0.5 both ends meet, yet
// an arc of no length is still stroked, so one arc is expected in every case.
TEST_F(HouseKnobTest, ValueArcTicksAndPointer)
{
  struct Case
  {
    double normalized;
    float arcFrom, arcTo;
    bool pointer;
  };
  // A bipolar knob (anchor 0) on a -180..180 parameter.
  const Case cases[] = {{0.5, 0.f, 0.f, false}, {0.0, -135.f, 0.f, true}, {1.0, 0.f, 135.f, true}};
  Attach(KnobDelegate::kBipolar, -135.f, 135.f, 0.f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.normalized);
    SetNormalized(KnobDelegate::kBipolar, c.normalized);
    g.Repaint();

    const auto arcs = g.ArcsIn(styles.arcGold);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FLOAT_EQ(arcs[0].piece.a1, c.arcFrom);
    EXPECT_FLOAT_EQ(arcs[0].piece.a2, c.arcTo);
    EXPECT_FLOAT_EQ(arcs[0].piece.r, kArcRadius);
    EXPECT_FLOAT_EQ(arcs[0].thickness, 0.125f * kArcRadius);

    // Ticks at the start, the end and the anchor; then the pointer when it is not at 0.
    const auto lines = g.LinesIn(styles.arcGold);
    // Drawing order matters: the ticks are read from indices 0 to 2 and the pointer from index 3.
    ASSERT_EQ(lines.size(), c.pointer ? 4u : 3u);
    const float tickAngles[] = {-135.f, 135.f, 0.f};
    for (int i = 0; i < 3; ++i)
    {
      const Radial tick = ToRadial(lines[static_cast<size_t>(i)].piece);
      EXPECT_NEAR(tick.angle, tickAngles[i], 1e-2);
      EXPECT_NEAR(tick.rMin, 0.96f * kArcRadius, 1e-3);
      EXPECT_NEAR(tick.rMax, 1.04f * kArcRadius, 1e-3);
      EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i)].thickness, 2.f);
    }
    if (c.pointer)
    {
      const Radial pointer = ToRadial(lines[3].piece);
      EXPECT_NEAR(pointer.angle, c.normalized < 0.5 ? -135.f : 135.f, 1e-2);
      // The pointer runs from about 1.7 to 16.96 pixels, so it touches neither the centre nor the
      // arc.
      EXPECT_NEAR(pointer.rMin, 0.1f * 0.5f * kBodySide, 1e-3);
      EXPECT_NEAR(pointer.rMax, 0.5f * kBodySide, 1e-3);
      EXPECT_FLOAT_EQ(lines[3].thickness, 2.5f);
    }
  }
}

TEST_F(HouseKnobTest, HoverSwapsLabelForValueInTheSameBox)
{
  HouseSmall* knob = Attach(KnobDelegate::kOwn);
  // Above the widget's top (32), clear of the ring's top tick.
  const IRECT box(kCx - 40.f, 32.f - 12.f, kCx + 40.f, 32.f + 8.f);
  EXPECT_EQ(knob->GetTextBox(), box);

  g.Repaint();
  EXPECT_GT(g.GlyphsIn(box, styles.labelGold), 0);
  // White is the value's colour, so no white glyph anywhere means that the value is hidden.
  EXPECT_EQ(g.GlyphsOf(COLOR_WHITE), 0);

  g.OnMouseOver(kCx, kCy, IMouseMod());
  EXPECT_TRUE(knob->ShowsValueText());
  EXPECT_FALSE(knob->ShowsLabelText());
  g.Repaint();
  EXPECT_EQ(g.GlyphsOf(styles.labelGold), 0);
  // "100.00 %"
  EXPECT_GE(g.GlyphsIn(box, COLOR_WHITE), 6);

  g.OnMouseOut();
  EXPECT_TRUE(knob->ShowsLabelText());
  EXPECT_FALSE(knob->ShowsValueText());
  g.Repaint();
  EXPECT_GT(g.GlyphsIn(box, styles.labelGold), 0);
  EXPECT_EQ(g.GlyphsOf(COLOR_WHITE), 0);
}

// The message carries an extent in degrees, laid out from the pointer, which is at 0 here. An
// extent of 30 draws from -30 to 0 and one of -30 from 0 to 30, so a positive extent lies
// anticlockwise of the pointer, and each sign has its own hue. An extent of -400 is stored but not
// shown.
TEST_F(HouseKnobTest, ModulationRangeMessageDrawsTheModulationArc)
{
  constexpr int kTag = 7;
  HouseSmall* knob = Attach(KnobDelegate::kOwn); // at its default: the pointer points up
  knob->SetTag(kTag);
  struct Case
  {
    float extent;
    bool visible;
    float from, to, hue;
  };
  const Case cases[] = {
    {30.f, true, -30.f, 0.f, 0.09f}, {-30.f, true, 0.f, 30.f, 0.5065f}, {-400.f, false, 0.f, 0.f, 0.f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.extent);
    const HouseKnob::ModRange range{-1, 1, 0.f, c.extent};
    // The struct travels as raw bytes with its size, and the control tag picks the knob.
    g.SendControlMsgFromDelegate(kTag, 0, static_cast<int>(sizeof range), &range);
    EXPECT_FLOAT_EQ(knob->GetModRange().extentDegrees, c.extent);
    g.Repaint();
    // Every arc but the value arc (gold) is the modulation arc.
    std::vector<RecordingGraphics::Stroke> mod;
    for (const auto& s : g.strokes)
      if (s.piece.isArc && s.piece.r > 1.f && !(s.color == styles.arcGold)) mod.push_back(s);
    if (!c.visible)
    {
      // A hidden arc may be stroked with no opacity or not stroked at all.
      for (const auto& s : mod) EXPECT_EQ(s.color.A, 0);
      continue;
    }
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_TRUE(mod[0].color == IColor::FromHSLA(c.hue, 0.5f, 0.333f, 1.f));
    EXPECT_FLOAT_EQ(mod[0].piece.a1, c.from);
    EXPECT_FLOAT_EQ(mod[0].piece.a2, c.to);
    EXPECT_FLOAT_EQ(mod[0].piece.r, kArcRadius);
    EXPECT_FLOAT_EQ(mod[0].thickness, 0.125f * kArcRadius);
  }

  // Short messages, other tags and a disabled knob leave the range alone.
  const HouseKnob::ModRange other{0, 0, 0.f, 12.f};
  // The new extent is 12, so a message that got through would replace the -400 left by the last
  // case. The knob is disabled only before the third message; the first two must be turned down
  // for their size and message tag.
  g.SendControlMsgFromDelegate(kTag, 0, 8, &other);
  g.SendControlMsgFromDelegate(kTag, 1, static_cast<int>(sizeof other), &other);
  knob->SetDisabled(true);
  g.SendControlMsgFromDelegate(kTag, 0, static_cast<int>(sizeof other), &other);
  EXPECT_FLOAT_EQ(knob->GetModRange().extentDegrees, -400.f);
}
