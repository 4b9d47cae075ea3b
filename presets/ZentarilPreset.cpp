/*
 * Builds the default preset record, reads and writes the packed key images byte by byte, and
 * repairs records whose values are unusable. Repair runs in two passes: ZentarilSanitizePreset
 * first replaces NaN and infinite values with defaults, then ClampFields forces the fields into
 * range. The order matters because std::clamp lets NaN through. The defaults come from a
 * constructed ZentarilPreset, so the constructor must leave finite numbers in each floating-point
 * field.
 */
#include "presets/ZentarilPreset.h"

#include "presets/SoundFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kDefaultStageHandles[kStageHandleCount] = {0.25f, 0.25f, 0.75f, 0.75f, 0.1f, 0.1f, 0.9f, 0.9f};
constexpr float kDefaultDecayHandles[kDecayHandleCount] = {1.0f,  0.5f, 0.5f,  -0.1f, 0.1f, 0.1f,
                                                           -0.1f, 0.2f, -0.2f, -0.2f, 0.2f, 0.01f};
constexpr float kDefaultTableHandles[kTableHandleCount] = {
  0.25f,   1.0f,   0.5f,    0.75f,   -1.0f,   0.0833f, 0.524f,  0.1667f, 1.0f,    0.3333f, 1.0f,
  0.4167f, 0.524f, 0.5833f, -0.524f, 0.6667f, -1.0f,   0.8333f, -1.0f,   0.9167f, -0.524f};
constexpr float kDefaultKlsHandles[kKlsHandleCount] = {0.5f, 0.5f,  0.5f, 0.2f, 0.5f, 0.35f,
                                                       0.5f, 0.65f, 0.5f, 0.8f, 0.5f};

struct FieldPlace
{
  int offset;
  int width;
};
// Indexed by the numeric value of SpaceKeyField, so the order must match that enum. Each pair is a
// byte offset and a width: the seventh field takes bytes 6 and 7, and bytes 10 and 11 belong to no
// field.
constexpr FieldPlace kKeyFieldPlaces[kSpaceKeyFieldCount] = {{0, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 1},  {5, 1}, {6, 2},
                                                             {8, 1}, {9, 1}, {12, 4}, {16, 4}, {20, 4}, {24, 4}};

// Spaces the ten positions evenly from 0 to 1, so index 3 gets 3 / 9 = 0.333, and sets the
// roundness to 0.
void DefaultMorph(float (&points)[kPresetNumOscs][kMorphPointCount])
{
  for (auto& osc : points)
  {
    for (int k = 0; k < 10; ++k) osc[k] = static_cast<float>(k / 9.0);
    osc[kMorphRoundnessIndex] = 0.0f;
  }
}

template <typename T>
void ReplaceNonFinite(T* values, const T* defaults, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) values[i] = defaults[i];
}

// Counts the single values of an array of any rank: float[6][11] gives 66.
template <typename T, size_t N>
constexpr size_t FlatCount(const T (&)[N])
{
  return sizeof(T[N]) / sizeof(std::remove_all_extents_t<T>);
}
template <typename T>
void ClampSpan(T* values, size_t count, T low, T high)
{
  for (size_t i = 0; i < count; ++i) values[i] = std::clamp(values[i], low, high);
}

// Treats a nested array as one contiguous run of values, so one pair of limits covers every
// dimension.
template <typename A>
void ClampArray(A& values, std::remove_all_extents_t<A> low, std::remove_all_extents_t<A> high)
{
  ClampSpan(reinterpret_cast<std::remove_all_extents_t<A>*>(&values), FlatCount(values), low, high);
}

// The ranges the editors keep each field in; a stored value beyond them is clamped so
// that no record, whoever wrote it, drives the curve builders or the engine outside
// what they were made for.
void ClampFields(ZentarilPreset& r)
{
  ClampArray(r.tuningTable, -kTuningSemitoneLimit, kTuningSemitoneLimit);
  ClampArray(r.oscEnvHandles, 0.0f, 1.0f);
  ClampArray(r.monoEnvHandles, 0.0f, 1.0f);
  ClampArray(r.oscDecayHandles, -1.0f, 1.0f);
  ClampArray(r.oscAttackHiVel, 0.0f, 1.0f);
  r.spdAttackHiVel = std::clamp(r.spdAttackHiVel, 0.0f, 1.0f);
  ClampArray(r.oscTableHandles, -kTableHandleLimit, kTableHandleLimit);
  for (auto* points : {&r.morphFirst, &r.morphLast})
    for (auto& osc : *points)
    {
      ClampSpan(osc, kMorphRoundnessIndex, 0.0f, 1.0f);
      osc[kMorphRoundnessIndex] = std::clamp(osc[kMorphRoundnessIndex], 0.0f, kMorphRoundnessMax);
    }
  ClampArray(r.oscKlsHandles, 0.0f, 1.0f);
  ClampArray(r.stripModScale, -100.0, 100.0);
  // A mode is a choice, not an amount, so a bad one falls back to a fixed value instead of the
  // nearest limit: ampMode 7 becomes 0, phaseScale 9 becomes 1.
  for (uint8_t& mode : r.ampMode) mode = mode <= 2 ? mode : 0;
  for (uint8_t& scale : r.phaseScale) scale = scale <= 4 ? scale : 1;
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    r.cosineFlip[k] = r.cosineFlip[k] != 0 ? 1 : 0;
    r.cosineMod[k] = r.cosineMod[k] != 0 ? 1 : 0;
    r.oscStripMute[k] = r.oscStripMute[k] != 0 ? 1 : 0;
    r.showTable[k] = r.showTable[k] < 3 ? r.showTable[k] : 0;
    r.spaceStackCount[k] = std::min<uint8_t>(r.spaceStackCount[k], kPresetStackDepth);
  }
  for (ModRoute& route : r.modRouting)
  {
    // Keeps one bit per modulation source and drops the higher ones; with n sources the mask is
    // the lowest n bits.
    route.sourceMask &= static_cast<uint16_t>((1u << kNumModSources) - 1);
    route.law = route.law < kNumModLaws ? route.law : 0;
  }
  // A controller number outside 0..127 becomes -1, the value the constructor gives: 128 turns into
  // -1, not 127.
  for (int32_t& cc : r.userCC) cc = cc >= 0 && cc <= 127 ? cc : -1;
}
} // namespace

