#pragma once
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetHost.h"

class Zentaril;
struct HouseStyles;

// The level a drop-down or quick button works on.
inline constexpr EBrowseLevel kBrowseLevelTop = EBrowseLevel::topFolder;
inline constexpr EBrowseLevel kBrowseLevelFolder = EBrowseLevel::folder;
inline constexpr EBrowseLevel kBrowseLevelPreset = EBrowseLevel::preset;

// Control tags of the preset browser on the main page.
inline constexpr int kCtrlTagLoadButton = 5;
inline constexpr int kCtrlTagBrowseTop = 6;
inline constexpr int kCtrlTagBrowseFolder = 7;
inline constexpr int kCtrlTagBrowsePreset = 8;
inline constexpr int kCtrlTagBrowsePrev = 9;
inline constexpr int kCtrlTagBrowseNext = 10;
inline constexpr int kCtrlTagFolderQuickFirst = 11;
inline constexpr int kCtrlTagPresetQuickFirst = 19;
inline constexpr int kBrowseQuickButtons = PresetBrowser::kQuickButtons;

// "Load": opens preset browsing, or closes it while it is open; a right-button press
// offers "Reveal Preset Location". Shows the double accent while browsing.
class LoadButton : public iplug::igraphics::IVButtonControl
{
public:
  LoadButton(const iplug::igraphics::IRECT& bounds, Zentaril* plug, const iplug::igraphics::IVStyle& style);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  iplug::igraphics::IPopupMenu& Menu() { return mMenu; }

private:
  Zentaril* mPlug = nullptr;
  iplug::igraphics::IPopupMenu mMenu{"", 0, false, {"Reveal Preset Location"}};
};

// The name of its level's selected entry; a press of any button lists the level's
// entries in a menu over the control, and a choice selects that entry.
class BrowseDropDown : public iplug::igraphics::IControl
{
public:
  BrowseDropDown(const iplug::igraphics::IRECT& bounds, EBrowseLevel level, Zentaril* plug);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  EBrowseLevel Level() const { return mLevel; }
  iplug::igraphics::IPopupMenu& Menu() { return mMenu; }

private:
  EBrowseLevel mLevel;
  Zentaril* mPlug = nullptr;
  iplug::igraphics::IPopupMenu mMenu{"", 0, false};
};

// One of the eight direct choices of a folder (level folder) or a preset (any other
// level) by its place in the list. Shows the double accent when its entry is selected.
class BrowseQuickButton : public iplug::igraphics::IVButtonControl
{
public:
  BrowseQuickButton(const iplug::igraphics::IRECT& bounds, EBrowseLevel level, int index, const char* label,
                    Zentaril* plug, const iplug::igraphics::IVStyle& style);

  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  bool Selected() const;

  EBrowseLevel mLevel;
  int mIndex = 0;
  Zentaril* mPlug = nullptr;
};

// "<" and ">": step through the presets, across folders.
class BrowseArrowButton : public iplug::igraphics::IVButtonControl
{
public:
  BrowseArrowButton(const iplug::igraphics::IRECT& bounds, int step, const char* label, Zentaril* plug,
                    const iplug::igraphics::IVStyle& style);
};

// The browser column of the main page in its build order: drop-down top folder (tag 6),
// quick buttons "A".."H" (11..18), drop-down folder (7), quick buttons "1".."8"
// (19..26), drop-down preset (8), then the arrows "<" (9) and ">" (10). All in group "M".
void AttachPresetBrowserColumn(iplug::igraphics::IGraphics& g, Zentaril* plug, const HouseStyles& styles);

// What the browser controls of the open editor should show now: page "M" with browsing
// on shows the drop-downs, the arrows and one quick button per entry (eight at most).
PresetBrowseControlsState PresetBrowseControlsFor(const Zentaril& plug);
// Shows and hides the browser controls of the open editor by their tags and redraws
// them and the "Load" button; nothing while the editor is closed.
void ApplyPresetBrowseControlsInEditor(const Zentaril& plug, const PresetBrowseControlsState& state);
// Both of the above.
void RefreshPresetBrowseControlsInEditor(const Zentaril& plug);
