/*
 * Drives the morph shape control over a local record of ten vertex times and one roundness value,
 * without a plug-in. The control reads the record through a pointer and hands edits to a store
 * callback that copies them back, while an action counter shows how often it reported a change.
 * Left drags move a vertex in time or, on empty ground, set the roundness; the right button opens
 * the shape menu. The sampled view is also tested alone, against a blur computed in the test.
 */
#include <algorithm>
#include <iterator>
#include <string>

#include "editor/controls/MorphTableEditor.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/editor/controls/drawn/DrawnFixture.h"

using namespace drawntest;

namespace
{
// The page's left morph rectangle: time x at 36 + 358 x, level v at 448 - 112 (v + 1).
const IRECT kBounds(36, 224, 394, 448);
float X(float x) { return 36.f + 358.f * x; }
float Y(float v) { return 448.f - 112.f * (v + 1.f); }

// Vertex i sits at i / 9 and the last entry is the roundness, so the same array serves as a
// starting record and as the expected result of a double click.
const float kEven[kMorphRecordSize] = {0.f,       1.f / 9.f, 2.f / 9.f, 3.f / 9.f, 4.f / 9.f, 5.f / 9.f,
                                       6.f / 9.f, 7.f / 9.f, 8.f / 9.f, 1.f,       0.f};

class MorphEditor : public ::testing::Test
{
protected:
  // The callback writes into the array the control reads from. Without that copy the next event
  // would start from the old points.
  MorphEditor()
    : editor(new MorphTableControl(
        kBounds, &points,
        [this](const MorphPoints& edited) { std::copy(std::begin(edited), std::end(edited), std::begin(points)); }, "1",
        5.f))
  {
    Load(kEven);
    editor.c->SetActionFunction([this](IControl*) { ++actions; });
  }

  // Bypasses the control, so loading does not count as an action. Only the ten times are read from
  // the source; the roundness comes from the argument.
  void Load(const float* times, float roundness = 0.f)
  {
    std::copy(times, times + kMorphVertexCount, std::begin(points));
    points[kMorphRoundnessSlot] = roundness;
  }
  void ExpectTimes(const float* want)
  {
    for (int i = 0; i < kMorphVertexCount; ++i) EXPECT_NEAR(points[i], want[i], 1e-5f) << "vertex " << i;
  }

  MorphPoints points = {};
  OffscreenEditor<MorphTableControl> editor;
  int actions = 0;
};
} // namespace

