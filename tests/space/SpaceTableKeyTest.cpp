/*
 * Checks the fixed 28-byte form of a space table key and everything derived from it: default
 * values, byte image, ordering, name tables, and conversion to and from plugin parameters.
 * EarthKey supplies one well-filled key that the image, map and parameter-write tests share, while
 * the table-driven tests edit fresh default keys. The byte image and the ordering are checked
 * separately, because the order is not the order of the stored bytes. Nothing touches the disk,
 * and no test depends on another having run.
 */
#include "space/SpaceNames.h"
#include "space/SpaceTableKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{

// Mixes negative and positive values so that sign handling and byte order both show in the stored
// image. The longitude and latitude are hundredths of a degree, so -17999 stands for -179.99 and
// 8999 for 89.99.
SpaceTableKey EarthKey()
{
  SpaceTableKey k;
  k.mode = 1;
  k.planet = 5;
  k.tune = 1;
  k.mod = 0;
  k.modBody = 3;
  k.curve = 4;
  k.year = -1234;
  k.month = 12;
  k.day = 31;
  k.lonE2 = -17999;
  k.latE2 = 8999;
  k.planetExtra = 0x01020304;
  k.modExtra = -5;
  return k;
}

TEST(SpaceTableKey, DefaultKeyAndImageLayout)
{
  SpaceTableKey k;
  EXPECT_EQ(k.mode, 0);
  EXPECT_EQ(k.planet, 2);
  EXPECT_EQ(k.modBody, 255);
  EXPECT_EQ(sizeof(SpaceTableKey), 28u);

  uint8_t image[28];
  // The 0xAB fill shows that ToBytes writes all 28 bytes itself. If it skipped the padding at
  // offsets 10 and 11, those bytes would still hold 0xAB and the comparison with zeros would fail.
  std::memset(image, 0xAB, sizeof image);
  EarthKey().ToBytes(image);
  // Multi-byte fields are little-endian two's complement. The year -1234 is 0xFB2E and appears as
  // 2E FB at offset 6, and lonE2 -17999 is 0xFFFFB9B1 and appears as B1 B9 FF FF at offset 12. The
  // two zeros before lonE2 are padding that aligns it to four bytes.
  const uint8_t expected[28] = {1,    5,    1,    0,    3, 4, 0x2E, 0xFB, 12,   31,   0,    0,    0xB1, 0xB9,
                                0xFF, 0xFF, 0x27, 0x23, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(image, expected, sizeof image));
  EXPECT_EQ(SpaceTableKey::FromBytes(image), EarthKey());
}

TEST(SpaceTableKey, PaddingBytesAreIgnoredWhenRead)
{
  uint8_t a[28], b[28];
  EarthKey().ToBytes(a);
  std::memcpy(b, a, sizeof a);
  // Offsets 10 and 11 lie between day and lonE2 and belong to no field, so any value there must
  // vanish on reading.
  b[10] = 0x55;
  b[11] = 0xAA;
  const SpaceTableKey ka = SpaceTableKey::FromBytes(a), kb = SpaceTableKey::FromBytes(b);
  EXPECT_EQ(ka, kb);
  // An ordered map treats two keys as the same when neither is less than the other, so both
  // directions have to be false and agree with operator==.
  EXPECT_FALSE(ka < kb);
  EXPECT_FALSE(kb < ka);
}

