/*
 * Shows and edits one wave cycle as four cubic Bezier segments between fixed end points at (0, 0)
 * and (1, 0). A press picks a handle and keeps its number in mDragTarget; each drag then copies
 * the whole record, moves the picked handle in the copy and passes it to Store. Nothing here
 * writes through mTable, so an edit becomes visible once the record behind that pointer has
 * changed. Drawing and hit testing share ScreenX and ScreenY, so a handle is picked where it is
 * drawn.
 */
#include "editor/controls/TableBuilder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
// Record layout: anchors first, then the tangents as (time, value) pairs.
constexpr int kA1X = 0, kA1V = 1, kA2X = 2, kA3X = 3, kA3V = 4;
// Each tangent takes two neighbouring slots after the five anchor slots: tangent 0 uses 5 and 6,
// tangent 7 uses 19 and 20.
constexpr int TangentX(int k) { return 5 + 2 * k; }
constexpr int TangentV(int k) { return 6 + 2 * k; }
// Anchor times stay this far apart so the segments never fold back.
constexpr float kAnchorGap = 0.001f;

// The upper bound is applied last, so it wins if lo is ever greater than hi.
float Limit(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

struct Palette
{
  IColor goldDark = IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f);
  IColor gold = IColor::FromHSLA(0.12f, 0.5f, 0.55f, 0.99f);
  IColor blueDark = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  IColor blue = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
};

const Palette& Colors()
{
  static const Palette palette;
  return palette;
}

IColor WithAlpha(const IColor& c, int alpha) { return IColor(alpha, c.R, c.G, c.B); }

// One coordinate of a cubic Bezier curve. u is the curve parameter, not the time: u = 0 gives p0,
// u = 1 gives p3, and u = 0.5 weighs the points 1/8, 3/8, 3/8, 1/8.
float Bezier(float p0, float p1, float p2, float p3, float u)
{
  const float w = 1.f - u;
  return w * w * w * p0 + 3.f * w * w * u * p1 + 3.f * w * u * u * p2 + u * u * u * p3;
}
} // namespace

// Each tangent lies a third of a segment from its anchor, 0.25 / 3 = 0.0833 in time. Beside a zero
// crossing the value follows the sine's slope, 2 pi / 12 = 0.524; beside the peak and the trough
// it is level with the anchor.
const TableHandles TableBuilderControl::kDefaultHandles = {0.25f,   1.f,     0.5f,    0.75f,  -1.f, // anchors
                                                           0.0833f, 0.524f,  0.1667f, 1.f,          // tangents 0, 1
                                                           0.3333f, 1.f,     0.4167f, 0.524f,       // tangents 2, 3
                                                           0.5833f, -0.524f, 0.6667f, -1.f,         // tangents 4, 5
                                                           0.8333f, -1.f,    0.9167f, -0.524f};     // tangents 6, 7

TableBuilderControl::TableBuilderControl(const IRECT& bounds, const TableHandles* table, StoreFunc store)
  : IControl(bounds, kNoParameter, nullptr), mTable(table), mStore(std::move(store))
{
}

void TableBuilderControl::Store(const TableHandles& handles)
{
  if (mStore) mStore(handles);
  // SetDirty(false) asks for a redraw without running the action, which the next line then runs
  // once, after the record has been handed over.
  SetDirty(false);
  if (auto action = GetActionFunction()) action(this);
}

// Times outside 0..1 land on the edge, so a tangent that an anchor has pushed out of range still
// shows.
float TableBuilderControl::ScreenX(float x) const { return mRECT.L + Limit(x, 0.f, 1.f) * mRECT.W(); }

// Values run upwards from -1 at the bottom to 1 at the top: 0.5 lies at 0.75 of the height.
float TableBuilderControl::ScreenY(float v) const { return mRECT.B - Limit((v + 1.f) * 0.5f, 0.f, 1.f) * mRECT.H(); }

// Measures in pixels from the limited screen position, so a tangent beyond the range can still be
// grabbed at the edge where it is drawn.
bool TableBuilderControl::HitPt(float x, float v, float mouseX, float mouseY, float radius) const
{
  const float dx = ScreenX(x) - mouseX;
  const float dy = ScreenY(v) - mouseY;
  return dx * dx + dy * dy <= radius * radius;
}

void TableBuilderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Cleared first, so that a press which hits nothing leaves the following drags without effect.
  mDragTarget = kNoTarget;
  if (!mTable) return;
  // The catch radius is 4 pixels wider than the handle radius, 9 pixels by default.
  const float radius = mHandleRadius + 4.f;
  // Tangents first: one lying on its anchor must stay reachable.
  for (int k = 0; k < kNumTangents && mDragTarget == kNoTarget; ++k)
    if (HitPt(At(TangentX(k)), At(TangentV(k)), x, y, radius)) mDragTarget = kFirstTangentTarget + k;
  if (mDragTarget == kNoTarget)
  {
    // Targets 1 to 3 are the anchors in time order. The middle one has no value in the record and
    // is always tested at 0.
    if (HitPt(At(kA1X), At(kA1V), x, y, radius))
      mDragTarget = 1;
    else if (HitPt(At(kA2X), 0.f, x, y, radius))
      mDragTarget = 2;
    else if (HitPt(At(kA3X), At(kA3V), x, y, radius))
      mDragTarget = 3;
  }
  // The press already counts as a drag, so the handle jumps to the pointer and the edit is stored
  // at once.
  if (mDragTarget != kNoTarget) OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void TableBuilderControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  if (mDragTarget == kNoTarget || !mTable) return;
  // The edit is made in a copy because the record is only lent to this control.
  TableHandles h;
  std::copy(std::begin(*mTable), std::end(*mTable), std::begin(h));
  // nx stays unlimited here because each case below sets its own time bounds; nv is narrowed
  // further for the two anchors that have a value.
  const float nx = (x - mRECT.L) / mRECT.W();
  const float nv = Limit(2.f * (mRECT.B - y) / mRECT.H() - 1.f, -1.f, 1.f);

  // An anchor carries its two tangents along, unclamped: the wave builder limits the result.
  auto moveTangent = [&](int k, float dx, float dv) {
    h[TangentX(k)] += dx;
    h[TangentV(k)] += dv;
  };
  switch (mDragTarget)
  {
    case 1:
    {
      // Keeps the anchor between the start of the cycle and the middle anchor: with that one at
      // 0.5, the time stays within 0.001..0.499.
      const float t = Limit(nx, kAnchorGap, h[kA2X] - kAnchorGap);
      const float v = Limit(nv, 0.f, 1.f);
      // The shift must be taken before the record is overwritten. It uses the limited position, so
      // the tangents stop together with the anchor at a bound.
      const float dx = t - h[kA1X], dv = v - h[kA1V];
      h[kA1X] = t;
      h[kA1V] = v;
      moveTangent(1, dx, dv);
      moveTangent(2, dx, dv);
      break;
    }
    case 2:
    {
      // The middle anchor moves in time only, between its two neighbours; its tangents keep their
      // values.
      const float t = Limit(nx, h[kA1X] + kAnchorGap, h[kA3X] - kAnchorGap);
      const float dx = t - h[kA2X];
      h[kA2X] = t;
      moveTangent(3, dx, 0.f);
      moveTangent(4, dx, 0.f);
      break;
    }
    case 3:
    {
      const float t = Limit(nx, h[kA2X] + kAnchorGap, 1.f - kAnchorGap);
      // The trough stays in the lower half, as the peak stays in the upper half.
      const float v = Limit(nv, -1.f, 0.f);
      const float dx = t - h[kA3X], dv = v - h[kA3V];
      h[kA3X] = t;
      h[kA3V] = v;
      moveTangent(5, dx, dv);
      moveTangent(6, dx, dv);
      break;
    }
    default:
    {
      const int k = mDragTarget - kFirstTangentTarget;
      // A target that is neither an anchor nor a tangent leaves without storing anything.
      if (k < 0 || k >= kNumTangents) return;
      // A tangent dragged by itself is held inside the rectangle but may pass its anchors.
      h[TangentX(k)] = Limit(nx, 0.f, 1.f);
      h[TangentV(k)] = nv;
      break;
    }
  }
  // Runs for every drag step, not just on release.
  Store(h);
}

void TableBuilderControl::OnMouseUp(float, float, const IMouseMod&) { mDragTarget = kNoTarget; }

void TableBuilderControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (!mTable) return;
  // Goes the same way as a drag, so the action runs after a reset too.
  Store(kDefaultHandles);
}

void TableBuilderControl::DrawAnchor(IGraphics& g, float x, float v, const IColor& c) const
{
  const float cx = ScreenX(x), cy = ScreenY(v);
  g.FillCircle(c, cx, cy, mHandleRadius + 1.f);
  g.DrawCircle(COLOR_BLACK, cx, cy, mHandleRadius + 1.f, nullptr, 1.f);
}

void TableBuilderControl::DrawTangent(IGraphics& g, float x1, float y1, float x2, float y2, const IColor& c) const
{
  g.DrawLine(WithAlpha(c, 127), ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), nullptr, 0.6f);
}

