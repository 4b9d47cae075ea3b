/*
 * Joins the plug-in's preset browse state to the buttons, menus and drop-downs that show and
 * change it. A press first changes the state behind PresetBrowse(), then calls
 * RefreshPresetBrowseControlsInEditor, which works out what should be visible and applies it to
 * the controls by tag. The controls hold no selection of their own: drawing reads the browse state
 * again, so a state change without the refresh leaves the old picture on screen. A new action here
 * has to keep that order.
 */
#include "editor/controls/PresetBrowserControls.h"

#include <algorithm>
#include <string>

#include "core/Zentaril.h"
#include "editor/controls/SlotButtons.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "framework/graphics/IGraphics.h"
#include "presets/PresetPaths.h"

using namespace iplug::igraphics;

namespace
{
constexpr const char* kLetters[kBrowseQuickButtons] = {"A", "B", "C", "D", "E", "F", "G", "H"};
constexpr const char* kDigits[kBrowseQuickButtons] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The button's value back to 0 after its action, so it never stays pressed.
void Release(IControl* button)
{
  button->SetValue(0.0);
  // False redraws without running the action function. Release is called from inside that action,
  // so running it here would start it again.
  button->SetDirty(false);
}

int SelectedIndex(const PresetBrowseState& state, EBrowseLevel level)
{
  switch (level)
  {
    case EBrowseLevel::topFolder: return state.topIndex;
    case EBrowseLevel::folder: return state.folderIndex;
    case EBrowseLevel::preset: return state.presetIndex;
  }
  // Reached only by a value outside the three levels; -1 matches no entry.
  return -1;
}

std::string NameAt(const PresetBrowser& browser, EBrowseLevel level, int i)
{
  switch (level)
  {
    case EBrowseLevel::topFolder: return browser.TopFolderNameAt(i);
    case EBrowseLevel::folder: return browser.FolderNameAt(i);
    case EBrowseLevel::preset: return browser.PresetNameAt(i);
  }
  // An empty name makes BrowseDropDown::Draw leave out its text.
  return {};
}

// Finds the control by tag and skips a tag that has no control.
void Show(IGraphics& ui, int tag, bool show)
{
  if (IControl* c = ui.GetControlWithTag(tag))
  {
    c->Hide(!show);
    // The redraw must not run the action: on a quick button that would select its entry just
    // because the button was shown or hidden.
    c->SetDirty(false);
  }
}
// Nothing to browse: say where presets come from instead of doing nothing.
std::string NoPresetsText()
{
  const std::string root = ZentarilPresetDir();
  return "The preset folder holds no presets yet:\n" + root +
         "\nSave a sound with \"Save\", or put DX7 banks (.syx)\n"
         "in a folder there: \"Load\" turns them into presets.";
}
} // namespace

// --- LoadButton ---

LoadButton::LoadButton(const IRECT& bounds, Zentaril* plug, const IVStyle& style)
  : IVButtonControl(bounds, nullptr, "Load", style, true, true, EVShape::Rectangle), mPlug(plug)
{
  SetActionFunction([this](IControl* caller) {
    if (mPlug)
    {
      if (mPlug->PresetBrowse().IsBrowsing())
        mPlug->PresetBrowse().ExitPresetBrowse();
      else
      {
        // Browsing can stay off after this call, so the state is asked again below; if it is still
        // off, the notice explains why nothing opened.
        mPlug->PresetBrowse().RevealLoadControls();
        if (!mPlug->PresetBrowse().IsBrowsing() && mPlug->Hooks().showNotice)
          mPlug->Hooks().showNotice("No presets yet", NoPresetsText());
      }
      // Needed on both paths, since opening and closing each change which controls are visible.
      RefreshPresetBrowseControlsInEditor(*mPlug);
    }
    // Outside the plug-in check, so the button comes up again even when there is no plug-in to act
    // on.
    Release(caller);
  });
  // Item 0 is the menu's single entry. The conditions are tested left to right, so the folder is
  // revealed only for that choice, and the notice appears only when revealing reports failure and
  // a notice hook is set.
  mMenu.SetFunction([this](IPopupMenu* menu) {
    if (menu && mPlug && menu->GetChosenItemIdx() == 0 && !mPlug->PresetFileStore().RevealPresetLocation() &&
        mPlug->Hooks().showNotice)
      mPlug->Hooks().showNotice("Program missing", "Showing the preset folder needs xdg-open (or a file manager "
                                                   "answering gdbus), and neither is installed.\n"
                                                   "Install the xdg-utils package and try again.");
  });
}

void LoadButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R)
  {
    // Returning before the base class keeps a right press from pushing the button and toggling
    // browsing.
    if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, x, y);
    return;
  }
  IVButtonControl::OnMouseDown(x, y, mod);
}

void LoadButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  // Drawn after the base class so that the accent lies on top of the button face.
  if (mPlug && mPlug->PresetBrowse().IsBrowsing()) DrawPresetSelectionAccent(g, mRECT);
}

// --- BrowseDropDown ---

