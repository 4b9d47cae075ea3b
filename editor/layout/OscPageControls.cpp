/*
 * Provides the view buttons of an oscillator page and the title that opens its mode menu. Neither
 * holds its own copy of what it shows: when drawn, the button asks OscPageViews for the stored
 * view and the title reads the plug-in's parameters, so a redraw is enough to bring them up to
 * date. Presses go the other way, to OscPageViews::SetView or through the popup menu to the
 * function given at construction.
 */
#include "editor/layout/OscPageControls.h"

#include <cstdio>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/layout/OscPageViews.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
bool ParamOn(const Zentaril& plug, int index)
{
  // A missing parameter counts as off.
  const iplug::IParam* param = plug.GetParam(index);
  return param && param->Value() >= 0.5;
}
} // namespace

OscPageViewButton::OscPageViewButton(const IRECT& bounds, int osc, int view, const char* label, OscPageViews* views,
                                     const IVStyle& style)
  // No value text: it would take the lower half of the button away from the press.
  : IVButtonControl(
      bounds, [](IControl*) {}, label, style.WithShowValue(false), true, false, EVShape::Rectangle),
    mOsc(osc), mView(view), mViews(views)
{
}

void OscPageViewButton::OnMouseDown(float, float, const IMouseMod&)
{
  if (mViews) mViews->SetView(mOsc, mView);
}

void OscPageViewButton::Draw(IGraphics& g)
{
  const bool active = mViews && mViews->View(mOsc) == mView;
  // Set before the base class draws, so the button looks pressed by the stored view and not by the
  // last click.
  SetValue(active ? 1.0 : 0.0);
  IVButtonControl::Draw(g);
  if (active) DrawActivePageAccent(g, mRECT);
}

OscTitleToggle::OscTitleToggle(const IRECT& bounds, int osc, Zentaril* plug, const IText& text, bool canBeLfo,
                               MenuChoiceFunc onChoice)
  : ITextControl(bounds, "", text, COLOR_TRANSPARENT), mOsc(osc), mPlug(plug), mCanBeLfo(canBeLfo)
{
  SetIgnoreMouse(false);
  mMenu.SetFunction([this, onChoice = std::move(onChoice)](IPopupMenu* menu) {
    if (onChoice) onChoice(menu, mOsc);
  });
}

void OscTitleToggle::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int current = CurrentItem();
  // The tick is worked out anew at each press, since the mode can change while the menu is closed.
  mMenu.CheckItemAlone(current);
  mMenu.SetChosenItemIdx(current);
  if (IGraphics* g = GetUI()) g->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y));
}

int OscTitleToggle::CurrentItem() const
{
  // Items: "Osc", "Fix", "LFO" (oscillators that can be one), "Off".
  if (!mPlug) return -1;
  // Off wins over the other switches and is the last item: index 3 in a menu of four, 2 in a menu
  // of three.
  if (!ParamOn(*mPlug, OscParam(mOsc, kOscOn))) return mMenu.NItems() - 1;
  if (mCanBeLfo && ParamOn(*mPlug, OscParam(mOsc, kOscIsLFO))) return 2;
  return ParamOn(*mPlug, OscParam(mOsc, kOscFixed)) ? 1 : 0;
}

std::string OscTitleToggle::TitleFor(int osc, bool on, bool isLfo, bool fixed, bool canBeLfo)
{
  // Oscillators count from 0 in code and from 1 on screen, so osc 4 running as an LFO reads "LFO
  // 5".
  const int n = osc + 1;
  char text[32];
  if (!on)
    std::snprintf(text, sizeof text, "Osc %d Off \u25BE", n);
  else if (canBeLfo && isLfo)
    std::snprintf(text, sizeof text, "LFO %d \u25BE", n);
  else if (fixed)
    std::snprintf(text, sizeof text, "Osc %d Fix \u25BE", n);
  else
    std::snprintf(text, sizeof text, "Oscillator %d \u25BE", n);
  return text;
}

void OscTitleToggle::Draw(IGraphics& g)
{
  if (mPlug)
  {
    const bool on = ParamOn(*mPlug, OscParam(mOsc, kOscOn));
    const bool isLfo = ParamOn(*mPlug, OscParam(mOsc, kOscIsLFO));
    const bool fixed = ParamOn(*mPlug, OscParam(mOsc, kOscFixed));
    SetStr(TitleFor(mOsc, on, isLfo, fixed, mCanBeLfo).c_str());
  }
  ITextControl::Draw(g);
}
