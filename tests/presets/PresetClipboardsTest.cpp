/*
 * Checks that one oscillator, or the speed envelope, can be copied from one preset host and pasted
 * into another or back into the same one. A copy reads the host behind the given slots into a
 * clipboard shared by the whole process, and a paste writes it to the host behind its own slots,
 * so the fixture clears the clipboards before and after each test. The checks then read the fake
 * host's parameters, live record, stacks and event list to see which values travelled and which
 * stayed.
 */
#include "FakePresetHost.h"

#include "presets/PresetClipboards.h"
#include "presets/ZentarilParamIds.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// The tests count rows and columns from 0 while the parameter lookup counts from 1, so Am(0, 0)
// asks for AmpMatrixParam(1, 1).
int Am(int row, int column) { return AmpMatrixParam(row + 1, column + 1); }
int Pm(int row, int column) { return PhaseMatrixParam(row + 1, column + 1); }

// Two instances of one process, each with live slots.
struct TwoInstances : ::testing::Test
{
  // The slots are built from the hosts, so the hosts must be declared first.
  FakePresetHost hostA, hostB;
  PresetSlots slotsA{hostA}, slotsB{hostB};

  void SetUp() override
  {
    // The clipboards outlive a test, so a copy left by an earlier one would give the
    // empty-clipboard checks something to paste.
    ClearZentarilClipboards();
    hostA.slots = &slotsA;
    hostB.slots = &slotsB;
    slotsA.SetSlotsLive(true);
    slotsB.SetSlotsLive(true);
  }
  void TearDown() override { ClearZentarilClipboards(); }

  // Distinct values in every cell of both matrices, per host.
  static void FillMatrices(FakePresetHost& host, double base)
  {
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
      {
        // With base 10 cell (1, 4) holds 21 and with base 50 it holds 61, so a value tells both
        // its cell and its host. Phase cells take the negative, so a mix-up of the two matrices
        // shows as well.
        host.params[Am(r, c)] = base + r * 7 + c;
        host.params[Pm(r, c)] = -(base + r * 7 + c);
        host.live.phaseScale[7 * r + c] = static_cast<uint8_t>(base + r * 7 + c);
      }
    // The modes have a seventh row, unlike the matrices above. The largest value, 50 + 50 + 48 =
    // 148 for base 50, still fits in a byte.
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) host.live.ampMode[7 * r + c] = static_cast<uint8_t>(base + 50 + r * 7 + c);
    for (int osc = 0; osc < 6; ++osc) host.params[kOsc1Level + osc] = base / 2 + osc;
  }
};
} // namespace

TEST_F(TwoInstances, OscillatorCrossesInstances)
{
  for (int k = 0; k < kOscParamCount; ++k)
  {
    const PresetParamRange& range = hostA.ranges[OscParam(2, k)];
    // Puts the parameters at a quarter, half and three quarters of their ranges in turn, so each
    // value is legal and neighbours with equal ranges differ.
    hostA.params[OscParam(2, k)] = range.minValue + (range.maxValue - range.minValue) * (k % 3 + 1) / 4.0;
  }
  hostA.live.oscEnvHandles[2][1][3] = 0.33f;
  hostA.live.oscKlsHandles[2][4] = 0.77f;
  hostA.live.cosineMod[2] = 1;
  hostA.live.showTable[2] = 2;
  // Route 12 is 2 * 6 for oscillator 2; the check below expects it at 5 * 6 = 30 for oscillator 5.
  hostA.live.modRouting[12].law = 7;
  hostA.live.oscStripMute[2] = 1;
  hostA.live.stripModScale[2] = 12.0;
  for (int i = 0; i < 3; ++i) hostA.stacks[2].push_back(TestKey(i));

  CopyOscToClipboard(slotsA, 2);
  PasteOscFromClipboard(slotsB, 5);

  for (int k = 0; k < kOscParamCount; ++k) EXPECT_EQ(hostB.params[OscParam(5, k)], hostA.params[OscParam(2, k)]) << k;
  EXPECT_EQ(hostB.live.oscEnvHandles[5][1][3], 0.33f);
  EXPECT_EQ(hostB.live.oscKlsHandles[5][4], 0.77f);
  EXPECT_EQ(hostB.cosineEngineValue[5], 1.0);
  EXPECT_EQ(hostB.live.showTable[5], 2);
  EXPECT_EQ(hostB.live.modRouting[30].law, 7);
  EXPECT_EQ(hostB.live.oscStripMute[5], 0) << "strip mute and scale are not carried";
  EXPECT_EQ(hostB.live.stripModScale[5], ZentarilPreset().stripModScale[5]);
  ASSERT_EQ(hostB.stacks[5].size(), 3u);
  EXPECT_EQ(hostB.stacks[5][1], TestKey(1));
  // The key-scaling block went in while the handles were protected.
  EXPECT_EQ(hostB.kbdAppliedWhilePasting.size(), 5u);
  // The flag must be down again after the paste, or later edits would still count as part of it.
  EXPECT_FALSE(hostB.pastingOsc);
  // The paste ends by mirroring into the active slot and refreshing the page.
  EXPECT_EQ(slotsB.Slot(0).oscKlsHandles[5][4], 0.77f);
  EXPECT_EQ(slotsB.Slot(0).spaceStackCount[5], 3);
  EXPECT_EQ(hostB.events.back(), "refresh osc 5");
}

