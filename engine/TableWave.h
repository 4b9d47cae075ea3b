#pragma once
#include <atomic>

#include "engine/WaveFrames.h"

// The "Table" wave: one cycle over x = 0..1 drawn as four cubic Bezier
// segments between the anchors (0, 0), A1, A2 (y always 0), A3 and (1, 0).
// Handle record, 21 floats:
//   [0, 1] A1 (x, y)   [2] A2 x   [3, 4] A3 (x, y)
//   [5..8] control points of (0,0)-A1   [9..12] of A1-A2
//   [13..16] of A2-A3                   [17..20] of A3-(1,0)
constexpr int kTableRecordSize = 21;
using TableHandles = float[kTableRecordSize];

// The shape the table frames morph toward, close to one sine cycle.
extern const TableHandles kTableWaveEndSet;

// Samples the cycle into one frame of the wave layout (WaveFrames.h). This
// is also the drawn table the editor shows.
void BuildTableWave(const TableHandles& handles, double* frame);

// 1024 frames from the handles (frame 0) to kTableWaveEndSet (frame 1023),
// or frames from .. to - 1 of them (in place in the set). Stops early,
// leaving the rest unwritten, once cancel is set.
void BuildMorphFramesTable(FrameSample* frames, const TableHandles& handles, const std::atomic<bool>* cancel = nullptr,
                           int from = 0, int to = kMorphFrameCount);
