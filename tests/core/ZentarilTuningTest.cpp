/*
 * Checks the path from MIDI key to pitch, counted in octaves from key 69, so a semitone is 1/12.
 * The active table is built from a root selector and a tuning before a pitch is read. Selectors 0,
 * 12 and 24 share one pitch class but pick the major row, the minor row and equal steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ZentarilTuning.h"

namespace
{
const ZentarilTuning::Table kJustMajor = ZentarilTuning::JustTable(false);
const ZentarilTuning::Table kJustMinor = ZentarilTuning::JustTable(true);
} // namespace

TEST(ZentarilTuning, PitchesForEqualJustAndUserTables)
{
  struct Case
  {
    int root;
    int tuning;
    int key;
    int octave;
    int transpose;
    double pitch;
  };
  const double majorThird = 12. * std::log2(5. / 4.);
  const double minorSeventh = 12. * std::log2(9. / 5.);
  // The last row traces as 47 - 2 = 45, three octaves and 9 steps, so the ratio 5/3 applies: -24 +
  // 8.84 - 7 = -22.16 semitones, or -1.85 octaves.
  const Case cases[] = {
    {9, 0, 69, 0, 0, 0.}, // A, equal: key 69 at Tune A
    {9, 0, 81, 0, 0, 1.},
    {0, 1, 64, 0, 0, (majorThird - 9.) / 12.},                           // C just: E is 13.7 cents flat
    {0, 1, 60, 0, 0, -9. / 12.},                                         // the root keeps its pitch
    {12, 1, 70, 0, 0, (minorSeventh - 9.) / 12.},                        // C min uses the minor ratios
    {24, 1, 64, 0, 0, (64. - 69.) / 12.},                                // "Equal" root ignores the tuning
    {0, 0, 40, -2, 11, (40. - 69. - 24. + 11.) / 12.},                   // Octave and Transpose
    {2, 1, 47, 0, 0, (-24. + 12. * std::log2(5. / 3.) + (2 - 9)) / 12.}, // two octaves below the root
  };
  for (const Case& c : cases)
  {
    ZentarilTuning t;
    // The rebuild gets the full selector, while this field holds just the pitch class: 24 becomes
    // 0.
    t.rootPitchClass = c.root % 12;
    t.RebuildActiveTuningTable(c.root, c.tuning, kJustMajor.data(), kJustMinor.data());
    EXPECT_NEAR(t.MidiNoteToPitch(c.key, c.octave, c.transpose), c.pitch, 1e-12)
      << "root " << c.root << " tuning " << c.tuning << " key " << c.key;
  }
  EXPECT_NEAR(1200. * std::log2(5. / 4.) - 400., -13.686, 1e-3);
}

TEST(ZentarilTuning, UserRowsFollowMajorAndMinorRoots)
{
  ZentarilTuning t;
  ZentarilTuning::Table major = kJustMajor, minor = kJustMinor;
  // 3.5 and 4.5 match neither each other nor the equal step 4, so entry 4 shows which row was
  // used.
  major[4] = 3.5;
  minor[4] = 4.5;
  t.RebuildActiveTuningTable(0, ZentarilTuning::kTuningUser, major.data(), minor.data());
  EXPECT_EQ(t.activeTuning[4], 3.5);
  t.RebuildActiveTuningTable(12, ZentarilTuning::kTuningUser, major.data(), minor.data());
  EXPECT_EQ(t.activeTuning[4], 4.5);
  t.RebuildActiveTuningTable(24, ZentarilTuning::kTuningUser, major.data(), minor.data());
  EXPECT_EQ(t.activeTuning[4], 4.);
}
