#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

namespace iplug
{
// Lock-free single-producer single-consumer ring. The storage is allocated once at
// construction; Push and Pop never allocate, lock or wait.
template <typename T>
class IPlugQueue
{
public:
  explicit IPlugQueue(size_t capacity) : mBuffer(capacity + 1) {}
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // False when full: the value is dropped.
  bool Push(const T& value)
  {
    const size_t w = mWrite.load(std::memory_order_relaxed);
    const size_t next = Next(w);
    if (next == mRead.load(std::memory_order_acquire)) return false;
    mBuffer[w] = value;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  bool Pop(T& value)
  {
    const size_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire)) return false;
    value = mBuffer[r];
    mRead.store(Next(r), std::memory_order_release);
    return true;
  }

  size_t ElementsAvailable() const
  {
    const size_t w = mWrite.load(std::memory_order_acquire);
    const size_t r = mRead.load(std::memory_order_acquire);
    return (w + mBuffer.size() - r) % mBuffer.size();
  }

  size_t Capacity() const { return mBuffer.size() - 1; }

private:
  size_t Next(size_t i) const { return (i + 1) % mBuffer.size(); }

  std::vector<T> mBuffer;
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};
} // namespace iplug