// Each row: a field change that must make `greater` order after the base key,
// proving the field's rank against the next-ranked field set the other way.
TEST(SpaceTableKey, OrderIsFieldByFieldWithExtrasFirst)
{
  struct Row
  {
    const char* name;
    void (*lesser)(SpaceTableKey&);
    void (*greater)(SpaceTableKey&);
  };
  // Read downwards, the rows give the whole ranking: mode, planetExtra, planet, modExtra, modBody,
  // curve, tune, mod, year, month, day, lonE2, latE2. The signed rows need -1 to sort before 0,
  // which a plain byte comparison would get wrong because -1 is stored as FF bytes.
  const Row rows[] = {
    {"mode beats planetExtra", [](SpaceTableKey& k) { k.planetExtra = 9; }, [](SpaceTableKey& k) { k.mode = 1; }},
    {"planetExtra beats planet", [](SpaceTableKey& k) { k.planet = 23; }, [](SpaceTableKey& k) { k.planetExtra = 1; }},
    {"planet beats modExtra", [](SpaceTableKey& k) { k.modExtra = 9; }, [](SpaceTableKey& k) { k.planet = 3; }},
    {"modExtra beats modBody", [](SpaceTableKey& k) { k.modBody = 200; }, [](SpaceTableKey& k) { k.modExtra = 1; }},
    {"modBody beats curve",
     [](SpaceTableKey& k) {
       k.curve = 5;
       // modBody defaults to 255, the highest value a byte can hold, so it has to be lowered here
       // for the 1 on the other side to count as greater.
       k.modBody = 0;
     },
     [](SpaceTableKey& k) { k.modBody = 1; }},
    {"curve beats tune", [](SpaceTableKey& k) { k.tune = 1; }, [](SpaceTableKey& k) { k.curve = 1; }},
    {"tune beats mod", [](SpaceTableKey& k) { k.mod = 16; }, [](SpaceTableKey& k) { k.tune = 1; }},
    {"mod beats year", [](SpaceTableKey& k) { k.year = 3000; }, [](SpaceTableKey& k) { k.mod = 1; }},
    {"year beats month", [](SpaceTableKey& k) { k.month = 12; }, [](SpaceTableKey& k) { k.year = 1; }},
    {"month beats day", [](SpaceTableKey& k) { k.day = 31; }, [](SpaceTableKey& k) { k.month = 1; }},
    {"day beats lonE2", [](SpaceTableKey& k) { k.lonE2 = 18000; }, [](SpaceTableKey& k) { k.day = 1; }},
    {"lonE2 beats latE2", [](SpaceTableKey& k) { k.latE2 = 9000; }, [](SpaceTableKey& k) { k.lonE2 = 1; }},
    {"latE2 last", [](SpaceTableKey&) {}, [](SpaceTableKey& k) { k.latE2 = 1; }},
    {"year is signed", [](SpaceTableKey& k) { k.year = -1; }, [](SpaceTableKey&) {}},
    {"lonE2 is signed", [](SpaceTableKey& k) { k.lonE2 = -1; }, [](SpaceTableKey&) {}},
    {"latE2 is signed", [](SpaceTableKey& k) { k.latE2 = -1; }, [](SpaceTableKey&) {}},
    {"planetExtra is signed", [](SpaceTableKey& k) { k.planetExtra = -1; }, [](SpaceTableKey&) {}},
    {"modExtra is signed", [](SpaceTableKey& k) { k.modExtra = -1; }, [](SpaceTableKey&) {}},
    {"modBody is unsigned", [](SpaceTableKey& k) { k.modBody = 1; }, [](SpaceTableKey& k) { k.modBody = 255; }},
  };
  for (const Row& row : rows)
  {
    // Both keys start from the defaults, so a row states just the fields it changes.
    SpaceTableKey lo, hi;
    row.lesser(lo);
    row.greater(hi);
    EXPECT_TRUE(lo < hi) << row.name;
    EXPECT_FALSE(hi < lo) << row.name;
    EXPECT_NE(lo, hi) << row.name;
  }
}

TEST(SpaceTableKey, UsableAsOrderedMapKey)
{
  std::map<SpaceTableKey, int> map;
  SpaceTableKey a, b = EarthKey();
  map[a] = 1;
  map[b] = 2;
  uint8_t image[28];
  b.ToBytes(image);
  // Byte 10 is padding, so the key read back equals b. The third insertion therefore replaces the
  // value 2 with 3, and the map stays at two entries.
  image[10] = 7;
  map[SpaceTableKey::FromBytes(image)] = 3;
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map[b], 3);
}

