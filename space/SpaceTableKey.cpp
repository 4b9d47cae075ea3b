/*
 * Converts a table key between its forms: parameter values, a fixed byte image and an ordered
 * tuple for comparison. Building a key from parameters also normalises it, giving fields that do
 * not count for the request a fixed value, so that requests for the same table compare equal and
 * share one cache entry. The byte image is written and read field by field, which keeps it
 * independent of struct padding and byte order.
 */
#include "space/SpaceTableKey.h"

#include "space/SpaceNames.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

void PutU16(uint8_t* p, uint16_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Equality and ordering both use this tuple, so they cannot disagree, which std::map relies on. A
// new key field must be added here, or keys that differ only in it would share a table.
auto OrderTuple(const SpaceTableKey& k)
{
  return std::make_tuple(k.mode, k.planetExtra, k.planet, k.modExtra, k.modBody, k.curve, k.tune, k.mod, k.year,
                         k.month, k.day, k.lonE2, k.latE2);
}

// Parameter values are already clamped by their ranges; clamping again keeps a
// stray value from wrapping around in the narrow fields.
template <typename T>
T TruncateTo(double v, double lo, double hi)
{
  // Not-a-number differs from itself. It would pass through the clamp, and converting it to an
  // integer is undefined, so it becomes the low bound: 0 for bytes, -32768 for the year.
  if (!(v == v)) return T(lo);
  // The fraction is cut before clamping: for a byte 3.9 gives 3 and 300 gives 255.
  return T(std::clamp(std::trunc(v), lo, hi));
}

int32_t HundredthsRounded(double degrees)
{
  const double v = degrees * 100.0;
  if (!std::isfinite(v)) return 0;
  // 12.346 degrees become 1234.6 and then 1235. The clamp keeps the conversion within int32_t,
  // where an overflow would be undefined.
  return int32_t(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

} // namespace

void SpaceTableKey::ToBytes(uint8_t out[kImageSize]) const
{
  out[0] = mode;
  out[1] = planet;
  out[2] = tune;
  out[3] = mod;
  out[4] = modBody;
  out[5] = curve;
  // A negative year is stored in two's complement, -1 as FF FF, and FromBytes casts it back.
  PutU16(out + 6, uint16_t(year));
  out[8] = month;
  out[9] = day;
  // Bytes 10 and 11 carry no field. Writing 0 makes equal keys give equal images; FromBytes skips
  // them.
  out[10] = 0;
  out[11] = 0;
  PutU32(out + 12, uint32_t(lonE2));
  PutU32(out + 16, uint32_t(latE2));
  PutU32(out + 20, uint32_t(planetExtra));
  PutU32(out + 24, uint32_t(modExtra));
}

SpaceTableKey SpaceTableKey::FromBytes(const uint8_t in[kImageSize])
{
  SpaceTableKey k;
  k.mode = in[0];
  k.planet = in[1];
  k.tune = in[2];
  k.mod = in[3];
  k.modBody = in[4];
  k.curve = in[5];
  k.year = int16_t(GetU16(in + 6));
  k.month = in[8];
  k.day = in[9];
  k.lonE2 = int32_t(GetU32(in + 12));
  k.latE2 = int32_t(GetU32(in + 16));
  k.planetExtra = int32_t(GetU32(in + 20));
  k.modExtra = int32_t(GetU32(in + 24));
  return k;
}

bool operator==(const SpaceTableKey& a, const SpaceTableKey& b) { return OrderTuple(a) == OrderTuple(b); }

std::strong_ordering operator<=>(const SpaceTableKey& a, const SpaceTableKey& b)
{
  return OrderTuple(a) <=> OrderTuple(b);
}

SpaceTableKey SpaceTableKeyFromParamValues(const SpaceKeyParamValues& v)
{
  SpaceTableKey k;
  k.mode = TruncateTo<uint8_t>(v.mode, 0, 255);
  k.planet = TruncateTo<uint8_t>(v.planet, 0, 255);
  k.tune = v.tune >= 0.5 ? 1 : 0;
  k.curve = TruncateTo<uint8_t>(v.curve, 0, 255);
  k.modBody = v.modBody;
  k.planetExtra = v.planetExtra;
  k.modExtra = v.modExtra;
  // A positive planetExtra takes the place of the planet, which is zeroed so that its leftover
  // value cannot split the cache. This must come before the Ascendant tests below, which look at
  // the final planet.
  if (k.planetExtra > 0) k.planet = 0;
  // The plain mod counts only when neither modBody nor modExtra is set; otherwise it is zeroed for
  // the same reason.
  k.mod = (k.modBody == kSpaceNoModBody && k.modExtra <= 0) ? TruncateTo<uint8_t>(v.mod, 0, 255) : 0;
  if (k.planet == kSpaceAscendant) k.curve = 0;
  // Date and place count only in mode 1. In other modes they keep their defaults, so changing the
  // date still gives the same key.
  if (k.mode == 1)
  {
    k.year = TruncateTo<int16_t>(v.year, -32768, 32767);
    k.month = TruncateTo<uint8_t>(v.month, 0, 255);
    k.day = TruncateTo<uint8_t>(v.day, 0, 255);
    k.lonE2 = HundredthsRounded(v.lon);
    // For the Ascendant the limit applies in hundredths: 70.5 degrees become 7050 here and then
    // 6600, which is 66 degrees.
    k.latE2 = HundredthsRounded(v.lat);
    // The Ascendant is undefined near the poles.
    if (k.planet == kSpaceAscendant) k.latE2 = std::clamp<int32_t>(k.latE2, -6600, 6600);
  }
  return k;
}

// Returns how many entries of `out` were filled: 4, or 9 in mode 1. Entries past that count are
// left untouched. The curve, modBody and the two extra fields are not among the writes.
int SpaceKeyParamWrites(const SpaceTableKey& key, SpaceKeyParamWrite out[9])
{
  int n = 0;
  out[n++] = {SpaceKeyParam::Mode, double(key.mode)};
  out[n++] = {SpaceKeyParam::Planet, double(key.planet)};
  out[n++] = {SpaceKeyParam::Mod, double(key.mod)};
  out[n++] = {SpaceKeyParam::Tune, key.tune != 0 ? 1.0 : 0.0};
  if (key.mode != 1) return n;
  out[n++] = {SpaceKeyParam::Year, double(key.year)};
  out[n++] = {SpaceKeyParam::Month, double(key.month)};
  out[n++] = {SpaceKeyParam::Day, double(key.day)};
  // 1235 is written as 12.35. Rounding in HundredthsRounded brings back 1235 even though 12.35 has
  // no exact binary form.
  out[n++] = {SpaceKeyParam::Lon, key.lonE2 / 100.0};
  out[n++] = {SpaceKeyParam::Lat, key.latE2 / 100.0};
  return n;
}
