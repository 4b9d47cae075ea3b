// Reads a Standard MIDI File (format 0 or 1) into a time-ordered sequence in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/clap_host/MidiEvent.h"

class MidiFileReader
{
public:
  // Keeps note on/off, control change, channel pressure and pitch bend; applies the
  // tempo map of all tracks. False (and an empty sequence) for anything malformed.
  static bool Parse(const std::vector<uint8_t>& bytes, MidiSequence& out);
  static bool Load(const std::string& path, MidiSequence& out);
};
