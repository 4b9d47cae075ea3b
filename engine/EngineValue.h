#pragma once
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>

// A value that other threads write while the audio thread reads it. Relaxed
// atomic loads and stores compile to plain moves on x86-64, so this costs
// nothing, but it keeps the hand-over well-defined (and quiet under TSan).
// A reader sees either the old or the new value, never a torn one.
namespace enginevalue
{
// Records (a modulation route) travel as an unsigned integer of their size: an
// atomic of that stays lock-free with every compiler, where an atomic of a small
// struct may become a library call.
template <typename T>
using Stored =
  std::conditional_t<std::is_arithmetic_v<T>, T,
                     std::conditional_t<sizeof(T) == 1, uint8_t,
                                        std::conditional_t<sizeof(T) == 2, uint16_t,
                                                           std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>>;
} // namespace enginevalue

template <typename T>
class EngineValue
{
  using Stored = enginevalue::Stored<T>;
  static_assert(sizeof(Stored) == sizeof(T) && std::is_trivially_copyable_v<T>);
  static_assert(std::atomic<Stored>::is_always_lock_free);

public:
  constexpr EngineValue() noexcept : mValue(Stored{}) {}
  constexpr EngineValue(T v) noexcept : mValue(std::bit_cast<Stored>(v)) {}
  EngineValue(const EngineValue& other) noexcept : mValue(std::bit_cast<Stored>(other.Get())) {}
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

  T Get() const noexcept { return std::bit_cast<T>(mValue.load(std::memory_order_relaxed)); }
  void Set(T v) noexcept { mValue.store(std::bit_cast<Stored>(v), std::memory_order_relaxed); }
  operator T() const noexcept { return Get(); }

private:
  std::atomic<Stored> mValue;
};
