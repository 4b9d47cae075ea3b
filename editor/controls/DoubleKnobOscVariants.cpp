/*
 * These knobs of an oscillator page extend the double knob with behaviour that depends on the
 * oscillator's mode. At every draw the sine knob takes its label from the wave-mode parameter and
 * the cosine knob takes its badge from two live flags, so a mode changed elsewhere shows at the
 * next redraw. The A/B knob asks for the wave mode while it is dragged. Right clicks hand a route
 * number to the pane opener, while menu selections write to the plug-in, whose pointer may be
 * null.
 */
#include "editor/controls/DoubleKnobOscVariants.h"

#include "core/Zentaril.h"
#include "editor/style/ZentarilColors.h"
#include "engine/WaveModes.h"
#include "presets/ZentarilParamIds.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kNumCosineModes = 4;
// Routes are numbered in blocks of six per oscillator. For oscillator 2 the block starts at 12, so
// its sine route is 13 and its cosine route 14.
constexpr int kSineRouteOffset = 1;
constexpr int kCosineRouteOffset = 2;

bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscBlocks; }

// The wave mode of an oscillator as the plug-in holds it; -1 without one.
int WaveModeOf(const Zentaril* plug, int osc)
{
  // The index is checked before OscParam turns it into a parameter number.
  if (!plug || !ValidOsc(osc)) return -1;
  return static_cast<int>(plug->ParamValue(OscParam(osc, kOscWaveMode)));
}
} // namespace

SineDoubleKnob::SineDoubleKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                               float startAngle, float endAngle, float anchorAngle, int secondParamIdx, int modRoute,
                               bool clampDyn, int osc, Zentaril* plug, RoutePaneOpener openPane)
  : DoubleKnob(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle, secondParamIdx, modRoute, clampDyn),
    mOsc(osc), mPlug(plug), mOpenPane(std::move(openPane))
{
}

const char* SineDoubleKnob::WaveModeName(int waveMode)
{
  // Any value outside the named modes falls back to the sine entry, so the -1 of WaveModeOf cannot
  // index before the table.
  return kWaveModeNames[waveMode > kWaveModeSine && waveMode < kNumWaveModes ? waveMode : kWaveModeSine];
}

void SineDoubleKnob::CreateContextMenu(IPopupMenu& /*menu*/)
{
  // The popup menu is left unfilled because the pane takes its place.
  if (mOpenPane) mOpenPane(6 * mOsc + kSineRouteOffset);
  SetDirty(false);
}

void SineDoubleKnob::OnContextSelection(int itemSelected)
{
  // The item number is itself the mode value, so it must lie within the number of modes.
  if (!mPlug || !ValidOsc(mOsc) || itemSelected < 0 || itemSelected >= kNumWaveModes) return;
  const int index = OscParam(mOsc, kOscWaveMode);
  const iplug::IParam* param = mPlug->GetParam(index);
  if (!param) return;
  const double normalized = param->ToNormalized(static_cast<double>(itemSelected));
  // Both calls take the normalized value: the first sets the parameter, the second brings the
  // editor's controls into step.
  mPlug->SetParameterValue(index, normalized);
  mPlug->SendParameterValueFromDelegate(index, normalized, true);
  SetDirty(false);
}

void SineDoubleKnob::Draw(IGraphics& g)
{
  if (mPlug)
  {
    // This runs ahead of the base draw, so a new name can appear in the same frame.
    const char* name = WaveModeName(WaveModeOf(mPlug, mOsc));
    if (mLabelStr != name) SetLabelStr(name);
  }
  DoubleKnob::Draw(g);
}

CosineDoubleKnob::CosineDoubleKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                   float startAngle, float endAngle, float anchorAngle, int secondParamIdx,
                                   int modRoute, bool clampDyn, int osc, Zentaril* plug, RoutePaneOpener openPane)
  : DoubleKnob(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle, secondParamIdx, modRoute, clampDyn),
    mOsc(osc), mPlug(plug), mOpenPane(std::move(openPane))
{
}

const char* CosineDoubleKnob::BadgeText(bool flip, bool modulated)
{
  if (flip) return modulated ? "m-" : "-";
  return modulated ? "m+" : "";
}

void CosineDoubleKnob::CreateContextMenu(IPopupMenu& /*menu*/)
{
  if (mOpenPane) mOpenPane(6 * mOsc + kCosineRouteOffset);
  SetDirty(false);
}

void CosineDoubleKnob::OnContextSelection(int itemSelected)
{
  if (!mPlug || itemSelected < 0 || itemSelected >= kNumCosineModes) return;
  // Item 2 is binary 10, which gives flip off and modulated on.
  mPlug->SetCosineMode(mOsc, (itemSelected & 1) != 0, ((itemSelected >> 1) & 1) != 0);
  SetDirty(false);
}

void CosineDoubleKnob::Draw(IGraphics& g)
{
  // The knob is drawn first so that the badge lies on top of it.
  DoubleKnob::Draw(g);
  if (!mPlug || !ValidOsc(mOsc)) return;
  const bool flip = mPlug->Live().cosineFlip[mOsc] != 0;
  const bool modulated = mPlug->Live().cosineMod[mOsc] != 0;
  const char* badge = BadgeText(flip, modulated);
  if (!*badge) return;
  // A boxed tag in a size that reads at a glance: "m-" and "m+" differ by one sign.
  static const IText kBadgeText(12.f, COLOR_WHITE, "Roboto-Bold", EAlign::Center, EVAlign::Middle);
  static const IColor kBadgeFill(230, 24, 24, 28);
  const IRECT box = BadgeRect(badge);
  g.FillRoundRect(kBadgeFill, box, 3.f, &mBlend);
  g.DrawRoundRect(ZentarilColors::kClrDyn, box, 3.f, &mBlend, 1.f);
  g.DrawText(kBadgeText, badge, box, &mBlend);
}

IRECT CosineDoubleKnob::BadgeRect(const char* badge) const
{
  // Two characters get the wide box, and one, none or null the narrow one. With the right edge at
  // 100, "m+" spans 74 to 100 and "-" spans 84 to 100.
  const float width = badge && badge[0] && badge[1] ? 26.f : 16.f;
  const IRECT& w = mWidgetBounds;
  return IRECT(w.R - width, w.T, w.R, w.T + 16.f);
}

MixABDoubleKnob::MixABDoubleKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 float startAngle, float endAngle, float anchorAngle, int secondParamIdx, int modRoute,
                                 bool clampDyn, RightClickAction rightClickAction, int osc, Zentaril* plug)
  : DoubleKnob(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle, secondParamIdx, modRoute, clampDyn,
               std::move(rightClickAction)),
    mOsc(osc), mPlug(plug)
{
}

void MixABDoubleKnob::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  DoubleKnob::OnMouseDrag(x, y, dX, dY, mod);
  // A morph mixes only up to an even share of A and B.
  if (WaveModeOf(mPlug, mOsc) == kWaveModeMorph && GetValue(0) > 0.5)
  {
    // The base drag has already stored its value, so 0.7 is pulled back to 0.5 here and marked
    // dirty again to pass the corrected value on.
    SetValue(0.5, 0);
    SetDirty(true, 0);
  }
}
