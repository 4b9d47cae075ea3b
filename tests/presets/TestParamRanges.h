#pragma once
#include "presets/PresetParamRange.h"
#include "presets/ZentarilPreset.h"

#include <array>

// The plug-in's own parameter defaults and ranges, read from its parameter table.
std::array<PresetParamRange, kPresetNumParams> TestParamRanges();
