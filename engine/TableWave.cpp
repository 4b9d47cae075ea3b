#include "engine/TableWave.h"

#include <algorithm>
#include <cmath>

#include "engine/WaveFrames.h"

const TableHandles kTableWaveEndSet = {0.25f,   1.0f,    0.5f,    0.75f,   -1.0f,   0.0833f, 0.524f,
                                       0.1667f, 1.0f,    0.3333f, 1.0f,    0.4167f, 0.524f,  0.5833f,
                                       -0.524f, 0.6667f, -1.0f,   0.8333f, -1.0f,   0.9167f, -0.524f};

namespace
{
constexpr int kSegments = 4;
constexpr int kNewtonSteps = 6;
constexpr double kMinWidth = 1e-7;
constexpr double kMinSlope = 1e-7;

struct Segment
{
  double x[4];
  double y[4];
};

double Bezier(double t, const double p[4])
{
  const double u = 1.0 - t;
  return u * u * u * p[0] + 3.0 * u * u * t * p[1] + 3.0 * u * t * t * p[2] + t * t * t * p[3];
}

double BezierSlope(double t, const double p[4])
{
  const double u = 1.0 - t;
  return 3.0 * u * u * (p[1] - p[0]) + 6.0 * u * t * (p[2] - p[1]) + 3.0 * t * t * (p[3] - p[2]);
}

// The four segments of a handle record (values given in double).
void MakeSegments(const double h[kTableRecordSize], Segment seg[kSegments])
{
  const double ax[5] = {0.0, h[0], h[2], h[3], 1.0};
  const double ay[5] = {0.0, h[1], 0.0, h[4], 0.0};
  for (int s = 0; s < kSegments; ++s)
  {
    const double* c = h + 5 + 4 * s;
    seg[s] = Segment{{ax[s], c[0], c[2], ax[s + 1]}, {ay[s], c[1], c[3], ay[s + 1]}};
  }
}

void SampleCycle(const double h[kTableRecordSize], double* frame)
{
  Segment seg[kSegments];
  MakeSegments(h, seg);
  int s = 0;
  for (int j = 0; j < kWavePoints; ++j)
  {
    const double x = j / double(kWavePoints);
    while (s < kSegments - 1 && seg[s].x[3] < x) ++s;
    const Segment& g = seg[s];
    const double width = g.x[3] - g.x[0];
    double t = width > kMinWidth ? std::clamp((x - g.x[0]) / width, 0.0, 1.0) : 0.5;
    for (int step = 0; step < kNewtonSteps; ++step)
    {
      const double slope = BezierSlope(t, g.x);
      if (std::fabs(slope) < kMinSlope) break;
      t = std::clamp(t - (Bezier(t, g.x) - x) / slope, 0.0, 1.0);
    }
    WavePoint(frame, j) = std::clamp(Bezier(t, g.y), -1.0, 1.0);
  }
  WaveFillGuards(frame);
}
} // namespace

void BuildTableWave(const TableHandles& handles, double* frame)
{
  double h[kTableRecordSize];
  for (int k = 0; k < kTableRecordSize; ++k) h[k] = handles[k];
  SampleCycle(h, frame);
}

void BuildMorphFramesTable(double* frames, const TableHandles& handles, const std::atomic<bool>* cancel)
{
  double h[kTableRecordSize];
  for (int i = 0; i < kMorphFrameCount; ++i)
  {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    const double c = i / double(kMorphFrameCount - 1);
    // Written as a step from the handle so equal ends give equal frames.
    for (int k = 0; k < kTableRecordSize; ++k)
      h[k] = handles[k] + (double(kTableWaveEndSet[k]) - handles[k]) * c;
    SampleCycle(h, frames + size_t(i) * kWaveFrameLength);
  }
}
