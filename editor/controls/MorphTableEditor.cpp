/*
 * Edits a waveform outline given by vertex times plus a roundness, and draws one cycle of it. A
 * press picks an inner vertex or, away from them, starts a roundness drag; mDragTarget carries
 * that choice to the drag handler. Shape menu, drag and double click each build a full record and
 * pass it to Store, which hands it to the callback, while mPoints is only read. Drawing resamples
 * the outline through SampleMorphView.
 */
#include "editor/controls/MorphTableEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

// The names share their index with the rows of kMorphShapeX, and the popup menu is filled in this
// order, so the chosen item number is the row.
const char* const kMorphShapeNames[kNumMorphShapes] = {"Square", "Square50", "Pulse", "Saw", "Tri"};

// Vertex times of one cycle, ascending within each row. Only times differ between shapes; the
// levels come from kMorphPointY, and vertices sharing a time form a vertical edge.
const float kMorphShapeX[kNumMorphShapes][kMorphVertexCount] = {
  {0.f, 0.f, 0.f, 0.5f, 0.5f, 0.5f, 0.5f, 1.f, 1.f, 1.f},
  {0.f, 0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.f},
  {0.f, 0.f, 0.f, 0.15f, 0.15f, 0.15f, 0.15f, 1.f, 1.f, 1.f},
  {0.f, 0.f, 0.f, 0.f, 0.5f, 0.5f, 1.f, 1.f, 1.f, 1.f},
  {0.f, 0.f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.f, 1.f},
};

