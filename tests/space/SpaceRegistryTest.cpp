/*
 * Checks how SpaceRegistry caches, shares and retires tables, and when it finally lets them go.
 * Apart from the test on the process-wide instance, each test builds a local registry from an
 * injected clock and loader, so ages and loads are under its control. A miss runs the loader and
 * caches the result. A table that is trimmed, replaced or handed back goes to the retire queue,
 * and a later miss drops it once it is old enough. The injected functions capture test locals by
 * reference, so those locals are declared before the registry.
 */
#include "space/SpaceRegistry.h"
#include "space/WaveBankNaming.h"

#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Table = SpaceRegistry::Table;

// A steady clock the test moves by hand.
struct TestClock
{
  // Atomic because the last test advances the clock from four threads while the registry may be
  // reading it. The starting value is 1000 seconds in nanoseconds.
  std::atomic<int64_t> ns{1'000'000'000'000};
  SpaceRegistry::ClockFunction Function()
  {
    // The lambda keeps a pointer to this clock, so the clock must stay in place and outlive any
    // registry given the function.
    return [this] { return SpaceRegistry::TimePoint(std::chrono::nanoseconds(ns.load())); };
  }
  void Advance(std::chrono::nanoseconds d) { ns += d.count(); }
};

// All fields but planet and curve keep their defaults, so keys made here sort and compare by those
// two alone. Both arguments are narrowed to eight bits: planet 256 would give the same key as
// planet 0.
SpaceTableKey PlanetKey(int planet, int curve = 0)
{
  SpaceTableKey k;
  k.planet = uint8_t(planet);
  k.curve = uint8_t(curve);
  return k;
}

// Loads a one-frame table whose header key is the requested one, counting loads.
struct FakeBank
{
  // Atomic because the registry may run the loader on several threads at once.
  std::atomic<int> loads{0};
  SpaceRegistry::LoadFunction Function()
  {
    return [this](const SpaceTableKey& key) -> Table {
      ++loads;
      auto table = std::make_shared<SpaceTable>();
      table->frames = 1;
      // One frame is 256 samples, plus three guard samples, which makes 259.
      table->arr0.assign(259, 0.0);
      table->key = key;
      return table;
    };
  }
};

TEST(SpaceRegistry, HitReturnsTheSameTableAndAMissIsNotRemembered)
{
  spctest::TempHome home;
  TestClock clock;
  std::atomic<int> loads{0};
  SpaceRegistry registry(clock.Function(), [&](const SpaceTableKey& key) {
    ++loads;
    // This is the real search through the candidate paths, so whether a file exists decides
    // whether the lookup succeeds.
    return SpaceRegistry::FindAndReadWaveBankTable(key);
  });
  const SpaceTableKey key = PlanetKey(2, 2);
  EXPECT_FALSE(registry.Acquire(key));
  EXPECT_FALSE(registry.Acquire(key));
  EXPECT_EQ(loads, 2) << "a failure is searched again";
  EXPECT_EQ(registry.CacheSize(), 0u);

  // Index 2 is the third candidate, so the search has to pass two paths without a file before it
  // finds this one.
  spctest::WriteSpc(WaveBankCandidatePaths(key, false)[2], spctest::SpcLayout{});
  const Table first = registry.Acquire(key);
  const Table second = registry.Acquire(key);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  // Two failures and one success make three loads. The fourth lookup is a hit and adds none.
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(first->key, key) << "the request's curve is kept";
  EXPECT_EQ(registry.CacheSize(), 1u);
}

