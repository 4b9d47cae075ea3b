#pragma once

#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"

#include <memory>
#include <vector>

// Averages the found tables of a wave stack into one new table of the smallest
// frame count. Each array is the mean of the tables that have it, in real values
// (sample x scale), then normalised to a peak of 1 with the peak as its scale.
// Statistics and header values come from the first table; `key` is the stack's
// first key with the requested curve. Empty with fewer than two tables.
// The result is not a registry entry: only its members are.
std::shared_ptr<SpaceTable const> AverageSpaceTables(const std::vector<std::shared_ptr<SpaceTable const>>& tables,
                                                     const SpaceTableKey& key);