TEST(SpaceTableKey, NameTables)
{
  EXPECT_STREQ(kSpacePlanetNames[16], "Ascendant");
  EXPECT_STREQ(kSpacePlanetNames[23], "EMB");
  // C2 B0 is the degree sign in UTF-8. The literal is split because a hex escape takes in every
  // hex digit that follows, and the A of "Ari" is one.
  EXPECT_STREQ(kSpaceModulatorNames[0], "0\xC2\xB0"
                                        "Ari");
  EXPECT_STREQ(kSpaceModulatorNames[4], "Sun");
  EXPECT_STREQ(kSpaceCurveNames[5], "Magnitude");
  // Entry 0 has a folder name of its own that is not built from the modulator name, which is why
  // the loop below starts at 1.
  EXPECT_STREQ(spacetables::kDirs[0], "Mod-None");
  EXPECT_STREQ(spacetables::kDirs[16], "Mod-Priapus");
  // The folder names follow the law names.
  for (int i = 1; i < kSpaceModulatorCount; ++i)
    EXPECT_EQ(std::string("Mod-") + kSpaceModulatorNames[i], spacetables::kDirs[i]);
}

TEST(SpaceTableKey, FromParamValues)
{
  struct Row
  {
    const char* name;
    SpaceKeyParamValues values;
    SpaceTableKey expected;
  };
  // Applies an edit to default parameter values, so each row shows just the inputs that matter to
  // it.
  auto values = [](auto edit) {
    SpaceKeyParamValues v;
    edit(v);
    return v;
  };
  auto key = [](auto edit) {
    SpaceTableKey k;
    edit(k);
    return k;
  };
  // Earth mode without a date of its own reads the default date.
  auto earthKey = [](auto edit) {
    // These three date fields are what default parameters yield in Earth mode. Cosmic rows use the
    // plain key helper instead, since their date stays at the key's default.
    SpaceTableKey k;
    k.mode = 1;
    k.year = 2000;
    k.month = 1;
    k.day = 1;
    edit(k);
    return k;
  };
  const Row rows[] = {
    {"defaults give the default key", SpaceKeyParamValues{}, SpaceTableKey{}},
    {"Ascendant Earth lat 70", values([](auto& v) {
       v.mode = 1;
       v.planet = 16;
       v.curve = 2;
       // For the Ascendant the latitude is limited to 66 degrees either way, so 70.0 becomes 6600
       // and -80.0 becomes -6600. The requested curve 2 is dropped as well: the expected key keeps
       // the default curve.
       v.lat = 70.0;
     }),
     earthKey([](auto& k) {
       k.planet = 16;
       k.latE2 = 6600;
     })},
    {"Ascendant Earth lat -80", values([](auto& v) {
       v.mode = 1;
       v.planet = 16;
       v.lat = -80.0;
     }),
     earthKey([](auto& k) {
       k.planet = 16;
       k.latE2 = -6600;
     })},
    {"Ascendant Cosmic", values([](auto& v) {
       v.planet = 16;
       v.curve = 3;
       v.lat = 50.0;
     }),
     key([](auto& k) { k.planet = 16; })},
    {"extra carrier overrides Ascendant", values([](auto& v) {
       v.planet = 16;
       v.curve = 2;
       // An extra carrier takes the place of the planet, which is stored as 0. As the carrier is
       // then no longer the Ascendant, curve 2 survives.
       v.planetExtra = 1000;
     }),
     key([](auto& k) {
       k.planet = 0;
       k.planetExtra = 1000;
       k.curve = 2;
     })},
    {"modulator body drops the law", values([](auto& v) {
       // A modulating body, ordinary or extra, makes the law meaningless, so mod 7 is left out of
       // the key. Otherwise equal tables would get different keys.
       v.modBody = 5;
       v.mod = 7;
     }),
     key([](auto& k) { k.modBody = 5; })},
    {"extra modulator drops the law", values([](auto& v) {
       v.modExtra = 12;
       v.mod = 7;
     }),
     key([](auto& k) { k.modExtra = 12; })},
    {"law kept without bodies", values([](auto& v) {
       // The law is truncated, 7.9 to 7, while a tune value of 0.5 already counts as on.
       v.mod = 7.9;
       v.tune = 0.5;
       v.curve = 1;
     }),
     key([](auto& k) {
       k.mod = 7;
       k.tune = 1;
       k.curve = 1;
     })},
    {"lon halves away from zero", values([](auto& v) {
       v.mode = 1;
       // 0.125 times 100 is exactly 12.5, which must give 13, and -12.5 must give -13. Rounding
       // halves to even would give 12 and -12.
       v.lon = 0.125;
       v.lat = -0.125;
     }),
     earthKey([](auto& k) {
       k.lonE2 = 13;
       k.latE2 = -13;
     })},
    {"Cosmic ignores date and place", values([](auto& v) {
       v.year = 1965;
       v.lon = 14.51;
       v.lat = 46.06;
     }),
     SpaceTableKey{}},
    {"Earth date and place", values([](auto& v) {
       v.mode = 1;
       v.year = 1965;
       v.month = 5;
       v.day = 10;
       v.lon = 14.51;
       v.lat = 46.06;
     }),
     key([](auto& k) {
       k.mode = 1;
       k.year = 1965;
       k.month = 5;
       k.day = 10;
       k.lonE2 = 1451;
       k.latE2 = 4606;
     })},
  };
  for (const Row& row : rows) EXPECT_EQ(SpaceTableKeyFromParamValues(row.values), row.expected) << row.name;
}

