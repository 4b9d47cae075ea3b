#pragma once
#include <cstddef>

// One drawn wave cycle of 4096 points stored in 4099 values with guard
// entries, so a four-point read at entries i..i+3 never wraps:
//   [0] = point 4095, [1..4096] = points 0..4095, [4097] = point 0, [4098] = point 1.
// A frame set is 1024 such frames, contiguous, morphing from frame 0 to 1023.
// Frame sets hold single-precision values (FrameSample): half the memory of
// doubles, and the wave they play stays far below audibility from the
// double version. The drawn table the editor shows stays in double.
constexpr int kWavePoints = 4096;
constexpr int kWaveFrameLength = kWavePoints + 3; // 4099
constexpr int kMorphFrameCount = 1024;
constexpr size_t kMorphFrameSetValues = size_t(kMorphFrameCount) * kWaveFrameLength;

using FrameSample = float;

// Frame j (0..1023) of a frame set: the row a reader interpolates in.
inline const FrameSample* FrameRow(const FrameSample* set, int j) { return set + size_t(j) * kWaveFrameLength; }

// Point j of a frame.
template <typename T>
inline T& WavePoint(T* frame, int j)
{
  return frame[j + 1];
}

// Fills the three guard entries from the points.
template <typename T>
inline void WaveFillGuards(T* frame)
{
  frame[0] = frame[kWavePoints];
  frame[kWavePoints + 1] = frame[1];
  frame[kWavePoints + 2] = frame[2];
}
