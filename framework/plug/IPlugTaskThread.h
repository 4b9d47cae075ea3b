#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

// One thread per loaded library runs every timed callback: the idle timers of all
// instances, every open editor's event-and-paint task and one-shot tasks. Each pass
// over the tasks holds the process-wide recursive task lock.
namespace IPlugTaskThread
{
// The task lock. Constant-initialised, so it is usable before any constructor ran.
extern std::recursive_mutex Mutex;

class ScopeLock
{
public:
  ScopeLock() { Mutex.lock(); }
  ~ScopeLock() { Mutex.unlock(); }
  ScopeLock(const ScopeLock&) = delete;
  ScopeLock& operator=(const ScopeLock&) = delete;
};

// Schedules a repeating task; returns its id (1, 2, 3 ... never reused).
uint32_t AddRepeating(int64_t milliseconds, std::function<void()> callback);
// Schedules a task that runs once, in a pass at least `milliseconds` from now.
void AddOnce(int64_t milliseconds, std::function<void()> callback);
// Removes the repeating task with that id; an unknown id changes nothing.
void Stop(uint32_t id);
// Moves the next run of the repeating task `id` to `milliseconds` from now; from then on
// it repeats at its interval again. Called from the task's own callback, it sets the run
// after this one. Negative: no timed run at all, only RunIn again or input on its fd.
void RunIn(uint32_t id, int64_t milliseconds);
// The repeating task `id` also runs as soon as `fd` has something to read (or hung up),
// yet never sooner than its interval after its previous run. -1 stops watching.
void WatchInput(uint32_t id, int fd);
// Stops and joins the thread (runs by itself at library unload).
void Shutdown();
} // namespace IPlugTaskThread
