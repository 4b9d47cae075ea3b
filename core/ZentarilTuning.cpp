/*
 * Turns a key into a pitch in octaves through a table of twelve semitone offsets above a root.
 * RebuildActiveTuningTable fills that table from equal, just or user rows, and MidiNoteToPitch
 * reads it together with rootPitchClass, which the rebuild leaves alone, so both must be set for
 * the same root.
 */
#include "core/ZentarilTuning.h"

#include <algorithm>
#include <cmath>

std::atomic<int> sSharedRootNote{kSharedUnset};
std::atomic<int> sSharedTuning{kSharedUnset};

const ZentarilTuning::Table ZentarilTuning::ratiosMajor = {1. / 1., 15. / 14., 9. / 8.,  6. / 5., 5. / 4., 4. / 3.,
                                                           7. / 5., 3. / 2.,   11. / 7., 5. / 3., 7. / 4., 15. / 8.};
const ZentarilTuning::Table ZentarilTuning::ratiosMinor = {1. / 1., 21. / 20., 9. / 8.,  6. / 5., 5. / 4., 4. / 3.,
                                                           7. / 5., 3. / 2.,   11. / 7., 5. / 3., 9. / 5., 15. / 8.};

namespace
{
ZentarilTuning::Table SemitonesOf(const ZentarilTuning::Table& ratios)
{
  ZentarilTuning::Table t{};
  // A ratio of 3/2 becomes about 7.02 semitones.
  for (int i = 0; i < 12; ++i) t[i] = 12. * std::log2(ratios[i]);
  return t;
}

// Made while the library loads: every note start on the audio thread may need one.
const ZentarilTuning::Table kJustMajor = SemitonesOf(ZentarilTuning::ratiosMajor);
const ZentarilTuning::Table kJustMinor = SemitonesOf(ZentarilTuning::ratiosMinor);
} // namespace

ZentarilTuning::Table ZentarilTuning::JustTable(bool minor) { return minor ? kJustMinor : kJustMajor; }

ZentarilTuning::Table ZentarilTuning::EqualTable()
{
  Table t{};
  for (int i = 0; i < 12; ++i) t[i] = i;
  return t;
}

void ZentarilTuning::RebuildActiveTuningTable(int rootNote, int tuning, const double* userMajor,
                                              const double* userMinor)
{
  // Roots 12 to 23 select the minor rows. The equal root wins over any tuning, and the user
  // pointers are read only for kTuningUser.
  const bool minor = rootNote >= 12 && rootNote <= 23;
  if (rootNote == kEqualRoot)
    activeTuning = EqualTable();
  else if (tuning == kTuningUser)
    std::copy(minor ? userMinor : userMajor, (minor ? userMinor : userMajor) + 12, activeTuning.begin());
  else if (tuning == kTuningJust)
    activeTuning = JustTable(minor);
  else
    activeTuning = EqualTable();
}

double ZentarilTuning::MidiNoteToPitch(int key, int octave, int transpose) const
{
  const int r = rootPitchClass;
  const int d = key - (r + 60);
  // The second modulo keeps the degree in 0..11 below the root: root 0 and key 59 give d = -1, i =
  // 11, n = -1.
  const int i = ((d % 12) + 12) % 12;
  const int n = (d - i) / 12;
  // r - 9 measures the root from A, so key 69 in equal tuning gives 0.
  return (12. * n + activeTuning[i] + (r - 9) + 12. * octave + transpose) / 12.;
}
