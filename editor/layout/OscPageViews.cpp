/*
 * Decides which controls of the six oscillator pages are visible and which are disabled. The
 * chosen view is stored in the plug-in, while this class keeps raw pointers to the open editor's
 * controls, so they must be forgotten when that editor goes. SetView stores a change and passes on
 * to RefreshVisibility, which rereads the view and the wave mode and shows or hides each list of
 * controls. The LFO-only controls and the disabled states have their own refreshers, which the
 * caller has to run separately.
 */
#include "editor/layout/OscPageViews.h"

#include <algorithm>
#include <cstring>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/EnvStageCurveEditorRestore.h"
#include "editor/controls/KlsEditor.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/TableBuilder.h"
#include "editor/layout/OscPageControls.h"
#include "editor/layout/PageGroups.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;
using namespace oscpages;

namespace
{
// The view buttons' band: 224 x 21 centred on x 400, under the tuning knobs.
constexpr float kBandL = 288.f;
constexpr float kBandW = 224.f;
constexpr float kButtonT = 164.f;
constexpr float kButtonB = 184.f;

void HideAll(const std::vector<IControl*>& controls, bool hide)
{
  for (IControl* control : controls) control->Hide(hide);
}

void Relay(IControl* button, float left, float right)
{
  button->SetTargetAndDrawRECTs(IRECT(left + 0.5f, kButtonT, right - 0.5f, kButtonB));
  // The button may have moved away from under the pointer, so its hover state is cleared by hand.
  button->OnMouseOut();
  button->OnResize();
}

const char* WaveViewLabel(int waveMode)
{
  // Any mode other than Space and Morph takes the Table name, Sine included, where the button is
  // hidden anyway.
  return kWaveModeNames[waveMode == kWaveSpace || waveMode == kWaveMorph ? waveMode : kWaveTable];
}
} // namespace

OscPageViews::OscPageViews(Zentaril& plug, std::function<const char*()> currentPage)
  : mPlug(plug), mCurrentPage(std::move(currentPage))
{
}

void OscPageViews::BeginBuild(IGraphics& g)
{
  // Forget also clears mGraphics, so it has to run before the new graphics are stored.
  Forget();
  mGraphics = &g;
}

void OscPageViews::Forget()
{
  mGraphics = nullptr;
  for (OscPageControls& controls : mControls) controls = OscPageControls{};
}

bool OscPageViews::PageShown(int osc) const
{
  // With no current page, or with an oscillator out of range, the answer is false; the range check
  // comes before kTabGroup is indexed.
  const char* page = mCurrentPage ? mCurrentPage() : nullptr;
  return ValidOsc(osc) && page && std::strcmp(page, kTabGroup[osc]) == 0;
}

int OscPageViews::View(int osc) const { return mPlug.OscPageView(osc); }

int OscPageViews::WaveMode(int osc) const
{
  const iplug::IParam* param = ValidOsc(osc) ? mPlug.GetParam(OscParam(osc, kOscWaveMode)) : nullptr;
  // A bad oscillator or a missing parameter reads as Sine, the mode without a wave view.
  return param ? static_cast<int>(param->Value()) : kWaveSine;
}

bool OscPageViews::OscOn(int osc) const
{
  const iplug::IParam* param = ValidOsc(osc) ? mPlug.GetParam(OscParam(osc, kOscOn)) : nullptr;
  return param && param->Value() >= 0.5;
}

void OscPageViews::SetView(int osc, int view)
{
  if (!ValidOsc(osc) || view < kViewEnvelope || view > kViewKeyScaling) return;
  // This comes before the comparison below, so asking for the wave view of a Sine oscillator
  // already on its envelope stores nothing.
  if (view == kViewWave && WaveMode(osc) == kWaveSine) view = kViewEnvelope;
  if (View(osc) == view) return;
  mPlug.SetOscPageView(osc, view);
  RefreshVisibility(osc);
}

