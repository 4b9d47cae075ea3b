#include "engine/TableWave.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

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
// A step this small means t has settled: with the steps converging at least
// quadratically, what remains is far below what a single-precision frame
// value can show.
constexpr double kSettled = 1e-9;

// One cubic Bezier coordinate in power form, c0 + t (c1 + t (c2 + t c3)).
struct Cubic
{
  double c0, c1, c2, c3;

  static Cubic FromControls(double p0, double p1, double p2, double p3)
  {
    return {p0, 3.0 * (p1 - p0), 3.0 * (p2 - 2.0 * p1 + p0), p3 - 3.0 * p2 + 3.0 * p1 - p0};
  }
  double At(double t) const { return c0 + t * (c1 + t * (c2 + t * c3)); }
  double Slope(double t) const { return c1 + t * (2.0 * c2 + t * (3.0 * c3)); }
};

struct Segment
{
  double x0, x3; // the anchors' x
  Cubic x, y;
  bool increasing; // X control points strictly increasing: X' > 0, one root per x
};

// The four segments of a handle record (values given in double).
void MakeSegments(const double h[kTableRecordSize], Segment seg[kSegments])
{
  const double ax[5] = {0.0, h[0], h[2], h[3], 1.0};
  const double ay[5] = {0.0, h[1], 0.0, h[4], 0.0};
  for (int s = 0; s < kSegments; ++s)
  {
    const double* c = h + 5 + 4 * s;
    seg[s] = Segment{ax[s], ax[s + 1], Cubic::FromControls(ax[s], c[0], c[2], ax[s + 1]),
                     Cubic::FromControls(ay[s], c[1], c[3], ay[s + 1]),
                     ax[s] < c[0] && c[0] < c[2] && c[2] < ax[s + 1]};
  }
}

// Points solved side by side, two to an SSE2 register: independent Newton
// chains keep the FPU busy instead of waiting on one division after another.
constexpr int kPairs = 4;
constexpr int kLanes = 2 * kPairs;

struct CubicPd
{
  __m128d c0, c1, c2, c3, d1, d2, d3; // value and slope coefficients

  explicit CubicPd(const Cubic& c)
  : c0(_mm_set1_pd(c.c0)), c1(_mm_set1_pd(c.c1)), c2(_mm_set1_pd(c.c2)), c3(_mm_set1_pd(c.c3)),
    d1(_mm_set1_pd(c.c1)), d2(_mm_set1_pd(2.0 * c.c2)), d3(_mm_set1_pd(3.0 * c.c3))
  {
  }
  __m128d At(__m128d t) const
  {
    return _mm_add_pd(c0, _mm_mul_pd(t, _mm_add_pd(c1, _mm_mul_pd(t, _mm_add_pd(c2, _mm_mul_pd(t, c3))))));
  }
  __m128d Slope(__m128d t) const { return _mm_add_pd(d1, _mm_mul_pd(t, _mm_add_pd(d2, _mm_mul_pd(t, d3)))); }
  __m128d Curve(__m128d t) const { return _mm_add_pd(d2, _mm_mul_pd(t, _mm_add_pd(d3, d3))); }
};

inline __m128d Clamp01(__m128d v) { return _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(1.0)); }
inline __m128d Abs(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }

// Points first .. last - 1 of one segment: t with X(t) = x from the linear
// guess, then y = Y(t) clamped to the unit range. Each lane stops for good at
// a flat spot (|X'| below kMinSlope), as a lone point would. The steps are
// Newton's; where the root is unique (an increasing segment) Halley's, which
// reach the same root in fewer steps.
template <bool kHalley, typename T>
void SampleSegment(const Segment& g, int first, int last, T* frame)
{
  const double width = g.x3 - g.x0;
  const bool wide = width > kMinWidth;
  const __m128d x0 = _mm_set1_pd(g.x0), invWidth = _mm_set1_pd(wide ? 1.0 / width : 0.0);
  const __m128d minSlope = _mm_set1_pd(kMinSlope), one = _mm_set1_pd(1.0);
  const CubicPd cx(g.x), cy(g.y);
  for (int j = first; j < last; j += kLanes)
  {
    __m128d x[kPairs], t[kPairs], live[kPairs];
    for (int q = 0; q < kPairs; ++q)
    {
      const double at = (j + 2 * q) * (1.0 / kWavePoints);
      x[q] = _mm_set_pd(at + 1.0 / kWavePoints, at);
      t[q] = wide ? Clamp01(_mm_mul_pd(_mm_sub_pd(x[q], x0), invWidth)) : _mm_set1_pd(0.5);
      live[q] = _mm_castsi128_pd(_mm_set1_epi32(-1));
    }
    for (int step = 0; step < kNewtonSteps; ++step)
    {
      __m128d largest = _mm_setzero_pd();
      for (int q = 0; q < kPairs; ++q)
      {
        const __m128d slope = cx.Slope(t[q]);
        live[q] = _mm_and_pd(live[q], _mm_cmpge_pd(Abs(slope), minSlope));
        // A lane at rest divides by one and takes no step.
        const __m128d f = _mm_sub_pd(cx.At(t[q]), x[q]);
        __m128d num = f, den = slope;
        if constexpr (kHalley)
        {
          // t - 2 f X' / (2 X'^2 - f X'')
          num = _mm_mul_pd(_mm_add_pd(f, f), slope);
          den = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(slope, slope), slope), _mm_mul_pd(f, cx.Curve(t[q])));
        }
        const __m128d divisor = _mm_or_pd(_mm_and_pd(live[q], den), _mm_andnot_pd(live[q], one));
        const __m128d delta = _mm_and_pd(live[q], _mm_div_pd(num, divisor));
        const __m128d next = Clamp01(_mm_sub_pd(t[q], delta));
        largest = _mm_max_pd(largest, Abs(_mm_sub_pd(next, t[q])));
        t[q] = next;
      }
      largest = _mm_max_pd(largest, _mm_unpackhi_pd(largest, largest));
      if (_mm_cvtsd_f64(largest) < kSettled) break;
    }
    double y[kLanes];
    for (int q = 0; q < kPairs; ++q)
      _mm_storeu_pd(y + 2 * q, _mm_min_pd(_mm_max_pd(cy.At(t[q]), _mm_set1_pd(-1.0)), one));
    const int lanes = std::min(kLanes, last - j);
    for (int l = 0; l < lanes; ++l) WavePoint(frame, j + l) = static_cast<T>(y[l]);
  }
}

template <typename T>
void SampleCycle(const double h[kTableRecordSize], T* frame)
{
  Segment seg[kSegments];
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
    if (last > first)
    {
      if (seg[s].increasing)
        SampleSegment<true>(seg[s], first, last, frame);
      else
        SampleSegment<false>(seg[s], first, last, frame);
    }
    first = last;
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

void BuildMorphFramesTable(FrameSample* frames, const TableHandles& handles, const std::atomic<bool>* cancel)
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
