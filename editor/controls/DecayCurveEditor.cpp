/*
 * Lets the user shape a two-segment decay curve by dragging handles over a plot of time and level.
 * HitTest maps a press to a handle id, OnMouseDown keeps it in mDragTarget, and OnMouseDrag
 * rewrites the matching entries of mShape, after which CommitEdit redraws and runs the owner's
 * action. Hit testing and handle drawing both take their positions from HandlePoint. Marker drags
 * leave mShape alone and report through mMarkerAction instead.
 */
#include "editor/controls/DecayCurveEditor.h"

#include <algorithm>
#include <cmath>

#include "editor/controls/EnvStageCurveEditorShapes.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;
using curve_editor::Clamp01;

namespace
{
// Reach of a handle beyond its base radius.
constexpr float kHandleReachExtra = 4.f;
// Measured sideways only, since the marker can be grabbed at any height of the control.
constexpr float kMarkerReach = 6.f;
constexpr int kSegmentSteps = 60;

// Leaves both segments room for their tangents: with the middle at 0.05, the start tangent can
// still move between 0.005 and 0.04.
constexpr float kMidTimeMin = 0.05f;
constexpr float kMidTimeMax = 0.95f;
constexpr float kEndLevelMin = 0.01f;
constexpr float kEndLevelMax = 0.99f;
// Tangents keep this far from the point they leave, and from the ends.
constexpr float kTangentGap = 0.005f;
constexpr float kMiddleGap = 0.01f;
// Holds the middle tangents off the ends of the plot, and the end tangent off the middle point.
constexpr float kEdgeGap = 0.01f;
// The drawing keeps control point times this far inside their segment.
constexpr float kDrawGap = 0.001f;

float ClampOffset(float v) { return std::min(1.f, std::max(-1.f, v)); }

// Never undefined when lo > hi; lo wins.
float Limit(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// The four weights sum to 1, so apart from rounding the result stays within the range of the
// control values.
float Bezier(float t, float p0, float p1, float p2, float p3)
{
  const float u = 1.f - t;
  return u * u * u * p0 + 3.f * u * u * t * p1 + 3.f * u * t * t * p2 + t * t * t * p3;
}
} // namespace

DecayCurveControl::DecayCurveControl(const IRECT& bounds) : IControl(bounds)
{
  std::copy(std::begin(kDefaultShape), std::end(kDefaultShape), mShape);
}

void DecayCurveControl::SetShapeNoCallback(const float shape[kShapeSize])
{
  // Tangent entries may arrive outside their drag ranges; HandlePoint and Draw limit the positions
  // they derive from them.
  std::copy(shape, shape + kShapeSize, mShape);
  mShape[0] = Clamp01(mShape[0]);
  mShape[1] = std::clamp(mShape[1], kMidTimeMin, kMidTimeMax);
  mShape[2] = Clamp01(mShape[2]);
  mShape[11] = std::clamp(mShape[11], kEndLevelMin, kEndLevelMax);
  SetDirty(false);
}

void DecayCurveControl::SetMarkerNoCallback(float x)
{
  mMarkerX = Clamp01(x);
  SetDirty(false);
}

float DecayCurveControl::LevelY(float v) const
{
  const float p = Inset();
  const float y = mRECT.T + p + (1.f - v) * (mRECT.H() - 2.f * p);
  // Curve levels beyond 0..1 are pinned to the inset edges. If the control is shorter than two
  // insets, the upper bound of the plot wins.
  return Limit(y, mRECT.T + p, mRECT.B - p);
}

// Time uses the full width, without the inset that levels have.
float DecayCurveControl::TimeX(float x) const { return mRECT.L + Clamp01(x) * mRECT.W(); }

DecayCurveControl::Point DecayCurveControl::HandlePoint(int id) const
{
  const float* s = mShape;
  const float p = Inset();
  switch (id)
  {
    // The start and end points are drawn one inset inside the side edges so that their discs are
    // not cut off, although the curve itself runs from edge to edge.
    case kStartPoint: return {mRECT.L + p, LevelY(Clamp01(s[0]))};
    case kMiddlePoint: return {TimeX(s[1]), LevelY(Clamp01(s[2]))};
    // Offsets become absolute here: the default shape puts this tangent at time 0.5 - 0.1 = 0.4
    // and level 0.5 + 0.1 = 0.6.
    case kMiddleIn: return {TimeX(s[1] + s[3]), LevelY(Clamp01(s[2] + s[4]))};
    case kMiddleOut: return {TimeX(s[1] + s[5]), LevelY(Clamp01(s[2] + s[6]))};
    case kEndPoint: return {mRECT.R - p, LevelY(Clamp01(s[11]))};
    case kStartTangent: return {TimeX(s[7]), LevelY(Clamp01(s[0] + s[8]))};
    case kEndTangent: return {TimeX(1.f + s[9]), LevelY(Clamp01(s[11] + s[10]))};
    default: return {mRECT.L, mRECT.T};
  }
}

int DecayCurveControl::HitTest(float x, float y) const
{
  // Tangents first: they often sit on top of the point they belong to.
  static constexpr int kOrder[] = {kStartTangent, kMiddleIn,   kMiddleOut, kEndTangent,
                                   kMiddlePoint,  kStartPoint, kEndPoint};
  const float reach = mHandleRadius + kHandleReachExtra;
  for (int id : kOrder)
  {
    const Point h = HandlePoint(id);
    const float dx = x - h.x;
    const float dy = y - h.y;
    if (dx * dx + dy * dy <= reach * reach) return id;
  }
  // Tested last, so a handle lying over the marker line wins; a hidden marker cannot be grabbed.
  if (mShowMarker && y >= mRECT.T && y <= mRECT.B && std::fabs(x - TimeX(mMarkerX)) <= kMarkerReach) return kMarker;
  return kNone;
}

void DecayCurveControl::CommitEdit()
{
  // SetDirty(false) only requests the redraw; the action is called explicitly, once for each edit.
  SetDirty(false);
  if (const IActionFunction action = GetActionFunction()) action(this);
}

void DecayCurveControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mDragTarget = HitTest(x, y);
  // A drag of zero movement applies the press at once, so most handles jump to the pointer while
  // the end point, which follows dY, stays put.
  if (mDragTarget != kNone) OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void DecayCurveControl::OnMouseDrag(float x, float y, float, float dY, const IMouseMod&)
{
  const float w = mRECT.W();
  const float p = Inset();
  const float hp = mRECT.H() - 2.f * p;
  // Both sizes are divisors below; the negated tests also turn away NaN.
  if (mDragTarget == kNone || !(w > 0.f) || !(hp > 0.f)) return;

  const float nx = Clamp01((x - mRECT.L) / w);
  // Screen y grows downwards, so it is flipped: with height 100 and inset 8.5, y = 50 from the top
  // gives 1 - 41.5 / 83 = 0.5.
  const float ny = Clamp01(1.f - (y - (mRECT.T + p)) / hp);
  float* s = mShape;
  switch (mDragTarget)
  {
    case kMarker:
      // Returns before CommitEdit because the shape has not changed.
      mMarkerX = nx;
      if (mMarkerAction) mMarkerAction(mMarkerX);
      SetDirty(false);
      return;
    case kStartPoint: s[0] = ny; break;
    case kMiddlePoint:
      // The tangent offsets stay, so the tangents travel with the point.
      s[1] = std::clamp(nx, kMidTimeMin, kMidTimeMax);
      s[2] = ny;
      break;
    case kMiddleIn:
      // Negative offset, so the tangent stays left of its point: with the middle at 0.5 it runs
      // from -0.49 to -0.005.
      s[3] = std::min(-kTangentGap, std::max(kEdgeGap - s[1], nx - s[1]));
      s[4] = ClampOffset(ny - s[2]);
      break;
    case kMiddleOut:
      s[5] = std::min((1.f - kEdgeGap) - s[1], std::max(kTangentGap, nx - s[1]));
      s[6] = ClampOffset(ny - s[2]);
      break;
    case kEndPoint:
      // Follows the pointer's movement rather than its position: the point sits at the
      // inset edge, and a press on it must not make the level jump.
      s[11] = std::clamp(s[11] - dY / hp, kEndLevelMin, kEndLevelMax);
      break;
    case kStartTangent:
      // Unlike the other tangent times this one is absolute, so it does not move with the middle
      // point.
      s[7] = std::min(s[1] - kMiddleGap, std::max(kTangentGap, nx));
      s[8] = ClampOffset(ny - s[0]);
      break;
    case kEndTangent:
      // Measured back from time 1: with the middle at 0.5 the lowest offset is -0.49, which is
      // time 0.51.
      s[9] = std::min(-kTangentGap, std::max(s[1] - (1.f - kEdgeGap), nx - 1.f));
      s[10] = ClampOffset(ny - s[11]);
      break;
    default: return;
  }
  CommitEdit();
}

void DecayCurveControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  std::copy(std::begin(kDefaultShape), std::end(kDefaultShape), mShape);
  CommitEdit();
}

