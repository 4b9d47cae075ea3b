/*
 * Turns a described table into bytes and puts them on disk under a temporary HOME, so that code
 * which looks up the wave bank finds the fixtures and not the user's files. SpcLayout feeds
 * BuildSpc, whose result WriteSpc hands to WriteFile. A TempHome must exist before any bank path
 * is worked out, because those paths follow HOME. HOME belongs to the whole process, so nested
 * objects have to end in reverse order.
 */
#pragma once

// Builds .spc files from the format and gives each test its own home folder.

#include "space/SpaceTableKey.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace spctest
{

// Sample i (1-based) of array n: distinct per array, small and finite.
inline double SampleValue(int array, size_t i) { return array * 1000.0 + double(i % 997) * 0.001 + 0.5; }

// The defaults give one frame holding array 0 alone. All six scales differ, so a reader that mixes
// two of them up produces visibly wrong values.
struct SpcLayout
{
  SpaceTableKey key;
  int32_t frames = 1;
  uint32_t magic = 0x53504331;
  uint32_t version = 15;
  // Each flag adds its array to the body, and arr34 adds arrays 3 and 4 together.
  bool arr5 = false, arr1 = false, arr2 = false, arr34 = false;
  double scale0 = 0.5, scale1 = 0.25, scale2 = 0.125, scale3 = 2.0, scale4 = 4.0, scale5 = 8.0;
  double period = 27.3, maxDev = 1.5, avgDev = 0.75, vel = 3.25, elli = 0.0625;
  uint32_t opaqueWord = 0xA1B2C3D4;
  double opaqueValue = 42.5;
  // Samples written short of the full body.
  size_t missingSamples = 0;
  // Sample i (1-based) of array n.
  std::function<double(int array, size_t i)> sample = SampleValue;
};

// Shifts the bytes out one at a time, so the file is little-endian on any host: 0x01020304 becomes
// 04 03 02 01. The vector must already reach at + 4, since nothing grows here.
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Stores the bit pattern of the double unchanged, low word first, which keeps all eight bytes
// little-endian.
inline void PutF64(std::vector<uint8_t>& b, size_t at, double v)
{
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  PutU32(b, at, uint32_t(bits));
  PutU32(b, at + 4, uint32_t(bits >> 32));
}

// The header is 216 bytes with fields at fixed offsets, followed by the sample arrays. Gaps stay
// zero from the initial fill. The key's curve has no place in the file, so it is lost here.
inline std::vector<uint8_t> BuildSpc(const SpcLayout& s)
{
  std::vector<uint8_t> b(216, 0);
  PutU32(b, 0, s.magic);
  PutU32(b, 4, s.version);
  PutU32(b, 8, s.opaqueWord);
  b[12] = s.key.mode;
  b[13] = s.key.planet;
  b[14] = s.key.tune;
  b[15] = 0xEE; // reserved bytes are ignored
  PutU32(b, 16, uint32_t(s.frames));
  PutF64(b, 24, s.scale0);
  PutF64(b, 32, s.period);
  PutF64(b, 40, s.maxDev);
  PutF64(b, 48, s.avgDev);
  for (int i = 0; i < 16; ++i) b[56 + i] = uint8_t(0x10 + i);
  PutF64(b, 72, s.opaqueValue);
  b[80] = s.key.mod;
  b[81] = s.key.month;
  b[82] = s.key.day;
  b[83] = s.arr5;
  // Going through uint16_t keeps negative years intact: -1234 is written as 2E, then FB.
  b[84] = uint8_t(uint16_t(s.key.year));
  b[85] = uint8_t(uint16_t(s.key.year) >> 8);
  PutU32(b, 88, uint32_t(s.key.lonE2));
  PutU32(b, 92, uint32_t(s.key.latE2));
  PutF64(b, 96, s.scale5);
  b[104] = s.arr1;
  b[105] = s.arr2;
  PutF64(b, 112, s.scale1);
  PutF64(b, 120, s.scale2);
  b[128] = s.arr34;
  PutF64(b, 136, s.scale3);
  PutF64(b, 160, s.scale4);
  PutU32(b, 184, uint32_t(s.key.planetExtra));
  PutU32(b, 188, uint32_t(s.key.modExtra));
  b[192] = s.key.modBody;
  PutF64(b, 200, s.vel);
  PutF64(b, 208, s.elli);

  // Arrays follow each other in the order 0, 5, 1, 2, 3, 4, so array 5 comes right after array 0
  // when present.
  std::vector<int> arrays{0};
  if (s.arr5) arrays.push_back(5);
  if (s.arr1) arrays.push_back(1);
  if (s.arr2) arrays.push_back(2);
  if (s.arr34)
  {
    arrays.push_back(3);
    arrays.push_back(4);
  }
  // A frame has 256 samples, so two frames give 512 doubles or 4096 bytes per array. Zero or
  // negative frame counts write a header with no body.
  const size_t samples = s.frames > 0 ? size_t(s.frames) * 256 : 0;
  for (int n : arrays)
    for (size_t i = 1; i <= samples; ++i)
    {
      b.resize(b.size() + 8);
      PutF64(b, b.size() - 8, s.sample(n, i));
    }
  // The cut is limited to the body, so the header always survives. One frame with one missing
  // sample gives 216 + 2048 - 8 = 2256 bytes.
  b.resize(b.size() - std::min(b.size() - 216, s.missingSamples * 8));
  return b;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteSpc(const std::filesystem::path& path, const SpcLayout& fixture)
{
  WriteFile(path, BuildSpc(fixture));
}

// A fresh temporary folder set as HOME for the lifetime of the object.
class TempHome
{
public:
  TempHome()
  {
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "zen-space-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data());
    // The old value is copied before setenv runs, because the pointer from getenv may not outlive
    // that change.
    if (const char* old = std::getenv("HOME"))
    {
      mHadHome = true;
      mOldHome = old;
    }
    ::setenv("HOME", mPath.c_str(), 1);
  }
  ~TempHome()
  {
    if (mHadHome)
      ::setenv("HOME", mOldHome.c_str(), 1);
    else
      ::unsetenv("HOME");
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the process.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path Bank() const { return mPath / "Library/Application Support/Zentaril/WaveBank"; }

private:
  std::filesystem::path mPath;
  bool mHadHome = false;
  std::string mOldHome;
};

} // namespace spctest
