#include "framework/plug/IPlugTaskThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace IPlugTaskThread
{
std::recursive_mutex Mutex;

namespace
{
constexpr int64_t kNever = INT64_MAX;

int64_t NowNs()
{
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Task
{
  uint32_t id = 0;      // 0: one-shot
  int64_t due = 0;      // steady clock, ns; kNever: only input or RunIn
  int64_t interval = 0; // ms; 0 for one-shot
  std::function<void()> callback;
  bool removed = false;
  bool rescheduled = false; // RunIn during its own run: keep that due time
  int fd = -1;              // input that also runs it
  bool throttled = false;   // its input came sooner than its interval allows
  int64_t lastRun = 0;
};

// The thread sleeps in poll on an eventfd (new tasks, new due times, stop) and on the
// input of tasks that watch a descriptor, so a task that waits for input costs nothing
// until the input comes.
class TimerThread
{
public:
  TimerThread() : mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mThread([this] { Run(); }) {}

  ~TimerThread()
  {
    Join();
    if (mWakeFd >= 0) close(mWakeFd);
  }

  void Join()
  {
    mStopRequested.store(true);
    Wake();
    if (mThread.joinable()) mThread.join();
  }

  // Caller holds the task lock.
  void Add(std::unique_ptr<Task> task)
  {
    mTasks.push_back(std::move(task));
    Wake();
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

  // Caller holds the task lock.
  Task* Find(uint32_t id)
  {
    for (const auto& task : mTasks)
      if (task->id == id && !task->removed) return task.get();
    return nullptr;
  }

  // Caller holds the task lock.
  void RunIn(uint32_t id, int64_t milliseconds)
  {
    Task* task = Find(id);
    if (!task) return;
    task->due = milliseconds < 0 ? kNever : NowNs() + milliseconds * 1000000;
    task->rescheduled = task == mRunning;
    if (task != mRunning) Wake();
  }

  // Caller holds the task lock.
  void Watch(uint32_t id, int fd)
  {
    if (Task* task = Find(id))
    {
      task->fd = fd;
      Wake();
    }
  }

private:
  void Wake()
  {
    if (mWakeFd < 0) return;
    const uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const ssize_t written = write(mWakeFd, &one, sizeof one);
  }

  void Run()
  {
    std::vector<pollfd> watched;
    std::vector<Task*> watchers;
    while (!mStopRequested.load())
    {
      int64_t earliest = kNever;
      watched.clear();
      watchers.clear();
      watched.push_back({mWakeFd, POLLIN, 0});
      {
        std::lock_guard<std::recursive_mutex> lock(Mutex);
        RunDueTasks();
        const int64_t now = NowNs();
        for (const auto& task : mTasks)
        {
          earliest = std::min(earliest, task->due);
          if (task->fd < 0 || task->throttled) continue;
          watched.push_back({task->fd, POLLIN, 0});
          watchers.push_back(task.get());
        }
        if (earliest <= now) continue;
        earliest -= now;
        // Without a wake descriptor nothing could end an endless sleep.
        if (mWakeFd < 0) earliest = std::min<int64_t>(earliest, 10000000);
      }
      Sleep(watched, earliest);
      std::lock_guard<std::recursive_mutex> lock(Mutex);
      const int64_t now = NowNs();
      for (size_t i = 1; i < watched.size(); ++i)
      {
        if (!watched[i].revents) continue;
        // The task may have gone while the thread slept: only a listed one is touched.
        for (const auto& task : mTasks)
        {
          if (task.get() != watchers[i - 1] || task->fd != watched[i].fd) continue;
          // Input that its task leaves unread must not turn the thread into a spin: it
          // runs the task at most once per interval.
          const int64_t allowed = task->lastRun + task->interval * 1000000;
          task->throttled = allowed > now;
          task->due = std::min(task->due, std::max(now, allowed));
        }
      }
    }
  }

  // Caller holds the task lock.
  void RunDueTasks()
  {
    const int64_t now = NowNs();
    for (size_t i = 0; i < mTasks.size();)
    {
      Task* task = mTasks[i].get();
      if (task->due > now)
      {
        ++i;
        continue;
      }
      mRunning = task;
      task->rescheduled = false;
      task->throttled = false;
      task->lastRun = now;
      task->callback();
      mRunning = nullptr;
      // Tasks before this one may have been stopped by the callback.
      while (i > 0 && (i >= mTasks.size() || mTasks[i].get() != task)) --i;
      if (task->id == 0 || task->removed)
      {
        mTasks.erase(mTasks.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // Due times advance from the previous one, so that a delayed timer catches up.
      if (!task->rescheduled) task->due += task->interval * 1000000;
      ++i;
    }
  }

  // Sleeps for `ns` (kNever: until woken) or until a watched descriptor has input, a
  // task is added or rescheduled, or the thread is stopped.
  void Sleep(std::vector<pollfd>& watched, int64_t ns)
  {
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
    if (ppoll(watched.data(), watched.size(), ns == kNever ? nullptr : &timeout, nullptr) > 0 && watched[0].revents)
    {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t taken = read(mWakeFd, &count, sizeof count);
    }
  }

  std::vector<std::unique_ptr<Task>> mTasks;
  Task* mRunning = nullptr;
  std::atomic<bool> mStopRequested{false};
  int mWakeFd = -1;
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

void RunIn(uint32_t id, int64_t milliseconds)
{
  ScopeLock lock;
  if (sThread) sThread->RunIn(id, milliseconds);
}

void WatchInput(uint32_t id, int fd)
{
  ScopeLock lock;
  if (sThread) sThread->Watch(id, fd);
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
