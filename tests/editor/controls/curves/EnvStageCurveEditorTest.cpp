/*
 * Exercises the four-handle stage editor alone, upright and inverted, by sending pointer gestures
 * to an off-screen surface. A press picks a handle, the marker or, on empty ground, a bend of the
 * whole curve, and the drag mode holds that choice until release. Edits are counted through the
 * action and marker moves are collected separately. After handle changes the editor's lookup table
 * is compared with one built directly from the same handles, so the drawn curve stays tied to the
 * engine's calculation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/controls/EnvStageCurveEditor.h"
#include "engine/EnvCurveBuilder.h"
#include "tests/editor/controls/curves/CurveEditorTestSupport.h"

using namespace curvetest;
using Handle = CubicBezierLUTControl::Handle;

namespace
{
class StageEditor : public ::testing::Test
{
protected:
  // Tests that attach one editor per case call RemoveAllControls first. That deletes the old
  // editor, and this call then points the member at the new one.
  CubicBezierLUTControl* Attach(bool invertY, bool showMarker)
  {
    editor = new CubicBezierLUTControl(kEditorRect, 1024, true, 5.f, invertY, showMarker);
    editor->SetActionFunction([this](IControl*) { ++actions; });
    editor->mMarkerAction = [this](float x) { markerValues.push_back(x); };
    screen.g.AttachControl(editor);
    return editor;
  }

  // Where a normalised point of the editor is drawn.
  float X(float x) const { return kEditorRect.L + x * kEditorRect.W(); }
  // Inverting flips the drawing and the pointer, not the stored handles: y = 0.25 is a quarter up
  // from the bottom when upright and a quarter down from the top when inverted.
  float Y(float y) const
  {
    return editor->mInvertY ? kEditorRect.T + y * kEditorRect.H() : kEditorRect.B - y * kEditorRect.H();
  }

  // Taking a reference to an array of four lets callers pass a braced list and makes the compiler
  // reject a longer one.
  void ExpectHandles(const Handle (&want)[4])
  {
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_NEAR(editor->mHandles[i].x, want[i].x, 1e-5) << "handle " << i + 1;
      EXPECT_NEAR(editor->mHandles[i].y, want[i].y, 1e-5) << "handle " << i + 1;
    }
  }

  Screen screen;
  CubicBezierLUTControl* editor = nullptr;
  int actions = 0;
  std::vector<float> markerValues;
};

// All four lie on the diagonal. Handles 1 and 2 mirror each other about the centre, and so do 3
// and 4.
constexpr Handle kDefaults[4] = {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.1f, 0.1f}, {0.9f, 0.9f}};

// The table is built in double and narrowed to float, as the editor stores it, so exact equality
// is expected. ASSERT ends this helper at the first wrong entry and avoids a message for each
// index.
void ExpectTableOf(const CubicBezierLUTControl& editor)
{
  float handles[8];
  editor.GetHandles(handles);
  double table[zlut::kEnvLUTSize];
  zlut::BuildDoubleEasingLUT(handles, table);
  for (int i = 0; i < zlut::kEnvLUTSize; ++i) ASSERT_EQ(editor.mLut[i], static_cast<float>(table[i])) << i;
}
} // namespace

TEST_F(StageEditor, StartsFromDefaultsAndTakesStoredHandlesWithoutAction)
{
  Attach(false, false);
  ExpectHandles(kDefaults);
  ExpectTableOf(*editor);

  // The flat array holds x and y by turns, handle 1 first. The third pair, -0.5 and 2, is limited
  // to 0 and 1.
  const float stored[8] = {0.6f, 0.1f, 0.3f, 0.95f, -0.5f, 2.f, 0.4f, 0.5f};
  editor->SetHandlesNoCallback(stored);
  ExpectHandles({{0.6f, 0.1f}, {0.3f, 0.95f}, {0.f, 1.f}, {0.4f, 0.5f}});
  ExpectTableOf(*editor);
  EXPECT_EQ(actions, 0);
  // Entry 300 of a straight line would be 300/1023, about 0.293. This shows the table was rebuilt
  // and is not just consistent with the defaults.
  EXPECT_GT(std::fabs(editor->mLut[300] - 300.f / 1023.f), 0.1f) << "visibly off the diagonal";
}

TEST_F(StageEditor, DraggedHandleFollowsThePointerInsideTheSquare)
{
  struct Case
  {
    bool invertY;
    int handle;     // 1..4
    float toX, toY; // pixels relative to the editor's top left
    Handle want;
  };
  // The editor is square, so the width serves for both directions.
  const float w = kEditorRect.W();
  // In the first row the pointer ends a quarter below the top, so the upright level is 1 - 0.25 =
  // 0.75; the inverted row with the same height expects 0.25.
  const Case cases[] = {
    {false, 1, 0.5f * w, 0.25f * w, {0.5f, 0.75f}},   {false, 4, 0.2f * w, 0.9f * w, {0.2f, 0.1f}},
    {false, 2, -40.f, w + 40.f, {0.f, 0.f}},          // beyond the corner: clamped
    {false, 3, 0.95f * w, 0.05f * w, {0.95f, 0.95f}}, // may pass its partner
    {true, 2, 0.75f * w, 0.25f * w, {0.75f, 0.25f}},  // upwards lowers the level when inverted
    {true, 1, w + 10.f, -10.f, {1.f, 0.f}},
  };
  for (const Case& c : cases)
  {
    screen.g.RemoveAllControls();
    actions = 0;
    Attach(c.invertY, false);
    // A copy, because the press moves the handle itself.
    const Handle start = editor->mHandles[c.handle - 1];
    screen.Press(X(start.x), Y(start.y));
    EXPECT_EQ(editor->mDragMode, c.handle);
    EXPECT_EQ(actions, 1) << "the press itself is an edit";
    screen.DragTo(kEditorRect.L + c.toX, kEditorRect.T + c.toY);
    screen.Release(kEditorRect.L + c.toX, kEditorRect.T + c.toY);
    EXPECT_EQ(actions, 2);
    // Unlike a handle's position, the drag mode does not outlast the release.
    EXPECT_EQ(editor->mDragMode, CubicBezierLUTControl::kDragIdle);
    EXPECT_NEAR(editor->mHandles[c.handle - 1].x, c.want.x, 1e-5) << c.handle << " inverted " << c.invertY;
    EXPECT_NEAR(editor->mHandles[c.handle - 1].y, c.want.y, 1e-5) << c.handle << " inverted " << c.invertY;
    ExpectTableOf(*editor);
  }
}

TEST_F(StageEditor, PressWithinReachOfTwoHandlesTakesTheFirstInOrder)
{
  Attach(false, false);
  editor->SetHandleNoCallback(editor->mHandles[0], {0.5f, 0.5f});
  // 0.02 x 224 is about 4.5 pixels, inside the reach of 8, so order decides and not distance.
  editor->SetHandleNoCallback(editor->mHandles[2], {0.52f, 0.5f});
  // On handle 3 exactly, 4.5 pixels from handle 1, which is still within its reach.
  screen.Press(X(0.52f), Y(0.5f));
  EXPECT_EQ(editor->mDragMode, 1);
  // Handle 1 jumps to the pointer and now lies on handle 3, which has not moved.
  EXPECT_NEAR(editor->mHandles[0].x, 0.52f, 1e-5);
  EXPECT_NEAR(editor->mHandles[2].x, 0.52f, 1e-5);
  screen.Release(X(0.52f), Y(0.5f));

  // Reach is radius + 3: 8 pixels hits, 9 does not.
  editor->SetHandleNoCallback(editor->mHandles[0], {0.5f, 0.5f});
  // Puts handle 3 out of the way so that the next presses measure the reach of handle 1 alone.
  editor->SetHandleNoCallback(editor->mHandles[2], {0.1f, 0.1f});
  screen.Press(X(0.5f) + 8.f, Y(0.5f));
  EXPECT_EQ(editor->mDragMode, 1);
  screen.Release(X(0.5f) + 8.f, Y(0.5f));
  // The press at 8 pixels moved the handle to about 0.536. Without putting it back, 9 pixels from
  // 0.5 would be just 1 pixel from the handle.
  editor->SetHandleNoCallback(editor->mHandles[0], {0.5f, 0.5f});
  screen.Press(X(0.5f) + 9.f, Y(0.5f));
  EXPECT_EQ(editor->mDragMode, CubicBezierLUTControl::kDragBend);
}

TEST_F(StageEditor, EmptyAreaDragBendsAllHandlesFromThePress)
{
  Attach(false, false);
  const float h = kEditorRect.H();
  const float pressX = X(0.8f);
  const float pressY = Y(0.2f);

  screen.Press(pressX, pressY);
  EXPECT_EQ(editor->mDragMode, CubicBezierLUTControl::kDragBend);
  EXPECT_EQ(actions, 0) << "a bend press changes nothing by itself";
  ExpectHandles(kDefaults);

  // The bend is 0.8 times the drag as a share of the height, at most 0.4. Handles 1 and 2 move by
  // the full amount and 3 and 4 by half, x and y in opposite directions. Handle 1 gets x 0.25 +
  // 0.4 = 0.65 and y -0.15, limited to 0; handle 3 gets x 0.1 + 0.2 = 0.3.
  screen.DragTo(pressX, pressY - 0.5f * h); // d = 0.4, the limit
  ExpectHandles({{0.65f, 0.f}, {0.35f, 1.f}, {0.3f, 0.f}, {0.7f, 1.f}});
  screen.DragTo(pressX, pressY - 0.8f * h); // further: still the limit
  ExpectHandles({{0.65f, 0.f}, {0.35f, 1.f}, {0.3f, 0.f}, {0.7f, 1.f}});
  // 0.8 x 0.1 = 0.08 gives handle 1 (0.33, 0.17). Starting from the limited handles instead would
  // lose the part cut off at the edges.
  screen.DragTo(pressX, pressY - 0.1f * h); // back: measured from the press, not accumulated
  ExpectHandles({{0.33f, 0.17f}, {0.67f, 0.83f}, {0.14f, 0.06f}, {0.86f, 0.94f}});
  screen.DragTo(pressX, pressY + 0.1f * h); // downwards bends the other way
  ExpectHandles({{0.17f, 0.33f}, {0.83f, 0.67f}, {0.06f, 0.14f}, {0.94f, 0.86f}});
  EXPECT_EQ(actions, 4);
  ExpectTableOf(*editor);
  // Released at the press position, not at the last drag position: the count stays at 4, so a
  // release applies no movement of its own.
  screen.Release(pressX, pressY);
  EXPECT_EQ(actions, 4);
}

TEST_F(StageEditor, InvertedEditorBendsTheOtherWay)
{
  Attach(true, false);
  const float pressY = kEditorRect.T + 0.2f * kEditorRect.H(); // away from every handle
  screen.Press(X(0.8f), pressY);
  // The same upward movement as in the upright editor, but the handles end where a downward drag
  // puts them there.
  screen.DragTo(X(0.8f), pressY - 0.1f * kEditorRect.H());
  // f = -0.08: handle 1 towards smaller x and larger y.
  ExpectHandles({{0.17f, 0.33f}, {0.83f, 0.67f}, {0.06f, 0.14f}, {0.94f, 0.86f}});
}

TEST_F(StageEditor, PressAndReleaseWithoutMovingChangesNothing)
{
  Attach(false, true);
  editor->mMarkerX = 0.5f;
  // The marker at 0.5 is 67 pixels away, so the press starts a bend and not a marker move.
  screen.Press(X(0.8f), Y(0.2f)); // bend
  screen.Release(X(0.8f), Y(0.2f));
  EXPECT_EQ(actions, 0);
  ExpectHandles(kDefaults);
  EXPECT_EQ(editor->mDragMode, CubicBezierLUTControl::kDragIdle);
}

TEST_F(StageEditor, DoubleClickResetsTheHandleUnderThePointerElseAll)
{
  Attach(false, true);
  // The marker stands at the same x as handle 2. The double click below must still reset the
  // handle and leave the marker alone.
  editor->mMarkerX = 0.3f;
  const float moved[8] = {0.6f, 0.1f, 0.3f, 0.95f, 0.5f, 0.5f, 0.45f, 0.2f};
  editor->SetHandlesNoCallback(moved);

  screen.DoubleClick(X(0.3f), Y(0.95f)); // handle 2
  ExpectHandles({{0.6f, 0.1f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0.45f, 0.2f}});
  EXPECT_EQ(actions, 1);
  ExpectTableOf(*editor);

  // Handle 2 is at its default by now; the other three show that the full reset took place.
  screen.DoubleClick(X(0.9f), Y(0.1f)); // nothing there
  ExpectHandles(kDefaults);
  EXPECT_EQ(actions, 2);
  EXPECT_FLOAT_EQ(editor->mMarkerX, 0.3f);
  EXPECT_TRUE(markerValues.empty());
}

TEST_F(StageEditor, MarkerDragsWithinItsHeightAndNeverRunsTheAction)
{
  struct Case
  {
    float markerHeight;
    float pressDy; // below the top edge
    bool grabsMarker;
  };
  // The lower end of the strip is included, as 28 of 28 grabs. Height 0 means the full height of
  // the editor, and a height beyond the editor works as well, tested one pixel above its bottom
  // edge.
  const Case cases[] = {
    {28.f, 20.f, true}, {28.f, 28.f, true}, {28.f, 40.f, false}, {0.f, 200.f, true}, {500.f, 223.f, true}};
  for (const Case& c : cases)
  {
    screen.g.RemoveAllControls();
    actions = 0;
    markerValues.clear();
    Attach(false, true);
    editor->mMarkerHeight = c.markerHeight;
    editor->mMarkerX = 0.5f;
    // Five pixels beside the line, within its reach, so the press has a visible effect: 117/224,
    // about 0.522.
    const float x = X(0.5f) + 5.f;
    screen.Press(x, kEditorRect.T + c.pressDy);
    EXPECT_EQ(editor->mDragMode == CubicBezierLUTControl::kDragMarker, c.grabsMarker)
      << c.markerHeight << " " << c.pressDy;
    if (!c.grabsMarker)
    {
      // A miss starts a bend; the release ends it before the next case removes the editor.
      screen.Release(x, kEditorRect.T + c.pressDy);
      continue;
    }
    ASSERT_EQ(markerValues.size(), 1u);
    EXPECT_NEAR(markerValues[0], (x - kEditorRect.L) / kEditorRect.W(), 1e-6) << "the press moves the marker";
    // The pointer leaves the strip and the editor, but the marker stays grabbed and stops at the
    // left edge.
    screen.DragTo(kEditorRect.L - 30.f, kEditorRect.T + 300.f);
    screen.Release(kEditorRect.L - 30.f, kEditorRect.T + 300.f);
    EXPECT_EQ(editor->mMarkerX, 0.f);
    EXPECT_EQ(markerValues.back(), 0.f);
    EXPECT_EQ(actions, 0);
  }
}

TEST_F(StageEditor, HiddenMarkerIsNotGrabbed)
{
  Attach(false, false);
  // The marker has a position even when hidden, and the press lands exactly on it; the press is
  // then treated as one on empty ground.
  editor->mMarkerX = 0.5f;
  screen.Press(X(0.5f), kEditorRect.T + 5.f);
  EXPECT_EQ(editor->mDragMode, CubicBezierLUTControl::kDragBend);
  EXPECT_TRUE(markerValues.empty());
}

TEST_F(StageEditor, DrawsTheCurveAndAShortMarker)
{
  Attach(false, true);
  // Gold keeps the marker apart from the grey curve when pixels are compared.
  editor->mMarkerLineColor = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.9f);
  editor->mMarkerHeight = 28.f;
  editor->mMarkerX = 0.5f;
  const float sCurve[8] = {0.33f, 0.17f, 0.67f, 0.83f, 0.14f, 0.06f, 0.86f, 0.94f};
  editor->SetHandlesNoCallback(sCurve);
  screen.g.PaintAll();

  // The curve, light grey, where its table puts it; nothing of it a little below.
  const float u = 0.6f;
  const int cx = static_cast<int>(X(u));
  // Takes the curve at the centre of the pixel column: x = 0.6 falls in column 170, whose centre
  // is 134.5/224, about 0.6004. Using 0.6 itself could miss the row where the curve is steep.
  const int cy = static_cast<int>(Y(editor->ValueAt((cx + 0.5f - kEditorRect.L) / kEditorRect.W())));
  EXPECT_TRUE(RgbNear(screen.g.GetPixel(cx, cy), COLOR_LIGHT_GRAY, 30));
  EXPECT_GT(screen.g.GetPixel(cx, cy).A, 150);
  // The surface has no opaque background here, so a low alpha means that hardly anything was
  // drawn.
  EXPECT_LT(screen.g.GetPixel(cx, cy + 12).A, 40);

  // The marker line in gold down to 28 pixels, not below.
  const int mx = static_cast<int>(X(0.5f)) - 1;
  EXPECT_TRUE(RgbNear(screen.g.GetPixel(mx, static_cast<int>(kEditorRect.T) + 20), IColor(229, 191, 155, 63)));
  EXPECT_LT(screen.g.GetPixel(mx, static_cast<int>(kEditorRect.T) + 40).A, 40);
}
