/*
 * Generates the two wave tables the Space mode plays and points a saved state at them. Write takes
 * the file name from the key and fills the table through PartialsSample. The files and the state
 * edit share DefaultKey and SecondKey, so the tables stacked are the ones written.
 */
#include "bench/plugin/BenchWaveBank.h"

#include <cmath>
#include <cstring>
#include <string>

#include "bench/plugin/BenchState.h"
#include "presets/ZentarilPreset.h"
#include "space/SpaceTable.h"
#include "space/WaveBankNaming.h"
#include "tests/space/SpcFixture.h"

namespace benchbank
{
namespace
{
constexpr int kFrames = 64;

// Frame f of array n is one cycle of four sine partials whose mix drifts slowly
// over the frames, as a body's curve does; peak below 1.
double PartialsSample(int array, size_t i, double seed)
{
  // Samples are counted from 1; an index of 0 would wrap around to a huge value.
  const size_t at = i - 1;
  const double frame = double(at / SpaceTable::kFrameSamples) / kFrames;
  const double x = 2.0 * M_PI * double(at % SpaceTable::kFrameSamples) / SpaceTable::kFrameSamples;
  const double drift = 2.0 * M_PI * frame + seed + 0.7 * array;
  // At most 0.5 + 0.25 + 0.12 + 0.06 = 0.93.
  return 0.5 * std::sin(x + 0.3 * array) + 0.25 * (0.6 + 0.4 * std::sin(drift)) * std::sin(2.0 * x + seed) +
         0.12 * (0.5 + 0.5 * std::cos(drift)) * std::sin(3.0 * x) + 0.06 * std::sin(5.0 * x + drift);
}

spctest::SpcLayout Table(const SpaceTableKey& key, double seed)
{
  spctest::SpcLayout layout;
  layout.key = key;
  layout.frames = kFrames;
  layout.arr1 = layout.arr2 = layout.arr34 = layout.arr5 = true;
  layout.scale0 = layout.scale1 = layout.scale2 = layout.scale3 = layout.scale4 = layout.scale5 = 1.0;
  // The seed is captured by value because the function is called after Table has returned.
  layout.sample = [seed](int array, size_t i) { return PartialsSample(array, i, seed); };
  return layout;
}

bool Write(const SpaceTableKey& key, double seed)
{
  // The first name the plug-in searches for this key.
  const std::vector<std::string> names = WaveBankCandidatePaths(key, key.tune != 0);
  if (names.empty()) return false;
  spctest::WriteSpc(names.front(), Table(key, seed));
  return IsReadableRegularFile(names.front().c_str());
}

} // namespace

SpaceTableKey DefaultKey() { return SpaceTableKey{}; }

SpaceTableKey SecondKey()
{
  SpaceTableKey key;
  key.planet = 4; // Mars
  return key;
}

// Different seeds shift the partials, so the two tables do not sound alike.
bool WriteWaveBank() { return Write(DefaultKey(), 0.0) && Write(SecondKey(), 1.9); }

bool StackBothTablesInState(std::vector<uint8_t>& chunk)
{
  // Covers all the slots, so the writes below stay inside the chunk whichever slot is active.
  if (chunk.size() < benchstate::kSlotsPos + benchstate::kSlots * sizeof(ZentarilPreset)) return false;
  int32_t active = 0;
  std::memcpy(&active, chunk.data() + benchstate::kActiveSlotPos, sizeof active);
  if (active < 0 || active >= benchstate::kSlots) return false;
  uint8_t* slot = chunk.data() + benchstate::kSlotsPos + size_t(active) * sizeof(ZentarilPreset);
  uint8_t* stacks = slot + offsetof(ZentarilPreset, spaceStack);
  uint8_t* counts = slot + offsetof(ZentarilPreset, spaceStackCount);
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    // Each oscillator owns kPresetStackDepth key images in a row. The first two are overwritten
    // and the count set to match; later entries are left as they were.
    uint8_t* keys = stacks + size_t(k) * kPresetStackDepth * kSpaceKeyImageSize;
    DefaultKey().ToBytes(keys);
    SecondKey().ToBytes(keys + kSpaceKeyImageSize);
    counts[k] = 2;
  }
  return true;
}
} // namespace benchbank