TEST_F(TwoInstances, MatrixRowsAndColumnsKeepTheCouplingCells)
{
  struct Case
  {
    int a, b;
  };
  // Runs upwards and downwards, so a mapping that works only when the source index is below the
  // target's is caught.
  for (const Case pair : {Case{1, 4}, Case{4, 1}})
  {
    FakePresetHost src, dst;
    PresetSlots srcSlots(src), dstSlots(dst);
    FillMatrices(src, 10);
    FillMatrices(dst, 50);
    // Snapshot of the destination, for the cells that the paste must leave alone.
    FakePresetHost before = dst;
    const int a = pair.a, b = pair.b;

    CopyOscToClipboard(srcSlots, a);
    PasteOscFromClipboard(dstSlots, b);

    // The diagonal cell follows the oscillator: for 1 to 4, cell (1, 1) goes to (4, 4) and not to
    // (4, 1).
    EXPECT_EQ(dst.params[Am(b, b)], src.params[Am(a, a)]);
    EXPECT_EQ(dst.params[Pm(b, b)], src.params[Pm(a, a)]);
    EXPECT_EQ(dst.live.ampMode[7 * b + b], src.live.ampMode[7 * a + a]);
    EXPECT_EQ(dst.live.phaseScale[7 * b + b], src.live.phaseScale[7 * a + a]);
    // Cells between the two oscillators keep the destination's values.
    EXPECT_EQ(dst.params[Am(b, a)], before.params[Am(b, a)]);
    EXPECT_EQ(dst.params[Am(a, b)], before.params[Am(a, b)]);
    EXPECT_EQ(dst.params[Pm(b, a)], before.params[Pm(b, a)]);
    EXPECT_EQ(dst.live.ampMode[7 * a + b], before.live.ampMode[7 * a + b]);
    // Other cells of the row and the column come from the source.
    const int other = 0;
    EXPECT_EQ(dst.params[Am(b, other)], src.params[Am(a, other)]);
    EXPECT_EQ(dst.params[Am(other, b)], src.params[Am(other, a)]);
    EXPECT_EQ(dst.params[Pm(other, b)], src.params[Pm(other, a)]);
    // Column 6, and row 6 of the modes, match no oscillator index, so they keep their number while
    // the other index changes.
    EXPECT_EQ(dst.params[Am(b, 6)], src.params[Am(a, 6)]);
    EXPECT_EQ(dst.live.ampMode[7 * 6 + b], src.live.ampMode[7 * 6 + a]);
    EXPECT_EQ(dst.params[kOsc1Level + b], src.params[kOsc1Level + a]) << "strip level travels";
  }
}

