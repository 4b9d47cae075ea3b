#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The audio thread's passage through its calls: the count is odd while a call
// runs. Tables it read inside a call are unused once the count moved on, so a
// replaced table may go as soon as the count is even or differs from the
// value seen right after the replacement.
class AudioCallGate
{
public:
  // Audio thread only; nested calls count once.
  void Enter()
  {
    if (mDepth++ == 0) mCount.fetch_add(1, std::memory_order_seq_cst);
  }
  // Leaving needs no locked add: the reads of the call come before it, and
  // the audio thread is the count's one writer.
  void Leave()
  {
    if (mDepth > 0 && --mDepth == 0)
      mCount.store(mCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  uint64_t Count() const { return mCount.load(std::memory_order_seq_cst); }
  static bool Passed(uint64_t seen, uint64_t now) { return (seen & 1) == 0 || now != seen; }

private:
  std::atomic<uint64_t> mCount{0};
  int mDepth = 0;
};

// One table set the audio thread reads through a pointer. Writers build a whole
// new set aside and publish it; the replaced set waits in a retire list until
// the audio thread cannot hold it any more, and is freed by the next writer or
// Collect call. Writers (Publish, Collect, Latest) must not run at the same
// time as each other; the owner serialises them. The audio thread only loads.
template <class Tables>
class TablePublisher
{
public:
  explicit TablePublisher(const AudioCallGate& gate) : mGate(gate) {}
  ~TablePublisher() { delete mCurrent.load(std::memory_order_relaxed); }
  TablePublisher(const TablePublisher&) = delete;
  TablePublisher& operator=(const TablePublisher&) = delete;

  void Publish(std::unique_ptr<Tables> tables)
  {
    Tables* old = mCurrent.exchange(tables.release(), std::memory_order_seq_cst);
    // Read after the exchange: a call that starts later sees the new set.
    const uint64_t seen = mGate.Count();
    if (old) mRetired.push_back({std::unique_ptr<Tables>(old), seen});
    Collect();
  }

  // A copy of the latest set to edit and publish (a value-built set before the first).
  std::unique_ptr<Tables> Draft() const
  {
    const Tables* latest = Latest();
    return latest ? std::make_unique<Tables>(*latest) : std::make_unique<Tables>();
  }

  void Collect()
  {
    const uint64_t now = mGate.Count();
    std::erase_if(mRetired, [now](const Retired& r) { return AudioCallGate::Passed(r.seen, now); });
  }

  // Writer side: the set last published.
  const Tables* Latest() const { return mCurrent.load(std::memory_order_relaxed); }
  size_t RetiredCount() const { return mRetired.size(); }

  // Audio thread, once per call between the gate's Enter and Leave.
  const Tables* Current() const { return mCurrent.load(std::memory_order_seq_cst); }

private:
  struct Retired
  {
    std::unique_ptr<Tables> tables;
    uint64_t seen;
  };

  const AudioCallGate& mGate;
  std::atomic<Tables*> mCurrent{nullptr};
  std::vector<Retired> mRetired;
};
