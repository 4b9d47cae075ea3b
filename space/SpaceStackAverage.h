#pragma once

#include "space/SpaceRegistry.h"
#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"
#include "space/StackedAverages.h"

#include <memory>
#include <string>
#include <vector>

// Averages the found tables of a wave stack into one new table of the smallest
// frame count. Each array is the mean of the tables that have it, in real values
// (sample x scale), then normalised to a peak of 1 with the peak as its scale.
// Statistics and header values come from the first table; `key` is the stack's
// first key with the requested curve. Empty with fewer than two tables.
// The result is not a registry entry: only its members are.
std::shared_ptr<SpaceTable const> AverageSpaceTables(const std::vector<std::shared_ptr<SpaceTable const>>& tables,
                                                     const SpaceTableKey& key);

namespace spacetables
{

// The averaged table of a wave stack. Each stack key is acquired with the request's
// curve; the display names of the keys found and missing are appended to the two
// lists in stack order. Empty when fewer than two tables were found. The same
// tables stacked again give the same table while it is in use.
std::shared_ptr<SpaceTable const> BuildStackedAverage(const std::vector<SpaceTableKey>& stack,
                                                      const SpaceTableKey& request, std::vector<std::string>& missing,
                                                      std::vector<std::string>& found,
                                                      SpaceRegistry& registry = SpaceRegistry::Instance(),
                                                      StackedAverages& averages = StackedAverages::Instance());

} // namespace spacetables