TEST(SpaceTableKey, ParamWritesCosmicAndEarth)
{
  // Nine is the largest number of writes, reached in Earth mode. A Cosmic key needs four, as it
  // has no date or place.
  SpaceKeyParamWrite writes[9];
  SpaceTableKey cosmic;
  cosmic.mod = 3;
  // Any nonzero tune is written as 1.0. The curve set on the next line produces no write at all.
  cosmic.tune = 7;
  cosmic.curve = 4;
  // Asserts rather than expects, because the lines below read the entries that this count vouches
  // for.
  ASSERT_EQ(SpaceKeyParamWrites(cosmic, writes), 4);
  EXPECT_EQ(writes[0].param, SpaceKeyParam::Mode);
  EXPECT_EQ(writes[1].param, SpaceKeyParam::Planet);
  EXPECT_EQ(writes[1].value, 2.0);
  EXPECT_EQ(writes[2].param, SpaceKeyParam::Mod);
  EXPECT_EQ(writes[2].value, 3.0);
  EXPECT_EQ(writes[3].param, SpaceKeyParam::Tune);
  EXPECT_EQ(writes[3].value, 1.0);

  SpaceTableKey earth = EarthKey();
  earth.year = 1965;
  ASSERT_EQ(SpaceKeyParamWrites(earth, writes), 9);
  // The order is part of the contract: mode first, then the wave, then date and place. EarthKey
  // also sets modBody, the extras and a curve, and none of them gets a write.
  const SpaceKeyParam order[9] = {SpaceKeyParam::Mode, SpaceKeyParam::Planet, SpaceKeyParam::Mod,
                                  SpaceKeyParam::Tune, SpaceKeyParam::Year,   SpaceKeyParam::Month,
                                  SpaceKeyParam::Day,  SpaceKeyParam::Lon,    SpaceKeyParam::Lat};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(writes[i].param, order[i]);
  EXPECT_EQ(writes[4].value, 1965.0);
  EXPECT_DOUBLE_EQ(writes[7].value, -179.99);
  EXPECT_DOUBLE_EQ(writes[8].value, 89.99);
}

} // namespace
