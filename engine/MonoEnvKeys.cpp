/*
 * Counts note-ons per key and the number of distinct keys held; a note-on compares its key with
 * those already down, a note-off reports when none remain.
 */
#include "engine/MonoEnvKeys.h"

bool MonoEnvKeys::NoteOn(int key, int source)
{
  if (key < 0 || key >= kNumKeys) return false;
  // Scanned before the new key is counted: with only 60 held, kLow restarts for 59 but not for a
  // repeated 60.
  int lowest = -1, highest = -1;
  if (mHeldKeyTotal > 0)
  {
    for (int k = 0; k < kNumKeys; ++k)
      if (mHeldKeys[k] != 0)
      {
        if (lowest < 0) lowest = k;
        highest = k;
      }
  }
  const bool noneHeld = lowest < 0;

  const uint8_t count = mHeldKeys[key];
  if (count < 255) mHeldKeys[key] = static_cast<uint8_t>(count + 1);
  if (count == 0) mHeldKeyTotal = mHeldKeyTotal + 1;

  switch (source)
  {
    case kFirst: return noneHeld;
    case kLow: return noneHeld || key < lowest;
    case kHi: return noneHeld || key > highest;
    default: return true; // "Last"
  }
}

bool MonoEnvKeys::NoteOff(int key)
{
  if (key < 0 || key >= kNumKeys) return false;
  const uint8_t count = mHeldKeys[key];
  if (count != 0)
  {
    mHeldKeys[key] = static_cast<uint8_t>(count - 1);
    if (count == 1 && mHeldKeyTotal > 0) mHeldKeyTotal = mHeldKeyTotal - 1;
  }
  // A key that was not held also gets true when nothing is down.
  if (mHeldKeyTotal > 0) return false;
  mHeldKeyTotal = 0;
  return true;
}

void MonoEnvKeys::Clear()
{
  for (auto& k : mHeldKeys) k = 0;
  mHeldKeyTotal = 0;
}
