/*
 * Passes one damaged record per case to SanitizeZentarilState and checks the repaired fields
 * against fixed values or the limits in the plug-in's own parameter table.
 */
#include <cmath>
#include <limits>
#include <memory>

#include "core/ZentarilStateRecord.h"
#include "tests/core/ZentarilFixture.h"

// A read state record made safe before it is applied: every index in range, the slots'
// parameters and the user rows clamped like the live sound's.

TEST(ZentarilStateRecord, SanitizingBringsEveryFieldIntoRange)
{
  ZentarilInstance plug;
  const PresetParamRange* ranges = plug->ParamRanges();
  const struct
  {
    // The slot is not wrapped: 3 and -1 both become 0. The root is wrapped into 0 to 11, so -5
    // gives 7, 14 gives 2 and -12 gives 0.
    int32_t activeSlot, expectedSlot, root, expectedRoot;
  } cases[] = {{3, 0, -5, 7}, {-1, 0, 14, 2}, {2, 2, -12, 0}, {0, 0, 11, 11}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.activeSlot);
    auto record = std::make_unique<ZentarilStateRecord>();
    record->activeSlot = c.activeSlot;
    record->rootPitchClass = c.root;
    record->userRows[0][3] = 1e9;
    record->userRows[1][5] = -1e9;
    // NaN has no nearest limit, so it falls back to 7.0, the number of its own step.
    record->userRows[1][7] = std::numeric_limits<double>::quiet_NaN();
    record->slots[1].params[kOctave] = 1e300;
    record->slots[2].params[kAMMaster] = -1e300;
    // 128 is one above the highest MIDI controller number and becomes -1; 127 must survive.
    record->slots[0].userCC[2] = 128;
    record->sound.userCC[0] = 127;
    SanitizeZentarilState(*record, ranges);
    EXPECT_EQ(record->activeSlot, c.expectedSlot);
    EXPECT_EQ(record->rootPitchClass, c.expectedRoot);
    EXPECT_EQ(record->userRows[0][3], kTuningSemitoneLimit);
    EXPECT_EQ(record->userRows[1][5], -kTuningSemitoneLimit);
    EXPECT_EQ(record->userRows[1][7], 7.0);
    EXPECT_EQ(record->slots[1].params[kOctave], ranges[kOctave].maxValue);
    EXPECT_EQ(record->slots[2].params[kAMMaster], ranges[kAMMaster].minValue);
    EXPECT_EQ(record->slots[0].userCC[2], -1);
    EXPECT_EQ(record->sound.userCC[0], 127);
  }
}
