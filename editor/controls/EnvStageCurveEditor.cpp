/*
 * Edits an envelope curve through four handles in unit coordinates and keeps a sampled table of it
 * for drawing. A press decides the drag mode (a handle, the marker or a bend of the whole curve),
 * and later drags follow that mode until the release. Curve edits end in CommitEdit, which
 * rebuilds the table before it runs the action. The NoCallback setters skip the action, so values
 * loaded from the owner do not come back as edits. The marker has its own callback and leaves the
 * table alone.
 */
#include "editor/controls/EnvStageCurveEditor.h"

#include <algorithm>
#include <cmath>

#include "editor/controls/EnvStageCurveEditorShapes.h"
#include "engine/EnvCurveBuilder.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;
using curve_editor::Clamp01;

namespace
{
// All four lie on the diagonal, the first easing's pair at a quarter and three quarters, the
// second's close to the corners.
constexpr CubicBezierLUTControl::Handle kDefaultHandles[CubicBezierLUTControl::kNumHandles] = {
  {0.25f, 0.25f}, {0.75f, 0.75f}, {0.1f, 0.1f}, {0.9f, 0.9f}};
// Reach of a handle beyond its drawn radius.
constexpr float kHandleReachExtra = 3.f;
constexpr float kMarkerReach = 6.f;
// A full-height bend drag moves the first pair by 0.8; no further than 0.4.
constexpr float kBendGain = 0.8f;
constexpr float kBendLimit = 0.4f;
constexpr int kCurveSteps = 100;

CubicBezierLUTControl::Handle Clamped(CubicBezierLUTControl::Handle h) { return {Clamp01(h.x), Clamp01(h.y)}; }
} // namespace

// The table needs at least two entries, because interpolation reads a pair and divides by the size
// less one. The upper limit is the length of mLut.
CubicBezierLUTControl::CubicBezierLUTControl(const IRECT& bounds, int lutSize, bool showDiagonal, float handleRadius,
                                             bool invertY, bool showMarker)
  : IControl(bounds), mLutSize(std::clamp(lutSize, 2, kMaxLutSize)), mShowDiagonal(showDiagonal), mInvertY(invertY),
    mShowMarker(showMarker), mHandleRadius(handleRadius)
{
  // The handles must be in place before the table is built from them.
  std::copy(std::begin(kDefaultHandles), std::end(kDefaultHandles), mHandles);
  RefreshLut();
}

void CubicBezierLUTControl::SetHandleNoCallback(Handle& handle, Handle value)
{
  handle = Clamped(value);
  RefreshLut();
  SetDirty(false);
}

void CubicBezierLUTControl::SetHandlesNoCallback(const float xy[kNumHandleFloats])
{
  // The floats alternate x and y, so entries 4 and 5 belong to the third handle.
  for (int i = 0; i < kNumHandles; ++i) SetHandleNoCallback(mHandles[i], {xy[2 * i], xy[2 * i + 1]});
}

void CubicBezierLUTControl::GetHandles(float xy[kNumHandleFloats]) const
{
  for (int i = 0; i < kNumHandles; ++i)
  {
    xy[2 * i] = mHandles[i].x;
    xy[2 * i + 1] = mHandles[i].y;
  }
}

void CubicBezierLUTControl::SetMarkerNoCallback(float x)
{
  mMarkerX = Clamp01(x);
  SetDirty(false);
}

// The engine's own builder fills the table, so what the editor shows is what the
// envelope plays.
void CubicBezierLUTControl::RefreshLut()
{
  float handles[kNumHandleFloats];
  GetHandles(handles);
  double table[zlut::kEnvLUTSize];
  zlut::BuildDoubleEasingLUT(handles, table);
  if (mLutSize == zlut::kEnvLUTSize)
  {
    for (int i = 0; i < mLutSize; ++i) mLut[i] = static_cast<float>(table[i]);
    return;
  }
  for (int i = 0; i < mLutSize; ++i)
  {
    // Another table size is resampled so that both ends coincide. With five entries, entry 2 reads
    // the exact middle of the engine's table.
    const double pos = i * double(zlut::kEnvLUTSize - 1) / (mLutSize - 1);
    // Stopping one short of the last entry keeps k + 1 inside the table. At the very end frac
    // becomes 1 and yields the last value.
    const int k = std::min(static_cast<int>(pos), zlut::kEnvLUTSize - 2);
    const double frac = pos - k;
    mLut[i] = static_cast<float>(table[k] + (table[k + 1] - table[k]) * frac);
  }
}

