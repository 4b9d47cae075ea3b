/*
 * The tests check the parts of the wave library that need no files: names and labels for display,
 * identity of keys, and filtering of rows by mode and law. Keys and entries are built in memory
 * and passed straight to the functions, so no test depends on another or on a bank on disk.
 */
#include "space/WaveLibrary.h"

#include <gtest/gtest.h>

namespace
{

// Starts from a default key, which reads as Venus, and lets the edit change single fields. A plain
// function pointer is enough because the lambdas capture nothing.
SpaceTableKey Key(void (*edit)(SpaceTableKey&))
{
  SpaceTableKey k;
  edit(k);
  return k;
}

TEST(WaveLibrary, DisplayNames)
{
  struct Row
  {
    SpaceTableKey key;
    const char* name;
  };
  // Law 4 reads as Sun, but as Earth once modBody is 3. Law 17 adds no second name, planet 30
  // falls back to "Body", and extra bodies without a name show their number after "SE". A date
  // appears only in mode 1 and only when one is set.
  const Row rows[] = {
    {SpaceTableKey{}, "Venus"},
    {Key([](SpaceTableKey& k) { k.mod = 4; }), "Venus - Sun"},
    {Key([](SpaceTableKey& k) { k.mod = 17; }), "Venus"},
    {Key([](SpaceTableKey& k) {
       k.planet = 0;
       k.modBody = 3;
       k.mod = 4;
     }),
     "Moon - Earth"},
    {Key([](SpaceTableKey& k) { k.planet = 30; }), "Body"},
    {Key([](SpaceTableKey& k) {
       k.planetExtra = 17;
       k.modExtra = 22;
     }),
     "Ceres - Pholus"},
    {Key([](SpaceTableKey& k) {
       k.planetExtra = 1000;
       k.modExtra = 23;
     }),
     "SE1000 - SE23"},
    {Key([](SpaceTableKey& k) {
       k.mode = 1;
       k.year = 1965;
       k.month = 5;
       k.day = 10;
       k.mod = 1;
     }),
     "Venus - Moon 1965-05-10"},
    {Key([](SpaceTableKey& k) { k.mode = 1; }), "Venus"},
    {Key([](SpaceTableKey& k) {
       k.year = 1965;
       k.month = 5;
     }),
     "Venus"}, // Cosmic: no date
  };
  for (const Row& r : rows) EXPECT_EQ(WaveLibraryDisplayName(r.key), r.name);
}

TEST(WaveLibrary, LabelsShowThePeriodInDaysOrYears)
{
  struct Row
  {
    double days;
    const char* label;
  };
  // The format is chosen before rounding: 9.9999 is below 10, so it keeps three decimals and
  // prints 10.000. Years are days / 365.25, so 400 gives 1.095, shown as 1.10, and 4332.6 gives
  // 11.86, shown as 12 because decimals are dropped from ten years on.
  const Row rows[] = {{0.5, "Moon \u00B7 0.500 d"},   {9.9999, "Moon \u00B7 10.000 d"}, {29.53, "Moon \u00B7 29.5 d"},
                      {400.0, "Moon \u00B7 1.10 yr"}, {686.98, "Moon \u00B7 1.88 yr"},  {3652.5, "Moon \u00B7 10 yr"},
                      {4332.6, "Moon \u00B7 12 yr"},  {-1.0, "Moon \u00B7 ?"}};
  WaveLibraryEntry e;
  e.name = "Moon";
  for (const Row& r : rows)
  {
    e.periodDays = r.days;
    EXPECT_EQ(WaveLibraryEntryLabel(e, false), r.label) << r.days;
  }
  EXPECT_EQ(WaveLibraryEntryLabel(e, true), "Moon");

  WaveLibraryEntry unnamed;
  unnamed.key.mod = 5;
  EXPECT_EQ(WaveLibraryEntryLabel(unnamed, true), "Venus - Mars") << "the key's name stands in";
}

TEST(WaveLibrary, IdentityIgnoresTuneAndCurveOnly)
{
  SpaceTableKey a, b;
  b.tune = 1;
  b.curve = 4;
  EXPECT_TRUE(WaveLibraryKeysEqual(a, b));
  EXPECT_EQ(WaveLibraryIdentityKey(b), a);
  b.lonE2 = 1;
  EXPECT_FALSE(WaveLibraryKeysEqual(a, b));
}

TEST(WaveLibrary, FiltersAndLawsOfAMode)
{
  std::vector<WaveLibraryEntry> rows(6);
  const int modes[6] = {0, 1, 0, 0, 1, 0};
  const int laws[6] = {9, 4, 1, 9, 4, 20};
  for (size_t i = 0; i < rows.size(); ++i)
  {
    rows[i].key.mode = uint8_t(modes[i]);
    rows[i].key.mod = uint8_t(laws[i]);
  }
  // The stale 99 must vanish, so the functions have to clear their output first. The filter
  // returns row indices, while the modulator list returns laws with duplicates removed: 9, 1, 9,
  // 20 becomes 1, 9.
  std::vector<int> out{99};
  FilterWaveLibrary(rows, 0, 9, out);
  EXPECT_EQ(out, (std::vector<int>{0, 3}));
  WaveLibraryModulatorsForMode(rows, 0, out);
  EXPECT_EQ(out, (std::vector<int>{1, 9})) << "ascending, laws above 16 skipped";
  WaveLibraryModulatorsForMode(rows, 1, out);
  EXPECT_EQ(out, std::vector<int>{4});
  WaveLibraryModulatorsForMode({}, 0, out);
  EXPECT_TRUE(out.empty());
}

TEST(WaveLibrary, EmptyEntryIsAllZero)
{
  // A default key reads as Venus, so planet 0 here means the empty entry is more than a
  // default-made one.
  const WaveLibraryEntry& e = WaveLibraryEmptyEntry();
  EXPECT_EQ(e.key.planet, 0);
  EXPECT_EQ(e.key.modBody, 0);
  EXPECT_TRUE(e.name.empty() && e.avgPath.empty() && e.tunePath.empty());
  EXPECT_EQ(e.periodDays, 0.0);
  EXPECT_EQ(e.frames, 0);
  EXPECT_FALSE(e.hasAvg || e.hasTune);
}

} // namespace
