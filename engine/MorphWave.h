#pragma once
#include <atomic>

#include "engine/WaveFrames.h"

// The "Morph" wave: a piecewise-linear cycle through ten vertices of fixed
// levels {0, 0, 1, 1, 0, 0, -1, -1, 0, 0} with rounded corners.
// Record, 11 floats: the ten vertex x positions in order, then a roundness
// (0 sharp, 1 fully rounded, above 1 also blurred, up to 2).
constexpr int kMorphRecordSize = 11;
constexpr int kMorphVertexCount = 10;
constexpr int kMorphRoundnessSlot = 10;
using MorphPoints = float[kMorphRecordSize];

extern const float kMorphPointY[kMorphVertexCount];

// Largest outline: two ends and eight rounded corners of 17 points.
constexpr int kMorphOutlineMaxPoints = 2 + 8 * 17;

// The outline of one shape for drawing, at full height, from (x0, 0) to
// (x9, 0); xs and ys hold kMorphOutlineMaxPoints. Returns the point count.
int BuildMorphOutline(const float* points, float roundness, float* xs, float* ys);

// 1024 frames (WaveFrames.h layout) from first (frame 0) to last (frame
// 1023), or frames from .. to - 1 of them (in place in the set). Stops early,
// leaving the rest unwritten, once cancel is set.
void BuildMorphFramesMorph(FrameSample* frames, const MorphPoints& first, const MorphPoints& last,
                           const std::atomic<bool>* cancel = nullptr, int from = 0, int to = kMorphFrameCount);
