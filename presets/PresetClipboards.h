#pragma once
#include <cstdint>
#include <mutex>

#include "engine/ModRoute.h"
#include "presets/PresetHost.h"
#include "presets/PresetSlots.h"
#include "presets/ZentarilParamIds.h"

// One oscillator with everything that belongs to it, pasteable onto any oscillator of
// any instance in the process.
struct OscClipboard
{
  bool filled = false;
  int32_t sourceOsc = 0;
  double oscParams[kOscParamCount] = {};
  double amRow[7] = {};
  double amColumn[7] = {}; // cells (d, a) for d = 0..5, then the strip level
  uint8_t amModeRow[7] = {};
  uint8_t amModeColumn[7] = {};
  double pmRow[7] = {};
  double pmColumn[6] = {};
  uint8_t pmScaleRow[7] = {};
  uint8_t pmScaleColumn[6] = {};
  float envHandles[3][kStageHandleCount] = {};
  float decayHandles[kDecayHandleCount] = {};
  float attackHiVel = 0.0f;
  float tableHandles[kTableHandleCount] = {};
  float morphFirst[kMorphPointCount] = {};
  float morphLast[kMorphPointCount] = {};
  float klsHandles[kKlsHandleCount] = {};
  uint8_t cosineFlip = 0;
  uint8_t cosineMod = 0;
  uint8_t pageView = 0;
  ModRoute routes[6] = {};
  uint8_t stack[kPresetStackDepth][kSpaceKeyImageSize] = {};
  uint8_t stackCount = 0;
};

// The mono (Speed) envelope: its four parameters, curves and high-velocity amount.
struct MasterClipboard
{
  bool filled = false;
  double spdEnvParams[4] = {};
  float monoEnvHandles[3][kStageHandleCount] = {};
  float spdAttackHiVel = 0.0f;
};

// Guards both process-wide clipboards; held only while one is read or written.
extern std::mutex sClipboardMutex;

// An oscillator index outside 0..5, or pasting an empty clipboard, does nothing.
void CopyOscToClipboard(PresetSlots& slots, int osc);
void PasteOscFromClipboard(PresetSlots& slots, int osc);
void CopyMasterToClipboard(PresetSlots& slots);
void PasteMasterFromClipboard(PresetSlots& slots);

// Empties both clipboards (tests).
void ClearZentarilClipboards();
