/*
 * Shows and edits one modulation route in a panel centred in the control's bounds. Open sets the
 * route number, and from it follow the title, the panel width and whether a mode column exists.
 * Drawing and mouse handling take their positions from the same PanelRect and ColumnLeft, so a
 * press lands on what was drawn. Edits go to the plug-in, and Draw reads them back from there.
 */
#include "editor/controls/RoutePane.h"

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/style/ZentarilColors.h"

using namespace iplug::igraphics;
using namespace routepane;

namespace
{
constexpr int kRoutesPerOsc = 6;
constexpr int kOscRoutes = kNumOscs * kRoutesPerOsc; // 0..35
constexpr int kSineTarget = 1;
constexpr int kCosineTarget = 2;
constexpr const char* kTargetNames[kRoutesPerOsc] = {"Phase", "Sine", "Cosine", "CosPhase", "A/B", "AB/C"};
// Indexed by flip + 2 * mod, the number that ModeRowSelected builds and PressMode takes apart; all
// three must keep the same order.
constexpr const char* kCosineModeLabels[kNumModeRows] = {"+", "\u2212", "m+", "m-"};

constexpr float kHalfWidthThreeColumns = 253.f;
constexpr float kHalfWidthTwoColumns = 171.f;
constexpr float kHalfHeight = 250.f;
} // namespace

KnobSetPane::KnobSetPane(const IRECT& bounds, Zentaril& plug) : IControl(bounds), mPlug(&plug) { Hide(true); }

void KnobSetPane::Open(int route, const IRECT& /*anchor*/)
{
  mRoute = route;
  // Ends a learn still pending, so that it does not carry over to the newly opened route.
  mPlug->CancelUserCCLearn();
  Hide(false);
  SetDirty(false);
}

bool KnobSetPane::HasModeColumn() const
{
  // The range test has to come first: route 37 leaves remainder 1 and would otherwise pass for a
  // sine route. Within the range, route 8 is oscillator index 1 with target 2, a cosine route, so
  // it has the column.
  if (mRoute < 0 || mRoute >= kOscRoutes) return false;
  const int target = mRoute % kRoutesPerOsc;
  return target == kSineTarget || target == kCosineTarget;
}

bool KnobSetPane::IsSineRoute() const { return HasModeColumn() && mRoute % kRoutesPerOsc == kSineTarget; }

IRECT KnobSetPane::PanelRect() const
{
  const float h = HasModeColumn() ? kHalfWidthThreeColumns : kHalfWidthTwoColumns;
  const float cx = mRECT.MW();
  const float cy = mRECT.MH();
  return {cx - h, cy - kHalfHeight, cx + h, cy + kHalfHeight};
}

float KnobSetPane::ColumnLeft(EColKind kind) const
{
  const int first = HasModeColumn() ? 0 : 1; // the kind shown in column 0
  // A hidden mode column has no position and yields -1. Without it, the other kinds move one
  // column to the left.
  if (kind < first) return -1.f;
  return routepane::ColumnLeft(PanelRect(), kind - first);
}

std::string KnobSetPane::TargetName() const
{
  // Route 8 reads "Osc2  Cosine": 8 / 6 is 1, shown counting from one, and the remainder 2 picks
  // the name.
  if (mRoute >= 0 && mRoute < kOscRoutes)
    return "Osc" + std::to_string(mRoute / kRoutesPerOsc + 1) + "  " + kTargetNames[mRoute % kRoutesPerOsc];
  switch (mRoute)
  {
    case 36: return "AM Dyn";
    case 37: return "FM Dyn";
    case 38: return "Speed Dyn";
    case 39: return "Time Dyn";
    case ZentarilLiveState::kResoFbDynRoute: return "FB Dyn";
    default: return "Modulation";
  }
}

const char* KnobSetPane::ModeLabel(int row) const
{
  if (!HasModeColumn() || row < 0 || row >= kNumModeRows) return "";
  if (!IsSineRoute()) return kCosineModeLabels[row];
  const char* name = mPlug->GetParam(OscParam(mRoute / kRoutesPerOsc, kOscWaveMode))->GetDisplayText(row);
  return name ? name : "";
}

