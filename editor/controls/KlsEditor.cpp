/*
 * Turns mouse input into edits of one oscillator's handle record, or into notes, and draws the
 * record as two Bezier curves over a piano strip. A press looks for a handle first, then the break
 * line, then the strip; the result is kept in mDragTarget or mHeldNote, which steer the drag until
 * the release clears both. Handles() is read afresh by each method, and a null result stops
 * editing. Edits go through a copy that SetKlsHandles receives whole.
 */
#include "editor/controls/KlsEditor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Zentaril.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
// Record layout.
constexpr int kBreakX = 0, kLeftLevel = 1, kRightLevel = 2;
// Control points are x, y pairs in 0..1 with y pointing up. L1 and R2 belong to the outer ends, L2
// and R1 to the break.
constexpr int kL1X = 3, kL1Y = 4, kL2X = 5, kL2Y = 6, kR1X = 7, kR1Y = 8, kR2X = 9, kR2Y = 10;
// The level at the break is not stored in the record: both curves end on this constant, so
// dragging the break only moves it sideways.
constexpr float kBreakLevel = 0.5f;
constexpr float kBreakMin = 0.02f, kBreakMax = 0.98f;
// Grab distances in pixels: around a handle, and either side of the break line.
constexpr float kHandleReach = 12.f;
constexpr float kBreakLineReach = 8.f;
constexpr int kNumKeys = kKlsKeys;

float Limit(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Expects a key of 0 or more; the remainder is the semitone above C, so key 61 gives 1, a black
// key.
bool IsBlackKey(int key)
{
  switch (key % 12)
  {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: return true;
    default: return false;
  }
}

// Evaluates one coordinate, so a curve point takes two calls with the same t. The weights sum to
// 1: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs them 1/8, 3/8, 3/8, 1/8.
float Bezier(float p0, float p1, float p2, float p3, float t)
{
  const float w = 1.f - t;
  return w * w * w * p0 + 3.f * w * w * t * p1 + 3.f * w * t * t * p2 + t * t * t * p3;
}

struct Palette
{
  IColor c1 = IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.99f);
  IColor c2 = IColor::FromHSLA(0.12f, 0.5f, 0.45f, 0.99f);
  IColor c3 = IColor::FromHSLA(0.62f, 0.5f, 0.45f, 0.99f);
  IColor c4 = IColor::FromHSLA(0.62f, 0.5f, 0.65f, 0.99f);
  IColor held = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.99f);
};

const Palette& Colors()
{
  static const Palette palette;
  return palette;
}
} // namespace

// All levels are 0.5, which puts both curves on the midline; the control points sit at x 0.2 and
// 0.35 left of the break and 0.65 and 0.8 right of it.
const KlsHandles KeyboardScalingControl::kFlatHandles = {0.5f, 0.5f,  0.5f, 0.2f, 0.5f, 0.35f,
                                                         0.5f, 0.65f, 0.5f, 0.8f, 0.5f};

KeyboardScalingControl::KeyboardScalingControl(const IRECT& bounds, int osc, Zentaril* plug)
  : IControl(bounds, kNoParameter, nullptr), mOsc(osc), mPlug(plug)
{
}

const float* KeyboardScalingControl::Handles() const
{
  if (!mPlug || mOsc < 0 || mOsc >= ZentarilLiveState::kOscs) return nullptr;
  return mPlug->Live().oscKlsHandles[mOsc];
}

int KeyboardScalingControl::KeyAt(float x) const
{
  // Compared as a float first: the cast is only defined for values an int can hold.
  const float key = (x - mRECT.L) / mRECT.W() * kNumKeys;
  // The negated test also sends a NaN to key 0. On a 256 pixel wide strip, 5 pixels in gives 5 /
  // 256 * 128 = 2.5, hence key 2.
  if (!(key > 0.f)) return 0;
  return key >= static_cast<float>(kNumKeys - 1) ? kNumKeys - 1 : static_cast<int>(key);
}

void KeyboardScalingControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const float* h = Handles();
  if (!h) return;
  const IRECT& r = mRECT;
  struct Candidate
  {
    int id;
    float x, y;
  };
  // The order decides ties: a control point lying exactly on the break or on an end comes later in
  // the list, so it is the one picked up and can be pulled away again.
  const Candidate candidates[] = {{kLeftEnd, 0.f, h[kLeftLevel]},    {kRightEnd, 1.f, h[kRightLevel]},
                                  {kBreak, h[kBreakX], kBreakLevel}, {kLeftFirst, h[kL1X], h[kL1Y]},
                                  {kLeftSecond, h[kL2X], h[kL2Y]},   {kRightFirst, h[kR1X], h[kR1Y]},
                                  {kRightSecond, h[kR2X], h[kR2Y]}};

  // The nearest handle within reach; a later one wins a tie.
  int target = kNone;
  // Distances stay squared to avoid a root; the start value doubles as the reach limit, 12 * 12 =
  // 144.
  float best = kHandleReach * kHandleReach;
  for (const Candidate& c : candidates)
  {
    const float dx = r.L + c.x * r.W() - x;
    const float dy = r.B - c.y * r.H() - y;
    const float d2 = dx * dx + dy * dy;
    if (d2 <= best)
    {
      best = d2;
      target = c.id;
    }
  }
  // The whole break line is a grip, the strip included.
  if (target == kNone && y >= r.T && y <= r.B && std::abs(x - (r.L + h[kBreakX] * r.W())) <= kBreakLineReach)
    target = kBreak;

  // The strip is tried last, so a handle lowered into the bottom eighth of the control can still
  // be grabbed there.
  if (target == kNone)
  {
    mDragTarget = kNone;
    if (y >= StripTop() && x >= r.L && x <= r.R)
    {
      mHeldNote = KeyAt(x);
      // mPlug needs no check here, because Handles() returned a record and does so only with a
      // plug-in.
      mPlug->UISendNote(mHeldNote, true, kStripVelocity);
    }
    return;
  }
  mDragTarget = target;
  // Applying the press as a drag makes the handle jump to the pointer at once.
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void KeyboardScalingControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  const float* h = Handles();
  if (!h) return;
  const IRECT& r = mRECT;
  if (mHeldNote >= 0)
  {
    // Sliding along the strip plays each key entered; off the sides the last one keeps sounding.
    if (x >= r.L && x <= r.R)
    {
      const int key = KeyAt(x);
      if (key != mHeldNote)
      {
        // The old key is released before mHeldNote is overwritten; otherwise its number would be
        // lost and the note would keep sounding.
        mPlug->UISendNote(mHeldNote, false, 0);
        mHeldNote = key;
        mPlug->UISendNote(key, true, kStripVelocity);
      }
    }
    return;
  }
  if (mDragTarget == kNone) return;
  // Clamping pins a handle to the edge when the pointer leaves the control.
  const float nx = Limit((x - r.L) / r.W(), 0.f, 1.f);
  const float ny = Limit(1.f - (y - r.T) / r.H(), 0.f, 1.f);
  KlsHandles edited;
  std::copy(h, h + kKlsRecordSize, edited);
  DragHandle(edited, nx, ny);
  mPlug->SetKlsHandles(mOsc, edited);
  SetDirty(false);
}

void KeyboardScalingControl::DragHandle(float* h, float nx, float ny)
{
  switch (mDragTarget)
  {
    case kLeftEnd:
      // The outer control point rides up and down with its end.
      h[kL1Y] = Limit(h[kL1Y] + (ny - h[kLeftLevel]), 0.f, 1.f);
      // The level is overwritten after the control point has used the old one for its offset.
      // Moving the end from 0.5 to 0.7 lifts a control point at 0.4 to 0.6.
      h[kLeftLevel] = ny;
      break;
    case kRightEnd:
      h[kR2Y] = Limit(h[kR2Y] + (ny - h[kRightLevel]), 0.f, 1.f);
      h[kRightLevel] = ny;
      break;
    case kLeftFirst:
      // Keeping both control points between the curve's end points in x stops the curve from
      // running backwards, so a key position meets a single level.
      h[kL1X] = std::min(nx, h[kBreakX]);
      h[kL1Y] = ny;
      break;
    case kLeftSecond:
      h[kL2X] = std::min(nx, h[kBreakX]);
      h[kL2Y] = ny;
      break;
    case kRightFirst:
      h[kR1X] = Limit(nx, h[kBreakX], 1.f);
      h[kR1Y] = ny;
      break;
    case kRightSecond:
      h[kR2X] = Limit(nx, h[kBreakX], 1.f);
      h[kR2Y] = ny;
      break;
    case kBreak:
    {
      // The control points beside the break move with it; the outer ones only stay on their side.
      const float b = Limit(nx, kBreakMin, kBreakMax);
      // The shift has to be taken before the break is stored. From the flat record, a drag to 0.9
      // gives d = 0.4: L2 moves from 0.35 to 0.75, R1 is cut from 1.05 to 1, R2 is pushed from 0.8
      // to 0.9 and L1 stays at 0.2.
      const float d = b - h[kBreakX];
      h[kBreakX] = b;
      h[kL1X] = Limit(h[kL1X], 0.f, b);
      h[kL2X] = Limit(h[kL2X] + d, 0.f, b);
      h[kR1X] = Limit(h[kR1X] + d, b, 1.f);
      h[kR2X] = Limit(h[kR2X], b, 1.f);
      break;
    }
    default: break;
  }
}

