/*
 * Drives the keyboard scaling control of one oscillator with pointer events and checks what
 * reaches a real plug-in instance. A press either grabs a curve handle or the break line, which
 * edits the live handle record, or plays a key on the strip, which queues a note. Curve edits are
 * checked in the record, in the gain table and in the active slot; notes are checked through
 * HeldKeys, which first drains the queue.
 */
#include <algorithm>
#include <iterator>
#include <vector>

#include "editor/controls/KlsEditor.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/drawn/DrawnFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace drawntest;

namespace
{
// The page's rectangle: position x at 36 + 728 x, level y at 448 - 224 y; the strip
// covers 420..448 and key k starts at 36 + 5.6875 k.
const IRECT kBounds(36, 224, 764, 448);
float X(float x) { return 36.f + 728.f * x; }
float Y(float y) { return 448.f - 224.f * y; }
// Aims at the middle of a key, clear of its edges: key 40 spans 263.5 to 269.1875 and this gives
// about 266.3.
float KeyX(int key) { return 36.f + 5.6875f * (static_cast<float>(key) + 0.5f); }
constexpr float kStripY = 440.f;
constexpr int kOsc = 2;

class KlsEditor : public ::testing::Test
{
protected:
  KlsEditor() : editor(new KeyboardScalingControl(kBounds, kOsc, &*plug))
  {
    Load(KeyboardScalingControl::kFlatHandles);
  }

  float* Handles() { return ZentarilTestAccess::Live(*plug).oscKlsHandles[kOsc]; }
  // Writes the live record only. The gain table and the slot keep their former contents until an
  // edit or an explicit rebuild.
  void Load(const float (&h)[kKlsRecordSize]) { std::copy(std::begin(h), std::end(h), Handles()); }
  void ExpectHandles(const float (&want)[kKlsRecordSize])
  {
    for (int i = 0; i < kKlsRecordSize; ++i) EXPECT_NEAR(Handles()[i], want[i], 1e-5f) << "index " << i;
  }
  // The gains follow the record through the engine's own builder, and the active slot keeps it.
  void ExpectTablesFollowTheRecord()
  {
    double gains[kKlsKeys];
    BuildKlsLut(ZentarilTestAccess::Live(*plug).oscKlsHandles[kOsc], gains);
    for (int k = 0; k < kKlsKeys; ++k) ASSERT_DOUBLE_EQ(plug.Tables().klsGain[kOsc][k], gains[k]) << "key " << k;
    const float* stored = plug->Slots().Slot(plug->ActiveSlot()).oscKlsHandles[kOsc];
    for (int i = 0; i < kKlsRecordSize; ++i) EXPECT_EQ(stored[i], Handles()[i]) << "index " << i;
  }
  // The editor's queued notes, played the way the start of a block plays them.
  std::vector<int> HeldKeys()
  {
    // Notes sent by the control show up in the held counts only after this call, so each HeldKeys
    // sees the events sent up to then.
    plug->ProcessQueuedMidiFromUI();
    std::vector<int> held;
    for (int k = 0; k < kKlsKeys; ++k)
      if (ZentarilTestAccess::Dsp(*plug).monoKeys.HeldCount(k) != 0) held.push_back(k);
    return held;
  }

  ZentarilInstance plug;
  OffscreenEditor<KeyboardScalingControl> editor;
};
} // namespace

