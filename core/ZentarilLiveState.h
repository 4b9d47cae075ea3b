#pragma once
#include <cstdint>

#include "engine/ModRoute.h"

// The sound state that no parameter carries, one copy of each such field of a
// stored sound. The editor edits it in place; the engine keeps copies of the
// routes, strips, user controllers, cell modes and cosine modes (pushed by the
// plug-in). Starts at the values of a new instance. presets/SoundFields.h lists the
// fields once for every copy, file and chunk.
struct ZentarilLiveState
{
  static constexpr int kOscs = 6;
  static constexpr int kStrips = 7;
  static constexpr int kStageHandles = 8;
  static constexpr int kDecayHandles = 12;
  static constexpr int kTableHandles = 21;
  static constexpr int kMorphPoints = 11; // ten vertex positions, then the roundness
  static constexpr int kKlsHandles = 11;
  static constexpr int kUserCCs = 3;
  static constexpr int kFirstStripRoute = 40;
  static constexpr int kResoFbDynRoute = 47;

  ZentarilLiveState();

  uint8_t ampMode[7][7];    // 0 AM, 1 Ring, 2 Pong
  uint8_t phaseScale[6][7]; // 0 x0.1, 1 x1, 2 x10, 3 sqrt, 4 isqrt
  uint8_t cosineFlip[kOscs];
  uint8_t cosineMod[kOscs];
  uint8_t showTable[kOscs];
  float oscEnvHandles[kOscs][3][kStageHandles];
  float monoEnvHandles[3][kStageHandles];
  float oscDecayHandles[kOscs][kDecayHandles];
  float oscAttackHiVel[kOscs];
  float spdAttackHiVel;
  float oscTableHandles[kOscs][kTableHandles];
  float morphFirst[kOscs][kMorphPoints];
  float morphLast[kOscs][kMorphPoints];
  float oscKlsHandles[kOscs][kKlsHandles];
  ModRoute modRouting[kNumModRoutes];
  double stripModScale[kStrips];
  uint8_t oscStripMute[kOscs];
  int userCC[kUserCCs];

  // The route defaults a new instance ends with: the A/B and AB/C routes of
  // oscillator k follow envelope k + 1, the strips start unrouted.
  void SetInitialRoutes();
};
