/*
 * Edits one strip's modulation in an overlay: a scale dragged on a dial, and the sources and law
 * of the strip's route. Open sets the strip and route that later presses and drawing rely on. A
 * press is tried against closing, then the scale row, then the shared column functions, which do
 * the route edits themselves. Only the drag keeps state between mouse events; the shown values are
 * read afresh from the plug-in, so after an edit a redraw is enough.
 */
#include "editor/controls/StripModPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Zentaril.h"
#include "editor/style/ZentarilColors.h"

using namespace iplug::igraphics;
using namespace routepane;

namespace
{
// The width of 506 holds three columns at a pitch of 164: the last one ends at 14 + 328 + 150 =
// 492, leaving 14 on the right as on the left.
constexpr float kHalfWidth = 253.f;
constexpr float kHalfHeight = 249.f;
constexpr float kColumnFootInset = 14.f;
constexpr double kDefaultScale = 50.0;
constexpr double kScalePerPixel = 0.5;
constexpr float kDialRadius = 6.5f;
constexpr float kPointerLength = 13.f * 0.35f;
} // namespace

SliderSetPane::SliderSetPane(const IRECT& bounds, Zentaril& plug) : IControl(bounds), mPlug(&plug) { Hide(true); }

void SliderSetPane::Open(int strip)
{
  mDragging = false;
  mStrip = strip;
  // A strip outside the table edits no route rather than a neighbour's.
  mRoute = ValidStrip() ? ZentarilLiveState::kFirstStripRoute + strip : -1;
  // A learn started from another pane or strip must not go on under the newly opened one.
  mPlug->CancelUserCCLearn();
  Hide(false);
  SetDirty(false);
}

IRECT SliderSetPane::PanelRect() const
{
  const float cx = mRECT.MW();
  const float cy = mRECT.MH();
  return {cx - kHalfWidth, cy - kHalfHeight, cx + kHalfWidth, cy + kHalfHeight};
}

IRECT SliderSetPane::ColRect(int c) const
{
  const IRECT panel = PanelRect();
  const float left = routepane::ColumnLeft(panel, c);
  return {left, panel.T + kHeaderTop, left + kColumnWidth, panel.B - kColumnFootInset};
}

IRECT SliderSetPane::ScaleRowRect() const { return RowRect(ColRect(kColMode).L, PanelRect().T, 0); }

// The check keeps a strip outside the table from indexing stripModScale.
double SliderSetPane::Scale() const { return ValidStrip() ? mPlug->Live().stripModScale[mStrip] : kDefaultScale; }

std::string SliderSetPane::Title() const
{
  if (mStrip == kMasterStrip) return "Master  Strip";
  return "Osc" + std::to_string(mStrip + 1) + "  Strip";
}

std::string SliderSetPane::ScaleText(double scale)
{
  char text[32];
  std::snprintf(text, sizeof text, "Scale  %+.0f%%", scale);
  return text;
}

float SliderSetPane::DialAngle(double scale)
{
  // The range -100..100 maps to a sweep of 0 to 1.5 pi, then shifted back by 0.75 pi so that scale
  // 0 points right. Scale 50 gives 1.125 pi - 0.75 pi = 0.375 pi, which is 67.5 degrees below
  // right as y grows downwards.
  const float sweep = static_cast<float>(1.5 * (scale + 100.0) / 200.0);
  return sweep * std::numbers::pi_v<float> - 0.75f * std::numbers::pi_v<float>;
}

IColor SliderSetPane::AccentColor() const
{
  return mStrip == kMasterStrip ? ZentarilColors::kClrAM : ZentarilColors::kClrDyn;
}

void SliderSetPane::OnMouseDown(float x, float y, const IMouseMod& /*mod*/)
{
  const IRECT panel = PanelRect();
  // The close button lies inside the panel, so it needs its own test beside the one for outside.
  if (!panel.Contains(x, y) || CloseRect(panel).Contains(x, y))
  {
    mDragging = false;
    mPlug->CancelUserCCLearn();
    Hide(true);
    SetDirty(false);
    return;
  }
  if (ScaleRowRect().Contains(x, y))
  {
    mDragging = true;
    mLastY = y;
    return;
  }
  // Mods is tried only when Sources reports no hit, so one press makes at most one edit.
  if (PressSources(*mPlug, mRoute, ColRect(kColSources).L, panel.T, x, y) ||
      PressMods(*mPlug, mRoute, ColRect(kColMods).L, panel.T, x, y))
    SetDirty(false);
}

void SliderSetPane::OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { mDragging = false; }

void SliderSetPane::OnMouseDrag(float x, float y, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/)
{
  // Outside the panel the remembered y stays where it was.
  if (!mDragging || !PanelRect().Contains(x, y)) return;
  // Measured from the last accepted y, so a drag that leaves the panel and returns applies the
  // whole difference at once.
  const double change = mLastY - y; // upwards raises the scale
  mLastY = y;
  // Ten pixels up turn 50 into 55. Pixels beyond a limit are not remembered: after overshooting
  // 100, one pixel down gives 99.5 straight away.
  const double scale = std::clamp(Scale() + kScalePerPixel * change, -100.0, 100.0);
  mPlug->SetStripModScale(mStrip, scale);
  SetDirty(false);
}

void SliderSetPane::OnMouseDblClick(float x, float y, const IMouseMod& /*mod*/)
{
  const IRECT panel = PanelRect();
  if (panel.Contains(x, y)) OpenBadgeEntry(*this, *mPlug, ColRect(kColSources).L, panel.T, x, y);
}

void SliderSetPane::OnMsgFromDelegate(int msgTag, int /*dataSize*/, const void* /*data*/)
{
  // A finished learn changes a badge from L to its number, which shows only after a redraw.
  if (msgTag == Zentaril::kMsgTagUserCCLearnt) SetDirty(false);
}

void SliderSetPane::OnTextEntryCompletion(const char* str, int valIdx)
{
  if (CompleteBadgeEntry(*mPlug, str, valIdx)) SetDirty(false);
}

void SliderSetPane::DrawScaleRow(IGraphics& g, const IRECT& r) const
{
  const PaneLook& look = Look();
  const double scale = Scale();
  g.DrawText(look.item, ScaleText(scale).c_str(), IRECT(r.L + 4.f, r.T, r.R, r.B), &mBlend);
  const float cx = r.R - 12.5f;
  const float cy = r.MH();
  const float a = DialAngle(scale);
  g.DrawCircle(look.gold, cx, cy, kDialRadius, &mBlend, 1.5f);
  g.DrawLine(look.gold, cx, cy, cx + kPointerLength * std::cos(a), cy + kPointerLength * std::sin(a), &mBlend, 2.f);
}

void SliderSetPane::Draw(IGraphics& g)
{
  const IBlend* blend = &mBlend;
  const IRECT panel = PanelRect();
  DrawPanel(g, mRECT, panel, AccentColor(), Title(), blend);

  DrawHeader(g, ColRect(kColMode).L, panel.T, "Mode", blend);
  DrawScaleRow(g, ScaleRowRect());

  // With route -1 this yields the substitute route, so the columns can still be drawn.
  const ModRoute route = ReadRoute(*mPlug, mRoute);
  IColor learnFill = AccentColor();
  learnFill.A = 191;
  DrawSourcesColumn(g, *mPlug, ColRect(kColSources).L, panel.T, route.sourceMask, learnFill, blend);
  DrawModsColumn(g, ColRect(kColMods).L, panel.T, route.law, blend);
}