namespace
{
constexpr int kFirstInnerVertex = 1;
// The first and last vertices stay out of reach of the mouse, which also guarantees that a dragged
// vertex has a neighbour on both sides.
constexpr int kLastInnerVertex = kMorphVertexCount - 2;
constexpr float kMaxRoundness = 2.f;
// The label stays hidden for a roundness this small, unless a roundness drag runs.
constexpr float kLabelThreshold = 0.005f;
constexpr int kMaxSmoothingRadius = 32;

float Limit(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

const IColor& WaveColor()
{
  static const IColor c = IColor::FromHSLA(0.12f, 0.5f, 0.55f, 0.99f);
  return c;
}

// One pass of a centred moving average over 2h + 1 columns, wrapping around the cycle.
void MovingAverage(float values[kMorphViewColumns], int h)
{
  // Averages read from a copy, since columns already overwritten would otherwise leak into the
  // next sums. With h = 1, column 0 averages the last column, itself and column 1.
  float src[kMorphViewColumns];
  std::copy(values, values + kMorphViewColumns, src);
  const float scale = 1.f / static_cast<float>(2 * h + 1);
  for (int j = 0; j < kMorphViewColumns; ++j)
  {
    float sum = 0.f;
    for (int o = -h; o <= h; ++o) sum += src[(j + o + kMorphViewColumns) % kMorphViewColumns];
    values[j] = sum * scale;
  }
}
} // namespace

int MorphSmoothingRadius(float roundness)
{
  // Smoothing starts above a roundness of 1, and a NaN gives 0 as well. 1.25 gives 0.25 * 32 = 8
  // columns, 2 gives 32; larger values take the fixed maximum before the cast could overflow.
  if (!(roundness > 1.f)) return 0;
  const float excess = roundness - 1.f;
  return excess > 1.f ? kMaxSmoothingRadius : static_cast<int>(excess * kMaxSmoothingRadius);
}

void SampleMorphView(const float* times, float roundness, float out[kMorphViewColumns])
{
  float xs[kMorphOutlineMaxPoints + 2];
  float ys[kMorphOutlineMaxPoints + 2];
  const int n = BuildMorphOutline(times, roundness, xs, ys);
  if (n < 2)
  {
    std::fill(out, out + kMorphViewColumns, 0.f);
    return;
  }
  // The outline is ascending in time, so the segment only ever moves forward.
  int k = 0;
  for (int j = 0; j < kMorphViewColumns; ++j)
  {
    // The columns cover 0 up to but not including 1, because the end of the cycle is the start of
    // the next.
    const float w = static_cast<float>(j) / kMorphViewColumns;
    while (k < n - 2 && w > xs[k + 1]) ++k;
    const float span = xs[k + 1] - xs[k];
    // A segment of almost no width is a vertical edge: f = 1 takes the level of its right point
    // and avoids dividing by zero.
    const float f = span > 0.000001f ? Limit((w - xs[k]) / span, 0.f, 1.f) : 1.f;
    out[j] = ys[k] + f * (ys[k + 1] - ys[k]);
  }
  // Two passes of the box average act like one triangular window, which rounds corners more evenly
  // than a single pass.
  const int h = MorphSmoothingRadius(roundness);
  if (h >= 1)
    for (int pass = 0; pass < 2; ++pass) MovingAverage(out, h);
}

MorphTableControl::MorphTableControl(const IRECT& bounds, const MorphPoints* points, StoreFunc store,
                                     const char* caption, float handleRadius)
  : IControl(bounds, kNoParameter, nullptr), mPoints(points), mCaption(caption), mHandleRadius(handleRadius),
    mStore(std::move(store))
{
  for (const char* name : kMorphShapeNames) mMenu.AddItem(name);
  mMenu.SetFunction([this](IPopupMenu* menu) {
    if (menu) SelectShape(menu->GetChosenItemIdx());
  });
}

void MorphTableControl::FireAction()
{
  if (auto action = GetActionFunction()) action(this);
}

void MorphTableControl::Store(const MorphPoints& points)
{
  // The record is handed over before the action fires, so a listener runs after the store callback
  // has seen the edit.
  if (mStore) mStore(points);
  SetDirty(false);
  FireAction();
}

void MorphTableControl::SelectShape(int shape)
{
  if (shape < 0 || shape >= kNumMorphShapes || !mPoints) return;
  MorphPoints points;
  // The old record is copied first so that slots outside the shape's vertex times keep their
  // values.
  std::copy(std::begin(*mPoints), std::end(*mPoints), std::begin(points));
  std::copy(std::begin(kMorphShapeX[shape]), std::end(kMorphShapeX[shape]), std::begin(points));
  Store(points);
}

void MorphTableControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R)
  {
    if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y));
    return;
  }
  if (!mPoints) return;

  // The nearest inner vertex within reach; the later one wins a tie, so stacked
  // vertices come apart to the right first.
  const float reach = mHandleRadius + 4.f;
  // The limit is squared like the distances: a handle radius of 5 gives a reach of 9 pixels, so
  // 81.
  float best = reach * reach;
  int hit = kNoTarget;
  for (int i = kFirstInnerVertex; i <= kLastInnerVertex; ++i)
  {
    const float dx = mRECT.L + Limit(Time(i), 0.f, 1.f) * mRECT.W() - x;
    // Uses the same mapping as Draw, level -1 at the bottom and 1 at the top, so the grab area
    // stays on the drawn dot.
    const float dy = mRECT.B - Limit((kMorphPointY[i] + 1.f) * 0.5f, 0.f, 1.f) * mRECT.H() - y;
    const float d2 = dx * dx + dy * dy;
    if (d2 <= best)
    {
      best = d2;
      hit = i;
    }
  }

  if (hit == kNoTarget)
  {
    mPressY = y;
    // The drag is measured from this saved pair, not from the previous event, so clamping at a
    // limit does not accumulate and returning to the press height restores the roundness.
    mSavedRoundness = Roundness();
    mDragTarget = kRoundnessTarget;
    SetDirty(false);
    return;
  }
  mDragTarget = hit;
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void MorphTableControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  if (!mPoints) return;
  MorphPoints points;
  std::copy(std::begin(*mPoints), std::end(*mPoints), std::begin(points));
  const int v = mDragTarget;
  if (v == kRoundnessTarget)
    points[kMorphRoundnessSlot] = Limit(mSavedRoundness + (mPressY - y) / kRoundnessDragPixels, 0.f, kMaxRoundness);
  else if (v >= kFirstInnerVertex && v <= kLastInnerVertex)
    // A vertex never passes its neighbours; sharing a time makes a vertical edge.
    points[v] = Limit((x - mRECT.L) / mRECT.W(), points[v - 1], points[v + 1]);
  else
    return;
  Store(points);
}

void MorphTableControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragTarget = kNoTarget;
  SetDirty(false);
}

void MorphTableControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (!mPoints) return;
  MorphPoints points;
  // Spreads the vertices evenly from exactly 0 to exactly 1, the end vertices included.
  for (int i = 0; i < kMorphVertexCount; ++i) points[i] = static_cast<float>(i) / (kMorphVertexCount - 1);
  points[kMorphRoundnessSlot] = 0.f;
  Store(points);
}

std::string MorphTableControl::RoundnessLabel() const
{
  if (!mPoints) return {};
  const float roundness = Roundness();
  // Converting a NaN or an infinity to int is undefined, so such a roundness shows no label.
  if (!std::isfinite(roundness)) return {};
  if (!(roundness > kLabelThreshold) && mDragTarget != kRoundnessTarget) return {};
  char text[16];
  // Adding 0.5 rounds to the nearest percent: 0.375 becomes 38.
  std::snprintf(text, sizeof text, "%d ", static_cast<int>(100.f * roundness + 0.5f));
  return text;
}

void MorphTableControl::Draw(IGraphics& g)
{
  static const IText kTagTxt(12.f, COLOR_GRAY, "Roboto-Regular", EAlign::Near, EVAlign::Top, 0.f);
  static const IText kRndTxt(12.f, COLOR_GRAY, "Roboto-Regular", EAlign::Far, EVAlign::Top, 0.f);

  const IRECT& r = mRECT;
  g.FillRect(IColor(255, 24, 24, 28), r);
  const IColor grid(89, 127, 127, 127);
  g.DrawLine(grid, r.L, r.MH(), r.R, r.MH(), nullptr, 1.f);
  for (int q = 1; q <= 3; ++q)
  {
    const float gx = r.L + r.W() * static_cast<float>(q) / 4.f;
    g.DrawLine(grid, gx, r.T, gx, r.B, nullptr, 1.f);
  }

  auto screenY = [&](float v) { return r.B - Limit((v + 1.f) * 0.5f, 0.f, 1.f) * r.H(); };
  if (mPoints)
  {
    float values[kMorphViewColumns];
    SampleMorphView(*mPoints, Roundness(), values);
    g.PathClear();
    for (int j = 0; j < kMorphViewColumns; ++j)
    {
      const float sx = r.L + static_cast<float>(j) / kMorphViewColumns * r.W();
      if (j == 0)
        g.PathMoveTo(sx, screenY(values[j]));
      else
        g.PathLineTo(sx, screenY(values[j]));
    }
    g.PathStroke(WaveColor(), 1.4f);

    for (int i = 0; i < kMorphVertexCount; ++i)
    {
      // Grey marks the two end vertices that OnMouseDown skips.
      const bool inner = i >= kFirstInnerVertex && i <= kLastInnerVertex;
      const float cx = r.L + Limit(Time(i), 0.f, 1.f) * r.W();
      const float cy = screenY(kMorphPointY[i]);
      g.FillCircle(inner ? WaveColor() : COLOR_GRAY, cx, cy, mHandleRadius);
      g.DrawCircle(COLOR_BLACK, cx, cy, mHandleRadius, nullptr, 1.f);
    }
  }

  const IRECT inset = r.GetPadded(-4.f);
  if (mCaption) g.DrawText(kTagTxt, mCaption, inset);
  const std::string label = RoundnessLabel();
  if (!label.empty()) g.DrawText(kRndTxt, label.c_str(), inset);
}
