/*
 * Follows an edit from a mouse gesture to the oscillator's wave frames in a real plug-in instance.
 * Each test sets the wave mode, waits for a first frame set, edits the live record through a
 * control whose store function comes from the page, and waits for a different set. That set must
 * equal, value for value, what the engine's builder makes from the edited record, and the active
 * slot must hold the same record.
 */
#include <chrono>
#include <thread>
#include <vector>

#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/TableBuilder.h"
#include "editor/controls/TableBuilderActions.h"
#include "engine/WaveFrames.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/drawn/DrawnFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// An edit in the table and morph editors, through the page's wave-edit action, ends
// in the frames the engine's own builders make from the edited record, and in the
// active slot.

using namespace drawntest;

namespace
{
constexpr int kOsc = 4;

// Idle ticks until the oscillator's frames differ from `before`, or a generous limit.
const FrameSample* PumpUntilReplaced(ZentarilInstance& plug, const FrameSample* before)
{
  // New frames appear some idle ticks after the request, so the loop keeps ticking: 400 rounds
  // with 5 ms of sleep allow at least 2 seconds. A replacement is recognised by its address, not
  // by its contents.
  for (int tick = 0; tick < 400; ++tick)
  {
    plug.Idle();
    const FrameSample* now = plug.Shared().morphFrames[kOsc].load();
    if (now && now != before) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

void ExpectSameFrames(const FrameSample* got, const std::vector<FrameSample>& want)
{
  // A fatal assertion leaves only this helper; the calling test goes on. It also covers a timeout,
  // which arrives here as null.
  ASSERT_NE(got, nullptr);
  // Compared exactly, and stopped at the first difference, so a wrong set gives one failure and
  // not one for each value.
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i])
    {
      ADD_FAILURE() << "frames differ at " << i << ": " << got[i] << " vs " << want[i];
      return;
    }
}
} // namespace

TEST(WaveEdit, TableDragRebakesTheFramesFromTheEditedHandles)
{
  ZentarilInstance plug;
  plug.Set(OscParam(kOsc, kOscWaveMode), 1); // "Table"
  // The first set has to exist before the edit, or the later wait could accept frames baked from
  // the unedited record.
  const FrameSample* first = PumpUntilReplaced(plug, nullptr);
  ASSERT_NE(first, nullptr);

  // Declared after plug, so the control that points into the plug-in's record is destroyed before
  // it.
  OffscreenEditor<TableBuilderControl> editor(
    new TableBuilderControl(IRECT(208, 224, 592, 448), &ZentarilTestAccess::Live(*plug).oscTableHandles[kOsc],
                            MakeOscTableStoreFunc(*plug, kOsc)));
  const float peakX = 208.f + 384.f * ZentarilTestAccess::Live(*plug).oscTableHandles[kOsc][0];
  const float peakY = 448.f - 112.f * (ZentarilTestAccess::Live(*plug).oscTableHandles[kOsc][1] + 1.f);
  // Pressed 2 pixels below the peak, because a peak at level 1 lies right on the top edge at y
  // 224. The drag moves 40 pixels left, about 0.1 of the cycle.
  editor.Drag(peakX, peakY + 2.f, peakX - 40.f, peakY + 60.f);

  // Built only after the drag, since the live handles now hold the edited values.
  std::vector<FrameSample> want(kMorphFrameSetValues);
  BuildMorphFramesTable(want.data(), ZentarilTestAccess::Live(*plug).oscTableHandles[kOsc]);
  ExpectSameFrames(PumpUntilReplaced(plug, first), want);
  const float* stored = plug->Slots().Slot(plug->ActiveSlot()).oscTableHandles[kOsc];
  for (int i = 0; i < kTableRecordSize; ++i)
    EXPECT_EQ(stored[i], ZentarilTestAccess::Live(*plug).oscTableHandles[kOsc][i]) << i;
}

TEST(WaveEdit, MorphShapeChoiceRebakesTheFramesFromBothShapes)
{
  ZentarilInstance plug;
  plug.Set(OscParam(kOsc, kOscWaveMode), 2); // "Morph"
  const FrameSample* first = PumpUntilReplaced(plug, nullptr);
  ASSERT_NE(first, nullptr);

  OffscreenEditor<MorphTableControl> editor(new MorphTableControl(IRECT(406, 224, 764, 448),
                                                                  &ZentarilTestAccess::Live(*plug).morphLast[kOsc],
                                                                  MakeOscMorphStoreFunc(*plug, kOsc, false), "0", 5.f));
  editor.Press(500, 300, kRight);
  editor.Release();
  // Item 2 is "Pulse", whose vertex 3 sits at 0.15. The check below confirms that the choice
  // reached the record before the wait for frames begins.
  const IRECT pulse = editor.g.GetPopupMenuControl()->GetItemRect(0, 2);
  editor.Press(pulse.MW(), pulse.MH());
  editor.Release();
  ASSERT_FLOAT_EQ(ZentarilTestAccess::Live(*plug).morphLast[kOsc][3], 0.15f);

  std::vector<FrameSample> want(kMorphFrameSetValues);
  // Only the last shape was edited, but the frames depend on both shapes, so the untouched first
  // one goes in as well.
  BuildMorphFramesMorph(want.data(), ZentarilTestAccess::Live(*plug).morphFirst[kOsc],
                        ZentarilTestAccess::Live(*plug).morphLast[kOsc]);
  ExpectSameFrames(PumpUntilReplaced(plug, first), want);
  const float* stored = plug->Slots().Slot(plug->ActiveSlot()).morphLast[kOsc];
  for (int i = 0; i < kMorphRecordSize; ++i)
    EXPECT_EQ(stored[i], ZentarilTestAccess::Live(*plug).morphLast[kOsc][i]) << i;
}