// Meaningful only when HasModeColumn is true, as other routes have no oscillator mode to look up;
// Draw checks that first.
int KnobSetPane::ModeRowSelected() const
{
  const int osc = mRoute / kRoutesPerOsc;
  if (IsSineRoute()) return static_cast<int>(mPlug->GetParam(OscParam(osc, kOscWaveMode))->Value());
  // Flip and mod both set give row 3, "m-".
  return mPlug->Live().cosineFlip[osc] + 2 * mPlug->Live().cosineMod[osc];
}

void KnobSetPane::PressMode(int row)
{
  const int osc = mRoute / kRoutesPerOsc;
  if (!IsSineRoute())
  {
    // Bit 0 of the row is the flip and bit 1 the mod: row 2 means no flip with mod on.
    mPlug->SetCosineMode(osc, (row & 1) != 0, (row >> 1) != 0);
    return;
  }
  // A user edit: the host is told, then the editor's controls follow.
  const int index = OscParam(osc, kOscWaveMode);
  // The row is the parameter's plain value, while the calls below take it normalized.
  const double normalized = mPlug->GetParam(index)->ToNormalized(row);
  mPlug->SetParameterValue(index, normalized);
  mPlug->SendParameterValueFromDelegate(index, normalized, true);
}

void KnobSetPane::OnMouseDown(float x, float y, const IMouseMod& /*mod*/)
{
  const IRECT panel = PanelRect();
  // A press outside the panel or on its close box dismisses the pane and reaches none of the
  // columns.
  if (!panel.Contains(x, y) || CloseRect(panel).Contains(x, y))
  {
    mPlug->CancelUserCCLearn();
    Hide(true);
    SetDirty(false);
    return;
  }
  if (HasModeColumn())
  {
    // A negative row means the press missed the mode column and is passed on to the other two.
    const int row = RowAt(ColumnLeft(kColMode), panel.T, kNumModeRows, x, y);
    if (row >= 0)
    {
      PressMode(row);
      SetDirty(false);
      return;
    }
  }
  // The mods column is tried only when the sources column did not take the press.
  if (PressSources(*mPlug, mRoute, ColumnLeft(kColSources), panel.T, x, y) ||
      PressMods(*mPlug, mRoute, ColumnLeft(kColMods), panel.T, x, y))
    SetDirty(false);
}

void KnobSetPane::OnMouseDblClick(float x, float y, const IMouseMod& /*mod*/)
{
  const IRECT panel = PanelRect();
  // The entry is opened on this control, so the typed text comes back through
  // OnTextEntryCompletion.
  if (panel.Contains(x, y)) OpenBadgeEntry(*this, *mPlug, ColumnLeft(kColSources), panel.T, x, y);
}

void KnobSetPane::OnMsgFromDelegate(int msgTag, int /*dataSize*/, const void* /*data*/)
{
  // A finished learn changes what the pane shows without a press on it, so it needs its own
  // redraw.
  if (msgTag == Zentaril::kMsgTagUserCCLearnt) SetDirty(false);
}

void KnobSetPane::OnTextEntryCompletion(const char* str, int valIdx)
{
  if (CompleteBadgeEntry(*mPlug, str, valIdx)) SetDirty(false);
}

void KnobSetPane::Draw(IGraphics& g)
{
  const IBlend* blend = &mBlend;
  const IRECT panel = PanelRect();
  DrawPanel(g, mRECT, panel, ZentarilColors::kClrDyn, TargetName(), blend);

  if (HasModeColumn())
  {
    const float x0 = ColumnLeft(kColMode);
    DrawHeader(g, x0, panel.T, "Mode", blend);
    const int selected = ModeRowSelected();
    for (int row = 0; row < kNumModeRows; ++row)
      DrawItem(g, RowRect(x0, panel.T, row), ModeLabel(row), row == selected, true, blend);
  }
  const ModRoute route = ReadRoute(*mPlug, mRoute);
  // A copy, because its alpha is lowered to 191 of 255, about three quarters, while the shared
  // colour must stay as it is.
  IColor learnFill = ZentarilColors::kClrDyn;
  learnFill.A = 191;
  DrawSourcesColumn(g, *mPlug, ColumnLeft(kColSources), panel.T, route.sourceMask, learnFill, blend);
  DrawModsColumn(g, ColumnLeft(kColMods), panel.T, route.law, blend);
}
