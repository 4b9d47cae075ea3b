/*
 * Switches the Speed page between its two views and passes a few updates on to its controls. A
 * press on a view button goes through SetView to RefreshVisibility, which hides or shows both
 * control lists, and the buttons read the chosen view back when they draw. The control pointers
 * belong to one build of the editor, so BeginBuild and Forget clear them, while the chosen view
 * stays for the next build.
 */
#include "editor/layout/SpeedPage.h"

#include <algorithm>

#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/EnvStageCurveEditorRestore.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

void SpeedPageView::SetView(int view)
{
  if ((view != speedpage::kViewAdsr && view != speedpage::kViewMods) || view == mView) return;
  mView = view;
  RefreshVisibility();
}

void SpeedPageView::RefreshVisibility()
{
  // With no page test set, or with another page showing, both lists are hidden whatever the view
  // is.
  const bool shown = mPageShown && mPageShown();
  for (IControl* control : mControls.adsr) control->Hide(!(shown && mView == speedpage::kViewAdsr));
  for (IControl* control : mControls.mods) control->Hide(!(shown && mView == speedpage::kViewMods));
  // A view button updates its active look only when drawn, so without this the button just left
  // could keep its accent.
  if (mGraphics) mGraphics->SetAllControlsDirty();
}

void SpeedPageView::BeginBuild(IGraphics& g)
{
  Forget();
  mGraphics = &g;
}

void SpeedPageView::Forget()
{
  mGraphics = nullptr;
  mControls = SpeedPageControls{};
}

void SpeedPageView::ShowDecayLoMarker(double percent)
{
  CubicBezierLUTControl* decay = mControls.monoEnvEditors[1];
  if (!decay) return;
  // Percent becomes a position from 0 to 1: 25 gives 0.25, and 130 is held at 1.
  decay->SetMarkerNoCallback(std::clamp(static_cast<float>(percent / 100.0), 0.f, 1.f));
}

void SpeedPageView::PushStoredCurves(const Zentaril& plug)
{
  CurveEditorSet editors;
  for (int s = 0; s < speedpage::kNumMonoStages; ++s) editors.mono[s] = mControls.monoEnvEditors[s];
  PushRestoredCurvesToEditors(plug, editors);
}

void SpeedPageView::SetPoleCaptionsDisabled(const bool (&oscOn)[speedpage::kNumPoleCaptions])
{
  for (int k = 0; k < speedpage::kNumPoleCaptions; ++k)
    if (IControl* caption = mControls.poleCaptions[k]) caption->SetDisabled(!oscOn[k]);
}

SpeedViewButton::SpeedViewButton(const IRECT& bounds, int view, const char* label, SpeedPageView* pageView,
                                 const IVStyle& style)
  // No value text: it would take the lower half of the button away from the press.
  : IVButtonControl(
      bounds, [](IControl*) {}, label, style.WithShowValue(false), true, false, EVShape::Rectangle),
    mView(view), mPageView(pageView)
{
}

void SpeedViewButton::OnMouseDown(float, float, const IMouseMod&)
{
  if (mPageView) mPageView->SetView(mView);
}

void SpeedViewButton::Draw(IGraphics& g)
{
  const bool active = mPageView && mPageView->View() == mView;
  SetValue(active ? 1.0 : 0.0);
  IVButtonControl::Draw(g);
  if (active) DrawActivePageAccent(g, mRECT);
}
