#pragma once

// Adds a group's lanes, sample by sample, to an output: eight partial sums side
// by side in double, then joined pairwise. Copies for each vector width give
// the same bits; the widest the processor has is chosen at load, within the
// ZEN_ISA cap.
namespace grouplanesum
{
// out[ci] += the sum of lanes[ci][0..count), for ci below frames; count up to 32.
void AddLanes(const float (*lanes)[32], int count, int frames, double* out);
} // namespace grouplanesum
