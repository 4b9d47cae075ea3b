#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "space/SpaceTableKey.h"

// The wave bank plugin_bench plays Space from: two generated tables laid out as
// real ones are (64 frames, every stacked array), under the names the plug-in
// searches first, and a state chunk edit that stacks both on every oscillator.
namespace benchbank
{
// The table the default patch asks for (Cosmic Venus against the fixed point),
// and a second one for the stack.
SpaceTableKey DefaultKey();
SpaceTableKey SecondKey();

// Writes both tables into the bank of the current HOME; false when a file could
// not be written.
bool WriteWaveBank();

// Makes the active slot of a saved state stack DefaultKey and SecondKey on every
// oscillator; false when the bytes are not a state chunk of the expected size.
bool StackBothTablesInState(std::vector<uint8_t>& chunk);
} // namespace benchbank
