/*
 * Connects the editor's navigation buttons and title link to the frame and the plug-in. A button
 * fills its menu once, in its constructor; a later choice comes back through the menu's function,
 * which compares the item's text with known names. Items and actions are thus tied by wording
 * alone, so a label changed in the fill must change in the comparison too. Clicks and drawing both
 * ask the frame for its current page.
 */
#include "editor/layout/EditorFrameControls.h"

#include <cstring>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "presets/PresetClipboards.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kFirstLfoCapableOsc = 3;

// A parameter that does not exist reads as off; 0.5 splits the stored 0 and 1.
bool ParamOn(const Zentaril& plug, int index)
{
  const iplug::IParam* param = plug.GetParam(index);
  return param && param->Value() >= 0.5;
}

void ApplyOscItem(EditorFrame& frame, int osc, const char* item)
{
  Zentaril& plug = frame.Plug();
  // The four kind items, Off included, come through here, so choosing one also clears the
  // oscillator's strip mute.
  const auto setMode = [&](bool on, bool isLfo, bool fixed) {
    plug.SetOscStripMute(osc, false);
    frame.SetOscMode(osc, on, isLfo, fixed);
  };
  if (std::strcmp(item, "Osc") == 0)
    setMode(true, false, false);
  else if (std::strcmp(item, "Fix") == 0)
    setMode(true, false, true);
  else if (std::strcmp(item, "LFO") == 0)
    setMode(true, true, false);
  else if (std::strcmp(item, "Off") == 0)
    // Turning an oscillator off keeps its kind.
    setMode(false, ParamOn(plug, OscParam(osc, kOscIsLFO)), ParamOn(plug, OscParam(osc, kOscFixed)));
  else if (std::strcmp(item, "Copy Osc") == 0)
    CopyOscToClipboard(plug.Slots(), osc);
  else if (std::strcmp(item, "Paste Osc") == 0)
    PasteOscFromClipboard(plug.Slots(), osc);
}

void ApplyMasterItem(EditorFrame& frame, const char* item)
{
  Zentaril& plug = frame.Plug();
  if (std::strcmp(item, "Copy ADSR + Curves") == 0)
    CopyMasterToClipboard(plug.Slots());
  else if (std::strcmp(item, "Paste ADSR + Curves") == 0)
    PasteMasterFromClipboard(plug.Slots());
}
} // namespace

void FillNavContextMenu(IPopupMenu& menu, int index)
{
  if (index < 0) return;
  if (index > 5)
  {
    menu.AddItem("Copy ADSR + Curves");
    menu.AddItem("Paste ADSR + Curves");
    return;
  }
  menu.AddItem("Osc");
  menu.AddItem("Fix");
  if (index >= kFirstLfoCapableOsc) menu.AddItem("LFO");
  menu.AddItem("Off");
  menu.AddSeparator();
  menu.AddItem("Copy Osc");
  menu.AddItem("Paste Osc");
}

void ApplyNavContextSelection(IPopupMenu* menu, int index, EditorFrame* frame)
{
  if (!menu || !frame || index < 0) return;
  const IPopupMenu::Item* chosen = menu->GetChosenItem();
  if (!chosen) return;
  if (index > 5)
    ApplyMasterItem(*frame, chosen->GetText());
  else
    ApplyOscItem(*frame, index, chosen->GetText());
}

PageNavButton::PageNavButton(const IRECT& bounds, const char* label, const char* page, EditorFrame* frame,
                             const IVStyle& style, int index, bool toggle)
  : IVButtonControl(bounds, EmptyClickActionFunc, label, style), mPage(page), mFrame(frame), mIndex(index),
    mToggle(toggle), mMenu("", 0, false)
{
  if (mIndex < 0) return;
  FillNavContextMenu(mMenu, mIndex);
  // The menu is a member of the button, so the captured `this` lasts as long as the menu can call
  // back.
  mMenu.SetFunction([this](IPopupMenu* menu) { ApplyNavContextSelection(menu, mIndex, mFrame); });
}

void PageNavButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  IGraphics* g = GetUI();
  if (!g) return;
  if (mod.R && mIndex >= 0)
  {
    // The choice arrives later through the menu's function; returning here keeps the same click
    // from also changing the page.
    g->CreatePopupMenu(*this, mMenu, x, y);
    return;
  }
  const char* current = mFrame ? mFrame->CurrentPage() : nullptr;
  // With the toggle set and page "A" shown, a click on the "A" button targets the main page; from
  // another page, or with no current page, it targets "A".
  const char* target = mToggle && current && SamePage(current, mPage) ? kPageMain : mPage;
  ShowPageGroup(g, target, mFrame);
}

void PageNavButton::Draw(IGraphics& g)
{
  const char* current = mFrame ? mFrame->CurrentPage() : nullptr;
  const bool active = current && SamePage(current, mPage);
  // The value is taken from the page at each draw, before the base class paints from it, so a
  // click leaves no stale pressed look. The accent comes last to lie on top.
  SetValue(active ? 1.0 : 0.0);
  IVButtonControl::Draw(g);
  if (active) DrawActivePageAccent(g, mRECT);
}

TitleLinkControl::TitleLinkControl(const IRECT& bounds, const char* str, const IText& text, std::string url)
  : ITextControl(bounds, str, text, COLOR_TRANSPARENT, false), mURL(std::move(url))
{
  // Text controls ignore the mouse by default; without this the handlers below would not be
  // called.
  mIgnoreMouse = false;
}

void TitleLinkControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* g = GetUI())
  {
    g->OpenURL(mURL.c_str(), nullptr, nullptr, nullptr);
    // The opened browser may take the focus and the mouse-up with it, so the capture is given back
    // at once.
    g->ReleaseMouseCapture();
  }
}

void TitleLinkControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (IGraphics* g = GetUI()) g->SetMouseCursor(ECursor::HAND);
  ITextControl::OnMouseOver(x, y, mod);
}

void TitleLinkControl::OnMouseOut()
{
  if (IGraphics* g = GetUI()) g->SetMouseCursor(ECursor::ARROW);
  ITextControl::OnMouseOut();
}