BrowseDropDown::BrowseDropDown(const IRECT& bounds, EBrowseLevel level, Zentaril* plug)
  : IControl(bounds), mLevel(level), mPlug(plug)
{
  // Stays hidden until a refresh finds browsing on while page "M" is current.
  Hide(true);
}

void BrowseDropDown::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  if (!mPlug || !ui) return;
  const PresetBrowser& browser = mPlug->PresetBrowse();
  const int n = browser.CountAt(mLevel);
  // An empty level opens no menu.
  if (n <= 0) return;
  // The menu is kept between presses, so it is emptied and refilled from the current list. Items
  // are added in list order, which makes an item's index the entry's index; OnPopupMenuSelection
  // depends on that.
  mMenu.Clear();
  for (int i = 0; i < n; ++i) mMenu.AddItem(NameAt(browser, mLevel, i).c_str());
  // Checked, the selected entry shows as the current one and opens in view.
  const int selected = SelectedIndex(browser.State(), mLevel);
  mMenu.CheckItemAlone(selected);
  mMenu.SetChosenItemIdx(selected);
  ui->CreatePopupMenu(*this, mMenu, mRECT);
}

void BrowseDropDown::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // A null menu means it was dismissed without a choice.
  if (!menu || !mPlug) return;
  const int n = menu->GetChosenItemIdx();
  if (n < 0) return;
  PresetBrowser& browser = mPlug->PresetBrowse();
  // The item index goes straight to the browser: picking the third item of a folder drop-down
  // calls SelectFolder(2).
  switch (mLevel)
  {
    case EBrowseLevel::topFolder: browser.SelectTopFolder(n); break;
    case EBrowseLevel::folder: browser.SelectFolder(n); break;
    case EBrowseLevel::preset: browser.SelectPreset(n); break;
  }
  RefreshPresetBrowseControlsInEditor(*mPlug);
}

void BrowseDropDown::Draw(IGraphics& g)
{
  // Alpha comes first: 123 of 255 is a little under half opaque, so the page shows through the
  // box.
  static const IColor kBg(123, 24, 24, 24);
  static const IColor kFg(123, 200, 175, 110);
  static const IText kText(13.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  g.FillRect(kBg, mRECT, &mBlend);
  g.DrawRect(kFg, mRECT, &mBlend);
  // The empty box is still drawn without a plug-in; only the name needs one.
  if (!mPlug) return;
  const PresetBrowser& browser = mPlug->PresetBrowse();
  const std::string name = NameAt(browser, mLevel, SelectedIndex(browser.State(), mLevel));
  if (!name.empty()) g.DrawText(kText, name.c_str(), mRECT, &mBlend);
}

// --- BrowseQuickButton ---

BrowseQuickButton::BrowseQuickButton(const IRECT& bounds, EBrowseLevel level, int index, const char* label,
                                     Zentaril* plug, const IVStyle& style)
  : IVButtonControl(bounds, nullptr, label, style, true, true, EVShape::Rectangle), mLevel(level), mIndex(index),
    mPlug(plug)
{
  SetActionFunction([this](IControl* caller) {
    if (mPlug)
    {
      // The index is not compared with the list length here. ApplyPresetBrowseControlsInEditor
      // hides the buttons past the end of the list, which is what keeps a pressed index within it.
      if (mLevel == EBrowseLevel::folder)
        mPlug->PresetBrowse().SelectFolder(mIndex);
      else
        mPlug->PresetBrowse().SelectPreset(mIndex);
      RefreshPresetBrowseControlsInEditor(*mPlug);
    }
    Release(caller);
  });
}

bool BrowseQuickButton::Selected() const
{
  if (!mPlug) return false;
  const PresetBrowseState& state = mPlug->PresetBrowse().State();
  // Compares positions, not names, so the accent moves to another button as soon as the browse
  // state's index changes.
  return (mLevel == EBrowseLevel::folder ? state.folderIndex : state.presetIndex) == mIndex;
}

void BrowseQuickButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  if (Selected()) DrawPresetSelectionAccent(g, mRECT);
}

// --- BrowseArrowButton ---

BrowseArrowButton::BrowseArrowButton(const IRECT& bounds, int step, const char* label, Zentaril* plug,
                                     const IVStyle& style)
  : IVButtonControl(
      bounds,
      [plug, step](IControl* caller) {
        if (plug)
        {
          // Uses the plug and step captured by value, as the class has no fields for them. The
          // step is -1 for "<" and 1 for ">".
          plug->PresetBrowse().StepPreset(step);
          RefreshPresetBrowseControlsInEditor(*plug);
        }
        Release(caller);
      },
      label, style, true, true, EVShape::Rectangle)
{
}

// --- the column and its visibility ---

