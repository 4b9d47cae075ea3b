/*
 * Tests the preset slots that sit between a host's live state and a set of stored records.
 * Parameter edits are mirrored into the active slot as they happen, while other state is copied
 * there by an explicit sync. Recalling a slot runs the other way and writes the record to the
 * host. The fake host logs events, applied parameters and redraws, so the tests can check order
 * and counts as well as values.
 */
#include "FakePresetHost.h"

#include "presets/PresetSlots.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A host with its slots set up the way the plug-in constructor leaves them.
struct SlotsFixture : ::testing::Test
{
  // The host is declared first because slots is built from a reference to it; members are
  // destroyed in reverse, so the host also outlives the slots.
  FakePresetHost host;
  PresetSlots slots{host};

  void SetUp() override
  {
    // The host needs this pointer for its edits to reach the slots. Each slot is captured before
    // going live, so they all start from the host's current state.
    host.slots = &slots;
    for (int n = 0; n < kPresetSlotCount; ++n) slots.CaptureToSlot(n);
    slots.SetSlotsLive(true);
  }
};

bool Contains(const std::vector<int>& list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

TEST_F(SlotsFixture, EditsFollowTheActiveSlotAcrossSwitches)
{
  slots.SetActiveSlot(1);
  host.EditParam(30, 3.0);
  host.live.ampMode[3] = 2;
  // ampMode is not a parameter and was changed directly in the live state, so the sync has to copy
  // it into slot 1 before the switch.
  slots.SyncActiveSlotNonParamState();

  slots.SetActiveSlot(0);
  EXPECT_EQ(host.params[30], host.ranges[30].defaultValue);
  EXPECT_EQ(host.live.ampMode[3], 0);

  slots.SetActiveSlot(1);
  EXPECT_EQ(host.params[30], 3.0);
  EXPECT_EQ(host.live.ampMode[3], 2);
  EXPECT_EQ(slots.Slot(0).params[30], host.ranges[30].defaultValue);
  // One redraw for each of the three SetActiveSlot calls.
  EXPECT_EQ(host.slotButtonRedraws, 3);
}

TEST_F(SlotsFixture, SetupParametersAreNeitherCapturedNorApplied)
{
  host.params[402] = 450.0;
  slots.CaptureToSlot(2);
  EXPECT_EQ(slots.Slot(2).params[402], ZentarilPreset().params[402]);

  // Slot 2 now holds 3.0 for a setup parameter while the host is set to 1.0; after the recall the
  // host must still have 1.0.
  slots.Slot(2).params[405] = 3.0;
  host.EditParam(405, 1.0);
  EXPECT_EQ(slots.Slot(0).params[405], ZentarilPreset().params[405]) << "the mirror skips setup parameters";
  host.appliedParams.clear();
  slots.SetActiveSlot(2);
  for (int i = kPresetSetupFirst; i <= kPresetSetupLast; ++i) EXPECT_FALSE(Contains(host.appliedParams, i)) << i;
  // The setup range covers ten parameters, so a recall applies the full number less ten.
  EXPECT_EQ(host.appliedParams.size(), static_cast<size_t>(kPresetNumParams - 10));
  EXPECT_EQ(host.params[405], 1.0);
  EXPECT_EQ(host.params[402], 450.0);
}

TEST_F(SlotsFixture, RecallNormalisesFlagsAndPageViewsAndWritesNothingBack)
{
  ZentarilPreset& record = slots.Slot(1);
  record.showTable[2] = 7;
  record.cosineMod[4] = 5;
  record.oscStripMute[0] = 9;
  record.params[100] = 1e9; // clamped by the parameter
  // The record keeps its out-of-range values after a recall: parameter 100 stays at 1e9 in the
  // slot although the host clamps it to its maximum. The copy is compared byte for byte below.
  const ZentarilPreset before = record;

  slots.SetActiveSlot(1);
  // Invalid values are handled by kind: a page view of 7 falls back to page 0, while flags such as
  // 5 and 9 count as set and become 1.
  EXPECT_EQ(host.live.showTable[2], 0);
  EXPECT_EQ(host.live.cosineMod[4], 1);
  EXPECT_EQ(host.cosineEngineValue[4], 1.0);
  EXPECT_EQ(host.live.oscStripMute[0], 1);
  EXPECT_EQ(host.params[100], host.ranges[100].maxValue);
  // The dispatch mirrored nothing while the record was applied.
  EXPECT_EQ(std::memcmp(&slots.Slot(1), &before, sizeof before), 0);
  EXPECT_TRUE(slots.SlotsLive());
}

TEST_F(SlotsFixture, RecallOrderAndStackedTables)
{
  ZentarilPreset& record = slots.Slot(2);
  record.spaceStackCount[3] = 3;
  record.spaceStackCount[5] = 1;
  for (int i = 0; i < 3; ++i) std::memcpy(record.spaceStack[3][i], TestKey(i).data(), kSpaceKeyImageSize);
  host.events.clear();
  slots.RecallSlot(2);

  // Guards the fixed positions read below, two from the front and two from the back.
  ASSERT_GE(host.events.size(), 4u);
  EXPECT_EQ(host.events[0], "nonparam");
  EXPECT_EQ(host.events[1], "stacks");
  const auto last = host.events.end();
  EXPECT_EQ(*(last - 2), "request 3") << "the averaged table once, after every parameter";
  EXPECT_EQ(*(last - 1), "flush");
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "request 3"), 1);
  ASSERT_EQ(host.stacks[3].size(), 3u);
  EXPECT_EQ(host.stacks[3][2], TestKey(2));
}

