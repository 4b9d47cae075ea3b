#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <xmmintrin.h>

#include "engine/WaveFrames.h"

// Writes a frame set front to back with streaming stores. A set is 16 MB,
// far beyond the caches: plain stores first read every line they fill,
// streaming ones go straight to memory, which nearly halves the time a bake
// spends writing. Frames of 4099 values do not end on a 16-byte boundary, so
// up to three values wait for the next frame. A destination that is not
// 16-byte aligned takes plain copies.
class FrameStreamWriter
{
  static_assert(std::is_same_v<FrameSample, float>);

public:
  explicit FrameStreamWriter(FrameSample* out)
    : mOut(out), mStreaming(reinterpret_cast<uintptr_t>(out) % sizeof(__m128) == 0)
  {
  }
  ~FrameStreamWriter() { Finish(); }
  FrameStreamWriter(const FrameStreamWriter&) = delete;
  FrameStreamWriter& operator=(const FrameStreamWriter&) = delete;

  void Append(const FrameSample* values, size_t count)
  {
    if (!mStreaming)
    {
      std::memcpy(mOut, values, count * sizeof(FrameSample));
      mOut += count;
      return;
    }
    while (mWaiting > 0 && count > 0)
    {
      mWait[mWaiting++] = *values++;
      --count;
      if (mWaiting == kVector)
      {
        _mm_stream_ps(mOut, _mm_loadu_ps(mWait));
        mOut += kVector;
        mWaiting = 0;
      }
    }
    for (; count >= kVector; count -= kVector, values += kVector, mOut += kVector)
      _mm_stream_ps(mOut, _mm_loadu_ps(values));
    while (count-- > 0) mWait[mWaiting++] = *values++;
  }

  // Writes what waits and orders the streaming stores before any later
  // store, such as the one publishing the set to another thread.
  void Finish()
  {
    for (int k = 0; k < mWaiting; ++k) mOut[k] = mWait[k];
    mOut += mWaiting;
    mWaiting = 0;
    _mm_sfence();
  }

private:
  static constexpr int kVector = 4;

  FrameSample* mOut;
  bool mStreaming;
  float mWait[kVector] = {};
  int mWaiting = 0;
};
