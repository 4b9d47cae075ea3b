#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/SpaceTableView.h"

// A space table's arrays mixed ahead for one oscillator's held A/B and AB/C.
// The blend of a value is linear in its two array reads and its cosine, so
// where both arrays are read at one point it is one read of the mixed array
// plus the cosine times a gain: half the gathers of the two-array path.
struct SpacePremix
{
  // Where the third value comes from.
  enum class Third : uint8_t
  {
    Plain,   // its two arrays are read at different points: the two-array path
    First,   // the first value's mixed array at p3
    Centre,  // its own mixed array at the centre phase
    Stacked, // its own mixed array of the stacked arrays at p3, no cosine
  };

  const SpaceTableView* table = nullptr;
  uint64_t tableSerial = 0;
  uint64_t serial = 0; // unique per premix: a reused address never looks the same
  float ab = 0, mix = 0;
  float cosPhase = 0;              // turns: a centre third's cosine reads this far on
  std::vector<float> first, third; // guards included, as the table's arrays
  // Where there is a third array: first and third side by side with their
  // cosines mixed in, for the lanes that read both at the first value's
  // phase. A point's cosine is a 256-sample cosine table read with the
  // arrays' interpolation (within 2.4e-7 of the cosine): the two values come
  // from one read, in one cache line, with no cosine to compute.
  std::vector<float> pairs;
  float firstCosine = 0, thirdCosine = 0;
  Third thirdRead = Third::Plain;
};

namespace spacepremix
{
// The weights of the array values a and b and the cosine c in
// wavesources::SpaceMix(a, sa, b, sb, c, ab, mix).
struct Gains
{
  double a = 0, b = 0, c = 0;
};
Gains MixGains(double sa, double sb, double ab, double mix);

// The A/B and AB/C a lane reads for engine values (clamped as the lanes clamp them).
float LaneValue(double v);

// The cosine phase a lane reads for an engine value.
inline float CosPhaseLane(double v) { return static_cast<float>(v); }

// The premix of a table with at least one frame and array 0, for lane values
// ab, mix and cosPhase.
std::unique_ptr<SpacePremix> Build(const SpaceTableView& table, float ab, float mix, float cosPhase);

// Whether p was built for this table and these lane values (the cosine phase
// counts only for a centre third).
bool Matches(const SpacePremix& p, const SpaceTableView& table, float ab, float mix, float cosPhase);
} // namespace spacepremix
