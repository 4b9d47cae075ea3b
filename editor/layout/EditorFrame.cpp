/*
 * Holds the builders of the editor's pages and overlays together with the pointers to its live
 * controls, and passes page reactions on to optional callbacks. ForgetControls clears the control
 * pointers, the page records and the current page but leaves the builders, so each build has to
 * register its controls again. Until then the LFO visibility and strip layout calls find nothing
 * registered and leave the controls alone.
 */
#include "editor/layout/EditorFrame.h"

#include <cstring>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/layout/PageGroups.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
// Every group that may have a builder, in the order the editor builds them.
bool IsBuildableGroup(const char* group)
{
  return IsPageGroup(group) || (group && std::strcmp(group, kGroupBottom) == 0);
}

bool IsOn(const Zentaril& plug, int index)
{
  const iplug::IParam* param = plug.GetParam(index);
  return param && param->Value() >= 0.5;
}
} // namespace

void PageBuildContext::AttachToGroup(IControl* control, int tag) const { g.AttachControl(control, tag, group); }

EditorFrame::~EditorFrame() { mPlug.Hooks() = EditorHooks{}; }

bool EditorFrame::SetPageBuilder(const char* group, PageBuilder builder)
{
  if (!IsBuildableGroup(group)) return false;
  // Replacing an existing entry keeps one builder per group, which is why FindPageBuilder can stop
  // at its first match.
  for (auto& [name, existing] : mPageBuilders)
    if (name == group)
    {
      existing = std::move(builder);
      return true;
    }
  mPageBuilders.emplace_back(group, std::move(builder));
  return true;
}

const PageBuilder* EditorFrame::FindPageBuilder(const char* group) const
{
  if (!group) return nullptr;
  for (const auto& [name, builder] : mPageBuilders)
    if (name == group && builder) return &builder;
  return nullptr;
}

void EditorFrame::SetOverlayBuilder(EOverlay overlay, OverlayBuilder builder)
{
  mOverlayBuilders[Index(overlay)] = std::move(builder);
}

IControl*& EditorFrame::OverlayPointer(EOverlay overlay)
{
  // The fallback alert leaves the switch and shares the final return, so a reference comes back on
  // every path.
  switch (overlay)
  {
    case EOverlay::KnobSetPane: return mKnobSetPane;
    case EOverlay::SliderSetPane: return mSliderSetPane;
    case EOverlay::WaveSheetPane: return mWaveSheetPane;
    case EOverlay::FallbackAlert: break;
  }
  return mFallbackAlert;
}

void EditorFrame::SetCurrentPage(const char* page)
{
  // A separate flag lets CurrentPage tell "no page" from a page with an empty name.
  mHasCurrentPage = page != nullptr;
  // The last branch compares addresses, not text: a pointer obtained from CurrentPage is the
  // string's own buffer, and copying it onto itself is skipped.
  if (!page)
    mCurrentPage.clear();
  else if (page != mCurrentPage.c_str())
    mCurrentPage = page;
}

void EditorFrame::ForgetControls()
{
  SetCurrentPage(nullptr);
  for (int s = 0; s < kNumStrips; ++s)
  {
    mStripSliders[s] = nullptr;
    mStripCaptions[s] = nullptr;
  }
  // The lists hold borrowed pointers, so clearing them destroys no control.
  for (auto& list : mOscLfoControls) list.clear();
  mKnobSetPane = mSliderSetPane = mWaveSheetPane = mFallbackAlert = nullptr;
  // This destroys the page records, so a reference obtained from PageState must not be kept beyond
  // this point.
  mPageStates.clear();
}

void EditorFrame::RefreshLfoVisibility(int osc)
{
  if (osc < 0 || osc >= kNumOscs || mOscLfoControls[osc].empty()) return;
  // Both conditions are needed: when another page is current, the controls are hidden even if the
  // oscillator is an LFO.
  const bool show = OscPageIndex(CurrentPage()) == osc && IsOn(mPlug, OscParam(osc, kOscIsLFO));
  for (IControl* control : mOscLfoControls[osc]) control->Hide(!show);
  if (IGraphics* g = mPlug.GetUI()) g->SetAllControlsDirty();
}

