#pragma once
#include <cstdint>

#include "engine/EngineValue.h"

// The held keys the mono envelope counts, and its restart rule ("Spd Mono
// Src"). Written on the audio thread; the key-scaling editors read the
// counters from the task thread.
class MonoEnvKeys
{
public:
  enum ESource
  {
    kFirst = 0,
    kLow = 1,
    kHi = 2,
    kLast = 3
  };

  static constexpr int kNumKeys = 128;

  // Counts the key; true when the envelope restarts for it. Keys outside
  // 0..127 are ignored (false).
  bool NoteOn(int key, int source);
  // Uncounts the key; true when no key is held any more (the envelope
  // releases). Keys outside 0..127 are ignored (false).
  bool NoteOff(int key);
  void Clear();

  int HeldCount(int key) const { return (key >= 0 && key < kNumKeys) ? mHeldKeys[key].Get() : 0; }
  int HeldTotal() const { return mHeldKeyTotal; }

private:
  EngineValue<uint8_t> mHeldKeys[kNumKeys];
  EngineValue<int> mHeldKeyTotal{0};
};
