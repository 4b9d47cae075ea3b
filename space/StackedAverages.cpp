/*
 * Shares one average among callers that pass the same tables, in the same order, with an equal
 * key. Get looks for it, computes it outside the lock when none is found, and stores weak
 * references only, so the average lives just as long as a holder keeps it. Find prunes and reads
 * mEntries, so it runs with mMutex held.
 */
#include "space/StackedAverages.h"

#include "space/SpaceStackAverage.h"

#include <algorithm>

StackedAverages& StackedAverages::Instance()
{
  static StackedAverages averages;
  return averages;
}

StackedAverages::Table StackedAverages::Find(const std::vector<Table>& tables, const SpaceTableKey& key)
{
  std::erase_if(mEntries, [](const Entry& e) { return e.average.expired(); });
  for (const Entry& e : mEntries)
  {
    if (!(e.key == key) || e.sources.size() != tables.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < tables.size(); ++i) same = e.sources[i].lock() == tables[i];
    if (Table average = e.average.lock(); same && average) return average;
  }
  return nullptr;
}

StackedAverages::Table StackedAverages::Get(const std::vector<Table>& tables, const SpaceTableKey& key)
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (Table found = Find(tables, key)) return found;
  }
  // Averaged without the lock: two callers may both make one, and both are right.
  Table average = AverageSpaceTables(tables, key);
  if (!average) return nullptr;
  std::lock_guard<std::mutex> lock(mMutex);
  // Another caller may have stored its average meanwhile; that one wins, so both share it.
  if (Table found = Find(tables, key)) return found;
  Entry entry{{}, key, average};
  for (const Table& t : tables) entry.sources.push_back(t);
  mEntries.push_back(std::move(entry));
  return average;
}
