// Builds Standard MIDI Files byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Collects the event bytes of one track, and SmfFile adds the chunk tag and length. Nothing here
// checks the bytes or adds an end-of-track event, so a test can build broken tracks on purpose.
class SmfTrack
{
public:
  // Delta time then raw bytes (status included, or left out for running status).
  SmfTrack& Event(uint32_t delta, std::initializer_list<uint8_t> bytes)
  {
    Vlq(delta);
    mBytes.insert(mBytes.end(), bytes);
    return *this;
  }
  SmfTrack& Tempo(uint32_t delta, uint32_t microsPerQuarter)
  {
    // The tempo is a 24-bit number, highest byte first: 500000 becomes 07 A1 20.
    return Event(delta, {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                         uint8_t(microsPerQuarter)});
  }
  SmfTrack& Raw(std::initializer_list<uint8_t> bytes)
  {
    mBytes.insert(mBytes.end(), bytes);
    return *this;
  }
  SmfTrack& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

  void Vlq(uint32_t v)
  {
    // Groups of seven bits go in lowest first and come out in reverse, with the top bit set on all
    // but the last byte. 480 gives 83 60. Five bytes are enough for 32 bits.
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) mBytes.push_back(tmp[--n]);
  }

private:
  std::vector<uint8_t> mBytes;
};

inline void SmfPutU32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

inline std::vector<uint8_t> SmfFile(uint16_t format, uint16_t division, std::initializer_list<SmfTrack> tracks)
{
  // The length 6 covers the three 16-bit fields that follow, high byte first.
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  out.push_back(uint8_t(format >> 8));
  out.push_back(uint8_t(format));
  out.push_back(uint8_t(tracks.size() >> 8));
  out.push_back(uint8_t(tracks.size()));
  out.push_back(uint8_t(division >> 8));
  out.push_back(uint8_t(division));
  for (const SmfTrack& t : tracks)
  {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    SmfPutU32(out, uint32_t(t.Bytes().size()));
    out.insert(out.end(), t.Bytes().begin(), t.Bytes().end());
  }
  return out;
}