void AttachPresetBrowserColumn(IGraphics& g, Zentaril* plug, const HouseStyles& styles)
{
  constexpr float kWidth = 210.f;
  constexpr float kDx = -280.f;
  // 210 / 8 gives cells 26.25 wide.
  constexpr float kCell = kWidth / kBrowseQuickButtons;
  // With an offset of -280 and half the width being 105, the left edge is zgrid::cx - 385. It has
  // to use the same width and offset as the drop-down boxes, or the quick buttons would not line
  // up with them.
  const float left = zgrid::cx + kDx - kWidth / 2.f;
  const float rowY[5] = {27.f, 54.f, 77.f, 104.f, 127.f}; // below row 2
  const auto dropDown = [&](int row) { return zgrid::GridBox(kWidth, 21.f, kDx, zgrid::yr2 + rowY[row]); };
  // Only top and bottom come from the grid box; the sides come from the cell. Button 7 starts
  // 183.75 from the left edge and ends at 210. The half-unit inset on every side leaves a gap of 1
  // between neighbours.
  const auto quick = [&](int row, int i) {
    const IRECT line = zgrid::GridBox(kWidth, 21.f, kDx, zgrid::yr2 + rowY[row]);
    const float l = left + kCell * static_cast<float>(i);
    return IRECT(l, line.T, l + kCell, line.B).GetPadded(-0.5f);
  };

  g.AttachControl(new BrowseDropDown(dropDown(0), kBrowseLevelTop, plug), kCtrlTagBrowseTop, "M");
  // Eight buttons use up the tags 11 to 18, right below the first preset tag, 19. More buttons
  // would need the tag ranges moved apart, or two controls would share a tag.
  for (int i = 0; i < kBrowseQuickButtons; ++i)
    g.AttachControl(new BrowseQuickButton(quick(1, i), kBrowseLevelFolder, i, kLetters[i], plug, styles.kButtonStyle),
                    kCtrlTagFolderQuickFirst + i, "M");
  g.AttachControl(new BrowseDropDown(dropDown(2), kBrowseLevelFolder, plug), kCtrlTagBrowseFolder, "M");
  for (int i = 0; i < kBrowseQuickButtons; ++i)
    g.AttachControl(new BrowseQuickButton(quick(3, i), kBrowseLevelPreset, i, kDigits[i], plug, styles.kButtonStyle),
                    kCtrlTagPresetQuickFirst + i, "M");
  g.AttachControl(new BrowseDropDown(dropDown(4), kBrowseLevelPreset, plug), kCtrlTagBrowsePreset, "M");
  // Subtracting zgrid::cx turns the centre-relative offset into a fixed position: 148 for "<" and
  // 204 for ">", so the two 42-wide buttons are 14 apart.
  g.AttachControl(new BrowseArrowButton(zgrid::GridBox(42.f, 21.f, 36.f + 56.f * 2.f - zgrid::cx, zgrid::yr2), -1, "<",
                                        plug, styles.kButtonStyle),
                  kCtrlTagBrowsePrev, "M");
  g.AttachControl(new BrowseArrowButton(zgrid::GridBox(42.f, 21.f, 36.f + 56.f * 3.f - zgrid::cx, zgrid::yr2), 1, ">",
                                        plug, styles.kButtonStyle),
                  kCtrlTagBrowseNext, "M");
}

PresetBrowseControlsState PresetBrowseControlsFor(const Zentaril& plug)
{
  const PresetBrowseState& browse = plug.PresetBrowse().State();
  PresetBrowseControlsState state;
  state.browsing = browse.browsing;
  // Browsing can stay on while another page is current; the controls are then hidden but the
  // browsing flag is kept.
  state.shown = browse.browsing && plug.CurrentPageName() == "M";
  if (state.shown)
  {
    // Three folders give 3 buttons, forty give 8. The explicit size_t lets min compare the list
    // size with the int constant.
    state.folderButtons = static_cast<int>(std::min<size_t>(browse.folders.size(), kBrowseQuickButtons));
    state.presetButtons = static_cast<int>(std::min<size_t>(browse.presets.size(), kBrowseQuickButtons));
  }
  return state;
}

void ApplyPresetBrowseControlsInEditor(const Zentaril& plug, const PresetBrowseControlsState& state)
{
  IGraphics* ui = plug.GetUI();
  if (!ui) return;
  // Walks the tags from 6 to 10, so the three drop-downs and two arrows must keep consecutive tags
  // in that range.
  for (int tag = kCtrlTagBrowseTop; tag <= kCtrlTagBrowseNext; ++tag) Show(*ui, tag, state.shown);
  // Button i needs at least i + 1 entries: with 3 folders, buttons 0 to 2 show. Testing shown as
  // well hides them all on other pages, whatever the counts.
  for (int i = 0; i < kBrowseQuickButtons; ++i)
  {
    Show(*ui, kCtrlTagFolderQuickFirst + i, state.shown && i < state.folderButtons);
    Show(*ui, kCtrlTagPresetQuickFirst + i, state.shown && i < state.presetButtons);
  }
  // "Load" is never hidden here, only redrawn, so that its accent follows the browsing state.
  if (IControl* load = ui->GetControlWithTag(kCtrlTagLoadButton)) load->SetDirty(false);
}

void RefreshPresetBrowseControlsInEditor(const Zentaril& plug)
{
  ApplyPresetBrowseControlsInEditor(plug, PresetBrowseControlsFor(plug));
}
