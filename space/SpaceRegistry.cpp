/*
 * Serves space tables from a map of keys and reads them from the wave bank on a miss. A miss in
 * Acquire runs in three steps: expired and surplus tables leave their containers under mMutex, the
 * file is found and read with the mutex free, then the result is entered under the mutex again.
 * Tables pushed out of the map go to the retire queue with a time stamp, and a later miss lets go
 * of them. The free functions in spacetables forward to the one shared instance.
 */
#include "space/SpaceRegistry.h"

#include "space/SpaceTableFile.h"
#include "space/WaveBankNaming.h"

namespace
{
// Acquire reads on the calling thread, so its reason stays with that thread.
thread_local std::string tLastReadFailure;
} // namespace

const std::string& SpaceRegistry::WhyLastAcquireFailed() { return tLastReadFailure; }

SpaceRegistry& SpaceRegistry::Instance()
{
  static SpaceRegistry registry;
  return registry;
}

SpaceRegistry::SpaceRegistry(ClockFunction clock, LoadFunction load)
  : mClock(clock ? std::move(clock) : ClockFunction([] { return std::chrono::steady_clock::now(); })),
    mLoad(load ? std::move(load) : LoadFunction(&SpaceRegistry::FindAndReadWaveBankTable))
{
}

SpaceRegistry::Table SpaceRegistry::ReadWaveBankFile(const char* path, const SpaceTableKey& request)
{
  return ReadSpaceTableFile(path, request);
}

SpaceRegistry::Table SpaceRegistry::FindAndReadWaveBankTable(const SpaceTableKey& key)
{
  char path[1280];
  // A failed search returns without writing a reason. Acquire has cleared the text beforehand, so
  // an empty reason tells "no file found" from "file found but refused".
  if (!WaveFindCacheFile(key, key.tune != 0, path, sizeof path)) return nullptr;
  return ReadSpaceTableFile(path, key, &tLastReadFailure);
}

SpaceRegistry::Table SpaceRegistry::Acquire(const SpaceTableKey& key)
{
  // Declared outside the locked block so that the drained references outlive the lock. Dropping
  // the last reference frees all samples of a table, and that work should not keep other threads
  // waiting on mMutex.
  Retired released;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (auto it = mCache.find(key); it != mCache.end()) return it->second;
    const TimePoint now = mClock();
    DrainRetired(now, released);
    TrimCache(now);
  }
  released.clear();

  tLastReadFailure.clear();
  Table table = mLoad(key);
  // A failure is not remembered: the next Acquire for the same key searches and reads again.
  if (!table) return nullptr;

  // Another thread may have loaded the same key while the mutex was free. EnterLocked then
  // replaces that table and retires it, so both callers hold a valid one.
  std::lock_guard<std::mutex> lock(mMutex);
  const TimePoint now = mClock();
  // The header in the file can name a different key than the one asked for. Entering the table
  // under both lets either key hit next time.
  EnterLocked(table->key, table, now);
  if (!(table->key == key)) EnterLocked(key, table, now);
  return table;
}

SpaceRegistry::Table SpaceRegistry::LoadFromWaveBankPath(const char* path, const SpaceTableKey& request)
{
  tLastReadFailure.clear();
  if (path == nullptr || path[0] == '\0') return nullptr;
  Table table = ReadSpaceTableFile(path, request, &tLastReadFailure);
  if (!table) return nullptr;
  std::lock_guard<std::mutex> lock(mMutex);
  EnterLocked(table->key, table, mClock());
  return table;
}

void SpaceRegistry::RetireExternal(Table table)
{
  if (!table) return;
  std::lock_guard<std::mutex> lock(mMutex);
  mRetired.emplace_back(std::move(table), mClock());
}

bool SpaceRegistry::GetStatus(const SpaceTableKey&, char*, size_t)
{
  std::lock_guard<std::mutex> lock(mMutex);
  return false;
}

size_t SpaceRegistry::CacheSize() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mCache.size();
}

size_t SpaceRegistry::RetiredCount() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mRetired.size();
}

SpaceRegistry::Table SpaceRegistry::CachedTable(const SpaceTableKey& key) const
{
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = mCache.find(key);
  return it != mCache.end() ? it->second : nullptr;
}

bool SpaceRegistry::IsRetired(const SpaceTable* table) const
{
  std::lock_guard<std::mutex> lock(mMutex);
  for (const auto& entry : mRetired)
    if (entry.first.get() == table) return true;
  return false;
}

void SpaceRegistry::DrainRetired(TimePoint now, Retired& released)
{
  // Entries are stamped under mMutex and appended at the back, so the front is the oldest and the
  // loop can stop at the first young one. The comparison is strict: an entry stamped at 100 s
  // stays at 130 s and leaves just after.
  while (!mRetired.empty() && now - mRetired.front().second > kRetireDelay)
  {
    released.push_back(std::move(mRetired.front()));
    mRetired.pop_front();
  }
}

// Walks in key order, not by age, and stops once fewer than 8 entries remain: nine idle entries
// lose the first two and seven stay. When every table is in use nothing is removed, so the map can
// grow past the threshold.
void SpaceRegistry::TrimCache(TimePoint now)
{
  // Only tables this cache entry alone holds are idle; anything an oscillator,
  // a caller, a second entry or the retire queue holds stays.
  for (auto it = mCache.begin(); it != mCache.end() && mCache.size() >= kCacheTrimThreshold;)
  {
    if (it->second.use_count() == 1)
    {
      mRetired.emplace_back(std::move(it->second), now);
      it = mCache.erase(it);
    }
    else
    {
      ++it;
    }
  }
}

void SpaceRegistry::EnterLocked(const SpaceTableKey& key, const Table& table, TimePoint now)
{
  // A new key gets an empty slot here. A different table already in the slot is retired rather
  // than dropped, and entering the same table twice changes nothing.
  Table& slot = mCache[key];
  if (slot && slot != table) mRetired.emplace_back(std::move(slot), now);
  slot = table;
}

namespace spacetables
{

SpaceRegistry::Table Acquire(const SpaceTableKey& key) { return SpaceRegistry::Instance().Acquire(key); }

SpaceRegistry::Table LoadFromWaveBankPath(const char* path, const SpaceTableKey& request)
{
  return SpaceRegistry::Instance().LoadFromWaveBankPath(path, request);
}

void RetireExternal(SpaceRegistry::Table table) { SpaceRegistry::Instance().RetireExternal(std::move(table)); }

bool GetStatus(const SpaceTableKey& key, char* text, size_t textSize)
{
  return SpaceRegistry::Instance().GetStatus(key, text, textSize);
}

} // namespace spacetables
