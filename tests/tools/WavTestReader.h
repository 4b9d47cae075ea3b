// Reads back the WAV files the host writes, chunk by chunk, for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Parses a whole WAV file from memory into a WavContents that tests can compare field by field.
// ReadWav checks the RIFF and WAVE tags, then walks the chunks from byte 12, using the
// little-endian helpers for each number. It succeeds only on reaching a data chunk after a usable
// fmt chunk, and a false return can leave some fields filled in.
struct WavContents
{
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
  uint32_t riffSize = 0;
  uint64_t fileSize = 0;
  bool hasFact = false;
  uint32_t factFrames = 0;
  std::vector<float> samples; // interleaved
};

// The top byte is widened to unsigned first, since shifting a promoted int by 24 could run into
// its sign bit.
inline uint32_t WavU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t WavU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline bool ReadWav(const std::string& path, WavContents& out)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out = WavContents();
  out.fileSize = b.size();
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
  out.riffSize = WavU32(&b[4]);
  size_t pos = 12;
  bool haveFmt = false;
  while (pos + 8 <= b.size())
  {
    const uint32_t size = WavU32(&b[pos + 4]);
    if (pos + 8 + size > b.size()) return false;
    const uint8_t* body = b.data() + pos + 8;
    if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 16)
    {
      out.format = WavU16(body);
      out.channels = WavU16(body + 2);
      out.sampleRate = WavU32(body + 4);
      out.byteRate = WavU32(body + 8);
      out.blockAlign = WavU16(body + 12);
      out.bits = WavU16(body + 14);
      haveFmt = true;
    }
    else if (!std::memcmp(&b[pos], "fact", 4) && size >= 4)
    {
      out.hasFact = true;
      out.factFrames = WavU32(body);
    }
    else if (!std::memcmp(&b[pos], "data", 4))
    {
      // Takes the data as 32-bit floats whatever format and bits say; up to three leftover bytes
      // are dropped.
      out.samples.resize(size / 4);
      if (!out.samples.empty()) std::memcpy(out.samples.data(), body, out.samples.size() * 4);
      return haveFmt;
    }
    // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  return false;
}
