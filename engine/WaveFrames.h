#pragma once
#include <cstddef>

// One drawn wave cycle of 4096 points stored in 4099 doubles with guard
// entries, so a four-point read at entries i..i+3 never wraps:
//   [0] = point 4095, [1..4096] = points 0..4095, [4097] = point 0, [4098] = point 1.
// A frame set is 1024 such frames, contiguous, morphing from frame 0 to 1023.
constexpr int kWavePoints = 4096;
constexpr int kWaveFrameLength = kWavePoints + 3; // 4099
constexpr int kMorphFrameCount = 1024;
constexpr size_t kMorphFrameSetDoubles = size_t(kMorphFrameCount) * kWaveFrameLength;

// Point j of a frame.
inline double& WavePoint(double* frame, int j) { return frame[j + 1]; }

// Fills the three guard entries from the points.
inline void WaveFillGuards(double* frame)
{
  frame[0] = frame[kWavePoints];
  frame[kWavePoints + 1] = frame[1];
  frame[kWavePoints + 2] = frame[2];
}
