#pragma once

#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// .spc files: a 216-byte little-endian header, then frames x 256 doubles for
// array 0 and for each array the header marks present, in the order 0, 5, 1, 2, 3, 4.
inline constexpr size_t kSpaceFileHeaderSize = 216;
inline constexpr uint32_t kSpaceFileMagic = 0x53504331; // "SPC1", bytes 31 43 50 53
inline constexpr uint32_t kSpaceFileVersion = 15;
// Largest scale or sample magnitude accepted; beyond it a file is taken as damaged,
// so a table can never push the voices toward infinities.
inline constexpr double kSpaceMaxMagnitude = 1.0e6;

struct SpaceFileHeader
{
  int32_t frames = 0;
  SpaceTableKey key; // curve 0: no file names its curve
  bool hasArr5 = false, hasArr1 = false, hasArr2 = false, hasArr3And4 = false;
  double scale0 = 1.0, scale1 = 1.0, scale2 = 1.0, scale3 = 1.0, scale4 = 1.0, scale5 = 1.0;
  double period = 0.0, maxDev = 0.0, avgDev = 0.0, vel = 0.0, elli = 0.0;
  uint32_t opaqueWord = 0;
  std::array<uint8_t, 16> opaqueBytes{};
  double opaqueValue = 0.0;
};

// Decodes a header; false for a wrong magic or version. The frame count is taken
// as stored: the table reader, not the header, decides what it accepts.
bool ParseSpaceFileHeader(const uint8_t (&bytes)[kSpaceFileHeaderSize], SpaceFileHeader& out);

// Reads and decodes the header of a regular file; false for anything else.
bool ReadSpaceFileHeader(const char* path, SpaceFileHeader& out);

// Reads a whole table. The requesting key supplies the curve: only Latitude
// loads arrays 3 and 4. Empty on any failure: not a readable regular file, bad
// header, short body, or a scale or sample that is not finite or too large. why, when
// given, then says which in a few words for the user.
std::shared_ptr<SpaceTable const> ReadSpaceTableFile(const char* path, const SpaceTableKey& request,
                                                     std::string* why = nullptr);
