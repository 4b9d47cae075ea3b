#include "engine/MorphWave.h"

#include <algorithm>
#include <cmath>

#include "engine/WaveFrames.h"

const float kMorphPointY[kMorphVertexCount] = {0, 0, 1, 1, 0, 0, -1, -1, 0, 0};

namespace
{
constexpr double kPairMerge = 1e-5;
constexpr double kMinRounding = 1e-4;
constexpr int kCornerPoints = 17;
constexpr int kMaxBlur = 512;

struct Outline
{
  double x[kMorphOutlineMaxPoints];
  double y[kMorphOutlineMaxPoints];
  int count = 0;

  void Add(double px, double py)
  {
    x[count] = px;
    y[count] = py;
    ++count;
  }
};

// Steps 1-2 of a shape: the vertices with their levels at half height (so
// that distances weigh x and level alike), the second vertex of a pair
// dropped when it sits on the first; then every inner corner rounded by a
// quadratic Bezier of 17 points. Levels come out at half height.
void TraceShape(const double xs[kMorphVertexCount], double roundness, Outline& out)
{
  double vx[kMorphVertexCount], vy[kMorphVertexCount];
  int n = 0;
  for (int k = 0; k < kMorphVertexCount; ++k)
  {
    if (k % 2 == 1 && std::fabs(xs[k] - xs[k - 1]) <= kPairMerge) continue;
    vx[n] = xs[k];
    vy[n] = 0.5 * kMorphPointY[k];
    ++n;
  }

  const double amount = 0.5 * std::clamp(roundness, 0.0, 1.0);
  out.count = 0;
  out.Add(vx[0], vy[0]);
  for (int k = 1; k < n - 1; ++k)
  {
    const double inX = vx[k] - vx[k - 1], inY = vy[k] - vy[k - 1];
    const double outX = vx[k + 1] - vx[k], outY = vy[k + 1] - vy[k];
    const double inLen = std::hypot(inX, inY), outLen = std::hypot(outX, outY);
    const double d = amount * std::min(inLen, outLen);
    if (d < kMinRounding)
    {
      out.Add(vx[k], vy[k]);
      continue;
    }
    const double ax = vx[k] - inX / inLen * d, ay = vy[k] - inY / inLen * d;
    const double bx = vx[k] + outX / outLen * d, by = vy[k] + outY / outLen * d;
    for (int s = 0; s < kCornerPoints; ++s)
    {
      const double t = s / double(kCornerPoints - 1);
      const double u = 1.0 - t;
      out.Add(u * u * ax + 2.0 * u * t * vx[k] + t * t * bx, u * u * ay + 2.0 * u * t * vy[k] + t * t * by);
    }
  }
  out.Add(vx[n - 1], vy[n - 1]);
}

// Linear resampling at x = j/4096 by a forward walk; full height.
void Resample(const Outline& line, double* frame)
{
  int s = 0;
  for (int j = 0; j < kWavePoints; ++j)
  {
    const double x = j / double(kWavePoints);
    while (s < line.count - 2 && line.x[s + 1] < x) ++s;
    double level;
    if (line.count < 2)
    {
      level = line.count == 1 ? line.y[0] : 0.0;
    }
    else
    {
      const double x0 = line.x[s], x1 = line.x[s + 1];
      const double width = x1 - x0;
      if (width > 0.0)
        level = line.y[s] + (line.y[s + 1] - line.y[s]) * std::clamp((x - x0) / width, 0.0, 1.0);
      else
        level = line.y[s + 1];
    }
    WavePoint(frame, j) = 2.0 * level;
  }
}

// One pass of a circular moving average of 2w + 1 points.
void CircularAverage(const double* in, double* out, int w)
{
  const int span = 2 * w + 1;
  double sum = 0;
  for (int k = -w; k <= w; ++k) sum += in[(k + kWavePoints) % kWavePoints];
  for (int j = 0; j < kWavePoints; ++j)
  {
    out[j] = sum / span;
    sum += in[(j + w + 1) % kWavePoints] - in[(j - w + kWavePoints) % kWavePoints];
  }
}

void Blur(double* frame, double roundness)
{
  if (!(roundness > 1.0)) return;
  const int w = roundness - 1.0 > 1.0 ? kMaxBlur : static_cast<int>((roundness - 1.0) * kWavePoints * 0.125);
  if (w < 1) return;
  double scratch[kWavePoints];
  double* points = frame + 1;
  CircularAverage(points, scratch, w);
  CircularAverage(scratch, points, w);
}
} // namespace

int BuildMorphOutline(const float* points, float roundness, float* xs, float* ys)
{
  double px[kMorphVertexCount];
  for (int k = 0; k < kMorphVertexCount; ++k) px[k] = points[k];
  Outline line;
  TraceShape(px, roundness, line);
  int count = 0;
  for (int k = 0; k < line.count; ++k)
  {
    const float x = static_cast<float>(line.x[k]);
    const float y = static_cast<float>(2.0 * line.y[k]);
    if (count > 0 && xs[count - 1] == x && ys[count - 1] == y) continue;
    xs[count] = x;
    ys[count] = y;
    ++count;
  }
  return count;
}

void BuildMorphFramesMorph(double* frames, const MorphPoints& first, const MorphPoints& last,
                           const std::atomic<bool>* cancel)
{
  Outline line;
  double xs[kMorphVertexCount];
  for (int i = 0; i < kMorphFrameCount; ++i)
  {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    const double c = i / double(kMorphFrameCount - 1);
    for (int k = 0; k < kMorphVertexCount; ++k) xs[k] = first[k] + (double(last[k]) - first[k]) * c;
    const double r = first[kMorphRoundnessSlot] + (double(last[kMorphRoundnessSlot]) - first[kMorphRoundnessSlot]) * c;
    double* frame = frames + size_t(i) * kWaveFrameLength;
    TraceShape(xs, r, line);
    Resample(line, frame);
    Blur(frame, r);
    WaveFillGuards(frame);
  }
}
