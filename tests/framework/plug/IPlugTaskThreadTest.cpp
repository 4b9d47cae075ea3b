#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/plug/IPlugTaskThread.h"
#include "framework/plug/IPlugTimer.h"

using namespace std::chrono_literals;

namespace
{
void WaitFor(const std::atomic<int>& counter, int atLeast, std::chrono::milliseconds limit = 2000ms)
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (counter.load() < atLeast && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
}
} // namespace

TEST(IPlugTaskThread, TenMillisecondTaskRunsTwiceAsOftenAsTwentyMillisecondTimer)
{
  std::atomic<int> fast{0}, slow{0};
  const uint32_t id = IPlugTaskThread::AddRepeating(10, [&] { ++fast; });
  std::unique_ptr<iplug::Timer> timer(iplug::Timer::Create([&](iplug::Timer&) { ++slow; }, 20));
  std::this_thread::sleep_for(400ms);
  timer->Stop();
  IPlugTaskThread::Stop(id);
  // Generous bounds: the machine may be loaded, but the periods must hold on average.
  EXPECT_GE(fast.load(), 20);
  EXPECT_GE(slow.load(), 10);
  const double ratio = static_cast<double>(fast.load()) / slow.load();
  EXPECT_GT(ratio, 1.5);
  EXPECT_LT(ratio, 2.6);
}

TEST(IPlugTaskThread, OneShotRunsOnceAndStopsAreIdempotent)
{
  std::atomic<int> once{0};
  IPlugTaskThread::AddOnce(0, [&] { ++once; });
  WaitFor(once, 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(once.load(), 1);

  std::atomic<int> ticks{0};
  iplug::Timer* timer = iplug::Timer::Create([&](iplug::Timer&) { ++ticks; }, 5);
  WaitFor(ticks, 2);
  timer->Stop();
  const int afterStop = ticks.load();
  timer->Stop();                      // a second stop does nothing
  IPlugTaskThread::Stop(0xFFFFFF00u); // an unknown id does nothing
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks.load(), afterStop);
  delete timer;
}

TEST(IPlugTaskThread, DelayedTimerCatchesUpAfterABlockingCallback)
{
  // Shared with the callbacks, so a task that runs after a failed wait touches nothing freed.
  struct Shared
  {
    std::atomic<int> ticks{0};
    std::atomic<bool> blocked{false};
    std::atomic<int> atRelease{0};
  };
  const auto shared = std::make_shared<Shared>();
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<iplug::Timer> timer(iplug::Timer::Create([shared](iplug::Timer&) { ++shared->ticks; }, 20));
  IPlugTaskThread::AddOnce(0, [shared] {
    std::this_thread::sleep_for(200ms);
    shared->atRelease = shared->ticks.load();
    shared->blocked = true;
  });
  const auto released = std::chrono::steady_clock::now() + 5s;
  while (!shared->blocked.load() && std::chrono::steady_clock::now() < released) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(shared->blocked.load()) << "the blocking task never ran";
  // Due times advance from the previous due time, not from the pass: the missed ticks
  // run back to back until the count matches the time elapsed again.
  auto behind = [&] {
    const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return elapsed.count() / 20 - shared->ticks.load();
  };
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (behind() > 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_LE(behind(), 2);
  EXPECT_GE(shared->ticks.load() - shared->atRelease.load(), 7);
}

TEST(IPlugTaskThread, CallbackMayScheduleAndStopItselfUnderTheRecursiveLock)
{
  std::atomic<int> runs{0}, nested{0};
  uint32_t id = 0;
  {
    IPlugTaskThread::ScopeLock lock; // held while scheduling, as the editor does
    id = IPlugTaskThread::AddRepeating(1, [&] {
      IPlugTaskThread::ScopeLock again;
      if (++runs == 1) IPlugTaskThread::AddOnce(0, [&] { ++nested; });
      if (runs == 3) IPlugTaskThread::Stop(id);
    });
  }
  WaitFor(nested, 1);
  WaitFor(runs, 3);
  std::this_thread::sleep_for(30ms);
  // The lock orders the callback's last read of `id` before this frame's end.
  IPlugTaskThread::ScopeLock after;
  EXPECT_EQ(runs.load(), 3);
  EXPECT_EQ(nested.load(), 1);
}

TEST(IPlugTaskThread, ASleepingTaskRunsOnlyWhenWokenOrItsInputArrives)
{
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  std::atomic<int> runs{0};
  std::atomic<bool> drain{true};
  const int readEnd = fds[0];
  uint32_t id = 0;
  {
    IPlugTaskThread::ScopeLock lock;
    id = IPlugTaskThread::AddRepeating(10, [&, readEnd] {
      ++runs;
      char byte = 0;
      // Non-blocking: a run with nothing to read takes nothing.
      if (drain.load()) static_cast<void>(read(readEnd, &byte, 1) > 0);
      IPlugTaskThread::RunIn(id, -1); // asleep until woken
    });
    IPlugTaskThread::WatchInput(id, readEnd);
  }
  WaitFor(runs, 1);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs.load(), 1) << "a sleeping task has no timed runs";

  IPlugTaskThread::RunIn(id, 0);
  WaitFor(runs, 2, 200ms);
  EXPECT_EQ(runs.load(), 2) << "woken at once";

  const char byte = 'x';
  ASSERT_EQ(write(fds[1], &byte, 1), 1);
  WaitFor(runs, 3, 200ms);
  EXPECT_EQ(runs.load(), 3) << "input wakes it";
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs.load(), 3);

  // Input the task leaves unread runs it at most once per interval, never in a spin.
  drain = false;
  ASSERT_EQ(write(fds[1], &byte, 1), 1);
  const int before = runs.load();
  std::this_thread::sleep_for(200ms);
  const int unread = runs.load() - before;
  EXPECT_GE(unread, 2);
  EXPECT_LE(unread, 25);

  IPlugTaskThread::Stop(id);
  close(fds[0]);
  close(fds[1]);
}
