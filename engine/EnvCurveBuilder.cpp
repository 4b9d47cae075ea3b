/*
 * Samples cubic Bezier curves into evenly spaced envelope tables. A curve gives x and y as
 * functions of a parameter t, so each table position is first turned into t by a Newton search on
 * x, and y is then evaluated there. The class methods choose the handles and tables for an
 * oscillator or mono stage and leave the arithmetic to the two build functions.
 */
#include "engine/EnvCurveBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cubic Bezier coordinate with end points p0, p3 and control points p1, p2.
double Bezier(double t, double p0, double p1, double p2, double p3)
{
  const double u = 1.0 - t;
  return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

double BezierSlope(double t, double p0, double p1, double p2, double p3)
{
  const double u = 1.0 - t;
  return 3.0 * u * u * (p1 - p0) + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (p3 - p2);
}

// Newton search for the parameter t at which the curve's x reaches target.
double SolveBezierX(double target, double t, double x0, double x1, double x2, double x3, int maxSteps, double minSlope)
{
  for (int step = 0; step < maxSteps; ++step)
  {
    const double slope = BezierSlope(t, x0, x1, x2, x3);
    // A nearly flat curve would make the division below throw t far away, so the current estimate
    // is kept.
    if (std::fabs(slope) < minSlope) break;
    t -= (Bezier(t, x0, x1, x2, x3) - target) / slope;
    t = std::clamp(t, 0.0, 1.0);
  }
  return t;
}

// One easing from (0, 0) to (1, 1) through (x1, y1), (x2, y2).
double Ease(double v, float x1, float y1, float x2, float y2)
{
  // x runs from 0 to 1 here, so v itself is a close first guess; with x1 = 1/3 and x2 = 2/3 it is
  // already the answer, up to rounding.
  const double t = SolveBezierX(v, v, 0.0, x1, x2, 1.0, 5, 1e-5);
  return Bezier(t, 0.0, y1, y2, 1.0);
}

struct DecaySegment
{
  double x[4];
  double y[4];
};
} // namespace

namespace zlut
{
void BuildDoubleEasingLUT(const float h[kEasingHandleCount], double out[kEnvLUTSize])
{
  for (int i = 0; i < kEnvLUTSize; ++i)
  {
    // Dividing by 1023 puts the first entry at exactly 0 and the last at exactly 1.
    const double v = i / double(kEnvLUTSize - 1);
    const double w = Ease(v, h[0], h[1], h[2], h[3]);
    // The second easing takes the first one's output as its position. Control points with y
    // outside 0..1 can make the curve overshoot, hence the clamp.
    out[i] = std::clamp(Ease(w, h[4], h[5], h[6], h[7]), 0.0, 1.0);
  }
}

void BuildDecayLUTs(const float h[kDecayHandleCount], double decay[kEnvLUTSize], double decay2[kEnvLUTSize])
{
  // The clamps run in single precision like the handles themselves, so the
  // bounds around the middle anchor are float-rounded.
  const float y0 = std::clamp(h[0], 0.0f, 1.0f);
  // Keeps both segments wider than zero, since their widths are divisors below.
  const float m = std::clamp(h[1], 0.02f, 0.98f);
  const float ym = std::clamp(h[2], 0.0f, 1.0f);
  // Keeps end and 1 - end away from zero, as both are divisors in the split.
  const float e = std::clamp(h[11], 0.01f, 0.99f);
  // Inner control points stay on their own segment's side of the middle, so x never runs backwards
  // and each position has one t.
  const float below = m - 0.001f;
  const float above = m + 0.001f;

  DecaySegment first;
  first.x[0] = 0.0;
  first.y[0] = y0;
  first.x[1] = std::clamp(h[7], 0.001f, below);
  first.y[1] = double(y0) + h[8];
  first.x[2] = std::clamp(m + h[3], 0.001f, below);
  first.y[2] = double(ym) + h[4];
  first.x[3] = m;
  first.y[3] = ym;

  DecaySegment second;
  second.x[0] = m;
  second.y[0] = ym;
  second.x[1] = std::clamp(m + h[5], above, 0.999f);
  second.y[1] = double(ym) + h[6];
  second.x[2] = std::clamp(1.0f + h[9], above, 0.999f);
  second.y[2] = double(e) + h[10];
  second.x[3] = 1.0;
  second.y[3] = e;

  const double mid = m;
  const double end = e;
  for (int i = 0; i < kEnvLUTSize; ++i)
  {
    const double a = i / double(kEnvLUTSize - 1);
    const bool inFirst = a <= mid;
    const DecaySegment& s = inFirst ? first : second;
    // The first guess is the position's share of its segment: with mid = 0.25, a = 0.5 gives 0.25
    // / 0.75 = 1/3.
    const double t0 = inFirst ? a / mid : (a - mid) / (1.0 - mid);
    const double t = SolveBezierX(a, t0, s.x[0], s.x[1], s.x[2], s.x[3], 6, 1e-6);
    const double c = Bezier(t, s.y[0], s.y[1], s.y[2], s.y[3]);
    // With end = 0.5, c = 0.8 gives decay 0.6 and decay2 0.4, while c = 0.25 gives 0 and 0.5. Both
    // branches approach 0 and 1 at c = end, so the tables do not jump there.
    if (c >= end)
    {
      decay[i] = (c - end) / (1.0 - end);
      decay2[i] = 1.0 - decay[i];
    }
    else
    {
      decay[i] = 0.0;
      decay2[i] = c / end;
    }
  }
}
} // namespace zlut

void EnvCurveBuilder::RecalcOscEnvLUT(int osc, int stage)
{
  if (osc < 0 || osc >= zlut::kNumEnvOscs || stage < 0 || stage >= zlut::kNumEnvStages) return;
  // The decay stage has its own twelve handles and fills two tables, so the easing handles stored
  // for stage 1 are not read here.
  if (stage == 1)
    zlut::BuildDecayLUTs(mOscDecayHandles[osc], mOscEnvTables[osc][1], mOscDecay2Tables[osc]);
  else
    zlut::BuildDoubleEasingLUT(mOscEnvHandles[osc][stage], mOscEnvTables[osc][stage]);
}

void EnvCurveBuilder::RebuildAllOscEnvLUTs()
{
  for (int osc = 0; osc < zlut::kNumEnvOscs; ++osc)
    for (int stage = 0; stage < zlut::kNumEnvStages; ++stage) RecalcOscEnvLUT(osc, stage);
}

// Here the decay stage is a double easing like the others, with no second table.
void EnvCurveBuilder::RecalcMonoEnvLUT(int stage)
{
  if (stage < 0 || stage >= zlut::kNumEnvStages) return;
  zlut::BuildDoubleEasingLUT(mMonoEnvHandles[stage], mMonoEnvTables[stage]);
}

void EnvCurveBuilder::RebuildAllMonoEnvLUTs()
{
  for (int stage = 0; stage < zlut::kNumEnvStages; ++stage) RecalcMonoEnvLUT(stage);
}
