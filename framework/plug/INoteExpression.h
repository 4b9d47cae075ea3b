#pragma once
#include <cstdint>

namespace iplug
{
// One per-note expression from a host that speaks in notes rather than MIDI, with its
// sample offset inside the current block. It reaches the notes playing its key on its
// channel; -1 stands for every key or every channel.
struct INoteExpression
{
  enum EKind : int8_t
  {
    kTuning, // semitones added to the note's pitch
    kVolume, // gain, 1 leaves the note as it is
    kPan     // 0 left, 0.5 centre, 1 right
  };

  int offset = 0;
  EKind kind = kTuning;
  int channel = -1;
  int key = -1;
  double value = 0.0;
};
} // namespace iplug
