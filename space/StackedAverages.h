#pragma once

#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"

#include <memory>
#include <mutex>
#include <vector>

// The averages of wave stacks still in use, found again by the tables they
// average: oscillators (and instances) stacking the same tables share one
// table, its memory, and the premix the voices read. Holds no table alive.
// Thread-safe.
class StackedAverages
{
public:
  using Table = std::shared_ptr<SpaceTable const>;

  static StackedAverages& Instance();

  // AverageSpaceTables(tables, key), made once while some holder keeps it.
  Table Get(const std::vector<Table>& tables, const SpaceTableKey& key);

private:
  struct Entry
  {
    std::vector<std::weak_ptr<SpaceTable const>> sources;
    SpaceTableKey key;
    std::weak_ptr<SpaceTable const> average;
  };
  Table Find(const std::vector<Table>& tables, const SpaceTableKey& key);

  std::mutex mMutex;
  std::vector<Entry> mEntries;
};
