#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/WaveFrames.h"

// A morph frame set moving from a sine to a brighter wave: the last frame adds
// `brightness` of the third harmonic, the frames between a share of it.
inline std::vector<FrameSample> MorphTestFrames(double brightness)
{
  std::vector<FrameSample> f(kMorphFrameSetValues);
  for (int n = 0; n < kMorphFrameCount; ++n)
  {
    FrameSample* frame = f.data() + size_t(n) * kWaveFrameLength;
    for (int j = 0; j < kWavePoints; ++j)
    {
      const double x = 2.0 * M_PI * j / kWavePoints;
      WavePoint(frame, j) = std::sin(x) + (n / 1023.0) * brightness * std::sin(3.0 * x + 0.3);
    }
    WaveFillGuards(frame);
  }
  return f;
}
