#pragma once

// One sample's values of a moving route on a group's lanes: each lane's
// sources summed (the part before the controllers, the controllers' sum, the
// part after), clamped at 1, times the lane's factor, in single precision.
// Copies for each vector width give the same bits (sums, a clamp and one
// product, nothing to contract); the widest the processor has is chosen at
// load, within the ZEN_ISA cap.
namespace grouprouterows
{
// out[l] for every l below width, a multiple of 8.
void Row(int width, const double* pre, double controllers, const double* post, const double* factor, float* out);
// Row for `count` samples' controller sums, the rows `stride` floats apart.
void Rows(int width, const double* pre, const double* controllers, const double* post, const double* factor, float* out,
          int stride, int count);
} // namespace grouprouterows