TEST_F(MorphEditor, RightClickOffersTheShapesAndAChoiceSetsTheTimesOnly)
{
  Load(kMorphShapeX[4], 0.3f);            // "Tri"
  editor.Press(X(0.25f), Y(1.f), kRight); // right on vertex 2
  editor.Release();
  IPopupMenuControl* popup = editor.g.GetPopupMenuControl();
  ASSERT_TRUE(popup->IsActive());
  const IPopupMenu& menu = editor.c->GetMenu();
  ASSERT_EQ(menu.NItems(), 5);
  const char* names[] = {"Square", "Square50", "Pulse", "Saw", "Tri"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(menu.GetItemText(i), names[i]);
  EXPECT_FLOAT_EQ(points[2], 0.25f); // the vertex stayed
  EXPECT_EQ(actions, 0);

  // Item 3 is "Saw" in the order checked above. The choice is made with an ordinary left press
  // inside the popup's own rectangle, so it takes the route of a real click.
  const IRECT saw = popup->GetItemRect(0, 3);
  editor.Press(saw.MW(), saw.MH());
  editor.Release();
  const float sawTimes[] = {0, 0, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1};
  ExpectTimes(sawTimes);
  // The shapes hold times only, so the roundness loaded at the start must survive the choice.
  EXPECT_FLOAT_EQ(points[kMorphRoundnessSlot], 0.3f);
  EXPECT_EQ(actions, 1);

  // Dismissed: nothing changes.
  editor.Press(X(0.5f), Y(0.f), kRight);
  editor.Release();
  ASSERT_TRUE(popup->IsActive());
  // Escape closes the menu without a choice, so neither the times nor the action count may move.
  editor.g.OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
  EXPECT_FALSE(popup->IsActive());
  ExpectTimes(sawTimes);
  EXPECT_EQ(actions, 1);
}

TEST_F(MorphEditor, VerticesStayBetweenTheirNeighbours)
{
  struct Case
  {
    const char* what;
    const float* start;
    float pressX, pressV, toX;
    int grabbed;
    float wantTime;
  };
  // A vertex stops exactly at its neighbour's time: vertex 3 sent to 0.9 ends at 4/9, where vertex
  // 4 is. In "Square" vertex 5 has its right neighbour at the same time 0.5, so it cannot move
  // right at all.
  const Case cases[] = {
    {"past the right neighbour", kEven, 3.f / 9.f, 1.f, 0.9f, 3, 4.f / 9.f},
    {"past the left neighbour", kEven, 3.f / 9.f, 1.f, 0.05f, 3, 2.f / 9.f},
    {"freely between them", kEven, 5.f / 9.f, 0.f, 0.6f, 5, 0.6f},
    {"of two stacked vertices the later is taken", kMorphShapeX[4], 0.25f, 1.f, 0.4f, 3, 0.4f}, // "Tri"
    {"stacked and boxed in", kMorphShapeX[0], 0.5f, 0.f, 0.7f, 5, 0.5f},                        // "Square"
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Load(c.start);
    actions = 0;
    editor.Press(X(c.pressX), Y(c.pressV));
    EXPECT_EQ(editor.c->mDragTarget, c.grabbed);
    editor.DragTo(X(c.toX), Y(c.pressV) + 30.f); // vertical movement is ignored
    editor.Release();
    float want[kMorphVertexCount];
    std::copy(c.start, c.start + kMorphVertexCount, want);
    want[c.grabbed] = c.wantTime;
    ExpectTimes(want);
    // The whole gesture of press, one drag step and release reports two changes.
    EXPECT_EQ(actions, 2);
    EXPECT_FLOAT_EQ(points[kMorphRoundnessSlot], 0.f);
  }
}

TEST_F(MorphEditor, DraggingTheEmptyAreaSetsTheRoundnessAndShowsItsLabel)
{
  struct Case
  {
    float start, pixelsUp, want;
    const char* label;
    int smoothing;
  };
  // Moving 125 pixels up adds 1 to the roundness, which is held between 0 and 2: 62.5 pixels from
  // 1 give 1.5, and 10 pixels from 1.99 would give 2.07 and stop at 2. The label is the value in
  // percent with a trailing space, and smoothing is 0 in the cases below 1.
  const Case cases[] = {
    {0.f, 250.f, 2.f, "200 ", 32}, {0.f, 62.5f, 0.5f, "50 ", 0},   {1.f, 62.5f, 1.5f, "150 ", 16},
    {0.5f, -100.f, 0.f, "0 ", 0},  {1.99f, 10.f, 2.f, "200 ", 32},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    Load(kEven, c.start);
    actions = 0;
    editor.Press(X(0.3f), Y(-0.5f)); // no vertex near
    // Pressing empty ground changes nothing yet; the first report comes with the drag.
    EXPECT_EQ(actions, 0);
    // The longest case ends at y 142, above the rectangle's top at 224, so the drag has to go on
    // outside the control.
    editor.DragTo(X(0.3f), Y(-0.5f) - c.pixelsUp);
    EXPECT_NEAR(points[kMorphRoundnessSlot], c.want, 1e-5f);
    EXPECT_EQ(editor.c->RoundnessLabel(), c.label);
    EXPECT_EQ(MorphSmoothingRadius(points[kMorphRoundnessSlot]), c.smoothing);
    EXPECT_EQ(actions, 1);
    editor.Release();
    ExpectTimes(kEven);
    // At rest the label shows only above 0.005.
    EXPECT_EQ(editor.c->RoundnessLabel(), c.want > 0.005f ? c.label : "");
  }
  // Just above the threshold: 0.6 percent is shown rounded to 1.
  Load(kEven, 0.006f);
  EXPECT_EQ(editor.c->RoundnessLabel(), "1 ");
}

TEST_F(MorphEditor, DoubleClickSpreadsTheVerticesEvenlyAndSharpens)
{
  Load(kMorphShapeX[2], 1.4f);
  // The press point is on a vertex of "Pulse", at time 0.15 and level 1, and the double click must
  // still reset the whole shape.
  EXPECT_TRUE(editor.g.OnMouseDblClick(X(0.15f), Y(1.f), kLeft));
  ExpectTimes(kEven);
  EXPECT_FLOAT_EQ(points[kMorphRoundnessSlot], 0.f);
  EXPECT_EQ(actions, 1);
}

TEST(MorphView, SharpSquareAndBlurAboveRoundnessOne)
{
  float view[kMorphViewColumns];
  SampleMorphView(kMorphShapeX[0], 0.f, view);
  // One column inside the half at +1 and one inside the half at -1. With roundness 0 both reach
  // the full level exactly.
  EXPECT_FLOAT_EQ(view[64], 1.f);
  EXPECT_FLOAT_EQ(view[192], -1.f);

  // Above 1 the outline no longer changes; the view is the roundness-1 view averaged
  // twice over 2h + 1 columns, wrapping around the cycle.
  float rounded[kMorphViewColumns];
  SampleMorphView(kMorphShapeX[3], 1.f, rounded);
  // The smoothing radius that belongs to roundness 1.5, so each average covers 33 columns.
  const int h = 16;
  float want[kMorphViewColumns];
  std::copy(std::begin(rounded), std::end(rounded), want);
  for (int pass = 0; pass < 2; ++pass)
  {
    float src[kMorphViewColumns];
    // Each pass reads from a copy, since averaging in place would mix columns already smoothed
    // into the later ones.
    std::copy(std::begin(want), std::end(want), src);
    for (int j = 0; j < kMorphViewColumns; ++j)
    {
      double sum = 0.0;
      // Adding the column count keeps the index from going negative: for j = 0 and o = -16 it
      // gives the 16th column from the end.
      for (int o = -h; o <= h; ++o) sum += src[(j + o + kMorphViewColumns) % kMorphViewColumns];
      want[j] = static_cast<float>(sum / (2 * h + 1));
    }
  }
  SampleMorphView(kMorphShapeX[3], 1.5f, view);
  for (int j = 0; j < kMorphViewColumns; ++j) EXPECT_NEAR(view[j], want[j], 1e-5f) << "column " << j;
}

TEST_F(MorphEditor, DrawsTheWaveAndVertices)
{
  Load(kMorphShapeX[0]); // "Square": the wave runs along +1 over the first half
  editor.g.PaintAll();
  EXPECT_TRUE(PixelIs(editor.g, X(0.65f), Y(0.5f), IColor(255, 24, 24, 28)));       // empty
  // Vertex 9 lies on the right edge and vertex 3 on the top edge, so both are sampled a few pixels
  // inwards, where their markers are still drawn.
  EXPECT_TRUE(PixelIs(editor.g, X(1.f) - 2.f, Y(0.f), COLOR_GRAY));                 // vertex 9
  EXPECT_TRUE(PixelIs(editor.g, X(0.5f), Y(1.f) + 3.f, IColor(255, 195, 163, 81))); // vertex 3
  // The wave's line a little below the top edge, between the vertices.
  const IColor wave = editor.g.GetPixel(static_cast<int>(X(0.3f)), static_cast<int>(Y(1.f)));
  // Only a lower bound, well above the background's red of 24, because the line's exact shade at
  // one pixel depends on how its edge is blended.
  EXPECT_GT(wave.R, 100);
}
