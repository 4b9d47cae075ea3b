#include "engine/TableWave.h"

#include <algorithm>
#include <cmath>

#include "engine/BakeKernels.h"
#include "engine/FrameStreamWriter.h"
#include "engine/WaveFrames.h"

const TableHandles kTableWaveEndSet = {0.25f,   1.0f,    0.5f,    0.75f,   -1.0f,   0.0833f, 0.524f,
                                       0.1667f, 1.0f,    0.3333f, 1.0f,    0.4167f, 0.524f,  0.5833f,
                                       -0.524f, 0.6667f, -1.0f,   0.8333f, -1.0f,   0.9167f, -0.524f};

namespace
{
constexpr int kSegments = 4;
// The solver may write this far beyond a segment's last point.
constexpr int kSolverSpill = 32;

// The four segments of a handle record (values given in double).
void MakeSegments(const double h[kTableRecordSize], TableSegment seg[kSegments])
{
  const double ax[5] = {0.0, h[0], h[2], h[3], 1.0};
  const double ay[5] = {0.0, h[1], 0.0, h[4], 0.0};
  for (int s = 0; s < kSegments; ++s)
  {
    const double* c = h + 5 + 4 * s;
    seg[s] = TableSegment::Make(ax[s], ay[s], c[0], c[1], c[2], c[3], ax[s + 1], ay[s + 1]);
  }
}

// The 4096 points of one cycle; points holds kWavePoints + kSolverSpill.
void SampleCycle(const double h[kTableRecordSize], double* points, double* guesses)
{
  static const TableSegmentSolver solve = WidestBakeKernels().solveTableSegment;
  TableSegment seg[kSegments];
  MakeSegments(h, seg);
  // Each point belongs to the first segment, walking forward from the
  // previous point's, whose end is at or beyond it (the last takes the rest):
  // segment s ends before the first point beyond its end anchor.
  int first = 0;
  for (int s = 0; s < kSegments; ++s)
  {
    int last = kWavePoints;
    if (s < kSegments - 1)
    {
      const double beyond = std::floor(seg[s].x3 * kWavePoints) + 1.0; // x(j) > x3 from here
      // A NaN end is never passed, like the walk that compares with it.
      if (beyond < kWavePoints) last = beyond > first ? static_cast<int>(beyond) : first;
    }
    if (last > first) solve(seg[s], first, last, points, guesses, s);
    first = last;
  }
}
} // namespace

void BuildTableWave(const TableHandles& handles, double* frame)
{
  double h[kTableRecordSize];
  for (int k = 0; k < kTableRecordSize; ++k) h[k] = handles[k];
  double points[kWavePoints + kSolverSpill];
  SampleCycle(h, points, nullptr);
  for (int j = 0; j < kWavePoints; ++j) WavePoint(frame, j) = points[j];
  WaveFillGuards(frame);
}

void BuildMorphFramesTable(FrameSample* frames, const TableHandles& handles, const std::atomic<bool>* cancel, int from,
                           int to)
{
  static const ToFloatsFn toFloats = WidestBakeKernels().toFloats;
  FrameStreamWriter out(frames + size_t(from) * kWaveFrameLength);
  double h[kTableRecordSize], shown[kTableRecordSize] = {};
  double points[kWavePoints + kSolverSpill];
  double guesses[2 * kTableGuessRow];
  std::fill_n(guesses, 2 * kTableGuessRow, -1.0); // none yet
  FrameSample frame[kWaveFrameLength];
  for (int i = from; i < to; ++i)
  {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    const double c = i / double(kMorphFrameCount - 1);
    // Written as a step from the handle so equal ends give equal frames.
    for (int k = 0; k < kTableRecordSize; ++k) h[k] = handles[k] + (double(kTableWaveEndSet[k]) - handles[k]) * c;
    // Handles equal to the frame before's (the end set itself) repeat its frame.
    if (i == from || !std::equal(h, h + kTableRecordSize, shown))
    {
      SampleCycle(h, points, guesses);
      toFloats(points, &WavePoint(frame, 0), kWavePoints);
      WaveFillGuards(frame);
      std::copy_n(h, kTableRecordSize, shown);
    }
    out.Append(frame, kWaveFrameLength);
  }
}
