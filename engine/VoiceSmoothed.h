#pragma once
#include <cstdint>

#include "engine/EngineShared.h"

// A voice's own copies of the continuous sound values. Trigger sets them to
// the engine values; after a parameter change the sample loop ramps them
// toward the engine values for a short while and then sets them exactly.
struct VoiceSmoothed
{
  double ratio[kNumOscs] = {};
  double phase[kNumOscs] = {};    // degrees, angle
  double phaseDyn[kNumOscs] = {}; // degrees, angle
  double sine[kNumOscs] = {};
  double sineDyn[kNumOscs] = {};
  double cosine[kNumOscs] = {};
  double cosineDyn[kNumOscs] = {};
  double cosineMod[kNumOscs] = {};
  double cosPhase[kNumOscs] = {};    // turns
  double cosPhaseDyn[kNumOscs] = {}; // degrees
  double mixAB[kNumOscs] = {};
  double mixABC[kNumOscs] = {};
  double mixABDyn[kNumOscs] = {};
  double mixABCDyn[kNumOscs] = {};
  double sustain[kNumOscs] = {};
  double amGrid[kNumOscs][kMatrixSources] = {};
  double strip[kNumStrips] = {};
  double pmGrid[kNumOscs][kMatrixSources] = {};
  double amMaster = 0, fmMaster = 0, time = 0, egPitch = 0;
  double pbLo = 0, pbHi = 0;
  double speed = 0, spdMix = 0, spdReso = 0, spdKeyFollow = 0, spdPoleSpread = 0;
  double spdFollowOwn = 0, spdFollowSpd = 0, spdSrcMaster = 0;

  // Sets every copy exactly to its engine value.
  void SnapTo(const EngineShared& s);
  // One 10 ms one-pole step toward the engine values; angles move the
  // shorter way round.
  void StepToward(const EngineShared& s, double coeff);
  // The same step toward targets taken from the engine values (SnapTo).
  void StepToward(const VoiceSmoothed& targets, double coeff);

  // The smoothing as a distance from the targets that shrinks by a factor:
  // the distance of these copies (angles the shorter way round), the copies
  // it moves (the others are at their targets), and those copies at
  // targets + distance x factor (angles back into -180..180).
  void DistanceTo(const VoiceSmoothed& targets, VoiceSmoothed& distance) const;
  static constexpr int kRows = 15 * kNumOscs + 2 * kNumOscs * kMatrixSources + kNumStrips + 14;
  int MovingRows(uint16_t (&rows)[kRows]) const;
  void SetAlong(const VoiceSmoothed& targets, const VoiceSmoothed& distance, double factor, const uint16_t* rows,
                int count);

  // The matrix cells' amounts (amGrid, pmGrid): whether a row is one of
  // theirs, and whether two sets differ in nothing else.
  static bool CellRow(int row);
  // A cell row's cell: k * kMatrixSources + j in either grid.
  static int CellIndex(int row);
  static bool SameOutsideCells(const VoiceSmoothed& a, const VoiceSmoothed& b);
};
