/*
 * Implements the timer as one repeating task on the shared task thread, known by an id that is 0
 * once stopped.
 */
#include "framework/plug/IPlugTimer.h"

#include "framework/plug/IPlugTaskThread.h"

namespace iplug
{
Timer* Timer::Create(ITimerFunction func, uint32_t intervalMs) { return new Timer_impl(std::move(func), intervalMs); }

Timer_impl::Timer_impl(ITimerFunction func, uint32_t intervalMs) : mCallback(std::move(func)), mIntervalMs(intervalMs)
{
  mTaskId = IPlugTaskThread::AddRepeating(mIntervalMs, [this] { mCallback(*this); });
}

Timer_impl::~Timer_impl() { Stop(); }

void Timer_impl::RunIn(int64_t milliseconds)
{
  IPlugTaskThread::ScopeLock lock;
  if (mTaskId != 0) IPlugTaskThread::RunIn(mTaskId, milliseconds);
}

void Timer_impl::Stop()
{
  // The lock is recursive, so a callback can stop its own timer without deadlocking.
  IPlugTaskThread::ScopeLock lock;
  if (mTaskId == 0) return;
  IPlugTaskThread::Stop(mTaskId);
  mTaskId = 0;
}
} // namespace iplug
