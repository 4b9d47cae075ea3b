/*
 * Draws the controls for browsing an oscillator's waves and turns clicks into calls on the
 * WaveBrowser. Indices, names and the page are asked for again at each draw and click, so the
 * controls cannot drift from the browser's state. The two menus work in two steps: a press fills
 * and opens the menu, and OnPopupMenuSelection later passes the chosen position on. Each
 * constructor that takes the plug-in forwards to one that takes its browser, which must stay alive
 * as long as the control.
 */
#include "editor/controls/WaveBrowserControls.h"

#include <algorithm>
#include <cstdio>

#include "core/Zentaril.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
// A null plug-in gives a null browser, which the controls check for before each use.
WaveBrowser* BrowserOf(Zentaril* plug) { return plug ? &plug->Waves() : nullptr; }

// A menu-like box: translucent fill and a 1-pixel outline.
void DrawBox(IGraphics& g, const IRECT& r, const IColor& fill, const IColor& outline)
{
  g.FillRect(fill, r);
  g.DrawRect(outline, r, nullptr, 1.f);
}

// Opens `menu` for `control` over its rectangle with `current` checked.
void OpenMenu(IControl& control, IPopupMenu& menu, int current)
{
  menu.CheckItemAlone(current);
  menu.SetChosenItemIdx(current);
  // A control that is not attached to a graphics context opens nothing. The choice arrives later
  // in the control's OnPopupMenuSelection.
  if (IGraphics* ui = control.GetUI()) ui->CreatePopupMenu(control, menu, control.GetRECT());
}

// -1 stands both for a missing menu and for no choice, so callers need a single test for n >= 0.
int ChosenItem(const IPopupMenu* menu) { return menu ? menu->GetChosenItemIdx() : -1; }

// At most `bytes` bytes, never ending inside a multi-byte character.
std::string CutToBytes(const std::string& s, size_t bytes)
{
  if (s.size() <= bytes) return s;
  // s[n] is the first byte to be dropped. While it is a UTF-8 continuation byte, the cut would
  // split a character, so it moves left. With nine ASCII letters, a two-byte character and a limit
  // of 10, s[10] is a continuation byte and nine bytes remain.
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}
} // namespace

// ---- WaveLoadButton ---------------------------------------------------------------

WaveLoadButton::WaveLoadButton(const IRECT& bounds, int osc, Zentaril* plug, const IVStyle& style)
  : WaveLoadButton(bounds, osc, BrowserOf(plug), style)
{
}

WaveLoadButton::WaveLoadButton(const IRECT& bounds, int osc, WaveBrowser* plug, const IVStyle& style)
  : IVButtonControl(bounds, nullptr, "Load", style), mOsc(osc), mPlug(plug)
{
  // Set here rather than passed to the base class because the action needs this object's members.
  SetActionFunction([this](IControl*) {
    if (mPlug)
    {
      // Asks the browser at the time of the click, so the button also works as a toggle when
      // browsing was opened or closed elsewhere.
      if (mPlug->IsBrowsingWaves(mOsc))
        mPlug->ExitWaveBrowse(mOsc);
      else
        mPlug->EnterWaveBrowse(mOsc);
    }
    SetValue(0.0);
    // Must stay false: true would run this action again from within itself.
    SetDirty(false);
  });
}

WaveLoadButton::~WaveLoadButton() = default;

void WaveLoadButton::Draw(IGraphics& g)
{
  // The base class paints first, so that the border lies on top of the button.
  IVButtonControl::Draw(g);
  if (mPlug && mPlug->IsBrowsingWaves(mOsc))
  {
    // Two 1-pixel outlines, inset by 1 and 2 pixels, make one thicker border while the browser is
    // open.
    g.DrawRect(ZentarilColors::kAccentBorder, mRECT.GetPadded(-1.f), nullptr, 1.f);
    g.DrawRect(ZentarilColors::kAccentBorder, mRECT.GetPadded(-2.f), nullptr, 1.f);
  }
}

// ---- WaveLoadTuneToggle -----------------------------------------------------------

WaveLoadTuneToggle::WaveLoadTuneToggle(const IRECT& bounds, int osc, Zentaril* plug)
  : WaveLoadTuneToggle(bounds, osc, BrowserOf(plug))
{
}

WaveLoadTuneToggle::WaveLoadTuneToggle(const IRECT& bounds, int osc, WaveBrowser* plug)
  : IControl(bounds), mOsc(osc), mPlug(plug)
{
}

WaveLoadTuneToggle::~WaveLoadTuneToggle() = default;

void WaveLoadTuneToggle::OnMouseDown(float, float, const IMouseMod&)
{
  if (!mPlug) return;
  // Flips the browser's own setting; the toggle keeps no copy of it.
  mPlug->SetWaveLoadTune(mOsc, !mPlug->WaveLoadTune(mOsc));
  SetDirty(false);
}