void TableBuilderControl::DrawSegment(IGraphics& g, float x0, float y0, float x1, float y1, float x2, float y2,
                                      float x3, float y3, const IColor& c) const
{
  // Draws 64 straight pieces through 65 points. Each point is limited to the rectangle, so a curve
  // that overshoots runs flat along the edge.
  constexpr int kSteps = 64;
  g.PathClear();
  for (int i = 0; i <= kSteps; ++i)
  {
    const float u = static_cast<float>(i) / kSteps;
    const float sx = ScreenX(Bezier(x0, x1, x2, x3, u));
    const float sy = ScreenY(Bezier(y0, y1, y2, y3, u));
    if (i == 0)
      g.PathMoveTo(sx, sy);
    else
      g.PathLineTo(sx, sy);
  }
  g.PathStroke(c, 1.4f);
}

void TableBuilderControl::DrawTangentHandle(IGraphics& g, int k, const IColor& c) const
{
  const float cx = ScreenX(At(TangentX(k))), cy = ScreenY(At(TangentV(k)));
  g.FillCircle(WithAlpha(c, 153), cx, cy, mHandleRadius - 1.f);
  g.DrawCircle(COLOR_BLACK, cx, cy, mHandleRadius - 1.f, nullptr, 0.8f);
}

void TableBuilderControl::Draw(IGraphics& g)
{
  const Palette& p = Colors();
  const IRECT& r = mRECT;
  g.FillRect(IColor(255, 33, 24, 28), r);

  const IColor grid(89, 127, 127, 127);
  g.DrawLine(grid, r.L, r.MH(), r.R, r.MH(), nullptr, 1.f);
  for (int q = 1; q <= 3; ++q)
  {
    const float gx = r.L + r.W() * static_cast<float>(q) / 4.f;
    g.DrawLine(grid, gx, r.T, gx, r.B, nullptr, 1.f);
  }
  // At reads through mTable, so everything below needs a record; without one the background and
  // grid remain.
  if (!mTable) return;

  const float a1x = At(kA1X), a1v = At(kA1V), a2x = At(kA2X), a3x = At(kA3X), a3v = At(kA3V);
  auto tx = [&](int k) { return At(TangentX(k)); };
  auto tv = [&](int k) { return At(TangentV(k)); };

  // Drawn from back to front: tangent lines, curves, anchors, then tangent handles. The handles
  // end on top, which matches the order in which a press tests them.
  DrawTangent(g, 0.f, 0.f, tx(0), tv(0), p.goldDark);
  DrawTangent(g, a1x, a1v, tx(1), tv(1), p.gold);
  DrawTangent(g, a1x, a1v, tx(2), tv(2), p.gold);
  DrawTangent(g, a2x, 0.f, tx(3), tv(3), p.goldDark);
  DrawTangent(g, a2x, 0.f, tx(4), tv(4), p.blueDark);
  DrawTangent(g, a3x, a3v, tx(5), tv(5), p.blue);
  DrawTangent(g, a3x, a3v, tx(6), tv(6), p.blue);
  DrawTangent(g, 1.f, 0.f, tx(7), tv(7), p.blueDark);

  // Segment n, counted from 0, is shaped by tangents 2n and 2n + 1 and starts where the one before
  // it ends.
  DrawSegment(g, 0.f, 0.f, tx(0), tv(0), tx(1), tv(1), a1x, a1v, p.gold);
  DrawSegment(g, a1x, a1v, tx(2), tv(2), tx(3), tv(3), a2x, 0.f, p.gold);
  DrawSegment(g, a2x, 0.f, tx(4), tv(4), tx(5), tv(5), a3x, a3v, p.blue);
  DrawSegment(g, a3x, a3v, tx(6), tv(6), tx(7), tv(7), 1.f, 0.f, p.blue);

  DrawAnchor(g, 0.f, 0.f, COLOR_GRAY);
  DrawAnchor(g, a1x, a1v, p.gold);
  DrawAnchor(g, a2x, 0.f, COLOR_LIGHT_GRAY);
  DrawAnchor(g, a3x, a3v, p.blue);
  DrawAnchor(g, 1.f, 0.f, COLOR_GRAY);

  // One colour per tangent, the same as its line above.
  const IColor* tangentColors[kNumTangents] = {&p.goldDark, &p.gold, &p.gold, &p.goldDark,
                                               &p.blueDark, &p.blue, &p.blue, &p.blueDark};
  for (int k = 0; k < kNumTangents; ++k) DrawTangentHandle(g, k, *tangentColors[k]);
}
