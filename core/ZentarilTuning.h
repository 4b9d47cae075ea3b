#pragma once
#include <array>
#include <atomic>
#include <climits>
#include <string>

// The tuning of one instance: the active table of twelve degrees (semitones above the
// root) and the root's pitch class. The two user rows live with their Scala file names
// in the plug-in's UserScalaRows. A plain value, made where it is needed from the
// parameters and the published user rows.
struct ZentarilTuning
{
  using Table = std::array<double, 12>;

  static constexpr int kEqualRoot = 24; // "Root Note" value "Equal"
  enum ETuning
  {
    kTuningEqual = 0,
    kTuningJust = 1,
    kTuningUser = 2
  };

  static const Table ratiosMajor;
  static const Table ratiosMinor;
  static Table JustTable(bool minor); // 12 x log2 of the ratios
  static Table EqualTable();

  Table activeTuning = EqualTable();
  int rootPitchClass = 0;

  // rootNote 0..24, tuning 0..2; the user rows (12 values each) for major and minor roots.
  void RebuildActiveTuningTable(int rootNote, int tuning, const double* userMajor, const double* userMinor);
  // Pitch in octaves relative to A at "Tune A".
  double MidiNoteToPitch(int key, int octave, int transpose) const;
};

// The two user rows (major and minor roots), published whole to the audio thread.
struct ZentarilTuningRows
{
  ZentarilTuning::Table major = ZentarilTuning::EqualTable();
  ZentarilTuning::Table minor = ZentarilTuning::EqualTable();
};

// "Root Note" and "Tuning" shared by every instance in the process.
inline constexpr int kSharedUnset = INT_MIN;
extern std::atomic<int> sSharedRootNote;
extern std::atomic<int> sSharedTuning;
