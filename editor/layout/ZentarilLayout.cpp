#include "editor/layout/ZentarilLayout.h"

#include <string>

#include "core/Zentaril.h"
#include "editor/layout/EditorDesktop.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/EditorFrameKeys.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/layout/PageNavigation.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilLayoutStandIns.h"
#include "editor/layout/ZentarilLayoutTags.h"
#include "framework/graphics/IGraphics.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

using namespace iplug::igraphics;

namespace
{
// Pages in the order they are built: the main page first, the bottom strip last.
constexpr const char* kBuildOrder[] = {"M", "1", "2", "3", "4", "5", "6", "A", "P", "S", "ST", "BOT"};

struct OverlaySlot
{
  EOverlay overlay;
  int tag;
};
// The wave sheet first: the route and strip panes a knob or slider opens while the sheet
// shows draw above it and take their clicks first.
constexpr OverlaySlot kOverlayOrder[] = {{EOverlay::WaveSheetPane, layouttags::kCtrlTagWaveSheetPane},
                                         {EOverlay::KnobSetPane, layouttags::kCtrlTagKnobSetPane},
                                         {EOverlay::SliderSetPane, layouttags::kCtrlTagSliderSetPane},
                                         {EOverlay::FallbackAlert, kNoTag}};

void AttachFrameworkControls(IGraphics& g, bool hostResizes)
{
  // Dragging the corner scales the drawing; the layout is not rebuilt. The window must
  // follow, so only a host that takes resize requests gets the corner.
  if (hostResizes) g.AttachCornerResizer(EUIResizerMode::Scale, false);
  g.AttachBackground("Zentaril.png");
  g.EnableMouseOver(true);
  // The ids are only names the text styles use; the files decide the look.
  g.LoadFont("Roboto-Regular", "OrbitronLight.ttf");
  g.LoadFont("Roboto-Bold", "OrbitronMedium.ttf");
  g.LoadFont("Roboto-Mono", "RobotoMono-Light.ttf");
  g.AttachPopupMenuControl(IText(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Middle));
  g.AttachTextEntryControl();
}

void BuildPages(IGraphics& g, EditorFrame& frame, const HouseStyles& styles)
{
  for (const char* group : kBuildOrder)
  {
    const PageBuilder* builder = frame.FindPageBuilder(group);
    if (!builder) continue;
    PageBuildContext ctx{g, frame.Plug(), frame, styles, group};
    (*builder)(ctx);
  }
}

void AttachOverlays(IGraphics& g, EditorFrame& frame)
{
  for (const OverlaySlot& slot : kOverlayOrder)
  {
    const OverlayBuilder& builder = frame.GetOverlayBuilder(slot.overlay);
    IControl* overlay = builder ? builder(zgrid::b, frame.Plug()) : nullptr;
    if (!overlay) continue;
    overlay->Hide(true);
    frame.OverlayPointer(slot.overlay) = g.AttachControl(overlay, slot.tag, kGroupAlways);
  }
}
} // namespace

bool LoadFirstPresetOnFirstOpening(EditorFrame& frame)
{
  if (frame.mFirstLayoutDone) return false;
  frame.mFirstLayoutDone = true;
  Zentaril& plug = frame.Plug();
  if (plug.StateRestored() || !plug.PresetFileStore().CurrentPresetPath().empty()) return false;
  const std::string root = ZentarilPresetDir();
  const std::string path = ZentarilFirstPresetInTree(root.c_str());
  const bool loaded = !path.empty() && plug.PresetFileStore().ApplyPresetFromFile(path);
  // Fallback messages of this load are never shown, even those still waiting for an
  // idle tick.
  plug.SpaceTables().DiscardPendingSpaceAlerts();
  if (!loaded) return false;
  plug.PresetBrowse().EnterPresetBrowse(path.c_str());
  return true;
}

void InstallFrameHooks(EditorFrame& frame)
{
  EditorHooks& hooks = frame.Plug().Hooks();
  hooks.currentPage = [&frame] {
    const char* page = frame.CurrentPage();
    return std::string(page ? page : "");
  };
  hooks.redrawStripSlider = [&frame](int strip) {
    if (strip >= 0 && strip < EditorFrame::kNumStrips && frame.mStripSliders[strip])
      frame.mStripSliders[strip]->SetDirty(false);
  };
  hooks.editorClosing = [&frame] {
    // A learn armed in a pane would otherwise grab a controller nobody sees arrive.
    frame.Plug().CancelUserCCLearn();
    frame.OnUIClose();
  };
}

void SetupUILayout(IGraphics* g, EditorFrame& frame)
{
  if (!g) return;
  frame.ForgetControls();
  InstallFrameHooks(frame);
  InstallEditorDesktop(frame.Plug(), *g);
  AttachFrameworkControls(*g, frame.Plug().HostCanResizeEditor());
  const HouseStyles styles = MakeHouseStyles();

  // Narrower than the row it is centred on: the page buttons sit either side of it.
  g->AttachControl(
    new TitleLinkControl(zgrid::GridBox(200.f, 21.f, 0.f, zgrid::yr0), "Zentaril", styles.kTitleText, frame.titleURL));
  g->AttachControl(new PageNavButton(zgrid::GridBox(42.f, 21.f, 364.f, zgrid::yr2), "Set", kPageSetup, &frame,
                                     styles.kButtonStyle, -1, true),
                   kNoTag, kGroupNav);
  AttachPageNavigation(*g, frame, styles);

  BuildPages(*g, frame, styles);
  ShowPageGroup(g, kPageMain, &frame);
  const bool firstOpening = !frame.mFirstLayoutDone;
  // Before the overlays exist: fallback messages of this load find no alert to show in.
  LoadFirstPresetOnFirstOpening(frame);

  frame.RefreshOscDisabledStates();
  frame.RefreshGlideKnobVisibility();
  frame.RefreshUserEditorRow(0);
  frame.RefreshUserEditorRow(1);
  frame.RefreshTuningEditVisibility();

  g->SetKeyHandlerFunc([&frame](const IKeyPress& key, bool isUp) { return HandleFrameKey(frame, key, isUp); });
  AttachOverlays(*g, frame);
  // HOME is read here, when an editor opens, not on every idle tick.
  frame.Plug().ShowHomeNoticeOnce();
  frame.Plug().ShowSpaceFallbacksAtOpening(firstOpening);
}

void InstallZentarilLayout(Zentaril& plug, EditorFrame& frame)
{
  RegisterStandInPages(frame);
  plug.SetLayoutFunc([&frame](IGraphics* g) { SetupUILayout(g, frame); });
}
