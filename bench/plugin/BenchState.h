#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ModRoute.h"
#include "presets/ZentarilPreset.h"

// Where the plug-in's state chunk keeps what the benches edit before loading it back,
// in the order the plug-in writes it.
namespace benchstate
{
// The slot records follow the magic and version and the live sound's fixed blocks.
constexpr size_t kActiveSlotPos =
  2 * sizeof(int32_t) + sizeof(ZentarilPreset::params) + sizeof(ZentarilPreset::ampMode) +
  sizeof(ZentarilPreset::phaseScale) + sizeof(ZentarilPreset::tuningTable) + sizeof(int32_t) /* root */ +
  sizeof(ZentarilPreset::cosineFlip) + sizeof(ZentarilPreset::cosineMod) + sizeof(ZentarilPreset::showTable) +
  sizeof(ZentarilPreset::oscEnvHandles) + sizeof(ZentarilPreset::monoEnvHandles) +
  sizeof(ZentarilPreset::oscTableHandles) + sizeof(ZentarilPreset::morphFirst) + sizeof(ZentarilPreset::morphLast) +
  sizeof(ZentarilPreset::oscKlsHandles) + sizeof(ZentarilPreset::oscDecayHandles) +
  sizeof(ZentarilPreset::oscAttackHiVel) + sizeof(ZentarilPreset::spdAttackHiVel);
constexpr size_t kSlotsPos = kActiveSlotPos + sizeof(int32_t);
constexpr int kSlots = 3;

// Sets these live routes (index, route) in a saved state; false when the bytes are not
// a state chunk of the expected layout.
bool SetRoutes(std::vector<uint8_t>& chunk, const std::vector<std::pair<int, ModRoute>>& routes);
} // namespace benchstate
