#pragma once
#include <atomic>

// A value that other threads write while the audio thread reads it. Relaxed
// atomic loads and stores compile to plain moves on x86-64, so this costs
// nothing, but it keeps the hand-over well-defined (and quiet under TSan).
// A reader sees either the old or the new value, never a torn one.
template <typename T>
class EngineValue
{
public:
  constexpr EngineValue() noexcept : mValue(T{}) {}
  constexpr EngineValue(T v) noexcept : mValue(v) {}
  EngineValue(const EngineValue& other) noexcept : mValue(other.Get()) {}
  EngineValue& operator=(const EngineValue& other) noexcept
  {
    Set(other.Get());
    return *this;
  }
  EngineValue& operator=(T v) noexcept
  {
    Set(v);
    return *this;
  }

  T Get() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void Set(T v) noexcept { mValue.store(v, std::memory_order_relaxed); }
  operator T() const noexcept { return Get(); }

private:
  std::atomic<T> mValue;
};
