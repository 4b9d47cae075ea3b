// A channel message placed in time, as the renderer plays it.
#pragma once

#include <cstdint>
#include <vector>

struct MidiEvent
{
  double seconds = 0.0; // from the start of the performance
  uint8_t status = 0;   // channel voice status byte (0x80..0xEF)
  uint8_t data1 = 0;
  uint8_t data2 = 0;

  uint8_t Kind() const { return status & 0xF0; }
  uint8_t Channel() const { return status & 0x0F; }
  // A note-on with velocity 0 is a note-off by MIDI convention.
  bool IsNoteOn() const { return Kind() == 0x90 && data2 > 0; }
  bool IsNoteOff() const { return Kind() == 0x80 || (Kind() == 0x90 && data2 == 0); }
};

using MidiSequence = std::vector<MidiEvent>;

// Time of the last event of the sequence (0 when empty).
inline double MidiSequenceEnd(const MidiSequence& seq)
{
  double end = 0.0;
  for (const MidiEvent& e : seq) end = e.seconds > end ? e.seconds : end;
  return end;
}
