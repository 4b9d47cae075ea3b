#pragma once
// The point solver of a "Table" segment, written once over a set of vector
// operations L (TableSegmentSolverIsa.h), so that each instruction set gets
// its own copy of the same arithmetic.
#include "engine/TableSegment.h"
#include "engine/WaveFrames.h"

namespace tablesolver
{
constexpr int kNewtonSteps = 6;
constexpr double kMinWidth = 1e-7;
constexpr double kMinSlope = 1e-7;
// A step this small means t has settled: with the steps converging at least
// quadratically, what remains is far below what a single-precision frame
// value can show.
constexpr double kSettled = 1e-9;
// Where a bound on the distance to the root is known, it stops the steps:
// what is left moves a frame value by far less than single precision shows.
constexpr double kRootDistance = 1e-12;

template <typename L>
struct Poly
{
  using V = typename L::V;
  V c0, c1, c2, c3, d1, d2, d3, e2; // value, slope and curvature coefficients

  explicit Poly(const TableCubic& c)
    : c0(L::Set1(c.c0)), c1(L::Set1(c.c1)), c2(L::Set1(c.c2)), c3(L::Set1(c.c3)), d1(L::Set1(c.c1)),
      d2(L::Set1(2.0 * c.c2)), d3(L::Set1(3.0 * c.c3)), e2(L::Set1(2.0 * (3.0 * c.c3)))
  {
  }
  V At(V t) const { return L::Add(c0, L::Mul(t, L::Add(c1, L::Mul(t, L::Add(c2, L::Mul(t, c3)))))); }
  V Slope(V t) const { return L::Add(d1, L::Mul(t, L::Add(d2, L::Mul(t, d3)))); }
  V Curve(V t) const { return L::Add(d2, L::Mul(t, e2)); }
};

// t with X(t) = x for each point, from the linear guess (or, on an
// increasing segment, from the roots of the frames before), then y = Y(t)
// clamped to the unit range. kRegs registers of points go side by side:
// independent chains keep the divider busy. Each lane stops for good at a
// flat spot (|X'| below kMinSlope), as a lone point would; a segment whose
// X' stays well above that skips the test. The steps are Newton's; where the
// root is unique (an increasing segment) Halley's, which reach the same root
// in fewer steps and stop as soon as the root is known to be near: with
// X' >= minSlope, t is at most |X(t) - x| / minSlope from it.
template <typename L, bool kHalley, bool kFlatSpots>
void SolveLanes(const TableSegment& g, int first, int last, double* points, double* guesses, double index)
{
  using V = typename L::V;
  using M = typename L::M;
  constexpr int kRegs = L::kRegs;
  constexpr int kLanes = kRegs * L::kWidth;
  const double width = g.x3 - g.x0;
  const bool wide = width > kMinWidth;
  const V x0 = L::Set1(g.x0), invWidth = L::Set1(wide ? 1.0 / width : 0.0);
  const V minSlope = L::Set1(kMinSlope), one = L::Set1(1.0), zero = L::Set1(0.0), half = L::Set1(0.5);
  const V closeEnough = L::Set1(kHalley ? kRootDistance * g.minSlope : 0.0), settled = L::Set1(kSettled);
  const V beyond = L::Set1(last * (1.0 / kWavePoints)); // lanes past the segment never hold the steps
  const V ramp = L::Mul(L::Ramp(), L::Set1(1.0 / kWavePoints));
  const V segment = L::Set1(index);
  const Poly<L> cx(g.x), cy(g.y);
  auto clamp01 = [&](V v) { return L::Min(L::Max(v, zero), one); };
  for (int j = first; j < last; j += kLanes)
  {
    V x[kRegs], t[kRegs], f[kRegs];
    M live[kRegs], inside[kRegs];
    for (int q = 0; q < kRegs; ++q)
    {
      x[q] = L::Add(L::Set1((j + q * L::kWidth) * (1.0 / kWavePoints)), ramp);
      t[q] = wide ? clamp01(L::Mul(L::Sub(x[q], x0), invWidth)) : half;
      if (kHalley && guesses)
      {
        // The roots of the two frames before, where the point was on this
        // segment: the handles move by equal steps from frame to frame, and
        // so, nearly, does the root.
        const int at = j + q * L::kWidth;
        const V before = L::Sub(L::Load(guesses + at), segment);
        const V beforeThat = L::Sub(L::Load(guesses + kTableGuessRow + at), segment);
        const M onBefore = L::And(L::Ge(before, zero), L::Ge(one, before));
        const M onBoth = L::And(onBefore, L::And(L::Ge(beforeThat, zero), L::Ge(one, beforeThat)));
        const V ahead = clamp01(L::Sub(L::Add(before, before), beforeThat)); // one more equal step
        t[q] = L::Select(onBoth, ahead, L::Select(onBefore, before, t[q]));
      }
      f[q] = L::Sub(cx.At(t[q]), x[q]);
      live[q] = L::True();
      inside[q] = L::Lt(x[q], beyond);
    }
    for (int step = 0; step < kNewtonSteps; ++step)
    {
      if constexpr (kHalley)
      {
        M far = L::False();
        for (int q = 0; q < kRegs; ++q) far = L::Or(far, L::And(inside[q], L::Gt(L::Abs(f[q]), closeEnough)));
        if (!L::Any(far)) break;
      }
      M moving = L::False();
      for (int q = 0; q < kRegs; ++q)
      {
        const V slope = cx.Slope(t[q]);
        V num = f[q], den = slope;
        if constexpr (kHalley)
        {
          // t - 2 f X' / (2 X'^2 - f X'')
          num = L::Mul(L::Add(f[q], f[q]), slope);
          den = L::Sub(L::Mul(L::Add(slope, slope), slope), L::Mul(f[q], cx.Curve(t[q])));
        }
        V delta;
        if constexpr (kFlatSpots)
        {
          // A lane at rest divides by one and takes no step.
          live[q] = L::And(live[q], L::Ge(L::Abs(slope), minSlope));
          delta = L::Select(live[q], L::Div(num, L::Select(live[q], den, one)), zero);
        }
        else
        {
          delta = L::Div(num, den);
        }
        const V next = clamp01(L::Sub(t[q], delta));
        moving = L::Or(moving, L::Nlt(L::Abs(L::Sub(next, t[q])), settled));
        t[q] = next;
        f[q] = L::Sub(cx.At(next), x[q]);
      }
      if (!L::Any(moving)) break;
    }
    for (int q = 0; q < kRegs; ++q)
    {
      L::Store(points + j + q * L::kWidth, L::Min(L::Max(cy.At(t[q]), L::Set1(-1.0)), one));
      if (guesses)
      {
        const int at = j + q * L::kWidth;
        // Lanes past the segment keep the next segment's guesses.
        const V was = L::Load(guesses + at);
        L::Store(guesses + kTableGuessRow + at, L::Select(inside[q], was, L::Load(guesses + kTableGuessRow + at)));
        L::Store(guesses + at, L::Select(inside[q], L::Add(t[q], segment), was));
      }
    }
  }
}

template <typename L>
void Solve(const TableSegment& g, int first, int last, double* points, double* guesses, int index)
{
  static_assert(L::kRegs * L::kWidth <= 32, "TableSegmentSolver overwrites at most 31 entries beyond last");
  // Well above the flat-spot limit, rounding in X' cannot reach it.
  const bool steep = g.minSlope >= 2.0 * kMinSlope;
  if (!g.increasing)
    SolveLanes<L, false, true>(g, first, last, points, guesses, index);
  else if (steep)
    SolveLanes<L, true, false>(g, first, last, points, guesses, index);
  else
    SolveLanes<L, true, true>(g, first, last, points, guesses, index);
}
} // namespace tablesolver