TEST_F(TwoInstances, PastingOntoItselfRestoresEveryCell)
{
  FillMatrices(hostA, 10);
  hostA.stacks[3].push_back(TestKey(5));
  CopyOscToClipboard(slotsA, 3);
  // Taken after the copy and before the refill, so it holds what the clipboard should bring back.
  const FakePresetHost copied = hostA;
  FillMatrices(hostA, 50);
  hostA.stacks[3].clear();

  PasteOscFromClipboard(slotsA, 3);
  // With source and target the same there are no coupling cells to keep, so the whole of row 3 and
  // column 3 must return.
  for (int c = 0; c < 7; ++c)
  {
    EXPECT_EQ(hostA.params[Am(3, c)], copied.params[Am(3, c)]) << c;
    EXPECT_EQ(hostA.params[Pm(3, c)], copied.params[Pm(3, c)]) << c;
    EXPECT_EQ(hostA.live.ampMode[7 * 3 + c], copied.live.ampMode[7 * 3 + c]) << c;
    EXPECT_EQ(hostA.live.ampMode[7 * c + 3], copied.live.ampMode[7 * c + 3]) << c;
  }
  for (int d = 0; d < 6; ++d)
  {
    EXPECT_EQ(hostA.params[Am(d, 3)], copied.params[Am(d, 3)]) << d;
    EXPECT_EQ(hostA.params[Pm(d, 3)], copied.params[Pm(d, 3)]) << d;
    EXPECT_EQ(hostA.live.phaseScale[7 * d + 3], copied.live.phaseScale[7 * d + 3]) << d;
  }
  EXPECT_EQ(hostA.params[kOsc1Level + 3], copied.params[kOsc1Level + 3]);
  EXPECT_EQ(hostA.params[Am(0, 0)], 50.0) << "cells of other oscillators stay";
  ASSERT_EQ(hostA.stacks[3].size(), 1u);
  // Setting the stack twice would end with the same keys but fail here.
  EXPECT_EQ(std::count(hostA.events.begin(), hostA.events.end(), "stack 3 1"), 1);
}

TEST_F(TwoInstances, StackOfNinePastesAsEight)
{
  // A clipboard built by hand: a copied stack never holds more than eight keys.
  for (int i = 0; i < 9; ++i) hostA.stacks[0].push_back(TestKey(i));
  CopyOscToClipboard(slotsA, 0);
  PasteOscFromClipboard(slotsB, 1);
  ASSERT_EQ(hostB.stacks[1].size(), 8u);
  // Keys 0 to 7 keep their order and the ninth is dropped from the end.
  EXPECT_EQ(hostB.stacks[1][7], TestKey(7));
}

TEST_F(TwoInstances, EmptyClipboardsAndBadIndicesDoNothing)
{
  PasteOscFromClipboard(slotsB, 0);
  PasteMasterFromClipboard(slotsB);
  // Indices run from 0 to 5. A rejected copy must leave the clipboard empty, which the next paste
  // shows by recording no event.
  CopyOscToClipboard(slotsA, 6);
  CopyOscToClipboard(slotsA, -1);
  PasteOscFromClipboard(slotsB, 0);
  EXPECT_TRUE(hostB.events.empty());
  // From here the clipboard is filled, so only the bad target index can stop the paste.
  CopyOscToClipboard(slotsA, 0);
  PasteOscFromClipboard(slotsB, 6);
  PasteOscFromClipboard(slotsB, -1);
  EXPECT_TRUE(hostB.events.empty());
}

TEST_F(TwoInstances, MasterCarriesOnlyTheSpeedEnvelope)
{
  for (int k = 0; k < 4; ++k) hostA.params[kSpdAttack + k] = 5.0 + k;
  hostA.params[kSpdFollowOwn] = 1.5; // the neighbour after the envelope stays behind
  hostA.live.monoEnvHandles[2][5] = 0.61f;
  hostA.live.spdAttackHiVel = 0.4f;
  hostA.live.oscAttackHiVel[0] = 0.9f;
  CopyMasterToClipboard(slotsA);
  PasteMasterFromClipboard(slotsB);

  for (int k = 0; k < 4; ++k) EXPECT_EQ(hostB.params[kSpdAttack + k], 5.0 + k);
  EXPECT_EQ(hostB.params[kSpdFollowOwn], hostB.ranges[kSpdFollowOwn].defaultValue);
  EXPECT_EQ(hostB.live.monoEnvHandles[2][5], 0.61f);
  EXPECT_EQ(hostB.live.spdAttackHiVel, 0.4f);
  // This value sits in the live record too, but belongs to an oscillator, so a master copy must
  // leave it out.
  EXPECT_NE(hostB.live.oscAttackHiVel[0], 0.9f);
  // The four envelope parameters are applied once each, in ascending order, and no other parameter
  // is.
  EXPECT_EQ(hostB.appliedParams, (std::vector<int>{388, 389, 390, 391}));
  EXPECT_EQ(slotsB.Slot(0).monoEnvHandles[2][5], 0.61f);
}
