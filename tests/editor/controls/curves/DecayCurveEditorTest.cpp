/*
 * Exercises the decay shape editor alone, with pointer gestures on an off-screen surface and two
 * recorders: a counter for shape edits and a list for marker values. Expected positions are worked
 * out here from the twelve shape values, independently of the editor's own drawing code, and
 * gestures start from them. The tests cover which handle a press finds, the range each value is
 * held to, resets, silent loading and the painted result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/controls/DecayCurveEditor.h"
#include "tests/editor/controls/curves/CurveEditorTestSupport.h"

using namespace curvetest;
using T = DecayCurveControl::Target;

namespace
{
constexpr float kInset = 8.5f; // 1.3 x 5 + 2
// Height left for levels: 224 - 17 = 207 pixels. Drags are divided by this and not by the editor
// height when a level is expected.
const float kPlotH = kEditorRect.H() - 2.f * kInset;

class DecayEditor : public ::testing::Test
{
protected:
  DecayEditor()
  {
    editor = new DecayCurveControl(kEditorRect);
    // Shape edits and marker moves are recorded apart, so a test can show that one did not trigger
    // the other.
    editor->SetActionFunction([this](IControl*) { ++actions; });
    editor->mMarkerAction = [this](float x) { markerValues.push_back(x); };
    screen.g.AttachControl(editor);
  }

  // Where a time and a level are drawn.
  static float X(float x) { return kEditorRect.L + x * kEditorRect.W(); }
  // Level 1 is 8.5 pixels below the top and level 0 is 8.5 above the bottom, so points at the
  // limits stay fully visible. Level 0.5 lies at 224 + 8.5 + 103.5 = 336.
  static float Y(float v) { return kEditorRect.T + kInset + (1.f - v) * kPlotH; }

  // Screen position of each handle of the shape, worked out from its meaning.
  struct Pt
  {
    float x, y;
  };
  // Tangents are stored as offsets from their point, so moving a point carries them along without
  // touching their entries. The start and end points have a level but no stored time; they are
  // drawn 8.5 pixels inside the edges, while their tangents are measured from times 0 and 1.
  Pt Where(int id) const
  {
    const float* s = editor->mShape;
    switch (id)
    {
      case T::kStartPoint: return {kEditorRect.L + kInset, Y(s[0])};
      case T::kMiddlePoint: return {X(s[1]), Y(s[2])};
      case T::kMiddleIn: return {X(s[1] + s[3]), Y(s[2] + s[4])};
      case T::kMiddleOut: return {X(s[1] + s[5]), Y(s[2] + s[6])};
      case T::kEndPoint: return {kEditorRect.R - kInset, Y(s[11])};
      case T::kStartTangent: return {X(s[7]), Y(s[0] + s[8])};
      case T::kEndTangent: return {X(1.f + s[9]), Y(s[11] + s[10])};
      default: return {0.f, 0.f};
    }
  }

  void ExpectShape(const std::vector<float>& want)
  {
    for (int i = 0; i < DecayCurveControl::kShapeSize; ++i)
      EXPECT_NEAR(editor->mShape[i], want[i], 1e-5) << "[" << i << "]";
  }

  Screen screen;
  DecayCurveControl* editor = nullptr;
  int actions = 0;
  std::vector<float> markerValues;
};

const std::vector<float> kDefault(std::begin(DecayCurveControl::kDefaultShape),
                                  std::end(DecayCurveControl::kDefaultShape));
} // namespace

TEST_F(DecayEditor, HitTestFindsTangentsBeforePointsThenTheMarker)
{
  // The ids 1 to 7 are the handles. A distance of 8.9 is inside the reach of 9, and 10 is outside
  // it; there another target or none may answer.
  for (int id = 1; id <= 7; ++id)
  {
    const Pt p = Where(id);
    EXPECT_EQ(editor->HitTest(p.x, p.y), id);
    EXPECT_EQ(editor->HitTest(p.x + 8.9f, p.y), id) << "reach is radius + 4";
    EXPECT_NE(editor->HitTest(p.x, p.y + 10.f), id);
  }

  // The in-tangent lying on the middle point wins over it.
  editor->mShape[3] = -0.005f;
  editor->mShape[4] = 0.f;
  const Pt middle = Where(T::kMiddlePoint);
  EXPECT_EQ(editor->HitTest(middle.x, middle.y), T::kMiddleIn);

  // The marker, within 6 pixels anywhere from top to bottom.
  editor->mMarkerX = 0.7f;
  EXPECT_EQ(editor->HitTest(X(0.7f) + 6.f, kEditorRect.T), T::kMarker);
  EXPECT_EQ(editor->HitTest(X(0.7f) - 6.f, kEditorRect.B), T::kMarker);
  EXPECT_EQ(editor->HitTest(X(0.7f) + 7.f, kEditorRect.T + 100.f), T::kNone);
  editor->mShowMarker = false;
  EXPECT_EQ(editor->HitTest(X(0.7f), kEditorRect.T + 100.f), T::kNone);

  // A press on nothing does nothing.
  const std::vector<float> before(std::begin(editor->mShape), std::end(editor->mShape));
  screen.Drag(X(0.3f), Y(0.05f), X(0.6f), Y(0.5f));
  EXPECT_EQ(editor->mDragTarget, T::kNone);
  ExpectShape(before);
  EXPECT_EQ(actions, 0);
}

TEST_F(DecayEditor, DragsKeepEveryValueInItsRange)
{
  struct Case
  {
    const char* what;
    int id;
    float toX, toY; // pixels
    // Lists just the entries that should move; the others are expected to keep their defaults.
    std::vector<std::pair<int, float>> changed;
  };
  const float farLeft = kEditorRect.L - 50.f;
  const float farRight = kEditorRect.R + 50.f;
  // Limits on tangents apply to the absolute time, then the offset is stored. Far left, the end
  // tangent stops 0.01 right of the middle at 0.51, giving 0.51 - 1 = -0.49. Its level 0.41 over
  // the end level 0.01 gives 0.4.
  const Case cases[] = {
    {"in-tangent right of the middle", T::kMiddleIn, X(0.8f), Y(0.7f), {{3, -0.005f}, {4, 0.2f}}},
    {"in-tangent far left", T::kMiddleIn, farLeft, Y(0.5f), {{3, 0.01f - 0.5f}, {4, 0.f}}},
    {"out-tangent left of the middle", T::kMiddleOut, X(0.1f), Y(0.f), {{5, 0.005f}, {6, -0.5f}}},
    {"out-tangent far right", T::kMiddleOut, farRight, Y(1.f), {{5, 0.99f - 0.5f}, {6, 0.5f}}},
    {"start tangent past the middle", T::kStartTangent, X(0.9f), Y(0.f), {{7, 0.5f - 0.01f}, {8, -1.f}}},
    {"start tangent far left", T::kStartTangent, farLeft, Y(0.9f), {{7, 0.005f}, {8, -0.1f}}},
    {"end tangent far left", T::kEndTangent, farLeft, Y(0.41f), {{9, 0.5f - 0.99f}, {10, 0.4f}}},
    {"end tangent far right", T::kEndTangent, farRight, Y(0.01f), {{9, -0.005f}, {10, 0.f}}},
    {"middle point, tangents travel along", T::kMiddlePoint, farRight, Y(0.2f), {{1, 0.95f}, {2, 0.2f}}},
    {"middle point far left", T::kMiddlePoint, farLeft, kEditorRect.B + 40.f, {{1, 0.05f}, {2, 0.f}}},
    {"start point", T::kStartPoint, X(0.6f), Y(0.3f), {{0, 0.3f}}},
  };
  for (const Case& c : cases)
  {
    // Each case starts from the same shape, as a moved middle point would shift the limits of its
    // neighbours.
    editor->SetShapeNoCallback(DecayCurveControl::kDefaultShape);
    actions = 0;
    const Pt p = Where(c.id);
    screen.Drag(p.x, p.y, c.toX, c.toY);
    // The target is still set after the release; the next press replaces it.
    EXPECT_EQ(editor->mDragTarget, c.id) << c.what;
    EXPECT_EQ(actions, 2) << c.what << ": the press and the drag step";
    std::vector<float> want = kDefault;
    for (const auto& [index, value] : c.changed) want[static_cast<size_t>(index)] = value;
    SCOPED_TRACE(c.what);
    ExpectShape(want);
  }
}

TEST_F(DecayEditor, PressingAPointMovesItToThePointerAtOnce)
{
  const Pt start = Where(T::kStartPoint);
  screen.Press(start.x, start.y + 8.f);
  EXPECT_EQ(actions, 1);
  // The handle has no grab offset. Pressing 8 pixels low, still within reach, sets the level to 1
  // - 8/207, about 0.961.
  EXPECT_NEAR(editor->mShape[0], 1.f - 8.f / kPlotH, 1e-5);
  screen.Release(start.x, start.y + 8.f);
}

TEST_F(DecayEditor, EndLevelFollowsThePointersMovementNotItsPosition)
{
  const Pt end = Where(T::kEndPoint);
  screen.Press(end.x, end.y - 5.f);
  // The press is 5 pixels above the point. If the level took the pointer's position, it would jump
  // by 5/207; it must stay.
  screen.Release(end.x, end.y - 5.f);
  EXPECT_FLOAT_EQ(editor->mShape[11], 0.01f) << "a press alone leaves the end level";

  screen.Press(end.x, end.y);
  screen.DragTo(end.x - 30.f, end.y - kPlotH / 4.f);
  screen.DragTo(end.x - 60.f, end.y - kPlotH / 2.f);
  // The two steps add up: each moves a quarter of the plot height, so 0.01 + 0.25 + 0.25 = 0.51.
  // The sideways part has no effect.
  EXPECT_NEAR(editor->mShape[11], 0.51f, 1e-5);
  screen.DragTo(end.x, kEditorRect.T - 300.f);
  EXPECT_FLOAT_EQ(editor->mShape[11], 0.99f);
  // Far enough down to reach the lower limit from any level, whatever the overshoot at the top
  // was.
  screen.DragTo(end.x, kEditorRect.B + 600.f);
  EXPECT_FLOAT_EQ(editor->mShape[11], 0.01f);
  screen.Release(end.x, kEditorRect.B + 600.f);
}

TEST_F(DecayEditor, DoubleClickResetsTheWholeShapeButNotTheMarker)
{
  const float stored[12] = {0.8f, 0.3f, 0.6f, -0.05f, 0.f, 0.2f, 0.1f, 0.1f, 0.f, -0.1f, 0.f, 0.4f};
  editor->SetShapeNoCallback(stored);
  editor->mMarkerX = 0.25f;
  const Pt middle = Where(T::kMiddlePoint);
  // The pointer is on the middle point, yet the reset covers the whole shape and counts as one
  // edit.
  screen.DoubleClick(middle.x, middle.y);
  ExpectShape(kDefault);
  EXPECT_EQ(actions, 1);
  EXPECT_FLOAT_EQ(editor->mMarkerX, 0.25f);
  EXPECT_TRUE(markerValues.empty());
}

TEST_F(DecayEditor, MarkerDragRunsOnlyTheMarkerAction)
{
  editor->mMarkerX = 0.7f;
  screen.Press(X(0.7f) + 3.f, kEditorRect.T + 100.f);
  EXPECT_EQ(editor->mDragTarget, T::kMarker);
  screen.DragTo(X(0.4f), kEditorRect.T + 120.f);
  EXPECT_FLOAT_EQ(editor->mMarkerX, 0.4f);
  screen.DragTo(kEditorRect.R + 20.f, kEditorRect.T + 120.f);
  screen.Release(kEditorRect.R + 20.f, kEditorRect.T + 120.f);
  EXPECT_EQ(editor->mMarkerX, 1.f);
  // One value for the press and one for each drag step; the release adds none. The first is 0.7 +
  // 3/224, as the press already moves the marker to the pointer.
  ASSERT_EQ(markerValues.size(), 3u);
  EXPECT_NEAR(markerValues[0], 0.7f + 3.f / kEditorRect.W(), 1e-6);
  EXPECT_FLOAT_EQ(markerValues[1], 0.4f);
  EXPECT_EQ(markerValues[2], 1.f);
  EXPECT_EQ(actions, 0);
  ExpectShape(kDefault);
}

TEST_F(DecayEditor, StoredShapeIsKeptInsideThePointRangesWithoutAction)
{
  const float stored[12] = {1.5f, 0.01f, -0.2f, -0.3f, 0.4f, 0.2f, -0.5f, 0.1f, 0.3f, -0.1f, 0.05f, 1.2f};
  editor->SetShapeNoCallback(stored);
  // Points are limited but tangent offsets are not: -0.3 from a middle time of 0.05 lies left of
  // the plot and is kept as stored.
  ExpectShape({1.f, 0.05f, 0.f, -0.3f, 0.4f, 0.2f, -0.5f, 0.1f, 0.3f, -0.1f, 0.05f, 0.99f});
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(editor->IsDirty());
}

TEST_F(DecayEditor, DrawsTheEndLevelAndTheMiddlePointWhereTheShapePutsThem)
{
  const IColor middleColor = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
  screen.g.PaintAll();
  const IColor endLine(229, 174, 155, 105);
  // Sampled at time 0.3 on the height of the default end level, 0.01.
  EXPECT_TRUE(RgbNear(screen.g.GetPixel(static_cast<int>(X(0.3f)), static_cast<int>(Y(0.01f))), endLine));
  const Pt before = Where(T::kMiddlePoint);
  EXPECT_TRUE(RgbNear(screen.g.GetPixel(static_cast<int>(before.x), static_cast<int>(before.y)), middleColor));

  screen.Drag(before.x, before.y, X(0.3f), Y(0.8f));
  // Pixels change when the editor is painted, so the drag needs a new paint before they are read.
  screen.g.PaintAll();
  const Pt after = Where(T::kMiddlePoint);
  EXPECT_TRUE(RgbNear(screen.g.GetPixel(static_cast<int>(after.x), static_cast<int>(after.y)), middleColor));
  // The wider tolerance makes this check stricter: the old place must differ clearly from the
  // handle colour.
  EXPECT_FALSE(RgbNear(screen.g.GetPixel(static_cast<int>(before.x), static_cast<int>(before.y)), middleColor, 20));
}