void EditorFrame::RefreshOscPageVisibility(int osc)
{
  if (refreshers.oscPageVisibility) refreshers.oscPageVisibility(osc);
}

void EditorFrame::RefreshSpeedPageVisibility()
{
  if (refreshers.speedPageVisibility) refreshers.speedPageVisibility();
}

void EditorFrame::RefreshGlideKnobVisibility()
{
  if (refreshers.glideKnobVisibility) refreshers.glideKnobVisibility();
}

void EditorFrame::RefreshTuningEditVisibility()
{
  if (refreshers.tuningEditVisibility) refreshers.tuningEditVisibility();
}

void EditorFrame::RefreshOscDisabledStates()
{
  if (refreshers.oscDisabledStates) refreshers.oscDisabledStates();
}

void EditorFrame::RefreshUserEditorRow(int row)
{
  if (refreshers.userEditorRow) refreshers.userEditorRow(row);
}

void EditorFrame::RefreshWaveSheetVisibility() { mPlug.Waves().RefreshWaveSheetVisibility(); }

void EditorFrame::RefreshPresetBrowseUI() { mPlug.PresetBrowse().RefreshPresetBrowseUI(); }

void EditorFrame::SetOscMode(int osc, bool on, bool isLfo, bool fixed)
{
  if (refreshers.oscMode)
    refreshers.oscMode(osc, on, isLfo, fixed);
  else
    WriteOscModeParams(mPlug, osc, on, isLfo, fixed);
}

void EditorFrame::ResizeBottomStrip(IGraphics* g, const char* page)
{
  if (!g) return;
  // Only the height depends on the page; the bottom edge stays at 575. A height of 181 puts the
  // top at 394, and strip 0, with dx = -336, spans 36 to 92 with its caption from 12 to 116.
  const float h = BottomStripHeight(page);
  for (int s = 0; s < kNumStrips; ++s)
  {
    IControl* slider = mStripSliders[s];
    IControl* caption = mStripCaptions[s];
    if (!slider || !caption) continue;
    const float dx = 112.f * static_cast<float>(s - 3);
    slider->SetTargetAndDrawRECTs(IRECT(372.f + dx, 575.f - h, 428.f + dx, 575.f));
    caption->SetTargetAndDrawRECTs(IRECT(348.f + dx, 579.f, 452.f + dx, 600.f));
    for (IControl* control : {slider, caption})
    {
      // The control may have moved from under the pointer, so its hover display is ended before
      // the slider works out its track again.
      control->OnMouseOut();
      control->OnResize();
    }
  }
}

void WriteOscModeParams(Zentaril& plug, int osc, bool on, bool isLfo, bool fixed)
{
  if (osc < 0 || osc >= EditorFrame::kNumOscs) return;
  // An oscillator that stays on as a normal one keeps its mute. The mute is cleared ahead of the
  // parameter writes, so whatever reacts to them finds it already gone.
  if (!on || isLfo) plug.SetOscStripMute(osc, false);
  const std::pair<int, bool> writes[] = {
    {OscParam(osc, kOscOn), on}, {OscParam(osc, kOscIsLFO), isLfo}, {OscParam(osc, kOscFixed), fixed}};
  for (const auto& [index, value] : writes)
  {
    iplug::IParam* param = plug.GetParam(index);
    // A missing parameter is skipped and the remaining ones are still written.
    if (!param) continue;
    // A choice of the user's: the host records it as one gesture per parameter. The
    // value is stored, told to the host and applied, then the bound controls follow.
    plug.BeginInformHostOfParamChangeFromUI(index);
    plug.SendParameterValueFromUI(index, param->ToNormalized(value ? 1.0 : 0.0));
    // The call before takes a normalised value, this one a plain value, which the false argument
    // says. It is read back from the parameter, so the controls get what was really stored.
    plug.SendParameterValueFromDelegate(index, param->Value(), false);
    plug.EndInformHostOfParamChangeFromUI(index);
  }
}