TEST(SpaceRegistry, TrimRetiresOnlyIdleTablesSmallestFirst)
{
  TestClock clock;
  FakeBank bank;
  SpaceRegistry registry(clock.Function(), bank.Function());

  // Eight tables all held by oscillators: a miss trims nothing.
  std::vector<Table> held;
  // The vector's references are what keep these tables from being idle; the cache's own reference
  // does not count as use.
  for (int p = 0; p < 8; ++p) held.push_back(registry.Acquire(PlanetKey(p)));
  held.push_back(registry.Acquire(PlanetKey(8)));
  held.push_back(registry.Acquire(PlanetKey(9)));
  EXPECT_EQ(registry.CacheSize(), 10u);
  EXPECT_EQ(registry.RetiredCount(), 0u);

  // Ten idle tables: the next miss retires the three smallest keys, then adds one.
  held.clear();
  // With ten idle entries the trim leaves seven, and the new table makes eight. The table loaded
  // by this call cannot be among those trimmed, because the trim comes before the insertion.
  ASSERT_TRUE(registry.Acquire(PlanetKey(20)));
  EXPECT_EQ(registry.CacheSize(), 8u);
  EXPECT_EQ(registry.RetiredCount(), 3u);
  for (int p = 0; p < 3; ++p) EXPECT_FALSE(registry.CachedTable(PlanetKey(p))) << p;
  for (int p = 3; p < 10; ++p) EXPECT_TRUE(registry.CachedTable(PlanetKey(p))) << p;
}

TEST(SpaceRegistry, RetiredTableLivesUntilAMissAfterTheDelay)
{
  TestClock clock;
  FakeBank bank;
  SpaceRegistry registry(clock.Function(), bank.Function());
  registry.Acquire(PlanetKey(2));
  auto table = std::make_shared<SpaceTable const>();
  // Once the strong pointer is moved into the registry, the queue holds the only reference, so
  // expiry of this weak pointer shows the exact moment of release.
  std::weak_ptr<SpaceTable const> watch = table;
  registry.RetireExternal(std::move(table));
  // A null table is ignored, so callers can retire whatever they had installed without checking it
  // first.
  registry.RetireExternal(nullptr);
  EXPECT_EQ(registry.RetiredCount(), 1u);

  clock.Advance(SpaceRegistry::kRetireDelay);
  // The age must exceed the delay, not just reach it.
  registry.Acquire(PlanetKey(3)); // a miss at exactly 30 s keeps it
  EXPECT_FALSE(watch.expired());

  clock.Advance(1h);
  registry.Acquire(PlanetKey(2)); // hits never drain, however old it is
  EXPECT_FALSE(watch.expired());

  registry.Acquire(PlanetKey(4)); // the first miss after the delay releases it
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(registry.RetiredCount(), 0u);
}

TEST(SpaceRegistry, RetireQueueReleasesInOrder)
{
  TestClock clock;
  FakeBank bank;
  SpaceRegistry registry(clock.Function(), bank.Function());
  auto a = std::make_shared<SpaceTable const>();
  auto b = std::make_shared<SpaceTable const>();
  std::weak_ptr<SpaceTable const> wa = a, wb = b;
  registry.RetireExternal(std::move(a));
  clock.Advance(10s);
  registry.RetireExternal(std::move(b));
  // The first table is now 30.001 s old and the second 20.001 s, so the miss below releases only
  // the first. Ten more seconds bring the second to 30.001 s.
  clock.Advance(20s + 1ms);
  registry.Acquire(PlanetKey(5));
  EXPECT_TRUE(wa.expired());
  EXPECT_FALSE(wb.expired());
  clock.Advance(10s);
  registry.Acquire(PlanetKey(6));
  EXPECT_TRUE(wb.expired());
}

TEST(SpaceRegistry, HeaderKeyOtherThanTheRequestIsCachedTwice)
{
  TestClock clock;
  SpaceRegistry registry(clock.Function(), [](const SpaceTableKey& key) -> Table {
    auto table = std::make_shared<SpaceTable>();
    table->frames = 1;
    table->key = key;
    // For planet 0 the loaded table reports a different key from the one asked for. The registry
    // then enters it under both, so a later lookup by either key is a hit.
    if (key.planet == 0) table->key.mod = 5; // the file's header says law 5
    return table;
  });
  const SpaceTableKey request = PlanetKey(0);
  SpaceTableKey own = request;
  own.mod = 5;
  const Table table = registry.Acquire(request);
  ASSERT_TRUE(table);
  EXPECT_EQ(registry.CachedTable(request), table);
  EXPECT_EQ(registry.CachedTable(own), table);
  EXPECT_EQ(registry.Acquire(own), table);

  // Neither entry is idle while the other exists, however many misses trim.
  for (int p = 1; p < 20; ++p) registry.Acquire(PlanetKey(p));
  EXPECT_TRUE(registry.CachedTable(request));
  EXPECT_TRUE(registry.CachedTable(own));
}

