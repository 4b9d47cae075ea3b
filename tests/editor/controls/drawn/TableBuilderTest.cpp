/*
 * Drives the table control over a local record of 21 values: peak time and level, zero crossing
 * time, trough time and level, then eight tangent points as pairs of time and level. Each edit
 * passes through a store callback back into the array the control reads, and an action callback
 * counts the reports. Drags check the limits on anchors and the tangents that move with them; a
 * double click brings back the default cycle, and one painted frame is checked for its colours.
 */
#include <algorithm>
#include <iterator>

#include "editor/controls/TableBuilder.h"
#include "tests/editor/controls/drawn/DrawnFixture.h"

using namespace drawntest;

namespace
{
// The page's rectangle: a time x sits at 208 + 384 x, a value v at 448 - 112 (v + 1).
const IRECT kBounds(208, 224, 592, 448);
float X(float x) { return 208.f + 384.f * x; }
float Y(float v) { return 448.f - 112.f * (v + 1.f); }

class TableBuilder : public ::testing::Test
{
protected:
  TableBuilder()
    : editor(new TableBuilderControl(kBounds, &table, [this](const TableHandles& edited) {
        // Copies the edit back into the array behind the control's pointer, so the drag step after
        // a press starts from the point as the press left it.
        std::copy(std::begin(edited), std::end(edited), std::begin(table));
      }))
  {
    std::copy(std::begin(TableBuilderControl::kDefaultHandles), std::end(TableBuilderControl::kDefaultHandles),
              std::begin(table));
    editor.c->SetActionFunction([this](IControl* caller) {
      EXPECT_EQ(caller, editor.c);
      ++actions;
    });
  }

  void ExpectTable(const float (&want)[kTableRecordSize])
  {
    for (int i = 0; i < kTableRecordSize; ++i) EXPECT_NEAR(table[i], want[i], 1e-4f) << "index " << i;
  }

  TableHandles table = {};
  OffscreenEditor<TableBuilderControl> editor;
  int actions = 0;
};
} // namespace

