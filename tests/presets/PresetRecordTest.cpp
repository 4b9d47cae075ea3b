/*
 * Pins down the preset record as both values and bytes. It covers the default contents, the size
 * and padding of the raw image, the byte order of the packed key images, and the replacement of
 * non-finite numbers. Changing a field's type, order or default in the record is therefore
 * expected to fail here first.
 */
#include "presets/ZentarilPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
TEST(PresetRecord, DefaultRecordHoldsTheDocumentedValues)
{
  const ZentarilPreset r;
  for (double v : r.params) EXPECT_EQ(v, 0.0);
  for (int d = 0; d < 12; ++d) EXPECT_EQ(r.tuningTable[d], d);
  EXPECT_FLOAT_EQ(r.oscEnvHandles[5][2][4], 0.1f);
  EXPECT_FLOAT_EQ(r.monoEnvHandles[2][7], 0.9f);
  EXPECT_FLOAT_EQ(r.oscDecayHandles[3][11], 0.01f);
  EXPECT_FLOAT_EQ(r.oscDecayHandles[3][3], -0.1f);
  EXPECT_FLOAT_EQ(r.oscTableHandles[2][5], 0.0833f);
  EXPECT_FLOAT_EQ(r.oscTableHandles[2][20], -0.524f);
  // Compared exactly: the default must be 1/9 computed in double and then rounded to float, not
  // merely something close.
  EXPECT_EQ(r.morphFirst[1][1], static_cast<float>(1.0 / 9.0));
  EXPECT_EQ(r.morphLast[4][9], 1.0f);
  EXPECT_EQ(r.morphLast[4][kMorphRoundnessIndex], 0.0f);
  EXPECT_FLOAT_EQ(r.oscKlsHandles[0][5], 0.35f);
  for (const ModRoute& route : r.modRouting)
  {
    EXPECT_EQ(route.sourceMask, 1);
    EXPECT_EQ(route.law, 0);
  }
  for (double scale : r.stripModScale) EXPECT_EQ(scale, 50.0);
  for (int32_t cc : r.userCC) EXPECT_EQ(cc, -1);
  for (uint8_t count : r.spaceStackCount) EXPECT_EQ(count, 0);
}

TEST(PresetRecord, DefaultRawImageHasZeroPaddingAndDefaultKeys)
{
  const ZentarilPreset r;
  uint8_t bytes[sizeof(ZentarilPreset)];
  std::memcpy(bytes, &r, sizeof(bytes));
  // The offsets below hold only for this size, so the test stops here if the layout has changed.
  ASSERT_EQ(sizeof(bytes), 7424u);
  const struct
  {
    size_t offset, length;
  } paddings[] = {{3395, 5}, {3514, 2}, {6054, 2}, {7418, 6}};
  // Each gap ends on an aligned offset: 3395 + 5 = 3400 and 6054 + 2 = 6056 are multiples of 8,
  // 3514 + 2 = 3516 is a multiple of 4, and 7418 + 6 = 7424 is the end of the record. Zero padding
  // keeps whole-record byte comparisons meaningful.
  for (const auto& pad : paddings)
    for (size_t i = 0; i < pad.length; ++i) EXPECT_EQ(bytes[pad.offset + i], 0) << pad.offset + i;
  for (int osc = 0; osc < kPresetNumOscs; ++osc)
  {
    for (int entry = 0; entry < kPresetStackDepth; ++entry)
    {
      // The key images lie back to back, oscillator by oscillator: the first entry of oscillator 1
      // directly follows the last entry of oscillator 0.
      const uint8_t* image = bytes + 6068 + (osc * kPresetStackDepth + entry) * kSpaceKeyImageSize;
      // A default key is all zeros except for bytes 1 and 4.
      uint8_t expected[kSpaceKeyImageSize] = {};
      expected[1] = 2;
      expected[4] = 255;
      EXPECT_EQ(std::memcmp(image, expected, kSpaceKeyImageSize), 0);
    }
  }
  // Routes at 5800: mask 1 little-endian, law 0, pad 0.
  EXPECT_EQ(bytes[5800], 1);
  EXPECT_EQ(bytes[5801], 0);
  EXPECT_EQ(bytes[5802], 0);
}

TEST(PresetRecord, KeyImageFieldsAreLittleEndianAndSigned)
{
  // Low bytes come first: -5 as a 16-bit value is 0xFFFB, so byte 6 holds 0xFB and byte 7 holds
  // 0xFF, and reading must extend the sign to get -5 back. The value 300 is 0x12C and keeps only
  // 0x2C, which is 44. Bytes 10 and 11 must still be zero after the four writes.
  uint8_t image[kSpaceKeyImageSize] = {};
  SpaceKeyImageSet(image, SpaceKeyField::year, -5);
  SpaceKeyImageSet(image, SpaceKeyField::lonE2, -12345);
  SpaceKeyImageSet(image, SpaceKeyField::modExtra, 0x01020304);
  SpaceKeyImageSet(image, SpaceKeyField::planet, 300); // low 8 bits
  EXPECT_EQ(SpaceKeyImageGet(image, SpaceKeyField::year), -5);
  EXPECT_EQ(image[6], 0xFB);
  EXPECT_EQ(image[7], 0xFF);
  EXPECT_EQ(SpaceKeyImageGet(image, SpaceKeyField::lonE2), -12345);
  EXPECT_EQ(image[24], 0x04);
  EXPECT_EQ(image[27], 0x01);
  EXPECT_EQ(SpaceKeyImageGet(image, SpaceKeyField::planet), 300 & 0xFF);
  EXPECT_EQ(image[10], 0);
  EXPECT_EQ(image[11], 0);
}

TEST(PresetRecord, SanitizeReplacesNonFiniteValuesByDefaults)
{
  ZentarilPreset r;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r.params[5] = nan;
  r.params[6] = std::numeric_limits<double>::infinity();
  r.params[7] = 42.0;
  r.oscEnvHandles[1][2][3] = std::numeric_limits<float>::quiet_NaN();
  r.oscKlsHandles[4][0] = -std::numeric_limits<float>::infinity();
  r.stripModScale[2] = nan;
  r.tuningTable[4] = nan;

  double paramDefaults[kPresetNumParams];
  // Each default differs from the record's own 0 and from its neighbours, so a wrong source or
  // index shows: params[5] must become 1005.
  for (int i = 0; i < kPresetNumParams; ++i) paramDefaults[i] = 1000.0 + i;
  ZentarilSanitizePreset(r, paramDefaults);

  // Fields other than the parameters have no table passed in; their replacements come from a
  // freshly built record.
  const ZentarilPreset d;
  EXPECT_EQ(r.params[5], 1005.0);
  EXPECT_EQ(r.params[6], 1006.0);
  EXPECT_EQ(r.params[7], 42.0);
  EXPECT_EQ(r.oscEnvHandles[1][2][3], d.oscEnvHandles[1][2][3]);
  EXPECT_EQ(r.oscKlsHandles[4][0], d.oscKlsHandles[4][0]);
  EXPECT_EQ(r.stripModScale[2], 50.0);
  EXPECT_EQ(r.tuningTable[4], 4.0);

  r.params[9] = nan;
  // Without a table of defaults, a bad parameter falls back to the record's default of 0.
  ZentarilSanitizePreset(r);
  EXPECT_EQ(r.params[9], 0.0);
}
} // namespace