TEST_F(SlotsFixture, CaptureLimitsStacksAndFillsDefaultKeys)
{
  // Nine keys are pushed but a record holds eight per oscillator, so the ninth is dropped and the
  // last entry kept is TestKey(7), whose year reads 1907.
  for (int i = 0; i < 9; ++i) host.stacks[1].push_back(TestKey(i));
  host.stacks[2].push_back(TestKey(40));
  slots.SyncActiveSlotNonParamState();
  const ZentarilPreset& record = slots.Slot(0);
  EXPECT_EQ(record.spaceStackCount[1], 8);
  EXPECT_EQ(SpaceKeyImageGet(record.spaceStack[1][7], SpaceKeyField::year), 1907);
  EXPECT_EQ(record.spaceStackCount[2], 1);
  // Entries past the count must hold the default key and not leftover bytes, so that equal stacks
  // give equal records.
  uint8_t defaultKey[kSpaceKeyImageSize];
  SpaceKeyImageSetDefault(defaultKey);
  EXPECT_EQ(std::memcmp(record.spaceStack[2][1], defaultKey, kSpaceKeyImageSize), 0);
}

TEST_F(SlotsFixture, SyncOnlyWhileLive)
{
  slots.SetSlotsLive(false);
  host.live.userCC[0] = 42;
  // While the slots are not live a sync must change nothing, which keeps half-loaded host state
  // out of the active record.
  slots.SyncActiveSlotNonParamState();
  EXPECT_NE(slots.Slot(0).userCC[0], 42);
  slots.SetSlotsLive(true);
  slots.SyncActiveSlotNonParamState();
  EXPECT_EQ(slots.Slot(0).userCC[0], 42);
}

TEST_F(SlotsFixture, CopyAndPaste)
{
  slots.PasteClipboardToSlot(1); // before any copy: nothing
  EXPECT_EQ(host.appliedParams.size(), 0u);

  host.EditParam(50, 7.0);
  slots.CopySlotToClipboard(0);
  // Editing after the copy shows that the clipboard is a snapshot: the pastes below must bring
  // 7.0, not the 8.0 that slot 0 holds by now.
  host.EditParam(50, 8.0);

  // Into a slot that is not active: stored, nothing applied or redrawn.
  slots.PasteClipboardToSlot(2);
  EXPECT_EQ(slots.Slot(2).params[50], 7.0);
  EXPECT_TRUE(host.appliedParams.empty());
  EXPECT_EQ(host.params[50], 8.0);
  EXPECT_EQ(host.slotButtonRedraws, 0);

  // Into the active slot: live at once.
  slots.PasteClipboardToSlot(0);
  EXPECT_EQ(host.params[50], 7.0);
  // The paste changes the contents of the active slot, not which slot is active, so the buttons
  // need no redraw.
  EXPECT_EQ(host.slotButtonRedraws, 0);
}

TEST_F(SlotsFixture, IndicesOutsideTheSlotsDoNothing)
{
  // The valid indices are 0 to 2, so -1 and 3 are the nearest ones outside at either end.
  for (const int n : {-1, 3, 1000})
  {
    slots.SetActiveSlot(n);
    slots.RecallSlot(n);
    slots.CopySlotToClipboard(n);
    slots.PasteClipboardToSlot(n);
    slots.CaptureToSlot(n);
  }
  EXPECT_EQ(slots.ActiveSlot(), 0);
  // Copying from an invalid index must not mark the clipboard as filled, or a later paste would
  // store contents that were never copied.
  EXPECT_FALSE(slots.SlotClipboardFilled());
  EXPECT_TRUE(host.events.empty());
}

TEST(SlotClipboard, BelongsToOneInstance)
{
  FakePresetHost hostA, hostB;
  PresetSlots slotsA(hostA), slotsB(hostB);
  slotsA.CopySlotToClipboard(0);
  // If the clipboard were shared between instances, this paste would find slotsA's copy and raise
  // events on hostB.
  slotsB.PasteClipboardToSlot(0);
  EXPECT_FALSE(slotsB.SlotClipboardFilled());
  EXPECT_TRUE(hostB.events.empty());
}

TEST_F(SlotsFixture, AudioThreadMirrorAndTaskThreadCopiesOverlap)
{
  // The dispatch mirrors from the audio thread while the task thread copies, pastes
  // and captures slots; under TSan this shows the two never race.
  std::atomic<bool> stop{false};
  // Slot 0 is active, so this loop keeps writing to the very record that the main thread copies
  // and captures below.
  std::thread audio([this, &stop] {
    double value = 0.0;
    while (!stop.load()) slots.MirrorParam(40, value += 1.0);
  });
  for (int round = 0; round < 200; ++round)
  {
    slots.CopySlotToClipboard(0);
    slots.PasteClipboardToSlot(1);
    slots.CaptureToSlot(0);
    slots.SyncActiveSlotNonParamState();
    ZentarilPreset copy;
    slots.CopySlot(0, copy);
    // The value may come from a capture or from the mirror, depending on timing, so no exact
    // number can be expected.
    EXPECT_TRUE(std::isfinite(copy.params[40]));
  }
  // The flag must be set before join, since the audio loop ends on nothing else and join would
  // wait forever.
  stop = true;
  audio.join();
}