float CubicBezierLUTControl::ValueAt(float u) const
{
  // In a table of 256, u = 0.5 gives position 127.5, the mean of entries 127 and 128.
  const float pos = Clamp01(u) * static_cast<float>(mLutSize - 1);
  const int k = std::min(static_cast<int>(pos), mLutSize - 2);
  const float frac = pos - static_cast<float>(k);
  return mLut[k] + (mLut[k + 1] - mLut[k]) * frac;
}

void CubicBezierLUTControl::CommitEdit()
{
  RefreshLut();
  SetDirty(false);
  // The call goes through a local copy, which stays valid even if the action replaces the
  // control's own function.
  if (const IActionFunction action = GetActionFunction()) action(this);
}

float CubicBezierLUTControl::ScreenX(float x) const { return mRECT.L + x * mRECT.W(); }

float CubicBezierLUTControl::ScreenY(float y) const
{
  // Screen y grows downwards, so the normal view measures from the bottom edge. In a box from 0 to
  // 100, y = 0.25 lands at 75, or at 25 when inverted.
  return mInvertY ? mRECT.T + y * mRECT.H() : mRECT.B - y * mRECT.H();
}

float CubicBezierLUTControl::MarkerBottom() const
{
  return mMarkerHeight > 0.f ? std::min(mRECT.B, mRECT.T + mMarkerHeight) : mRECT.B;
}

int CubicBezierLUTControl::HandleAt(float x, float y) const
{
  const float reach = mHandleRadius + kHandleReachExtra;
  for (int i = 0; i < kNumHandles; ++i)
  {
    const float dx = x - ScreenX(mHandles[i].x);
    const float dy = y - ScreenY(mHandles[i].y);
    // Where handles overlap, the lowest index wins. The result counts from 1 because it doubles as
    // the drag mode, in which 0 means a bend.
    if (dx * dx + dy * dy <= reach * reach) return i + 1;
  }
  return 0;
}

void CubicBezierLUTControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (const int handle = HandleAt(x, y))
  {
    mDragMode = handle;
    // Running a drag step at once moves the handle's centre to the pointer and commits that, even
    // if the mouse never moves.
    OnMouseDrag(x, y, 0.f, 0.f, mod);
    return;
  }
  // Handles are tested first, so one lying over the marker can still be grabbed. Below a shortened
  // marker a press starts a bend.
  if (mShowMarker && y >= mRECT.T && y <= MarkerBottom() && std::fabs(x - ScreenX(mMarkerX)) <= kMarkerReach)
  {
    mDragMode = kDragMarker;
    OnMouseDrag(x, y, 0.f, 0.f, mod);
    return;
  }
  mPressY = y;
  mDragMode = kDragBend;
  // The bend works from this snapshot, and nothing changes until the first drag.
  std::copy(std::begin(mHandles), std::end(mHandles), mSavedHandles);
}

void CubicBezierLUTControl::OnMouseUp(float, float, const IMouseMod&) { mDragMode = kDragIdle; }

void CubicBezierLUTControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  const float w = mRECT.W();
  const float h = mRECT.H();
  // The size is divided by below, so an empty box is turned away along with drags that had no
  // press.
  if (mDragMode == kDragIdle || !(w > 0.f) || !(h > 0.f)) return;

  if (mDragMode == kDragMarker)
  {
    mMarkerX = Clamp01((x - mRECT.L) / w);
    if (mMarkerAction) mMarkerAction(mMarkerX);
    SetDirty(false);
    return;
  }

  if (mDragMode >= 1 && mDragMode <= kNumHandles)
  {
    const float ny = (y - mRECT.T) / h;
    mHandles[mDragMode - 1] = Clamped({(x - mRECT.L) / w, mInvertY ? ny : 1.f - ny});
  }
  else if (mDragMode == kDragBend)
  {
    // Measured from the press, so the bend does not accumulate over the drag.
    const float d = std::clamp(kBendGain * (mPressY - y) / h, -kBendLimit, kBendLimit);
    // An inverted view reverses the sense of the bend.
    const float f = mInvertY ? -d : d;
    const float g = f / 2.f;
    const Handle* s = mSavedHandles;
    // Dragging up by 50 in a height of 200 gives 0.2. From the defaults, the first pair goes to
    // (0.45, 0.05) and (0.55, 0.95), and the second pair moves half as far, to (0.2, 0) and (0.8,
    // 1).
    mHandles[0] = Clamped({s[0].x + f, s[0].y - f});
    mHandles[1] = Clamped({s[1].x - f, s[1].y + f});
    mHandles[2] = Clamped({s[2].x + g, s[2].y - g});
    mHandles[3] = Clamped({s[3].x - g, s[3].y + g});
  }
  else
  {
    return;
  }
  CommitEdit();
}

void CubicBezierLUTControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  // A double click on a handle resets that handle alone, and elsewhere it resets all four.
  if (const int handle = HandleAt(x, y))
    mHandles[handle - 1] = kDefaultHandles[handle - 1];
  else
    std::copy(std::begin(kDefaultHandles), std::end(kDefaultHandles), mHandles);
  // A reset counts as an edit, so the action runs for it too.
  CommitEdit();
}

void CubicBezierLUTControl::Draw(IGraphics& g)
{
  static const IColor kDiagonal(102, 127, 127, 127);
  static const IColor kGuides[kNumHandles] = {
    IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f), IColor::FromHSLA(0.12f, 0.5f, 0.45f, 0.99f),
    IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f), IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f)};

  // The corners go through the same mapping as the handles, so the diagonal and guides follow an
  // inverted view.
  const float x0 = ScreenX(0.f);
  const float y0 = ScreenY(0.f);
  const float x1 = ScreenX(1.f);
  const float y1 = ScreenY(1.f);
  float hx[kNumHandles];
  float hy[kNumHandles];
  for (int i = 0; i < kNumHandles; ++i)
  {
    hx[i] = ScreenX(mHandles[i].x);
    hy[i] = ScreenY(mHandles[i].y);
  }

  if (mShowDiagonal) g.DrawLine(kDiagonal, x0, y0, x1, y1, &mBlend, 1.f);

  // Each easing's first handle hangs off the start corner, its second off the end.
  g.DrawLine(kGuides[0], x0, y0, hx[0], hy[0], &mBlend, 0.5f);
  g.DrawLine(kGuides[1], hx[1], hy[1], x1, y1, &mBlend, 0.5f);
  g.DrawLine(kGuides[2], x0, y0, hx[2], hy[2], &mBlend, 0.5f);
  g.DrawLine(kGuides[3], hx[3], hy[3], x1, y1, &mBlend, 0.5f);

  if (mShowMarker)
    curve_editor::DrawMarker(g, ScreenX(mMarkerX), mRECT.T, MarkerBottom(), mMarkerLineColor, mMarkerFlagColor,
                             &mBlend);

  // Handles cover the guides and the marker, and the curve is stroked last, above everything.
  for (int i = 0; i < kNumHandles; ++i) curve_editor::DrawHandle(g, hx[i], hy[i], mHandleRadius, kGuides[i], &mBlend);

  // A hundred steps need 101 points to include both ends.
  float xs[kCurveSteps + 1];
  float ys[kCurveSteps + 1];
  for (int i = 0; i <= kCurveSteps; ++i)
  {
    const float u = static_cast<float>(i) / kCurveSteps;
    xs[i] = ScreenX(u);
    ys[i] = ScreenY(ValueAt(u));
  }
  curve_editor::StrokePath(g, xs, ys, kCurveSteps + 1, COLOR_LIGHT_GRAY, 1.5f, &mBlend);
}
