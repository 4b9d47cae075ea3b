#include "editor/layout/MainPage.h"

#include "core/Zentaril.h"
#include "presets/PresetPaths.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/DoubleKnob.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/PresetBrowserControls.h"
#include "editor/controls/SlotButtons.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"

using namespace iplug::igraphics;
using ZentarilColors::Tinted;

namespace
{
constexpr float kButtonW = 42.f;
constexpr float kButtonH = 21.f;
constexpr float kLargeKnobSide = 98.f;
constexpr float kOctaveKnobSide = 70.f;

// Sweep of every knob on the page; the anchor decides where each arc starts.
constexpr float kSweepStart = -135.f;
constexpr float kSweepEnd = 135.f;
constexpr float kAnchorTop = 0.f;

struct DoubleKnobLayout
{
  const char* label;
  int param;
  int dynParam;
  float anchor;
  bool clampDyn;
  const IColor* tint;
};

// Speed runs from -48 up to 0, so its arc grows from the clockwise end; the Time
// Dyn arc may leave the sweep.
const DoubleKnobLayout kDoubleKnobs[mainpage::kNumDoubleKnobs] = {
  {"AM", kAMMaster, kAMDyn, kSweepStart, true, &ZentarilColors::kClrAM},
  {"FM", kFMMaster, kFMDyn, kSweepStart, true, &ZentarilColors::kClrFM},
  {"Speed", kSpeed, kSpeedDyn, kSweepEnd, true, &ZentarilColors::kClrSpeed},
  {"Time", kTime, kTimeDyn, kAnchorTop, false, &ZentarilColors::kClrTime},
};

template <class T>
T* Add(IGraphics& g, T* control, int tag = kNoTag)
{
  g.AttachControl(control, tag, mainpage::kGroup);
  return control;
}

// Where a saved preset lies, as the browser's folders name it when it is in the tree.
std::string SavedPresetPlace(const std::string& path)
{
  const std::string root = ZentarilPresetDir();
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

// Asks for a file and saves the preset; the button never stays pressed, whether the
// dialog was answered or cancelled. A save names what it wrote; a file that could not
// be written is said so.
void SavePresetAndRelease(Zentaril& plug, IControl* button)
{
  PresetFiles& files = plug.PresetFileStore();
  const FileSaveResult result = files.PromptSavePreset();
  if (result == FileSaveResult::saved && plug.Hooks().showInfo)
  {
    const std::string& path = files.CurrentPresetPath();
    // Appended piece by piece: gcc 12 warns falsely on a literal plus a temporary.
    std::string text = "\"";
    text += ZentarilPresetName(path);
    text += "\"\n";
    text += SavedPresetPlace(path);
    plug.Hooks().showInfo("Preset saved", text);
  }
  if (result == FileSaveResult::writeFailed && plug.Hooks().showNotice)
    plug.Hooks().showNotice("Preset not saved", "The preset file could not be written there.\n"
                                                "Choose a folder you may write to.");
  button->SetValue(0.0);
  button->SetDirty(false);
}

void InstallPresetHooks(Zentaril& plug)
{
  plug.Hooks().redrawSlotButtons = [&plug] { RedrawSlotButtonsInEditor(plug); };
  plug.Hooks().applyPresetBrowseControls = [&plug](const PresetBrowseControlsState& state) {
    ApplyPresetBrowseControlsInEditor(plug, state);
  };
}
} // namespace

namespace mainpage
{
IRECT TopRowButton(int j)
{
  return zgrid::GridBox(kButtonW, kButtonH, 36.f + 56.f * static_cast<float>(j) - zgrid::cx, zgrid::yr2);
}

IRECT SlotButtonRect(int slot)
{
  return zgrid::GridBox(kButtonW, kButtonH, zgrid::ColumnOffset(slot, 1.f, 56.f), zgrid::yr2 + 21.f);
}

IRECT LargeKnobRect(int n)
{
  return zgrid::GridBox(kLargeKnobSide, kLargeKnobSide, zgrid::ColumnOffset(n, 2.f, 140.f), zgrid::yr7);
}

IRECT OctaveKnobRect() { return zgrid::GridBox(kOctaveKnobSide, kOctaveKnobSide, 224.f, zgrid::yr2 + 21.f); }

IRECT RootMenuRect() { return zgrid::GridBox(56.f, 42.f, 0.f, zgrid::yr4); }
} // namespace mainpage

void AttachMainPage(IGraphics& g, Zentaril& plug, const HouseStyles& styles, RoutePaneOpener openRoutePane)
{
  using namespace mainpage;
  Zentaril* p = &plug;

  Add(g, new IVButtonControl(
           TopRowButton(0), [p](IControl* caller) { SavePresetAndRelease(*p, caller); }, "Save", styles.kButtonStyle,
           true, true, EVShape::Rectangle));
  Add(g, new LoadButton(TopRowButton(1), p, styles.kButtonStyle), kCtrlTagLoadButton);
  static constexpr const char* kSlotLabels[Zentaril::kNumSlots] = {"A", "B", "C"};
  for (int s = 0; s < Zentaril::kNumSlots; ++s)
    Add(g, new SlotButton(SlotButtonRect(s), kSlotLabels[s], s, p, styles.kButtonStyle), kCtrlTagSlotFirst + s);

  Add(g, new HouseSmall(OctaveKnobRect(), kOctave, "Octave", Tinted(styles.kHouseStyle, ZentarilColors::kClrFM),
                        kSweepStart, kSweepEnd, kAnchorTop));

  AttachPresetBrowserColumn(g, p, styles);

  Add(g, new IVMenuButtonControl(RootMenuRect(), kRootNote, "Root", styles.kMenuStyle), kRootTag);

  Add(g, new HouseSmall(LargeKnobRect(0), kDyn, "Dyn", Tinted(styles.kHouseStyle, ZentarilColors::kClrDyn), kSweepStart,
                        kSweepEnd, kAnchorTop));
  for (int k = 0; k < kNumDoubleKnobs; ++k)
  {
    const DoubleKnobLayout& knob = kDoubleKnobs[k];
    const int route = kDoubleKnobRoutes[k];
    DoubleKnob::RightClickAction open;
    if (openRoutePane) open = [openRoutePane, route] { openRoutePane(route); };
    Add(g, new DoubleKnob(LargeKnobRect(k + 1), knob.param, knob.label, Tinted(styles.kHouseStyle, *knob.tint),
                          kSweepStart, kSweepEnd, knob.anchor, knob.dynParam, route, knob.clampDyn, std::move(open)));
  }

  InstallPresetHooks(plug);
}