TEST_F(KlsEditor, PressPicksAHandleTheBreakLineOrAKey)
{
  struct Case
  {
    const char* what;
    float x, y;
    int target, note;
  };
  // The offsets probe how far each target reaches. The break line at x 400 is taken 8 pixels away
  // but not 9: there x is 409, and (409 - 36) / 5.6875 is about 65.6, which plays key 65.
  const Case cases[] = {
    {"left end", X(0.f) + 3.f, Y(0.5f), KeyboardScalingControl::kLeftEnd, -1},
    {"right end", X(1.f) - 3.f, Y(0.5f) + 5.f, KeyboardScalingControl::kRightEnd, -1},
    {"left second control point", X(0.35f) + 6.f, Y(0.5f) - 6.f, KeyboardScalingControl::kLeftSecond, -1},
    {"right first control point", X(0.65f), Y(0.5f) + 11.f, KeyboardScalingControl::kRightFirst, -1},
    {"break line 8 pixels to the right on the strip", X(0.5f) + 8.f, kStripY, KeyboardScalingControl::kBreak, -1},
    {"break line 8 pixels to the left near the top", X(0.5f) - 8.f, 226.f, KeyboardScalingControl::kBreak, -1},
    {"9 pixels away on the strip plays a key", X(0.5f) + 9.f, kStripY, KeyboardScalingControl::kNone, 65},
    {"the strip's last key", 763.5f, kStripY, KeyboardScalingControl::kNone, 127},
    {"above the strip, away from everything", X(0.8f), Y(0.8f), KeyboardScalingControl::kNone, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Load(KeyboardScalingControl::kFlatHandles);
    editor.Press(c.x, c.y);
    EXPECT_EQ(editor.c->mDragTarget, c.target);
    EXPECT_EQ(editor.c->mHeldNote, c.note);
    const std::vector<int> held = HeldKeys();
    EXPECT_EQ(held, c.note >= 0 ? std::vector<int>{c.note} : std::vector<int>{});
    editor.Release();
    EXPECT_TRUE(HeldKeys().empty());
  }
}

TEST_F(KlsEditor, CoincidentHandlesGoToTheLaterOne)
{
  float h[kKlsRecordSize];
  std::copy(std::begin(KeyboardScalingControl::kFlatHandles), std::end(KeyboardScalingControl::kFlatHandles), h);
  h[3] = h[5] = 0.3f; // both left control points at (0.3, 0.7)
  h[4] = h[6] = 0.7f;
  Load(h);
  editor.Press(X(0.3f), Y(0.7f));
  // The press is at distance zero from both points, so only the tie rule decides, and the point
  // stored at indices 5 and 6 wins over the one at 3 and 4.
  EXPECT_EQ(editor.c->mDragTarget, KeyboardScalingControl::kLeftSecond);
  editor.Release();
}

TEST_F(KlsEditor, SlidingAlongTheStripPlaysEachKeyEntered)
{
  editor.Press(KeyX(40), kStripY);
  EXPECT_EQ(HeldKeys(), std::vector<int>{40});
  editor.DragTo(KeyX(40) + 2.f, kStripY); // same key: nothing new
  // Entering a new key releases the one before, so only 42 is held although 40 was never released
  // by hand.
  editor.DragTo(KeyX(42), kStripY);
  EXPECT_EQ(HeldKeys(), std::vector<int>{42});
  editor.DragTo(KeyX(44), 300.f); // above the strip still follows the key under the pointer
  EXPECT_EQ(HeldKeys(), std::vector<int>{44});
  // x 790 lies beyond the right edge at 764, where there is no key to change to.
  editor.DragTo(790.f, kStripY); // off the side: the last key keeps sounding
  EXPECT_EQ(HeldKeys(), std::vector<int>{44});
  ExpectHandles(KeyboardScalingControl::kFlatHandles); // playing edits nothing
  editor.Release();
  EXPECT_TRUE(HeldKeys().empty());
}

TEST_F(KlsEditor, BreakDragCarriesTheInnerControlPointsAndPushesTheOuterOnes)
{
  editor.Press(X(0.5f), Y(0.5f));
  editor.DragTo(X(0.7f), Y(0.5f));
  // The break moved by 0.2, and the inner points at indices 5 and 7 moved with it, from 0.35 to
  // 0.55 and from 0.65 to 0.85. The outer points at 3 and 9 stay while they are still on their own
  // side.
  ExpectHandles({0.7f, 0.5f, 0.5f, 0.2f, 0.5f, 0.55f, 0.5f, 0.85f, 0.5f, 0.8f, 0.5f});
  editor.DragTo(X(0.9f), Y(0.3f));
  // The right inner point would reach 1.05 and stops at 1, and the right outer point is pushed
  // from 0.8 to 0.9. The pointer's new height changes no level.
  ExpectHandles({0.9f, 0.5f, 0.5f, 0.2f, 0.5f, 0.75f, 0.5f, 1.f, 0.5f, 0.9f, 0.5f});
  editor.DragTo(X(1.f) + 20.f, Y(0.3f));
  // The break itself stops at 0.98, short of the right edge, and that is where the next step
  // starts from.
  EXPECT_NEAR(Handles()[0], 0.98f, 1e-6f);
  // This step moves the break by -0.88. The right inner point goes from its clamped 1 to 0.12, so
  // the distance lost at the edge is not given back, and the right outer point stays at 0.98,
  // where it was pushed.
  editor.DragTo(X(0.1f), Y(0.3f));
  // Back past both left control points: the inner one is clamped at 0, the outer one is pushed.
  ExpectHandles({0.1f, 0.5f, 0.5f, 0.1f, 0.5f, 0.f, 0.5f, 0.12f, 0.5f, 0.98f, 0.5f});
  editor.Release();
  ExpectTablesFollowTheRecord();
}

TEST_F(KlsEditor, HandleDragsKeepLevelsInRangeAndPointsOnTheirSide)
{
  struct Case
  {
    const char* what;
    float startL1Y; // level of the left first control point before the drag
    float pressX, pressY, toX, toY;
    // Pairs of record index and expected value. Indices not listed must keep their starting value,
    // so an unwanted side effect fails too.
    std::initializer_list<std::pair<int, float>> changed;
  };
  // An end carries the level of its outer control point by the same amount: raising the left end
  // from 0.5 to 0.8 takes a level of 0.5 to 0.8, while 0.9 would become 1.2 and is held at 1.
  const Case cases[] = {
    {"left end raises its outer control point", 0.5f, 0.f, 0.5f, 0.f, 0.8f, {{1, 0.8f}, {4, 0.8f}}},
    {"left end, outer control point stops at 1", 0.9f, 0.f, 0.5f, 0.f, 0.8f, {{1, 0.8f}, {4, 1.f}}},
    {"right end lowers its outer control point", 0.5f, 1.f, 0.5f, 1.f, 0.1f, {{2, 0.1f}, {10, 0.1f}}},
    {"left first control point stays left of the break", 0.5f, 0.2f, 0.5f, 0.7f, 0.9f, {{3, 0.5f}, {4, 0.9f}}},
    {"right second control point stays right of the break", 0.5f, 0.8f, 0.5f, 0.2f, 0.1f, {{9, 0.5f}, {10, 0.1f}}},
    {"levels stop at the edges", 0.5f, 0.65f, 0.5f, 0.7f, 1.5f, {{7, 0.7f}, {8, 1.f}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    float start[kKlsRecordSize];
    std::copy(std::begin(KeyboardScalingControl::kFlatHandles), std::end(KeyboardScalingControl::kFlatHandles), start);
    start[4] = c.startL1Y;
    Load(start);
    float want[kKlsRecordSize];
    std::copy(std::begin(start), std::end(start), want);
    for (const auto& [index, value] : c.changed) want[index] = value;
    // The ends lie on the rectangle's left and right edges, so those presses are moved 2 pixels
    // inwards.
    editor.Drag(X(c.pressX) + (c.pressX == 0.f ? 2.f : 0.f) - (c.pressX == 1.f ? 2.f : 0.f), Y(c.pressY), X(c.toX),
                Y(c.toY));
    ExpectHandles(want);
    ExpectTablesFollowTheRecord();
  }
}

TEST_F(KlsEditor, DoubleClickFlattensTheCurveAfterItsFirstClickPlayed)
{
  Load({0.3f, 0.9f, 0.1f, 0.1f, 0.2f, 0.25f, 0.8f, 0.4f, 0.3f, 0.9f, 0.6f});
  // Load leaves the gains alone, so they are brought to the loaded curve here. The check for 1.0
  // at the end then shows that the double click recomputed them.
  plug->RebuildOscKlsLut(kOsc);
  editor.Press(KeyX(100), kStripY);
  EXPECT_EQ(HeldKeys(), std::vector<int>{100});
  editor.Release();
  // Sent after a full press and release, the order in which a double click follows its first
  // click, so a note left over from that click would show in HeldKeys.
  EXPECT_TRUE(editor.g.OnMouseDblClick(KeyX(100), kStripY, kLeft));
  editor.Release();
  EXPECT_TRUE(HeldKeys().empty());
  ExpectHandles(KeyboardScalingControl::kFlatHandles);
  ExpectTablesFollowTheRecord();
  // A curve at level 0.5 throughout stands for a gain of 1 on every key.
  for (int k = 0; k < kKlsKeys; ++k) EXPECT_NEAR(plug.Tables().klsGain[kOsc][k], 1.0, 1e-9) << "key " << k;
}

TEST_F(KlsEditor, HeldKeysLightOnTheStrip)
{
  // IColor takes alpha first, then red, green and blue. Keys 60 and 62 are white keys and 61 is
  // the black key between them, so a highlight that spilled onto a neighbour would fail.
  const IColor white(255, 58, 58, 62), black(255, 30, 30, 34), held(252, 191, 155, 63);
  plug.NoteOn(60);
  editor.g.PaintAll();
  EXPECT_TRUE(PixelIs(editor.g, KeyX(60), kStripY, held));
  EXPECT_TRUE(PixelIs(editor.g, KeyX(61), kStripY, black));
  EXPECT_TRUE(PixelIs(editor.g, KeyX(62), kStripY, white));
  plug.NoteOff(60);
  editor.g.PaintAll();
  EXPECT_TRUE(PixelIs(editor.g, KeyX(60), kStripY, white));
}
