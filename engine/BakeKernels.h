#pragma once
#include "engine/TableSegment.h"

// The inner loops of the frame-set bakes, one copy per instruction set (each
// built with its own -march level), picked once for the processor at hand.

// The blur of a "Morph" cycle, two passes of a circular moving average of
// 2w + 1 points (1 <= w <= 512), is a triangle of weights 2w + 1 - |k| over
// 4w + 1 points; with the double prefix sums PP of the cycle's points (each
// entry the sum of the prefix sums up to it) that is three entries of PP:
// out[j] = (PP[j + 2w] - 2 PP[j - 1] + PP[j - 2w - 2]) / (2w + 1)^2, with no
// running sum left to add up point by point. Along a stretch of points on a
// line, PP is a cubic: it is filled in closed form.

// Points first .. last - 1 of a cycle lying on a line: a + b (j - first).
struct BlurStretch
{
  int first, last;
  double a, b;
};

// q[-2w - 2 .. 4095 + 2w] = PP of the points less mean, from stretches that
// cover the cycle in order and whose points average mean. Writes up to 7
// entries beyond, and up to 7 before when 2w + 2 is not a multiple of 8.
using PrefixFill = void (*)(const BlurStretch* stretches, int count, double mean, int w, double* q);
// out[0 .. 4095] in single precision: the triangle from q (as PrefixFill
// leaves it) plus level. The copies agree to far below what single
// precision shows.
using TriangleFromPrefix = void (*)(const double* q, int w, double level, float* out);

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
  PrefixFill fillPrefix;
  TriangleFromPrefix triangleFromPrefix;
  MorphRunFill fillMorphRun;
  ToFloatsFn toFloats;
};

// The copies for one instruction set, or null where this processor lacks it.
const BakeKernels* BakeKernelsFor(BakeIsa isa);
// The copies for the widest vectors this processor has, within the ZEN_ISA cap.
const BakeKernels& WidestBakeKernels();