void OscPageViews::RefreshVisibility(int osc)
{
  if (!ValidOsc(osc)) return;
  const bool current = PageShown(osc);
  const int w = WaveMode(osc);
  int v = View(osc);
  // A Sine oscillator has no wave view: its page falls back to the envelope for good.
  if (v == kViewWave && w == kWaveSine) v = kViewEnvelope;
  // Stored even if the page is not the one shown. After Table with view 1 turns to Sine, the
  // stored view is 0, and a return to Table stays on the envelope.
  mPlug.SetOscPageView(osc, v);

  // Page, view and mode must all match for a list to show. A page in the background therefore
  // hides every list below, and at most one of the three wave lists is visible.
  const bool waveView = current && v == kViewWave;
  OscPageControls& c = mControls[osc];
  HideAll(c.adsr, !(current && v == kViewEnvelope));
  HideAll(c.envEditors, !(current && v == kViewEnvelope));
  HideAll(c.keyS, !(current && v == kViewKeyScaling));
  HideAll(c.table, !(waveView && w == kWaveTable));
  HideAll(c.morph, !(waveView && w == kWaveMorph));
  HideAll(c.space, !(waveView && w == kWaveSpace));
  // These two knobs follow the wave mode and not the view: Table shows the first, Morph and Space
  // show both, Sine neither.
  if (c.mixAbKnob) c.mixAbKnob->Hide(!current || w == kWaveSine);
  if (c.mixAbcKnob) c.mixAbcKnob->Hide(!current || (w != kWaveMorph && w != kWaveSpace));
  LayOutViewButtons(osc, w, current);

  // RedrawKlsEditor skips a hidden editor, so changes made meanwhile reach the screen here; false
  // keeps the editor's action from running.
  if (current && v == kViewKeyScaling && c.klsEditor) c.klsEditor->SetDirty(false);
  if (waveView && w == kWaveSpace) mPlug.Waves().RefreshWaveBrowseUI(osc);
  mPlug.Waves().RefreshWaveSheetVisibility();
  if (mGraphics) mGraphics->SetAllControlsDirty();
}

void OscPageViews::LayOutViewButtons(int osc, int waveMode, bool shown)
{
  const std::vector<IControl*>& buttons = mControls[osc].viewButtons;
  // The indices below need all three buttons in attach order, the wave button first. A page that
  // is not built yet has none and is left alone.
  if (buttons.size() != 3) return;
  if (auto* waveButton = dynamic_cast<IVButtonControl*>(buttons[0]))
  {
    waveButton->SetLabelStr(WaveViewLabel(waveMode));
    waveButton->OnResize();
    waveButton->SetDirty(false);
  }
  if (waveMode != kWaveSine)
  {
    // Each button gets 224 / 3, about 74.67: the edges lie at 288, 362.67, 437.33 and 512.
    const float third = kBandW / 3.f;
    for (int i = 0; i < 3; ++i)
    {
      Relay(buttons[i], kBandL + static_cast<float>(i) * third, kBandL + static_cast<float>(i + 1) * third);
      buttons[i]->Hide(!shown);
    }
    return;
  }
  // Sine has no wave view: "ADSR" and "KeyS" share the band.
  buttons[0]->Hide(true);
  // The two remaining buttons get 112 each, 288 to 400 and 400 to 512; i starts at 1, hence the
  // slot i - 1.
  const float half = kBandW / 2.f;
  for (int i = 1; i < 3; ++i)
  {
    Relay(buttons[i], kBandL + static_cast<float>(i - 1) * half, kBandL + static_cast<float>(i) * half);
    buttons[i]->Hide(!shown);
  }
}

void OscPageViews::RefreshLfoVisibility(int osc)
{
  // An empty list means the page has no LFO-only controls, so the full redraw is spared.
  if (!ValidOsc(osc) || mControls[osc].lfo.empty()) return;
  const iplug::IParam* isLfo = mPlug.GetParam(OscParam(osc, kOscIsLFO));
  const bool show = PageShown(osc) && isLfo && isLfo->Value() >= 0.5;
  HideAll(mControls[osc].lfo, !show);
  if (mGraphics) mGraphics->SetAllControlsDirty();
}

