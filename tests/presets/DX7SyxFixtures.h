#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// DX7 dumps built in the test from the published voice-memory format.
namespace dx7fixture
{
using Bytes = std::vector<uint8_t>;

inline std::string VoiceName(int number)
{
  const unsigned n = static_cast<unsigned>(number) % 100u;
  return std::string("VOICE ") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10) + "  ";
}

// A packed 128-byte voice whose every byte is a function of the voice number, kept
// within 0..0x7F and free of 0xF7; the name is "VOICE nn  ".
inline Bytes PackedVoice(int number)
{
  Bytes v(128);
  for (int i = 0; i < 118; ++i) v[i] = static_cast<uint8_t>((i * 3 + number * 5) % 100);
  const std::string name = VoiceName(number);
  for (int i = 0; i < 10; ++i) v[118 + i] = static_cast<uint8_t>(name[i]);
  return v;
}

inline Bytes BulkDump(int firstNumber, uint8_t channelByte = 0x00, uint8_t countHigh = 0x20)
{
  Bytes m = {0xF0, 0x43, channelByte, 0x09, countHigh, 0x00};
  uint8_t sum = 0;
  for (int v = 0; v < 32; ++v)
    for (uint8_t b : PackedVoice(firstNumber + v))
    {
      m.push_back(b);
      sum = static_cast<uint8_t>(sum + b);
    }
  m.push_back(static_cast<uint8_t>((128 - (sum & 0x7F)) & 0x7F));
  m.push_back(0xF7);
  return m;
}

inline Bytes SingleVoice(int number, size_t extra = 0)
{
  Bytes m = {0xF0, 0x43, 0x00, 0x03, 0x00, 0x00};
  for (uint8_t b : PackedVoice(number)) m.push_back(b);
  m.insert(m.end(), extra, 0x11);
  m.push_back(0x00); // checksum-like byte, not read
  m.push_back(0xF7);
  return m;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
} // namespace dx7fixture
