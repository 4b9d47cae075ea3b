#include "framework/plug/IPlugTaskThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

namespace IPlugTaskThread
{
std::recursive_mutex Mutex;

namespace
{
int64_t NowNs()
{
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Task
{
  uint32_t id = 0;      // 0: one-shot
  int64_t due = 0;      // steady clock, ns
  int64_t interval = 0; // ms; 0 for one-shot
  std::function<void()> callback;
  bool removed = false;
};

class TimerThread
{
public:
  TimerThread() : mThread([this] { Run(); }) {}

  ~TimerThread() { Join(); }

  void Join()
  {
    {
      std::lock_guard<std::mutex> lock(mWakeMutex);
      mStopRequested.store(true);
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
  }

  // Caller holds the task lock.
  void Add(std::unique_ptr<Task> task)
  {
    mTasks.push_back(std::move(task));
    {
      std::lock_guard<std::mutex> lock(mWakeMutex);
      mTasksChanged = true;
    }
    mWake.notify_all();
  }

  // Caller holds the task lock. A task removed from inside its own callback is only
  // marked here; the pass erases it once the callback has returned.
  void Remove(uint32_t id)
  {
    for (auto it = mTasks.begin(); it != mTasks.end(); ++it)
    {
      if ((*it)->id != id || (*it)->removed) continue;
      if (it->get() == mRunning)
        (*it)->removed = true;
      else
        mTasks.erase(it);
      return;
    }
  }

private:
  void Run()
  {
    while (!mStopRequested.load())
    {
      int64_t now = 0;
      int64_t earliest = INT64_MAX;
      {
        std::lock_guard<std::recursive_mutex> lock(Mutex);
        now = NowNs();
        for (size_t i = 0; i < mTasks.size();)
        {
          Task* task = mTasks[i].get();
          if (task->due > now)
          {
            ++i;
            continue;
          }
          mRunning = task;
          task->callback();
          mRunning = nullptr;
          // Tasks before this one may have been stopped by the callback.
          while (i > 0 && (i >= mTasks.size() || mTasks[i].get() != task)) --i;
          if (task->id == 0 || task->removed)
          {
            mTasks.erase(mTasks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
          }
          task->due += task->interval * 1000000;
          ++i;
        }
        for (const auto& task : mTasks) earliest = std::min(earliest, task->due);
      }
      if (earliest > now) Sleep(earliest == INT64_MAX ? -1 : earliest - now);
    }
  }

  // Sleeps for `ns` (forever when negative) or until a task is added or the
  // thread is stopped: a new task may be due before the current earliest one.
  void Sleep(int64_t ns)
  {
    std::unique_lock<std::mutex> lock(mWakeMutex);
    auto woken = [this] { return mStopRequested.load() || mTasksChanged; };
    if (ns < 0)
      mWake.wait(lock, woken);
    else
      mWake.wait_for(lock, std::chrono::nanoseconds(ns), woken);
    mTasksChanged = false;
  }

  std::vector<std::unique_ptr<Task>> mTasks;
  Task* mRunning = nullptr;
  std::atomic<bool> mStopRequested{false};
  std::mutex mWakeMutex;
  std::condition_variable mWake;
  bool mTasksChanged = false;
  std::thread mThread;
};

uint32_t sIdCounter = 0;
std::unique_ptr<TimerThread> sThread;

// Joins the thread when the library is unloaded.
struct UnloadGuard
{
  ~UnloadGuard() { Shutdown(); }
} sUnloadGuard;

TimerThread& GetThread()
{
  if (!sThread) sThread = std::make_unique<TimerThread>();
  return *sThread;
}
} // namespace

uint32_t AddRepeating(int64_t milliseconds, std::function<void()> callback)
{
  ScopeLock lock;
  auto task = std::make_unique<Task>();
  task->id = ++sIdCounter;
  task->due = NowNs() + milliseconds * 1000000;
  task->interval = milliseconds;
  task->callback = std::move(callback);
  const uint32_t id = task->id;
  GetThread().Add(std::move(task));
  return id;
}

void AddOnce(int64_t milliseconds, std::function<void()> callback)
{
  ScopeLock lock;
  auto task = std::make_unique<Task>();
  task->due = NowNs() + milliseconds * 1000000;
  task->callback = std::move(callback);
  GetThread().Add(std::move(task));
}

void Stop(uint32_t id)
{
  ScopeLock lock;
  if (sThread) sThread->Remove(id);
}

void Shutdown()
{
  std::unique_ptr<TimerThread> thread;
  {
    ScopeLock lock;
    thread = std::move(sThread);
  }
  if (thread) thread->Join();
}
} // namespace IPlugTaskThread
