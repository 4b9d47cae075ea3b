#pragma once
#include <string>

#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

// The process-wide cache of space tables shared by every instance.
//
// A table that leaves the cache or an oscillator goes to a retire queue and stays
// referenced there for more than kRetireDelay, because a voice may still read it
// through a raw pointer taken at the start of its block. Retired tables are
// released by the next cache miss after that.
//
// Lock order: task lock, then an instance's space mutex, then mMutex. mMutex is
// held only for map and queue work, never while a file is searched or read, and
// no other lock is taken under it.
class SpaceRegistry
{
public:
  using Table = std::shared_ptr<SpaceTable const>;
  using TimePoint = std::chrono::steady_clock::time_point;
  using ClockFunction = std::function<TimePoint()>;
  // Finds and reads the file of a key; replaceable so tests can watch the locking.
  using LoadFunction = std::function<Table(const SpaceTableKey& key)>;

  static constexpr std::chrono::seconds kRetireDelay{30};
  static constexpr size_t kCacheTrimThreshold = 8;

  static SpaceRegistry& Instance();

  // Defaults: the monotonic steady clock and a wave bank search plus read.
  explicit SpaceRegistry(ClockFunction clock = {}, LoadFunction load = {});
  SpaceRegistry(const SpaceRegistry&) = delete;
  SpaceRegistry& operator=(const SpaceRegistry&) = delete;

  // The table for the key, from the cache or from the wave bank; empty when none.
  Table Acquire(const SpaceTableKey& key);
  // Reads the given file and enters it in the cache under its own key.
  Table LoadFromWaveBankPath(const char* path, const SpaceTableKey& request);
  // Keeps a table an oscillator stops using alive for the retire delay.
  void RetireExternal(Table table);
  // The registry keeps no status texts: always false, buffer unchanged.
  bool GetStatus(const SpaceTableKey& key, char* text, size_t textSize);

  // Reads one .spc file (no lock held); empty on any failure.
  static Table ReadWaveBankFile(const char* path, const SpaceTableKey& request);
  // Wave bank search followed by the read.
  static Table FindAndReadWaveBankTable(const SpaceTableKey& key);
  // Why this thread's last Acquire or LoadFromWaveBankPath came back empty although
  // there was a file to read ("not a space table: ..."); empty when no such file was
  // found or the read succeeded.
  static const std::string& WhyLastAcquireFailed();

  // Inspection, for diagnostics and tests.
  size_t CacheSize() const;
  size_t RetiredCount() const;
  Table CachedTable(const SpaceTableKey& key) const;
  bool IsRetired(const SpaceTable* table) const;

private:
  using Retired = std::deque<std::pair<Table, TimePoint>>;

  // Both need mMutex held; released references are handed back through `released`
  // so the tables are freed after unlocking.
  void DrainRetired(TimePoint now, Retired& released);
  void TrimCache(TimePoint now);
  void EnterLocked(const SpaceTableKey& key, const Table& table, TimePoint now);

  ClockFunction mClock;
  LoadFunction mLoad;
  mutable std::mutex mMutex;
  std::map<SpaceTableKey, Table> mCache;
  Retired mRetired;
};

namespace spacetables
{

SpaceRegistry::Table Acquire(const SpaceTableKey& key);
SpaceRegistry::Table LoadFromWaveBankPath(const char* path, const SpaceTableKey& request);
void RetireExternal(SpaceRegistry::Table table);
bool GetStatus(const SpaceTableKey& key, char* text, size_t textSize);

} // namespace spacetables
