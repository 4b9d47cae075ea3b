#pragma once
#include <algorithm>

#include "engine/WaveFrames.h"

// One of the four cubic Bezier segments of a "Table" cycle, ready for the
// point solver (TableSegmentSolver.h).

// One cubic Bezier coordinate in power form, c0 + t (c1 + t (c2 + t c3)).
struct TableCubic
{
  double c0, c1, c2, c3;

  static TableCubic FromControls(double p0, double p1, double p2, double p3)
  {
    return {p0, 3.0 * (p1 - p0), 3.0 * (p2 - 2.0 * p1 + p0), p3 - 3.0 * p2 + 3.0 * p1 - p0};
  }
};

struct TableSegment
{
  double x0, x3; // the anchors' x
  TableCubic x, y;
  bool increasing; // X control points strictly increasing: X' > 0, one root per x
  double minSlope; // of an increasing segment: X' >= this for t in 0..1

  // The segment from anchor (x0, y0) through control points (cx1, cy1) and
  // (cx2, cy2) to anchor (x3, y3).
  static TableSegment Make(double x0, double y0, double cx1, double cy1, double cx2, double cy2, double x3, double y3)
  {
    // X' is a Bernstein quadratic: never below its smallest coefficient.
    const double minSlope = 3.0 * std::min({cx1 - x0, cx2 - cx1, x3 - cx2});
    return {x0,
            x3,
            TableCubic::FromControls(x0, cx1, cx2, x3),
            TableCubic::FromControls(y0, cy1, cy2, y3),
            x0 < cx1 && cx1 < cx2 && cx2 < x3,
            minSlope};
  }
};

// Points first .. last - 1 of one segment into points[first .. last - 1];
// entries up to 31 beyond last may be overwritten. One copy per instruction
// set (BakeKernels.h); they solve the same points with the same
// arithmetic, only more of them side by side, and agree to far below what
// single precision shows.
//
// guesses, when not null, holds two rows of kTableGuessRow: index + t of each
// point's root in the frame before and in the one before that (index the
// segment's place in the cycle, -1 for none); it gets this frame's. An
// increasing segment starts its steps from there, where the point was on it.
constexpr int kTableGuessRow = kWavePoints + 32;
using TableSegmentSolver = void (*)(const TableSegment& segment, int first, int last, double* points, double* guesses,
                                    int index);
