#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

// A per-block buffer of doubles. Reserve runs at reset, off the audio path,
// for the largest block the engine can run; Grow then never allocates on the
// audio thread (a host that breaks its own maximum block size still gets a
// working, if allocating, buffer).
class BlockBuffer
{
public:
  void Reserve(int frames)
  {
    if (frames > 0 && static_cast<size_t>(frames) > mData.size()) mData.resize(static_cast<size_t>(frames), 0.0);
  }

  // Makes room for frames values and returns the storage.
  double* Grow(int frames)
  {
    Reserve(frames);
    mCount = std::max(frames, 0);
    return mData.data();
  }

  double* Data() { return mData.data(); }
  const double* Data() const { return mData.data(); }
  int Capacity() const { return static_cast<int>(mData.size()); }
  int Count() const { return mCount; }
  void SetCount(int count) { mCount = std::clamp(count, 0, Capacity()); }
  void Zero() { std::fill(mData.begin(), mData.end(), 0.0); }
  // Null while nothing was written, as the modulation laws expect.
  const double* Published() const { return mCount > 0 ? mData.data() : nullptr; }

private:
  std::vector<double> mData;
  int mCount = 0;
};
