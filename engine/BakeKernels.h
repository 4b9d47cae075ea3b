#pragma once
#include "engine/TableSegment.h"

// The inner loops of the frame-set bakes, one copy per instruction set (each
// built with its own -march level), picked once for the processor at hand.

// One pass of a circular moving average of 2w + 1 points over the 4096
// points of a cycle (1 <= w <= 512): out[j] is the mean of in[j - w .. j + w],
// indices taken round the cycle, which in must already hold: in[-w .. -1]
// repeat its last w points, in[4096 .. 4096 + w] its first w + 1. The copies
// agree to far below what single precision shows.
using CircularAveragePass = void (*)(const double* in, double* out, int w);

// The "Morph" outline's piece from x0 (level y0, rising by rise per unit of
// x over width) at the points first .. last - 1 (point j at x = j / 4096):
// points[j] = 2 (y0 + rise clamp(x - x0, 0, width)). Entries up to 7 beyond
// last may be overwritten. All copies give the same values.
using MorphRunFill = void (*)(double x0, double y0, double rise, double width, int first, int last, double* points);

// out[j] = in[j] in single precision, for count (a multiple of 8) values.
using ToFloatsFn = void (*)(const double* in, float* out, int count);

enum class BakeIsa
{
  kSse2,
  kAvx2,
  kAvx512
};

struct BakeKernels
{
  TableSegmentSolver solveTableSegment;
  CircularAveragePass circularAverage;
  MorphRunFill fillMorphRun;
  ToFloatsFn toFloats;
};

// The copies for one instruction set, or null where this processor lacks it.
const BakeKernels* BakeKernelsFor(BakeIsa isa);
// The copies for the widest vectors this processor has.
const BakeKernels& WidestBakeKernels();
