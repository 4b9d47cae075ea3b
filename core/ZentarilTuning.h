#pragma once
#include <array>
#include <atomic>
#include <climits>
#include <string>

// The tuning of one instance: the active table of twelve degrees (semitones above the
// root), the two user tables and the root's pitch class. Plain values: rebuilt on the
// thread that changes a parameter, read by the audio thread for every note start.
struct ZentarilTuning
{
  using Table = std::array<double, 12>;

  static constexpr int kEqualRoot = 24;  // "Root Note" value "Equal"
  enum ETuning { kTuningEqual = 0, kTuningJust = 1, kTuningUser = 2 };

  static const Table ratiosMajor;
  static const Table ratiosMinor;
  static Table JustTable(bool minor);  // 12 x log2 of the ratios
  static Table EqualTable();

  Table activeTuning = EqualTable();
  Table userTuning[2] = {JustTable(false), JustTable(true)};
  std::string userTuningName[2];
  int rootPitchClass = 0;

  // rootNote 0..24, tuning 0..2
  void RebuildActiveTuningTable(int rootNote, int tuning);
  // Pitch in octaves relative to A at "Tune A".
  double MidiNoteToPitch(int key, int octave, int transpose) const;
};

// "Root Note" and "Tuning" shared by every instance in the process.
inline constexpr int kSharedUnset = INT_MIN;
extern std::atomic<int> sSharedRootNote;
extern std::atomic<int> sSharedTuning;
