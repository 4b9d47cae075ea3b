#pragma once
#include <cstdint>

// One modulation route as it is stored everywhere (engine copy, slot and preset
// records, state chunk): a 16-bit source mask, an 8-bit law and a padding byte.
struct ModRoute
{
  uint16_t sourceMask = 0;
  uint8_t law = 0;
  uint8_t pad = 0;
};
static_assert(sizeof(ModRoute) == 4);

constexpr int kNumModRoutes = 48;
constexpr int kNumModSources = 11;
constexpr int kNumModLaws = 19;
