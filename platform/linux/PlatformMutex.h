#pragma once
#include <pthread.h>

// Recursive mutex with priority inheritance: the task thread holds it while it drains X
// events, and a higher-priority host thread opening an editor must not wait behind a
// preempted holder. Usable with std::lock_guard.
class PlatformMutex
{
public:
  PlatformMutex()
  {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~PlatformMutex() { pthread_mutex_destroy(&mMutex); }
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;

  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex;
};
