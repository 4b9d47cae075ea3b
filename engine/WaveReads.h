#pragma once
#include "engine/WaveInterpolation.h"
#include "engine/SpaceTableView.h"
#include "engine/WaveFrames.h"

// Reads of the drawn (table and morph) frames and of space-table arrays.
namespace wavereads
{
// One frame of a frame set at phase x (turns, any value).
template <typename T>
inline double FrameRead(const T* frame, double x)
{
  return zlut::GuardedCycleRead(frame, kWavePoints, x);
}

// Where a voice stands in a space table for one sample: the frame counter,
// the array length and the cross-fade into the first frames.
struct SpaceReadPos
{
  double pos = 0;        // frame counter
  double length = 0;     // frames x 256 samples
  int lengthSamples = 0; // the same as an int
  double weight = 0;     // cross-fade weight, 0 = none
  double offset = 0;     // cross-fade distance in samples
};

// One array at sample position a. A position outside the array after one
// wrap (or not a number) reads the first sample, so no index ever leaves it.
inline double SpaceArrayAt(const double* arr, const SpaceReadPos& r, double a)
{
  if (a >= r.length) a -= r.length;
  if (a < 0) a += r.length;
  int j = 0;
  double t = 0;
  if (a >= 0 && a < r.length)
  {
    j = static_cast<int>(a);
    if (j >= r.lengthSamples) j = r.lengthSamples - 1;
    t = a - j;
  }
  const double* e = arr + j;
  return zlut::CatmullRom(e[0], e[1], e[2], e[3], t);
}

// One array at the frame counter plus phase x (turns), cross-faded when the
// counter runs in the last frames.
inline double SpaceTableRead(const double* arr, const SpaceReadPos& r, double x)
{
  const double a = (r.pos + x) * SpaceTableView::kFrameSamples;
  const double first = SpaceArrayAt(arr, r, a);
  if (!(r.weight > 0)) return first;
  const double second = SpaceArrayAt(arr, r, a - r.offset);
  return first + (second - first) * r.weight;
}
} // namespace wavereads