void DecayCurveControl::Draw(IGraphics& g)
{
  static const IColor kOutline = IColor::FromHSLA(0.12f, 0.1f, 0.3f, 0.4f);
  static const IColor kEndLine = IColor::FromHSLA(0.12f, 0.3f, 0.55f, 0.9f);
  static const IColor kMarkerLine = IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.9f);
  static const IColor kMarkerFlag = IColor::FromHSLA(0.62f, 0.5f, 0.5f, 0.85f);
  static const IColor kStartColor = IColor::FromHSLA(0.12f, 0.5f, 0.6f, 1.f);
  static const IColor kMiddleTangentColor = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  static const IColor kMiddleColor = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
  static const IColor kEndColor = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 1.f);

  const float* s = mShape;
  const float r = mHandleRadius;

  g.DrawRect(kOutline, mRECT, &mBlend, 1.f);
  const float endY = LevelY(s[11]);
  g.DrawLine(kEndLine, mRECT.L, endY, mRECT.R, endY, &mBlend, 1.f);

  if (mShowMarker) curve_editor::DrawMarker(g, TimeX(mMarkerX), mRECT.T, mRECT.B, kMarkerLine, kMarkerFlag, &mBlend);

  // The control points' times stay inside their own segment for drawing; the
  // engine limits them its own way when it builds the table.
  const float m = s[1];
  // Needed because moving the middle point does not re-limit the tangents: with m = 0.1 and s[7] =
  // 0.2 the curve uses 0.099.
  const float firstX[4] = {0.f, Limit(s[7], kDrawGap, m - kDrawGap), Limit(m + s[3], kDrawGap, m - kDrawGap), m};
  const float firstY[4] = {s[0], s[0] + s[8], s[2] + s[4], s[2]};
  const float secondX[4] = {m, Limit(m + s[5], m + kDrawGap, 1.f - kDrawGap),
                            Limit(1.f + s[9], m + kDrawGap, 1.f - kDrawGap), 1.f};
  const float secondY[4] = {s[2], s[2] + s[6], s[11] + s[10], s[11]};
  // Each segment is sampled at both its ends, so the middle point appears twice among the 122
  // points and the two halves join without a gap.
  constexpr int kPoints = 2 * (kSegmentSteps + 1);
  float xs[kPoints];
  float ys[kPoints];
  for (int seg = 0; seg < 2; ++seg)
  {
    const float* bx = seg == 0 ? firstX : secondX;
    const float* by = seg == 0 ? firstY : secondY;
    for (int i = 0; i <= kSegmentSteps; ++i)
    {
      const float t = static_cast<float>(i) / kSegmentSteps;
      const int k = seg * (kSegmentSteps + 1) + i;
      xs[k] = TimeX(Bezier(t, bx[0], bx[1], bx[2], bx[3]));
      ys[k] = LevelY(Bezier(t, by[0], by[1], by[2], by[3]));
    }
  }
  curve_editor::StrokePath(g, xs, ys, kPoints, COLOR_LIGHT_GRAY, 1.5f, &mBlend);

  const Point start = HandlePoint(kStartPoint);
  const Point middle = HandlePoint(kMiddlePoint);
  const Point end = HandlePoint(kEndPoint);
  const Point startTan = HandlePoint(kStartTangent);
  const Point midIn = HandlePoint(kMiddleIn);
  const Point midOut = HandlePoint(kMiddleOut);
  const Point endTan = HandlePoint(kEndTangent);

  g.DrawLine(kStartColor, start.x, start.y, startTan.x, startTan.y, &mBlend, 0.5f);
  g.DrawLine(kMiddleTangentColor, middle.x, middle.y, midIn.x, midIn.y, &mBlend, 0.5f);
  g.DrawLine(kMiddleTangentColor, middle.x, middle.y, midOut.x, midOut.y, &mBlend, 0.5f);
  g.DrawLine(kEndColor, end.x, end.y, endTan.x, endTan.y, &mBlend, 0.5f);

  // The 1.3 matches the factor in Inset, which leaves these discs 2 pixels clear of the edges.
  curve_editor::DrawHandle(g, start.x, start.y, 1.3f * r, kStartColor, &mBlend);
  curve_editor::DrawHandle(g, middle.x, middle.y, 1.3f * r, kMiddleColor, &mBlend);
  curve_editor::DrawHandle(g, end.x, end.y, 1.3f * r, kEndColor, &mBlend);

  // Smaller and drawn last, so tangents lie on top of the points, in keeping with HitTest's order.
  curve_editor::DrawHandle(g, startTan.x, startTan.y, 0.8f * r, kStartColor, &mBlend);
  curve_editor::DrawHandle(g, midIn.x, midIn.y, 0.8f * r, kMiddleTangentColor, &mBlend);
  curve_editor::DrawHandle(g, midOut.x, midOut.y, 0.8f * r, kMiddleTangentColor, &mBlend);
  curve_editor::DrawHandle(g, endTan.x, endTan.y, 0.8f * r, kEndColor, &mBlend);
}