TEST(SpaceRegistry, LoadFromPathReplacesAndRetiresTheOlderTable)
{
  spctest::TempHome home;
  TestClock clock;
  FakeBank bank;
  SpaceRegistry registry(clock.Function(), bank.Function());
  spctest::SpcLayout fixture;
  fixture.key.planet = 11;
  const std::string path = (home.Path() / "x.spc").string();
  spctest::WriteSpc(path, fixture);
  SpaceTableKey request;
  // The file's header gives the planet and the request gives the curve. The cache key is made of
  // both, which is the key built as own below.
  request.curve = 1;
  const Table first = registry.LoadFromWaveBankPath(path.c_str(), request);
  ASSERT_TRUE(first);
  SpaceTableKey own = fixture.key;
  own.curve = 1;
  EXPECT_EQ(registry.CachedTable(own), first);
  EXPECT_FALSE(registry.CachedTable(request)) << "the requesting key is not entered";

  // Loading by path reads the file again even though the table is cached. The new table takes over
  // the entry and the old one is retired, since voices may still be reading it.
  const Table second = registry.LoadFromWaveBankPath(path.c_str(), request);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(registry.CachedTable(own), second);
  EXPECT_TRUE(registry.IsRetired(first.get()));
  EXPECT_FALSE(registry.LoadFromWaveBankPath("", request));
  EXPECT_FALSE(registry.LoadFromWaveBankPath(nullptr, request));
  // Loading by path does not go through the injected loader.
  EXPECT_EQ(bank.loads, 0);

  char text[4] = "abc";
  // Without a status to report, the call returns false and leaves the caller's buffer as it was.
  EXPECT_FALSE(registry.GetStatus(own, text, sizeof text));
  EXPECT_STREQ(text, "abc");
}

// Both threads must be inside the read at once: impossible if the registry
// held its mutex while reading.
TEST(SpaceRegistry, ConcurrentMissesReadTogetherAndTheLaterWins)
{
  TestClock clock;
  std::mutex m;
  std::condition_variable cv;
  int inside = 0;
  bool together = false;
  std::atomic<int> order{0};
  SpaceRegistry registry(clock.Function(), [&](const SpaceTableKey& key) -> Table {
    {
      std::unique_lock<std::mutex> lock(m);
      ++inside;
      cv.notify_all();
      // The first thread waits here until the second arrives. The time limit turns a registry that
      // serialises reads into a failed check instead of a deadlock. The flag is written under the
      // lock and read after both joins.
      if (cv.wait_for(lock, 10s, [&] { return inside == 2; })) together = true;
    }
    auto table = std::make_shared<SpaceTable>();
    table->key = key;
    table->frames = 1;
    // The second to finish loading is the later insertion.
    std::this_thread::sleep_for(std::chrono::milliseconds(order++ == 0 ? 0 : 50));
    return table;
  });
  Table a, b;
  std::thread t1([&] { a = registry.Acquire(PlanetKey(4)); });
  std::thread t2([&] { b = registry.Acquire(PlanetKey(4)); });
  t1.join();
  t2.join();
  EXPECT_TRUE(together);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  const Table cached = registry.CachedTable(PlanetKey(4));
  // Either thread may win, so the test works out the loser from what is cached. Each caller gets
  // the table it loaded itself, and the losing one goes to the retire queue.
  const Table earlier = cached == a ? b : a;
  EXPECT_TRUE(cached == a || cached == b);
  EXPECT_TRUE(registry.IsRetired(earlier.get()));
}

