#pragma once
#include "presets/DX7Voice.h"
#include "presets/PresetParamRange.h"
#include "presets/ZentarilPreset.h"

namespace dx7
{
// Linear gain of a DX7 level 0..99: 0 at 0, exactly 1 at 99 and above.
double DX7LevelGain(int level);

// Seconds a DX7 envelope segment of rate 0..99 takes between two levels; a segment
// between equal levels still counts 1% of the full length.
double DX7SegmentSeconds(int rate, int fromLevel, int toLevel);

struct DX7Ratio
{
  int numeratorIndex = 0; // 0 stands for 0.5, n > 0 for n
  int denominator = 1;
};
// The closest numerator (0.5, 1..31) over denominator (1..24), the first on ties.
DX7Ratio DX7NearestRatio(double target);

// Turns a DX7 voice into a sound. record should be the default record; every parameter
// is set from ranges (413 entries: default, then clamped writes), plus the phase scales,
// the strip routes, the decay and key-scaling curves and the strip mutes.
void MapDX7VoiceToPreset(const DX7Voice& voice, const PresetParamRange* ranges, ZentarilPreset& record);
} // namespace dx7
