#pragma once
#include "engine/EnvelopeLanes.h"

// The envelope lanes' copy-out: a block's columns into the group's rows of
// their oscillators, in the vectors of the copy the lanes step in.
namespace voicegroup
{
// Columns from.. of n rows of out into lanes at.. of `to`, run of each.
using EnvelopeCopyFn = void (*)(const double (*out)[kEnvelopeLanes], int from, double (*to)[kEnvelopeLanes], int at,
                                int run, int n);
EnvelopeCopyFn EnvelopeCopyFor(int isa); // 0 baseline, 1 AVX2, 2 AVX-512

// The lanes in `lanes` of n rows take their held value `hold[lane]`.
using HeldFillFn = void (*)(double (*rows)[kEnvelopeLanes], const double* hold, uint32_t lanes, int n);
HeldFillFn HeldFillFor(int isa);
} // namespace voicegroup
