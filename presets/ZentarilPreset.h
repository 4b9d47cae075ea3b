#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/ModRoute.h"
#include "presets/ZentarilParamIds.h"

// Sizes shared by the record, the preset files and the DX7 conversion.
constexpr int kPresetNumParams = kNumParams;
constexpr int kPresetNumOscs = kNumOscBlocks;
constexpr int kPresetSetupFirst = kFirstSetupParam; // "Tune A" .. "Max Voices" are never carried by presets
constexpr int kPresetSetupLast = kLastSetupParam;
constexpr int kPresetStackDepth = 8;
constexpr int kSpaceKeyImageSize = 28;

constexpr int kKlsHandleCount = 11;
constexpr int kTableHandleCount = 21;
constexpr int kMorphPointCount = 11; // ten vertex positions, then the roundness
constexpr int kMorphRoundnessIndex = 10;
constexpr int kDecayHandleCount = 12;
constexpr int kStageHandleCount = 8;

// One complete sound. The state chunk stores it as raw bytes, so the layout is a file
// layout: every field's offset and the total size are pinned below and must never move.
// The curve-handle records are kept as plain float arrays so the record depends on
// nothing but ModRoute; a space-table key is kept as its 28-byte little-endian image.
// presets/SoundFields.h lists the non-parameter fields for the files, the chunk and the copies.
struct ZentarilPreset
{
  ZentarilPreset(); // the default record

  double params[kPresetNumParams];
  uint8_t ampMode[7 * 7];
  uint8_t phaseScale[6 * 7];
  uint8_t pad0[5];
  double tuningTable[12];
  uint8_t cosineFlip[kPresetNumOscs];
  uint8_t cosineMod[kPresetNumOscs];
  uint8_t showTable[kPresetNumOscs];
  uint8_t pad1[2];
  float oscEnvHandles[kPresetNumOscs][3][kStageHandleCount];
  float monoEnvHandles[3][kStageHandleCount];
  float oscDecayHandles[kPresetNumOscs][kDecayHandleCount];
  float oscAttackHiVel[kPresetNumOscs];
  float spdAttackHiVel;
  float oscTableHandles[kPresetNumOscs][kTableHandleCount];
  float morphFirst[kPresetNumOscs][kMorphPointCount];
  float morphLast[kPresetNumOscs][kMorphPointCount];
  float oscKlsHandles[kPresetNumOscs][kKlsHandleCount];
  ModRoute modRouting[kNumModRoutes];
  double stripModScale[7];
  uint8_t oscStripMute[kPresetNumOscs];
  uint8_t pad2[2];
  int32_t userCC[3];
  uint8_t spaceStack[kPresetNumOscs][kPresetStackDepth][kSpaceKeyImageSize];
  uint8_t spaceStackCount[kPresetNumOscs];
  uint8_t pad3[6];
};

static_assert(std::is_trivially_copyable_v<ZentarilPreset>);
static_assert(std::is_standard_layout_v<ZentarilPreset>);
static_assert(sizeof(ZentarilPreset) == 7424);
static_assert(offsetof(ZentarilPreset, params) == 0);
static_assert(offsetof(ZentarilPreset, ampMode) == 3304);
static_assert(offsetof(ZentarilPreset, phaseScale) == 3353);
static_assert(offsetof(ZentarilPreset, pad0) == 3395);
static_assert(offsetof(ZentarilPreset, tuningTable) == 3400);
static_assert(offsetof(ZentarilPreset, cosineFlip) == 3496);
static_assert(offsetof(ZentarilPreset, cosineMod) == 3502);
static_assert(offsetof(ZentarilPreset, showTable) == 3508);
static_assert(offsetof(ZentarilPreset, pad1) == 3514);
static_assert(offsetof(ZentarilPreset, oscEnvHandles) == 3516);
static_assert(offsetof(ZentarilPreset, monoEnvHandles) == 4092);
static_assert(offsetof(ZentarilPreset, oscDecayHandles) == 4188);
static_assert(offsetof(ZentarilPreset, oscAttackHiVel) == 4476);
static_assert(offsetof(ZentarilPreset, spdAttackHiVel) == 4500);
static_assert(offsetof(ZentarilPreset, oscTableHandles) == 4504);
static_assert(offsetof(ZentarilPreset, morphFirst) == 5008);
static_assert(offsetof(ZentarilPreset, morphLast) == 5272);
static_assert(offsetof(ZentarilPreset, oscKlsHandles) == 5536);
static_assert(offsetof(ZentarilPreset, modRouting) == 5800);
static_assert(offsetof(ZentarilPreset, stripModScale) == 5992);
static_assert(offsetof(ZentarilPreset, oscStripMute) == 6048);
static_assert(offsetof(ZentarilPreset, pad2) == 6054);
static_assert(offsetof(ZentarilPreset, userCC) == 6056);
static_assert(offsetof(ZentarilPreset, spaceStack) == 6068);
static_assert(offsetof(ZentarilPreset, spaceStackCount) == 7412);
static_assert(offsetof(ZentarilPreset, pad3) == 7418);

// Space-key image fields, in the order preset files list them. Byte offsets inside the
// 28-byte image and their widths; bytes 10-11 are padding.
enum class SpaceKeyField : int
{
  mode,
  planet,
  tune,
  mod,
  modBody,
  curve,
  year,
  month,
  day,
  lonE2,
  latE2,
  planetExtra,
  modExtra,
  count
};
constexpr int kSpaceKeyFieldCount = static_cast<int>(SpaceKeyField::count);

// Reads one field of a key image; 8-bit fields are unsigned, the others signed.
int32_t SpaceKeyImageGet(const uint8_t* image, SpaceKeyField field);
// Stores the low bits of value that fit the field.
void SpaceKeyImageSet(uint8_t* image, SpaceKeyField field, int32_t value);
// The default key: planet 2 (Venus), modBody 255 (none), everything else zero.
void SpaceKeyImageSetDefault(uint8_t* image);

// Limits of the stored fields that no parameter range covers.
constexpr double kTuningSemitoneLimit = 128.0; // per degree, either way
constexpr float kTableHandleLimit = 4.0f;      // anchors and their tangents
constexpr float kMorphRoundnessMax = 2.0f;

// Replaces every non-finite double or float of the record by its value in the default
// record (params take paramDefaults[i] when given, 413 values, else the record default),
// then clamps every non-parameter field into its range: curve handles, tuning, strip
// scales, flags to 0 or 1, cell modes, routes, controllers, page views and stack counts.
// Run it before a record reaches the engine.
void ZentarilSanitizePreset(ZentarilPreset& record, const double* paramDefaults = nullptr);