void WaveLoadTuneToggle::Draw(IGraphics& g)
{
  static const IColor kBg(123, 24, 24, 24);
  static const IColor kOn(123, 80, 140, 90);
  static const IColor kFg(123, 200, 175, 110);
  static const IText kTxt(11.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  // Without a browser the toggle reads "Avg".
  const bool tune = mPlug && mPlug->WaveLoadTune(mOsc);
  DrawBox(g, mRECT, tune ? kOn : kBg, kFg);
  g.DrawText(kTxt, tune ? "Tune" : "Avg", mRECT);
}

// ---- WaveTopMenu ------------------------------------------------------------------

WaveTopMenu::WaveTopMenu(const IRECT& bounds, int osc, Zentaril* plug) : WaveTopMenu(bounds, osc, BrowserOf(plug)) {}

WaveTopMenu::WaveTopMenu(const IRECT& bounds, int osc, WaveBrowser* plug) : IControl(bounds), mOsc(osc), mPlug(plug) {}

WaveTopMenu::~WaveTopMenu() = default;

void WaveTopMenu::OnMouseDown(float, float, const IMouseMod&)
{
  if (!mPlug) return;
  // The menu is a member and is filled anew on each press; without clearing, its items would pile
  // up.
  mMenu.Clear();
  // The order matters: the position in the menu is the index passed to SelectWaveTop, and Caption
  // likewise takes 1 as "Earth".
  mMenu.AddItem("Cosmic");
  mMenu.AddItem("Earth");
  OpenMenu(*this, mMenu, mPlug->CurrentWaveTopIndex(mOsc));
}

void WaveTopMenu::OnPopupMenuSelection(IPopupMenu* selectedMenu, int)
{
  const int n = ChosenItem(selectedMenu);
  // A menu closed without a choice leaves the category as it is.
  if (mPlug && n >= 0) mPlug->SelectWaveTop(mOsc, n);
}

std::string WaveTopMenu::Caption() const
{
  if (!mPlug) return {};
  // Any index other than 1 reads as "Cosmic".
  return mPlug->CurrentWaveTopIndex(mOsc) == 1 ? "Earth" : "Cosmic";
}

void WaveTopMenu::Draw(IGraphics& g)
{
  static const IColor kBg(123, 24, 24, 24);
  static const IColor kFg(123, 200, 175, 110);
  static const IText kText(12.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  DrawBox(g, mRECT, kBg, kFg);
  g.DrawText(kText, Caption().c_str(), mRECT);
}

// ---- WaveListMenu -----------------------------------------------------------------

WaveListMenu::WaveListMenu(const IRECT& bounds, int osc, bool isModList, Zentaril* plug)
  : WaveListMenu(bounds, osc, isModList, BrowserOf(plug))
{
}

WaveListMenu::WaveListMenu(const IRECT& bounds, int osc, bool isModList, WaveBrowser* plug)
  : IControl(bounds), mOsc(osc), mIsModList(isModList), mPlug(plug)
{
}

WaveListMenu::~WaveListMenu() = default;

void WaveListMenu::OnMouseDown(float, float, const IMouseMod&)
{
  if (!mPlug) return;
  const int n = mIsModList ? mPlug->WaveModCount(mOsc) : mPlug->WaveCount(mOsc);
  // An empty list opens no menu at all.
  if (n <= 0) return;
  mMenu.Clear();
  // Adds one item per list entry in list order, so a menu position can be used directly as a list
  // index. A separator or a skipped entry would shift the selection.
  for (int i = 0; i < n; ++i)
  {
    const std::string item = mIsModList ? mPlug->WaveModNameAt(mOsc, i) : mPlug->WaveNameAtFull(mOsc, i);
    mMenu.AddItem(item.c_str());
  }
  OpenMenu(*this, mMenu, mIsModList ? mPlug->CurrentWaveModIndex(mOsc) : mPlug->CurrentWaveIndex(mOsc));
}

void WaveListMenu::OnPopupMenuSelection(IPopupMenu* selectedMenu, int)
{
  const int n = ChosenItem(selectedMenu);
  if (!mPlug || n < 0) return;
  // The chosen position goes to the same list that filled the menu.
  if (mIsModList)
    mPlug->SelectWaveMod(mOsc, n);
  else
    mPlug->SelectWaveAt(mOsc, n);
}

std::string WaveListMenu::Caption() const
{
  if (!mPlug) return {};
  // Uses the same name calls as the menu, so the caption reads like the checked item.
  return mIsModList ? mPlug->WaveModNameAt(mOsc, mPlug->CurrentWaveModIndex(mOsc))
                    : mPlug->WaveNameAtFull(mOsc, mPlug->CurrentWaveIndex(mOsc));
}

void WaveListMenu::Draw(IGraphics& g)
{
  static const IColor kBg(123, 24, 24, 24);
  static const IColor kFg(123, 200, 175, 110);
  static const IText kText(11.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  DrawBox(g, mRECT, kBg, kFg);
  const std::string caption = Caption();
  if (!caption.empty()) g.DrawText(kText, caption.c_str(), mRECT);
}

// ---- WaveQuickButton --------------------------------------------------------------

WaveQuickButton::WaveQuickButton(const IRECT& bounds, int osc, int index, bool isModRow, Zentaril* plug)
  : WaveQuickButton(bounds, osc, index, isModRow, BrowserOf(plug))
{
}

WaveQuickButton::WaveQuickButton(const IRECT& bounds, int osc, int index, bool isModRow, WaveBrowser* plug)
  : IControl(bounds), mOsc(osc), mIndex(index), mIsModRow(isModRow), mPlug(plug)
{
}

WaveQuickButton::~WaveQuickButton() = default;

// In the modulator row a button stands for its own index. In the wave row the page is added: with
// 16 buttons to a page, button 3 on page 2 stands for 3 + 16 * 2 = 35.
int WaveQuickButton::Target() const
{
  if (mIsModRow || !mPlug) return mIndex;
  return mIndex + WaveBrowser::kQuickButtons * mPlug->WaveQuickPage(mOsc);
}

bool WaveQuickButton::IsCurrent() const
{
  if (!mPlug) return false;
  const int current = mIsModRow ? mPlug->CurrentWaveModIndex(mOsc) : mPlug->CurrentWaveIndex(mOsc);
  // Goes through Target, so a wave button is marked only while its page is the one shown.
  return Target() == current;
}

std::string WaveQuickButton::Label() const
{
  if (!mPlug) return {};
  const int target = Target();
  const std::string name = mIsModRow ? mPlug->WaveModNameAt(mOsc, mIndex) : mPlug->WaveNameAt(mOsc, target);
  // An entry without a name shows its position counted from 1, so target 35 reads "36".
  if (name.empty()) return std::to_string(target + 1);
  // The limit counts bytes, so names with multi-byte characters show fewer than ten characters.
  return CutToBytes(name, kMaxLabelBytes);
}

void WaveQuickButton::OnMouseDown(float, float, const IMouseMod&)
{
  if (!mPlug) return;
  if (mIsModRow)
    mPlug->SelectWaveMod(mOsc, mIndex);
  else
    mPlug->SelectWaveAt(mOsc, Target());
  SetDirty(false);
}

void WaveQuickButton::Draw(IGraphics& g)
{
  static const IColor kBg(123, 32, 32, 36);
  static const IColor kFg(123, 180, 180, 180);
  static const IText kText(9.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  DrawBox(g, mRECT, kBg, kFg);
  // Without a browser there is no label or mark to draw, just the box.
  if (!mPlug) return;
  if (IsCurrent()) g.DrawRect(ZentarilColors::kAccentBorder, mRECT.GetPadded(-1.f), nullptr, 1.f);
  // Ten characters may be wider than the button: the text shrinks to fit inside it.
  const std::string label = Label();
  IRECT measured;
  const float width = g.MeasureText(kText, label.c_str(), measured);
  // Leaves 2 pixels free on each side.
  const float room = mRECT.W() - 4.f;
  // Shrinks in proportion to the excess: a label 40 pixels wide in a room of 32 goes from size 9
  // to 7.2. Below 6 the size is held, so a very wide label can still overrun. The test for width >
  // 0 keeps an empty label from dividing by zero on a very narrow button.
  const float size = width > room && width > 0.f ? std::max(6.f, kText.mSize * room / width) : kText.mSize;
  // WithSize gives a resized copy, since kText is shared by all the quick buttons.
  g.DrawText(kText.WithSize(size), label.c_str(), mRECT);
}

// ---- WaveArrowButton --------------------------------------------------------------

WaveArrowButton::WaveArrowButton(const IRECT& bounds, int osc, int step, const char* label, Zentaril* plug,
                                 const IVStyle& style)
  : WaveArrowButton(bounds, osc, step, label, BrowserOf(plug), style)
{
}

// The action captures the browser, oscillator and step by value and resets the button through its
// caller argument, so the class needs no members of its own.
WaveArrowButton::WaveArrowButton(const IRECT& bounds, int osc, int step, const char* label, WaveBrowser* plug,
                                 const IVStyle& style)
  : IVButtonControl(
      bounds,
      [plug, osc, step](IControl* caller) {
        // A null browser skips the step, but the button is still reset below.
        if (plug) plug->StepWave(osc, step);
        caller->SetValue(0.0);
        caller->SetDirty(false);
      },
      label, style)
{
}

WaveArrowButton::~WaveArrowButton() = default;
