#include "engine/MorphWave.h"

#include <algorithm>
#include <cmath>

#include "engine/BakeKernels.h"
#include "engine/FrameStreamWriter.h"
#include "engine/WaveFrames.h"

const float kMorphPointY[kMorphVertexCount] = {0, 0, 1, 1, 0, 0, -1, -1, 0, 0};

namespace
{
constexpr double kPairMerge = 1e-5;
constexpr double kMinRounding = 1e-4;
constexpr int kCornerPoints = 17;
constexpr int kMaxBlur = 512;
constexpr int kRunSpill = 8; // what a run fill may write beyond its end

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

// Linear resampling at x = j/4096 by a forward walk; full height. The walk
// stays on piece s (from point s to s + 1) while x is at or before the end of
// the piece (or on the last piece), so each piece fills one run of points.
// points holds kWavePoints + kRunSpill values.
void Resample(const Outline& line, double* points)
{
  if (line.count < 2)
  {
    const double level = line.count == 1 ? 2.0 * line.y[0] : 0.0;
    std::fill_n(points, kWavePoints, level);
    return;
  }
  static const MorphRunFill fill = WidestBakeKernels().fillMorphRun;
  int j = 0;
  for (int s = 0; s <= line.count - 2 && j < kWavePoints; ++s)
  {
    int end = kWavePoints;
    if (s < line.count - 2)
    {
      const double beyond = std::floor(line.x[s + 1] * kWavePoints) + 1.0; // x(j) > x(s + 1) from here
      if (beyond < kWavePoints) end = beyond > j ? static_cast<int>(beyond) : j;
    }
    if (end <= j) continue;
    const double x0 = line.x[s], y0 = line.y[s], y1 = line.y[s + 1];
    const double width = line.x[s + 1] - x0;
    // A piece without width holds its end level.
    if (width > 0.0)
      fill(x0, y0, (y1 - y0) / width, width, j, end, points);
    else
      fill(x0, y1, 0.0, 0.0, j, end, points);
    j = end;
  }
}

// The outline's points (as Resample gives them, to rounding) as stretches
// covering the cycle: a piece's run holds its start level until x passes x0,
// then its line, then its end level once x is beyond its width.
struct Stretches
{
  BlurStretch s[3 * kMorphOutlineMaxPoints];
  int count = 0;

  void Add(int first, int last, double a, double b)
  {
    if (last > first) s[count++] = BlurStretch{first, last, a, b};
  }

  explicit Stretches(const Outline& line)
  {
    if (line.count < 2)
    {
      Add(0, kWavePoints, line.count == 1 ? 2.0 * line.y[0] : 0.0, 0.0);
      return;
    }
    int j = 0;
    for (int s = 0; s <= line.count - 2 && j < kWavePoints; ++s)
    {
      int end = kWavePoints;
      if (s < line.count - 2)
      {
        const double beyond = std::floor(line.x[s + 1] * kWavePoints) + 1.0;
        if (beyond < kWavePoints) end = beyond > j ? static_cast<int>(beyond) : j;
      }
      if (end <= j) continue;
      const double x0 = line.x[s], y0 = line.y[s], y1 = line.y[s + 1];
      const double width = line.x[s + 1] - x0;
      if (!(width > 0.0))
      {
        Add(j, end, 2.0 * y1, 0.0);
        j = end;
        continue;
      }
      const double rise = (y1 - y0) / width;
      // The line from the first point with x - x0 > 0 to the last with
      // x - x0 <= width, both as the run fill computes them: a run after
      // the first starts beyond its x0, and one before the last ends at
      // its x1 at the latest.
      int lo = j, hi = end;
      if (s == 0) lo = static_cast<int>(std::clamp(std::floor(x0 * kWavePoints) + 1.0, double(j), double(end)));
      if (s == line.count - 2)
      {
        hi = static_cast<int>(std::clamp(std::floor((x0 + width) * kWavePoints) + 1.0, double(lo), double(end)));
        while (hi > lo && (hi - 1) * (1.0 / kWavePoints) - x0 > width) --hi;
        while (hi < end && !(hi * (1.0 / kWavePoints) - x0 > width)) ++hi;
      }
      Add(j, lo, 2.0 * y0, 0.0);
      Add(lo, hi, 2.0 * (y0 + rise * (lo * (1.0 / kWavePoints) - x0)), 2.0 * rise / kWavePoints);
      Add(hi, end, 2.0 * (y0 + rise * width), 0.0);
      j = end;
    }
  }
};

// The blur of the outline's points, two passes of a circular moving average
// of 2w + 1 points, in single precision: the triangle of BakeKernels.h from
// the double prefix sums, which follow from the stretches in closed form.
class Blur
{
public:
  void Run(const Outline& line, int w, float* out)
  {
    static const BakeKernels& kernels = WidestBakeKernels();
    const Stretches cycle(line);
    // Taken out before the sums and put back after, the mean keeps them small
    // and the same from cycle to cycle.
    double sum = 0.0;
    for (int k = 0; k < cycle.count; ++k)
    {
      const BlurStretch& st = cycle.s[k];
      const double n = st.last - st.first;
      sum += st.a * n + st.b * (0.5 * n * (n - 1.0));
    }
    const double mean = sum / kWavePoints;
    double* q = mPrefix + kReach;
    kernels.fillPrefix(cycle.s, cycle.count, mean, w, q);
    kernels.triangleFromPrefix(q, w, mean, out);
  }

private:
  static constexpr int kReach = 2 * kMaxBlur + 8; // 2w + 2 rounded up to whole registers
  double mPrefix[kReach + kWavePoints + 2 * kMaxBlur + kRunSpill];
};

// The window of the blur for a roundness, 0 for none.
int BlurWidth(double roundness)
{
  if (!(roundness > 1.0)) return 0;
  return roundness - 1.0 > 1.0 ? kMaxBlur : static_cast<int>((roundness - 1.0) * kWavePoints * 0.125);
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

void BuildMorphFramesMorph(FrameSample* frames, const MorphPoints& first, const MorphPoints& last,
                           const std::atomic<bool>* cancel, int from, int to)
{
  static const ToFloatsFn toFloats = WidestBakeKernels().toFloats;
  FrameStreamWriter out(frames + size_t(from) * kWaveFrameLength);
  Outline line;
  double xs[kMorphVertexCount], shownXs[kMorphVertexCount] = {};
  double shownR = 0.0;
  FrameSample frame[kWaveFrameLength];
  double points[kWavePoints + kRunSpill];
  Blur blur;
  for (int i = from; i < to; ++i)
  {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    const double c = i / double(kMorphFrameCount - 1);
    for (int k = 0; k < kMorphVertexCount; ++k) xs[k] = first[k] + (double(last[k]) - first[k]) * c;
    const double r = first[kMorphRoundnessSlot] + (double(last[kMorphRoundnessSlot]) - first[kMorphRoundnessSlot]) * c;
    // A shape equal to the one before (a morph to itself) repeats its frame.
    if (i == from || r != shownR || !std::equal(xs, xs + kMorphVertexCount, shownXs))
    {
      TraceShape(xs, r, line);
      if (const int w = BlurWidth(r); w >= 1)
        blur.Run(line, w, &WavePoint(frame, 0));
      else
      {
        Resample(line, points);
        toFloats(points, &WavePoint(frame, 0), kWavePoints);
      }
      WaveFillGuards(frame);
      std::copy_n(xs, kMorphVertexCount, shownXs);
      shownR = r;
    }
    out.Append(frame, kWaveFrameLength);
  }
}
