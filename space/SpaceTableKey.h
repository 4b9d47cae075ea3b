#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

// Identity of one space table: carrier body, modulator, curve, average/tune and,
// in Earth mode, the date and place. Plain value; the default is Cosmic Venus
// against the fixed point, average table, curve 0.
struct SpaceTableKey
{
  uint8_t mode = 0;        // 0 Cosmic, 1 Earth
  uint8_t planet = 2;      // kSpacePlanetNames; 0 when planetExtra > 0
  uint8_t tune = 0;        // 1 tune table, 0 average table
  uint8_t mod = 0;         // kSpaceModulatorNames; only with modBody 255 and modExtra <= 0
  uint8_t modBody = 255;   // kSpacePlanetNames; 255 = none
  uint8_t curve = 0;       // kSpaceCurveNames
  int16_t year = 0;        // Earth only
  uint8_t month = 0;       // Earth only
  uint8_t day = 0;         // Earth only
  int32_t lonE2 = 0;       // hundredths of a degree, Earth only
  int32_t latE2 = 0;       // hundredths of a degree, Earth only
  int32_t planetExtra = 0; // extra carrier body number, 0 = none
  int32_t modExtra = 0;    // extra modulator body number, 0 = none

  static constexpr size_t kImageSize = 28;

  // Little-endian image as slot records store it; bytes 10-11 are written as zero.
  void ToBytes(uint8_t out[kImageSize]) const;
  // Reads an image; bytes 10-11 are ignored.
  static SpaceTableKey FromBytes(const uint8_t in[kImageSize]);

  friend bool operator==(const SpaceTableKey& a, const SpaceTableKey& b);
  // The extra body numbers come before the fields they replace.
  friend std::strong_ordering operator<=>(const SpaceTableKey& a, const SpaceTableKey& b);
};

// The oscillator's space parameter values and its key state, as the plug-in holds them.
struct SpaceKeyParamValues
{
  double mode = 0.0;
  double planet = 2.0;
  double mod = 0.0;
  double tune = 0.0;
  double curve = 0.0;
  double year = 2000.0;
  double month = 1.0;
  double day = 1.0;
  double lon = 0.0;
  double lat = 0.0;
  int32_t planetExtra = 0;
  int32_t modExtra = 0;
  uint8_t modBody = 255;
};

// The key an oscillator with these values asks for.
SpaceTableKey SpaceTableKeyFromParamValues(const SpaceKeyParamValues& values);

// Space parameters written when a key is applied to an oscillator, in write order.
enum class SpaceKeyParam : uint8_t
{
  Mode,
  Planet,
  Mod,
  Tune,
  Year,
  Month,
  Day,
  Lon,
  Lat
};

struct SpaceKeyParamWrite
{
  SpaceKeyParam param;
  double value;
};

// Fills `out` with the writes that make an oscillator ask for `key` (4 in Cosmic
// mode, 9 in Earth mode) and returns their count. The curve is never written.
int SpaceKeyParamWrites(const SpaceTableKey& key, SpaceKeyParamWrite out[9]);
