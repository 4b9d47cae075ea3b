#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "presets/DX7Voice.h"

namespace dx7
{
// Unpacks one packed 128-byte voice.
DX7Voice UnpackDX7Voice(const uint8_t* packed);

// Appends every voice of the 32-voice bulk dumps and packed single voices found in the
// bytes, in file order; other messages and stray bytes are skipped. Checksums are not
// verified. Returns whether voices is non-empty; voices is emptied first. Without voices,
// why (when given) says what the bytes held instead ("bank truncated at voice 17").
bool ReadDX7SyxBytes(const uint8_t* data, size_t size, std::vector<DX7Voice>& voices, std::string* why = nullptr);

// The same for a file; false with no voices when it cannot be read.
bool ReadDX7SyxFile(const char* path, std::vector<DX7Voice>& voices, std::string* why = nullptr);
} // namespace dx7
