#pragma once
#include <cstdint>
#include <mutex>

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
  double pmRow[7] = {};
  double pmColumn[6] = {};
  // The sound it was copied from; the fields the oscillator clipboard carries are taken
  // from oscillator sourceOsc of it, with the wave stack.
  ZentarilPreset sound;
};

// The mono (Speed) envelope: its four parameters, curves and high-velocity amount.
struct MasterClipboard
{
  bool filled = false;
  double spdEnvParams[4] = {};
  ZentarilPreset sound; // the master fields are taken from it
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
