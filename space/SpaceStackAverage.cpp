/*
 * Builds one table out of several. BuildStackedAverage acquires each key of the stack from the
 * registry, sorts the display names into found and missing, and asks `averages` for the table that
 * belongs to the ones it kept. AverageSpaceTables does the arithmetic with one AverageArray call
 * per array, over the frames that all inputs share, and sets guards and view once the samples and
 * scales are final. The source tables are only read.
 */
#include "space/SpaceStackAverage.h"

#include "space/WaveLibrary.h"

#include <algorithm>
#include <cmath>

namespace
{

using ArrayMember = std::vector<double> SpaceTable::*;
using ScaleMember = double SpaceTable::*;

// Each source is weighted by its own scale. Samples of 0.5 at scale 2 and 1.0 at scale 4 give (1 +
// 4) / 2 = 2.5; if that is the peak, the stored sample becomes 1 and the scale 2.5.
void AverageArray(const std::vector<std::shared_ptr<SpaceTable const>>& tables, ArrayMember array, ScaleMember scale,
                  size_t length, SpaceTable& out)
{
  std::vector<const SpaceTable*> sources;
  for (const auto& table : tables)
    if (((*table).*array).size() > length) sources.push_back(table.get()); // present and long enough
  // With no source the output array stays empty, which marks it as absent.
  if (sources.empty()) return;

  std::vector<double>& samples = out.*array;
  samples.assign(length + SpaceTable::kGuardFront + SpaceTable::kGuardBack, 0.0);
  for (const SpaceTable* source : sources)
  {
    const std::vector<double>& in = source->*array;
    const double gain = source->*scale;
    // Samples start at index 1, behind the front guard. The guards stay 0 until FillSpaceGuards
    // sets them.
    for (size_t i = 1; i <= length; ++i) samples[i] += in[i] * gain;
  }
  // Divides by the tables that have this array, not by the size of the stack: an array present in
  // two of three tables is divided by 2.
  const double count = double(sources.size());
  double peak = 0.0;
  for (size_t i = 1; i <= length; ++i)
  {
    samples[i] /= count;
    peak = std::max(peak, std::fabs(samples[i]));
  }
  // When the sources are silent or cancel out, the peak is 0. The samples then stay 0 and the
  // scale keeps its default of 1 instead of dividing by zero.
  if (peak > 0.0)
  {
    const double normalise = 1.0 / peak;
    for (size_t i = 1; i <= length; ++i) samples[i] *= normalise;
    out.*scale = peak;
  }
}

} // namespace

std::shared_ptr<SpaceTable const> AverageSpaceTables(const std::vector<std::shared_ptr<SpaceTable const>>& tables,
                                                     const SpaceTableKey& key)
{
  if (tables.size() < 2) return nullptr;
  int32_t frames = SpaceTable::kMaxFrames;
  for (const auto& table : tables)
  {
    if (!table || table->frames < 1) return nullptr;
    // Longer tables are cut, not resampled: 64 and 16 frames give 16, made from the first 16
    // frames of each, so length is 4096.
    frames = std::min(frames, table->frames);
  }
  const size_t length = size_t(frames) * SpaceTable::kFrameSamples;

  auto out = std::make_shared<SpaceTable>();
  out->frames = frames;
  out->key = key;
  AverageArray(tables, &SpaceTable::arr0, &SpaceTable::scale0, length, *out);
  AverageArray(tables, &SpaceTable::arr1, &SpaceTable::scale1, length, *out);
  AverageArray(tables, &SpaceTable::arr5, &SpaceTable::scale5, length, *out);
  AverageArray(tables, &SpaceTable::arr2, &SpaceTable::scale2, length, *out);
  AverageArray(tables, &SpaceTable::arr3, &SpaceTable::scale3, length, *out);
  AverageArray(tables, &SpaceTable::arr4, &SpaceTable::scale4, length, *out);
  if (out->arr0.empty()) return nullptr;
  // Must follow the averaging, because the view copies the scales and takes the addresses of the
  // arrays.
  FillSpaceGuards(*out);

  const SpaceTable& first = *tables.front();
  out->period = first.period;
  out->maxDev = first.maxDev;
  out->avgDev = first.avgDev;
  out->vel = first.vel;
  out->elli = first.elli;
  out->opaqueWord = first.opaqueWord;
  out->opaqueBytes = first.opaqueBytes;
  out->opaqueValue = first.opaqueValue;
  return out;
}

namespace spacetables
{

std::shared_ptr<SpaceTable const> BuildStackedAverage(const std::vector<SpaceTableKey>& stack,
                                                      const SpaceTableKey& request, std::vector<std::string>& missing,
                                                      std::vector<std::string>& found, SpaceRegistry& registry,
                                                      StackedAverages& averages)
{
  std::vector<std::shared_ptr<SpaceTable const>> kept;
  for (const SpaceTableKey& q : stack)
  {
    SpaceTableKey wanted = q;
    // The curve decides whether arrays 3 and 4 are loaded, so all members must be asked for with
    // the same one. The names below still come from the unchanged stack key.
    wanted.curve = request.curve;
    auto table = registry.Acquire(wanted);
    if (table && table->frames >= 1)
    {
      found.push_back(WaveLibraryDisplayName(q));
      kept.push_back(std::move(table));
    }
    else
    {
      missing.push_back(WaveLibraryDisplayName(q));
    }
  }
  // Both name lists are complete by now, so the caller can report what was found and missing even
  // without an average.
  if (kept.size() < 2 || stack.empty()) return nullptr;
  SpaceTableKey key = stack.front();
  key.curve = request.curve;
  return averages.Get(kept, key);
}

} // namespace spacetables
