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
// Stops and joins the thread (runs by itself at library unload).
void Shutdown();
} // namespace IPlugTaskThread