void KeyboardScalingControl::OnMouseUp(float, float, const IMouseMod&)
{
  // Clears the state without asking for a record, so a sounding strip note is released whatever
  // Handles() would return.
  mDragTarget = kNone;
  if (mHeldNote >= 0)
  {
    if (mPlug) mPlug->UISendNote(mHeldNote, false, 0);
    mHeldNote = -1;
  }
}

void KeyboardScalingControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (!Handles()) return;
  mPlug->SetKlsHandles(mOsc, kFlatHandles);
  SetDirty(false);
}

void KeyboardScalingControl::DrawPianoStrip(IGraphics& g) const
{
  static const IColor kWhite(255, 58, 58, 62);
  static const IColor kBlack(255, 30, 30, 34);
  const IRECT& r = mRECT;
  const float keyWidth = r.W() / kNumKeys;
  for (int k = 0; k < kNumKeys; ++k)
  {
    // The counts come from the audio thread and only colour the keys: a relaxed read is enough.
    const bool held = mPlug && mPlug->MonoKeyHeld(k);
    const IColor& c = held ? Colors().held : (IsBlackKey(k) ? kBlack : kWhite);
    const float left = r.L + static_cast<float>(k) * keyWidth;
    g.FillRect(c, IRECT(left, StripTop(), left + keyWidth, r.B));
  }
}

void KeyboardScalingControl::Draw(IGraphics& g)
{
  const Palette& p = Colors();
  const IRECT& r = mRECT;
  // The strip goes down first because the break line and low handles overlap it; it is drawn even
  // when there is no record.
  DrawPianoStrip(g);

  const IColor line(102, 127, 127, 127);
  g.DrawLine(line, r.L, StripTop(), r.R, StripTop(), nullptr, 1.f);
  g.DrawLine(line, r.L, r.B - r.H() / 2.f, r.R, r.B - r.H() / 2.f, nullptr, 1.f);

  const float* h = Handles();
  if (!h) return;
  auto sx = [&](float x) { return r.L + x * r.W(); };
  auto sy = [&](float y) { return r.B - y * r.H(); };

  g.DrawLine(IColor(216, p.c2.R, p.c2.G, p.c2.B), sx(h[kBreakX]), r.T, sx(h[kBreakX]), r.B, nullptr, 1.f);

  g.DrawLine(p.c1, sx(0.f), sy(h[kLeftLevel]), sx(h[kL1X]), sy(h[kL1Y]), nullptr, 0.5f);
  g.DrawLine(p.c1, sx(h[kBreakX]), sy(kBreakLevel), sx(h[kL2X]), sy(h[kL2Y]), nullptr, 0.5f);
  g.DrawLine(p.c3, sx(h[kBreakX]), sy(kBreakLevel), sx(h[kR1X]), sy(h[kR1Y]), nullptr, 0.5f);
  g.DrawLine(p.c3, sx(1.f), sy(h[kRightLevel]), sx(h[kR2X]), sy(h[kR2Y]), nullptr, 0.5f);

  auto curve = [&](float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, const IColor& c) {
    constexpr int kSteps = 64;
    g.PathClear();
    for (int i = 0; i <= kSteps; ++i)
    {
      const float t = static_cast<float>(i) / kSteps;
      const float px = sx(Bezier(x0, x1, x2, x3, t)), py = sy(Bezier(y0, y1, y2, y3, t));
      if (i == 0)
        g.PathMoveTo(px, py);
      else
        g.PathLineTo(px, py);
    }
    g.PathStroke(c, 1.f);
  };
  curve(0.f, h[kLeftLevel], h[kL1X], h[kL1Y], h[kL2X], h[kL2Y], h[kBreakX], kBreakLevel, p.c2);
  curve(h[kBreakX], kBreakLevel, h[kR1X], h[kR1Y], h[kR2X], h[kR2Y], 1.f, h[kRightLevel], p.c4);

  // The dots are smaller than the 12 pixel grab distance, so a press slightly beside one still
  // takes it.
  constexpr float kDot = 5.f;
  g.FillCircle(p.c1, sx(0.f), sy(h[kLeftLevel]), kDot);
  g.FillCircle(p.c2, sx(h[kBreakX]), sy(kBreakLevel), kDot);
  g.FillCircle(p.c4, sx(1.f), sy(h[kRightLevel]), kDot);
  g.FillCircle(p.c1, sx(h[kL1X]), sy(h[kL1Y]), kDot);
  g.FillCircle(p.c2, sx(h[kL2X]), sy(h[kL2Y]), kDot);
  g.FillCircle(p.c3, sx(h[kR1X]), sy(h[kR1Y]), kDot);
  g.FillCircle(p.c4, sx(h[kR2X]), sy(h[kR2Y]), kDot);
}