TEST_F(TableBuilder, AnchorDragsKeepTheAnchorsInOrderAndCarryTheirTangents)
{
  struct Case
  {
    const char* what;
    float pressX, pressV; // where the point is
    float toX, toV;       // where the pointer goes
    // Indices that change, and their values afterwards.
    std::initializer_list<std::pair<int, float>> changed;
  };
  // An anchor takes its tangents along by the distance it really moved. The peak going from 0.25
  // to 0.3 shifts the times at 7 and 9 by 0.05, and its level falling from 1 to 0 lowers 8 and 10
  // by 1. The crossing sent to 0.9 stops at 0.749, so its tangents move by 0.249 and not by 0.4.
  const Case cases[] = {
    {"peak below the zero line stops at 0",
     0.25f,
     1.f,
     0.3f,
     -0.5f,
     {{0, 0.3f}, {1, 0.f}, {7, 0.2167f}, {8, 0.f}, {9, 0.3833f}, {10, 0.f}}},
    {"crossing past the trough stops 0.001 before it, tangents follow in time only",
     0.5f,
     0.f,
     0.9f,
     0.5f,
     {{2, 0.749f}, {11, 0.4167f + 0.249f}, {13, 0.5833f + 0.249f}}},
    {"crossing cannot pass the peak either",
     0.5f,
     0.f,
     0.1f,
     0.f,
     {{2, 0.251f}, {11, 0.4167f - 0.249f}, {13, 0.5833f - 0.249f}}},
    {"trough to the right edge stops at 0.999 and above the zero line at 0",
     0.75f,
     -0.99f,
     1.2f,
     0.5f,
     {{3, 0.999f}, {4, 0.f}, {15, 0.6667f + 0.249f}, {16, 0.f}, {17, 0.8333f + 0.249f}, {18, 0.f}}},
    {"a tangent stays inside the cycle", 0.0833f, 0.524f, -0.2f, 0.9f, {{5, 0.f}, {6, 0.9f}}},
    {"a tangent may cross its anchor", 0.9167f, -0.524f, 0.5f, -0.25f, {{19, 0.5f}, {20, -0.25f}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case starts from the default table, because the drag before it has changed the shared
    // one.
    std::copy(std::begin(TableBuilderControl::kDefaultHandles), std::end(TableBuilderControl::kDefaultHandles),
              std::begin(table));
    float want[kTableRecordSize];
    std::copy(std::begin(table), std::end(table), want);
    // Indices not listed keep their defaults in the expected table, so a point that moves without
    // reason fails the case.
    for (const auto& [index, value] : c.changed) want[index] = value;
    actions = 0;
    editor.Drag(X(c.pressX), Y(c.pressV), X(c.toX), Y(c.toV));
    ExpectTable(want);
    EXPECT_EQ(actions, 2); // the press jumps the point to the pointer, then the drag step
    EXPECT_EQ(editor.c->mDragTarget, TableBuilderControl::kNoTarget);
  }
}

TEST_F(TableBuilder, TangentLyingOnAnAnchorIsGrabbedFirst)
{
  table[7] = table[0]; // tangent 1 onto the peak
  table[8] = table[1];
  editor.Drag(X(0.25f), Y(1.f), X(0.2f), Y(0.5f));
  EXPECT_NEAR(table[7], 0.2f, 1e-4f);
  EXPECT_NEAR(table[8], 0.5f, 1e-4f);
  // These two checks settle the matter. Had the peak been grabbed, it would have carried the
  // tangent to the same 0.2 and 0.5, and only its own values would differ.
  EXPECT_FLOAT_EQ(table[0], 0.25f);
  EXPECT_FLOAT_EQ(table[1], 1.f);
}

TEST_F(TableBuilder, PressOnNothingChangesNothing)
{
  editor.Press(X(0.6f), Y(0.7f));
  EXPECT_EQ(editor.c->mDragTarget, TableBuilderControl::kNoTarget);
  // With no target taken at the press, the drag must not pick one up on its way.
  editor.DragTo(X(0.3f), Y(-0.7f));
  editor.Release();
  ExpectTable(TableBuilderControl::kDefaultHandles);
  EXPECT_EQ(actions, 0);
}

TEST_F(TableBuilder, DoubleClickRestoresTheSineLikeCycle)
{
  editor.Drag(X(0.25f), Y(1.f), X(0.1f), Y(0.2f));
  editor.Drag(X(0.0833f), Y(0.524f), X(0.5f), Y(-1.f));
  // Clears the reports of the two drags, so the count below belongs to the double click alone.
  actions = 0;
  EXPECT_TRUE(editor.g.OnMouseDblClick(X(0.25f), Y(0.2f), kLeft));
  // Written out as numbers instead of taken from kDefaultHandles, so a change to the defaults
  // themselves fails here.
  const float want[kTableRecordSize] = {0.25f,   1.f,     0.5f,    0.75f,   -1.f,    0.0833f, 0.524f,
                                        0.1667f, 1.f,     0.3333f, 1.f,     0.4167f, 0.524f,  0.5833f,
                                        -0.524f, 0.6667f, -1.f,    0.8333f, -1.f,    0.9167f, -0.524f};
  ExpectTable(want);
  EXPECT_EQ(actions, 1);
}

TEST_F(TableBuilder, DrawsBackgroundAnchorsAndHandles)
{
  editor.g.PaintAll();
  const IColor background(255, 33, 24, 28);
  EXPECT_TRUE(PixelIs(editor.g, X(0.6f), Y(0.7f), background));
  // The peak is on the top edge and the trough on the bottom edge, so both are sampled 3 pixels
  // inwards.
  EXPECT_TRUE(PixelIs(editor.g, X(0.25f), Y(1.f) + 3.f, IColor(255, 195, 163, 81)));   // peak, gold
  EXPECT_TRUE(PixelIs(editor.g, X(0.5f), Y(0.f), COLOR_LIGHT_GRAY));                   // zero crossing
  EXPECT_TRUE(PixelIs(editor.g, X(0.75f), Y(-1.f) - 3.f, IColor(255, 121, 146, 210))); // trough, blue
}
