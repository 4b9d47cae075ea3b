/*
 * A right click flips the mix parameter instead of opening the base knob's value entry.
 * CreateContextMenu does the toggling, OnMouseDown swallows the same click, and Draw reads the
 * state back through IsFlipped to add the sign.
 */
#include "editor/controls/FlipKnob.h"

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

MixFlipKnob::MixFlipKnob(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style, float startAngle,
                         float endAngle, float anchorAngle, Zentaril* plug)
  : HouseSmall(bounds, paramIdx, label, style, startAngle, endAngle, anchorAngle), mPlug(plug)
{
}

bool MixFlipKnob::IsFlipped() const { return mPlug && mPlug->ParamValue(kSpdMixFlip) >= 0.5; }

void MixFlipKnob::CreateContextMenu(IPopupMenu& /*menu*/)
{
  // The menu stays empty: the right click is the toggle.
  const iplug::IParam* flip = mPlug ? mPlug->GetParam(kSpdMixFlip) : nullptr;
  if (!flip) return;
  // The threshold matches IsFlipped, so a stored 0.7 counts as on and toggles to 0.
  const double normalized = flip->ToNormalized(flip->Value() >= 0.5 ? 0.0 : 1.0);
  mPlug->SetParameterValue(kSpdMixFlip, normalized);
  mPlug->SendParameterValueFromDelegate(kSpdMixFlip, normalized, true);
  SetDirty(false);
}

void MixFlipKnob::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // The right click already toggled the flip; it asks for no value.
  if (mod.R && mPlug) return;
  // Without a plug-in there is nothing to flip, so a right click falls through to the base knob's
  // own handling.
  HouseSmall::OnMouseDown(x, y, mod);
}

void MixFlipKnob::Draw(IGraphics& g)
{
  HouseSmall::Draw(g);
  if (!IsFlipped()) return;
  static const IText kSignText(14.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  const IRECT& w = mWidgetBounds;
  g.DrawText(kSignText, "-", IRECT(w.R - 12.f, w.T, w.R, w.T + 12.f), &mBlend);
}