ZentarilPreset::ZentarilPreset()
{
  // Clears padding along with the fields; params and whatever is not set below stay 0. This works
  // only while the record holds plain data with no owning members.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  for (int d = 0; d < 12; ++d) tuningTable[d] = d;
  for (auto& osc : oscEnvHandles)
    for (auto& stage : osc) std::memcpy(stage, kDefaultStageHandles, sizeof(stage));
  for (auto& stage : monoEnvHandles) std::memcpy(stage, kDefaultStageHandles, sizeof(stage));
  for (auto& osc : oscDecayHandles) std::memcpy(osc, kDefaultDecayHandles, sizeof(osc));
  for (auto& osc : oscTableHandles) std::memcpy(osc, kDefaultTableHandles, sizeof(osc));
  DefaultMorph(morphFirst);
  DefaultMorph(morphLast);
  for (auto& osc : oscKlsHandles) std::memcpy(osc, kDefaultKlsHandles, sizeof(osc));
  for (ModRoute& route : modRouting) route = ModRoute{1, 0, 0};
  for (double& scale : stripModScale) scale = 50.0;
  for (int32_t& cc : userCC) cc = -1;
  for (auto& osc : spaceStack)
    for (auto& image : osc) SpaceKeyImageSetDefault(image);
}

// Assembles the value from its highest byte down, as the image stores the low byte first: bytes
// 0x34, 0x12 give 0x1234. Going by bytes makes the result independent of the machine's byte order
// and of alignment.
int32_t SpaceKeyImageGet(const uint8_t* image, SpaceKeyField field)
{
  const FieldPlace place = kKeyFieldPlaces[static_cast<int>(field)];
  uint32_t bits = 0;
  for (int b = place.width - 1; b >= 0; --b) bits = (bits << 8) | image[place.offset + b];
  // One-byte fields are unsigned, 0..255, while two-byte fields are sign-extended, so 0xFFFF reads
  // as -1.
  if (place.width == 1) return static_cast<int32_t>(bits);
  if (place.width == 2) return static_cast<int16_t>(static_cast<uint16_t>(bits));
  return static_cast<int32_t>(bits);
}

// Writes the low byte first and drops bits that do not fit, without a range check: 300 in a
// one-byte field is stored as 44.
void SpaceKeyImageSet(uint8_t* image, SpaceKeyField field, int32_t value)
{
  const FieldPlace place = kKeyFieldPlaces[static_cast<int>(field)];
  uint32_t bits = static_cast<uint32_t>(value);
  for (int b = 0; b < place.width; ++b, bits >>= 8) image[place.offset + b] = static_cast<uint8_t>(bits & 0xFF);
}

void SpaceKeyImageSetDefault(uint8_t* image)
{
  std::memset(image, 0, kSpaceKeyImageSize);
  image[1] = 2;   // Venus
  image[4] = 255; // no modulator body
}

// When given, paramDefaults must hold kPresetNumParams values; when null, a non-finite parameter
// becomes 0. Finite parameters are left as they are, since the clamping covers only the other
// fields.
void ZentarilSanitizePreset(ZentarilPreset& record, const double* paramDefaults)
{
  static const ZentarilPreset kDefaults;
  ReplaceNonFinite(record.params, paramDefaults ? paramDefaults : kDefaults.params, kPresetNumParams);
  ForEachSoundField(
    [](const SoundField& field, auto& values, const auto& defaults) {
      using Value = SoundValue<decltype(values)>;
      // Integers cannot be NaN, so only floating-point fields are scanned; the Stored test keeps
      // the morph arrays from being scanned twice.
      if constexpr (std::is_floating_point_v<Value>)
        if (field.Stored())
          ReplaceNonFinite(reinterpret_cast<Value*>(&values), reinterpret_cast<const Value*>(&defaults),
                           sizeof values / sizeof(Value));
    },
    record, kDefaults);
  ClampFields(record);
}
