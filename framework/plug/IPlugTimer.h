#pragma once
#include <cstdint>
#include <functional>

namespace iplug
{
// A repeating callback on the task thread.
class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;

  static Timer* Create(ITimerFunction func, uint32_t intervalMs);

  virtual ~Timer() = default;
  virtual void Stop() = 0;
  // The next tick `milliseconds` from now; later ticks keep the interval from there.
  virtual void RunIn(int64_t milliseconds) = 0;
};

class Timer_impl final : public Timer
{
public:
  Timer_impl(ITimerFunction func, uint32_t intervalMs);
  ~Timer_impl() override;
  // Takes the task lock, so it also waits for a tick that is running.
  void Stop() override;
  void RunIn(int64_t milliseconds) override;

private:
  uint32_t mTaskId = 0;
  ITimerFunction mCallback;
  uint32_t mIntervalMs = 0;
};
} // namespace iplug