TEST(SpaceRegistry, MutexIsFreeDuringTheRead)
{
  TestClock clock;
  // The loader needs the registry's address before the registry is constructed, so it goes through
  // this pointer, which is set before the first Acquire.
  SpaceRegistry* self = nullptr;
  bool free = false;
  std::future<size_t> probe; // outlives the read, so a held mutex fails the test instead of hanging it
  SpaceRegistry registry(clock.Function(), [&](const SpaceTableKey&) -> Table {
    // CacheSize has to run on another thread, because this one is inside Acquire. The async policy
    // forces that; a deferred task would never report ready. A future from std::async also waits
    // for its task when destroyed, so a future local to the loader would block here if the mutex
    // were held.
    probe = std::async(std::launch::async, [&] { return self->CacheSize(); });
    free = probe.wait_for(5s) == std::future_status::ready;
    return nullptr;
  });
  self = &registry;
  EXPECT_FALSE(registry.Acquire(PlanetKey(1)));
  EXPECT_TRUE(free);
}

// Two instances, each with its own space mutex, share the process-wide registry.
TEST(SpaceRegistry, InstancesShareTablesAndRetireTheirOld)
{
  spctest::TempHome home;
  struct Instance
  {
    std::mutex spaceMutex;
    Table installed;
    std::atomic<const SpaceTable*> voicePointer{nullptr};
    void Install(Table table)
    {
      std::lock_guard<std::mutex> lock(spaceMutex);
      // The old table is queued before the instance drops its own reference, so a voice that still
      // holds the raw pointer keeps reading live memory. The pointer is switched last, once the
      // new table is owned.
      spacetables::RetireExternal(installed);
      installed = std::move(table);
      voicePointer.store(installed.get());
    }
  };
  SpaceTableKey key;
  key.mode = 1;
  key.planet = 0;
  key.modBody = 0;
  key.year = 1901; // unlikely to be used by any other test of this process
  spctest::SpcLayout fixture;
  fixture.key = key;
  spctest::WriteSpc(WaveBankCandidatePaths(key, false)[0], fixture);

  Instance one, two;
  one.Install(spacetables::Acquire(key));
  two.Install(spacetables::Acquire(key));
  ASSERT_TRUE(one.installed);
  EXPECT_EQ(one.installed, two.installed);
  EXPECT_EQ(SpaceRegistry::Instance().CachedTable(key), one.installed);

  const SpaceTable* old = one.voicePointer.load();
  one.Install(nullptr);
  EXPECT_EQ(one.voicePointer.load(), nullptr);
  EXPECT_TRUE(SpaceRegistry::Instance().IsRetired(old));
  // Retiring in one instance does not disturb the other, which still has the same table installed.
  EXPECT_EQ(two.voicePointer.load(), old);
  two.Install(nullptr);
}

} // namespace

namespace
{

// Instances on several threads acquiring, trimming and retiring at once.
TEST(SpaceRegistry, ConcurrentUseKeepsEveryTableAlive)
{
  TestClock clock;
  FakeBank bank;
  SpaceRegistry registry(clock.Function(), bank.Function());
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back([&, t] {
      Table installed;
      for (int i = 0; i < 300; ++i)
      {
        // The term i * 7 is 0 or 7 modulo 14, so thread t alternates between planets t and t + 7:
        // thread 1 asks for 1 and 8.
        Table next = registry.Acquire(PlanetKey((i * 7 + t) % 14));
        // Failures are counted here and checked once, after the threads have been joined.
        if (!next || next->frames != 1 || next->arr0.size() != 259) ++bad;
        registry.RetireExternal(std::move(installed));
        installed = std::move(next);
        clock.Advance(1s);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(bad, 0);
  // The modulus keeps planets within 0 to 13, so there can be at most 14 entries.
  EXPECT_LE(registry.CacheSize(), 14u);
}

} // namespace
