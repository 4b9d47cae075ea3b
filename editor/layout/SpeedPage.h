#pragma once
#include <functional>
#include <vector>

#include "editor/controls/RoutePaneOpener.h"
#include "framework/graphics/controls/IVButtonControl.h"

namespace iplug::igraphics
{
class IControl;
class IGraphics;
} // namespace iplug::igraphics
class Zentaril;
class CubicBezierLUTControl;
struct HouseStyles;

// The Speed page: the section after the voice sum (filter, mono envelope, pitch
// envelope source, sync, resonator, soft clip and compressor). A top row is always
// shown; below it two views share one area: "ADSR" (the mono envelope's values and
// curve editors) and "Mods" (poles, pitch envelope, sync, resonator, dynamics).
namespace speedpage
{
inline constexpr const char* kGroup = "S";
inline constexpr int kViewAdsr = 0;
inline constexpr int kViewMods = 1;
inline constexpr int kNumPoleCaptions = 6;
inline constexpr int kNumMonoStages = 3;
inline constexpr int kResoFeedbackRoute = 47;
} // namespace speedpage

// The controls of the open editor's Speed page that its refreshers reach.
struct SpeedPageControls
{
  std::vector<iplug::igraphics::IControl*> adsr; // view 0, in attach order
  std::vector<iplug::igraphics::IControl*> mods; // view 1, in attach order
  iplug::igraphics::IControl* poleCaptions[speedpage::kNumPoleCaptions] = {};
  CubicBezierLUTControl* monoEnvEditors[speedpage::kNumMonoStages] = {};
};

// The Speed page's view, chosen for the instance's life (not saved), and the controls
// of the open editor that it shows and hides. Owned by whoever builds the editor.
class SpeedPageView
{
public:
  // Tells whether the Speed page is the page shown; without one it never is.
  explicit SpeedPageView(std::function<bool()> pageShown = nullptr) : mPageShown(std::move(pageShown)) {}

  int View() const { return mView; }
  // 0 "ADSR" or 1 "Mods": when it differs from the view shown, stores it and refreshes
  // the visibility. Other values and the current view change nothing.
  void SetView(int view);
  // Shows view 0's controls only while the page is shown with view 0, view 1's only
  // while it is shown with view 1; then marks the editor for redraw.
  void RefreshVisibility();

  // The page is being built into g: the previous editor's controls are forgotten.
  void BeginBuild(iplug::igraphics::IGraphics& g);
  // The editor is going: forgets its graphics and controls.
  void Forget();
  SpeedPageControls& Controls() { return mControls; }
  const SpeedPageControls& Controls() const { return mControls; }

  // The editor's reactions: the decay editor's marker follows "Spd DecayLo" (percent);
  // the pole captions of switched-off oscillators are disabled.
  void ShowDecayLoMarker(double percent);
  // After a restore replaced the stored curves: the mono editors take the stored
  // handles and attack marker, with no editor action.
  void PushStoredCurves(const Zentaril& plug);
  void SetPoleCaptionsDisabled(const bool (&oscOn)[speedpage::kNumPoleCaptions]);

private:
  int mView = speedpage::kViewAdsr;
  std::function<bool()> mPageShown;
  iplug::igraphics::IGraphics* mGraphics = nullptr;
  SpeedPageControls mControls;
};

// One of the two view buttons: a press selects its view (the framework button's own
// press handling does not run); it draws pressed, with the active accent, while its
// view is the one chosen.
class SpeedViewButton : public iplug::igraphics::IVButtonControl
{
public:
  SpeedViewButton(const iplug::igraphics::IRECT& bounds, int view, const char* label, SpeedPageView* pageView,
                  const iplug::igraphics::IVStyle& style);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  int GetView() const { return mView; }

private:
  int mView;
  SpeedPageView* mPageView;
};

// Attaches the Speed page to g in group "S" and hands its controls to `view`. The
// resonator feedback knob's right click calls openRoutePane(47). The views are not
// decided here: the page refresher does that whenever a page is shown.
void AttachSpeedPage(iplug::igraphics::IGraphics& g, Zentaril& plug, const HouseStyles& styles, SpeedPageView& view,
                     RoutePaneOpener openRoutePane);