void OscPageViews::RefreshDisabledStates(IControl* const* stripSliders, IControl* const* poleCaptions)
{
  if (!mGraphics) return;
  bool on[kNumOscPages];
  for (int k = 0; k < kNumOscPages; ++k) on[k] = OscOn(k);

  for (int k = 0; k < kNumOscPages; ++k)
    mGraphics->ForControlInGroup(kTabGroup[k], [&](IControl* control) {
      // The title stays live so that the oscillator can be turned on again.
      control->SetDisabled(!on[k] && !dynamic_cast<OscTitleToggle*>(control));
    });

  const auto cells = [&](bool amplitude) {
    return [&, amplitude](IControl* control) {
      auto* cell = dynamic_cast<MatrixKnobControl*>(control);
      // Other controls in the group and cells of the other kind keep their state. The row check
      // also keeps on[] within its six entries.
      if (!cell || cell->GetIsAmp() != amplitude || cell->GetRow() < 0 || cell->GetRow() >= kNumOscPages) return;
      const int col = cell->GetCol();
      // The master column follows its row alone.
      const bool sourceOff = col >= 0 && col < kNumOscPages && !on[col];
      // With only oscillator 1 off, cell (1, 1) is disabled by its row and (1, 0) too, while (0,
      // 1) is disabled by its source, counting from 0.
      cell->SetDisabled(!on[cell->GetRow()] || sourceOff);
    };
  };
  mGraphics->ForControlInGroup(kPageAmpMatrix, cells(true));
  mGraphics->ForControlInGroup(kPagePhaseMatrix, cells(false));

  // Runs to index 6, the master, which has no oscillator: the range test leaves it enabled and
  // stops on[] from being read past its end.
  if (stripSliders)
    for (int s = 0; s <= kNumOscPages; ++s)
      if (IControl* slider = stripSliders[s]) slider->SetDisabled(s < kNumOscPages && !on[s]);
  if (poleCaptions)
    for (int k = 0; k < kNumOscPages; ++k)
      if (IControl* caption = poleCaptions[k]) caption->SetDisabled(!on[k]);
  mGraphics->SetAllControlsDirty();
}

void OscPageViews::ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state)
{
  if (ValidOsc(osc)) ShowWaveBrowserControls(mControls[osc].browser, state);
}

void OscPageViews::RedrawKlsEditor(int osc)
{
  // A hidden editor is drawn afresh when its view is shown.
  if (ValidOsc(osc) && mControls[osc].klsEditor && !mControls[osc].klsEditor->IsHidden())
    mControls[osc].klsEditor->SetDirty(false);
}

void OscPageViews::PushStoredShapes()
{
  CurveEditorSet editors;
  for (int k = 0; k < kNumOscPages; ++k)
  {
    const OscPageControls& c = mControls[k];
    std::copy(std::begin(c.envEditor), std::end(c.envEditor), editors.oscEnv[k]);
    editors.oscDecay[k] = c.decayEditor;
    // The wave editors draw the plug-in's records in place.
    for (IControl* control : {static_cast<IControl*>(c.tableEditor), static_cast<IControl*>(c.morphFirst),
                              static_cast<IControl*>(c.morphLast), static_cast<IControl*>(c.klsEditor)})
      if (control) control->SetDirty(false);
  }
  // The curve editors go over in one call, after the loop has collected those of all six pages.
  PushRestoredCurvesToEditors(mPlug, editors);
}

uint32_t OscPageViews::SpaceCurveMask(const Zentaril& plug, int osc)
{
  if (!ValidOsc(osc)) return 0;
  const iplug::IParam* planet = plug.GetParam(OscParam(osc, kOscSpacePlanet));
  // The two masks returned below differ only in bit 1: 62 is binary 111110 and 60 is 111100.
  const bool ascendant = planet && static_cast<int>(planet->Value()) == kPlanetAscendant;
  // The Ascendant has no latitude of its own; an asteroid carrier has.
  return ascendant && plug.SpaceParamValues(osc).planetExtra <= 0 ? 62u : 60u;
}
