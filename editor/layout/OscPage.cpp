/*
 * Builds one oscillator's page and records its controls in the entry that the page views hold for
 * that oscillator. The entry function bundles the shared pieces into one build record and passes
 * it through the attach steps, from header and knobs to the editors. Editors of different views
 * occupy the same strip below the view buttons, so the controls are sorted into lists by view.
 * Attach order is also drawing order, with later controls on top.
 */
#include "editor/layout/OscPage.h"

#include <algorithm>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/CompactValueControl.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/DecayCurveEditorActions.h"
#include "editor/controls/DoubleKnobOscVariants.h"
#include "editor/controls/EnumCaption.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/EnvStageCurveEditorActions.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/KlsEditor.h"
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/RatioReadout.h"
#include "editor/controls/TableBuilder.h"
#include "editor/controls/TableBuilderActions.h"
#include "editor/controls/WaveBrowserControlsAttach.h"
#include "editor/style/HouseStyles.h"
#include "editor/layout/OscPageViews.h"
#include "editor/layout/PageGroups.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/IVSliderControl.h"
#include "framework/graphics/controls/IVToggleControl.h"

using namespace iplug::igraphics;
using namespace oscpages;

namespace
{
// Attack and release editors both get the largest table the control accepts.
constexpr int kLutSize = CubicBezierLUTControl::kMaxLutSize;
constexpr float kHandleRadius = 5.f;

// Every piece of one page's build: the graphics, the plug-in, the group and styles.
struct PageBuild
{
  // These are references: the record lives only for one build, while `controls` writes into the
  // entry owned by the page views and so outlasts it. Callbacks must not capture the record
  // itself.
  IGraphics& g;
  Zentaril& plug;
  const HouseStyles& styles;
  int osc;
  const char* group;
  OscPageControls& controls;
  // The three tinted styles are initialised from `styles`, so they must stay declared after it;
  // members are initialised in declaration order.
  IVStyle fm = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrFM);
  IVStyle dyn = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrDyn);
  IVStyle time = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrTime);

  int P(int offset) const { return OscParam(osc, offset); }

  template <class T>
  T* Attach(T* control)
  {
    // The graphics context takes ownership here. The returned pointer, and those kept in the
    // lists, are for access only and must not be deleted.
    g.AttachControl(control, kNoTag, group);
    return control;
  }
  // Attached and entered into `list`.
  template <class T>
  T* Attach(T* control, std::vector<IControl*>& list)
  {
    list.push_back(Attach(control));
    return control;
  }
};

void AttachHeader(PageBuild& b, const OscPageActions& actions)
{
  auto* title = new OscTitleToggle(IRECT(288.f, 58.5f, 512.f, 79.5f), b.osc, &b.plug, b.styles.kText18,
                                   b.osc >= kFirstLfoOsc, actions.titleChoice);
  IPopupMenu& menu = title->Menu();
  menu.AddItem("Osc");
  menu.AddItem("Fix");
  // The extra item moves "Off" from position 2 to 3, so a position alone does not tell which item
  // was chosen.
  if (b.osc >= kFirstLfoOsc) menu.AddItem("LFO");
  menu.AddItem("Off");
  b.controls.title = b.Attach(title);

  // Shares the span from 288 to 316 with the title; attached after it, the readout lies on top
  // there.
  b.Attach(new RatioReadout(IRECT(204.f, 58.5f, 316.f, 79.5f), b.styles.kText18, b.osc, &b.plug));
  b.Attach(new HouseSmall(IRECT(253.f, 76.f, 323.f, 146.f), b.P(kOscCoarse), "Nom", b.fm, -135.f, 135.f, -135.f));
  b.Attach(new HouseSmall(IRECT(365.f, 76.f, 435.f, 146.f), b.P(kOscDenom), "Denom", b.fm, -135.f, 135.f, -135.f));
  // Labelled "Fine" but bound to the detune; "Osc%d Fine" has no control here.
  b.Attach(new HouseSmall(IRECT(477.f, 76.f, 547.f, 146.f), b.P(kOscDetune), "Fine", b.fm, -135.f, 135.f, 0.f));
}

void AttachLevelKnobs(PageBuild& b, const OscPageActions& actions)
{
  const int k = b.osc;
  // Six routes per oscillator: oscillator 2 has 12 to 17, with Phase at 12, Sine 13, Cosine 14,
  // CosPhase 15, A/B 16 and AB/C 17. Oscillators 0 to 5 fill 0 to 35, just below the main page's
  // routes from 36.
  const int route0 = 6 * k;
  const RoutePaneOpener& open = actions.openRoutePane;
  // The inner function copies the opener and the route, so a knob's right click does not depend on
  // `actions` still existing. An empty opener is tested at the click and then does nothing.
  const auto opener = [&open](int route) -> DoubleKnob::RightClickAction {
    return [open, route] {
      if (open) open(route);
    };
  };

  // The sine and cosine knobs take the opener itself beside their route number; the others get an
  // action already bound to their route.
  b.Attach(new SineDoubleKnob(IRECT(29.f, 55.f, 99.f, 125.f), b.P(kOscSine), "Sine", b.dyn, -135.f, 135.f, -135.f,
                              b.P(kOscSineDyn), route0 + 1, true, k, &b.plug, open));
  b.Attach(new CosineDoubleKnob(IRECT(141.f, 55.f, 211.f, 125.f), b.P(kOscCosine), "Cosine", b.dyn, -135.f, 135.f,
                                -135.f, b.P(kOscCosineDyn), route0 + 2, true, k, &b.plug, open));
  // The phase knobs sweep a full turn with the arc starting at 0, and pass false for the clamp the
  // level knobs set.
  b.Attach(new DoubleKnob(IRECT(141.f, 118.f, 211.f, 188.f), b.P(kOscCosPhase), "CosPhase", b.fm, -180.f, 180.f, 0.f,
                          b.P(kOscCosPhaseDyn), route0 + 3, false, opener(route0 + 3)));
  // Only the two mix knobs are kept by name in the page's controls; the other knobs are reached
  // through the graphics context.
  b.controls.mixAbKnob =
    b.Attach(new MixABDoubleKnob(IRECT(589.f, 55.f, 659.f, 125.f), b.P(kOscAB), "A/B", b.dyn, -135.f, 135.f, -135.f,
                                 b.P(kOscABDyn), route0 + 4, true, opener(route0 + 4), k, &b.plug));
  b.controls.mixAbcKnob =
    b.Attach(new DoubleKnob(IRECT(589.f, 118.f, 659.f, 188.f), b.P(kOscABC), "AB/C", b.dyn, -135.f, 135.f, -135.f,
                            b.P(kOscABCDyn), route0 + 5, true, opener(route0 + 5)));
  b.Attach(new DoubleKnob(IRECT(29.f, 118.f, 99.f, 188.f), b.P(kOscPhase), "Phase", b.fm, -180.f, 180.f, 0.f,
                          b.P(kOscPhaseDyn), route0 + 0, false, opener(route0 + 0)));

  if (b.osc >= kFirstLfoOsc)
  {
    // Its state in words, "Key" or "DAW", not only a shade.
    auto* keyMode = new IVToggleControl(IRECT(106.f, 142.5f, 134.f, 163.5f), b.P(kOscKeyMode), "",
                                        b.styles.kToggleValueStyle, "DAW", "Key");
    // Starts hidden, and is entered in the `lfo` list so that it can be found and shown later.
    keyMode->Hide(true);
    b.Attach(keyMode, b.controls.lfo);
  }
}

// At 28 wide, a slider exactly fills a gap between two curve editors: 260 to 288 between attack
// and decay, 512 to 540 between decay and release.
IVSliderControl* MakeEnvelopeSlider(PageBuild& b, float left, int param)
{
  // From the editors' top edge: the value fields above keep their clicks.
  return new IVSliderControl(IRECT(left, 224.f, left + 28.f, 452.f), param, "", b.styles.kSliderStyle, true,
                             EDirection::Vertical, 4.0, 4.f, 4.f, false);
}

void AttachEnvelopeView(PageBuild& b)
{
  Zentaril& plug = b.plug;
  const int k = b.osc;
  std::vector<IControl*>& adsr = b.controls.adsr;
  const auto field = [](float left, int param, const char* label, const IVStyle& style) {
    // Between the view buttons and the curve editors, which would take the lower part.
    return new CompactControl(IRECT(left, 189.f, left + 112.f, 224.f), param, label, style, 4.0);
  };
  // Each field is centred over what it belongs to: Attack, 92 to 204, has its centre at 148, as
  // has the editor from 36 to 260; KeyR has its centre at 274, as has its slider. Moving an editor
  // means moving its field too.
  b.Attach(field(92.f, b.P(kOscAttack), "Attack", b.time), adsr);
  b.Attach(field(218.f, b.P(kOscKbdRate), "KeyR", b.time), adsr);
  // Bound to the same parameter as the KeyR field above, so the two are views of one value;
  // Sustain is paired likewise.
  b.Attach(MakeEnvelopeSlider(b, 260.f, b.P(kOscKbdRate)), adsr);
  b.Attach(field(344.f, b.P(kOscDecay), "Decay", b.time), adsr);
  b.Attach(field(470.f, b.P(kOscSustain), "Sustain", b.dyn), adsr);
  b.Attach(MakeEnvelopeSlider(b, 512.f, b.P(kOscSustain)), adsr);
  b.Attach(field(596.f, b.P(kOscRelease), "Release", b.time), adsr);

  auto* attack =
    new CubicBezierLUTControl(IRECT(36.f, 224.f, 260.f, 448.f), kLutSize, true, kHandleRadius, false, true);
  // The stored shape is loaded without a callback, and the edit function is set only afterwards,
  // so building the page does not count as an edit of the sound.
  attack->SetHandlesNoCallback(plug.Live().oscEnvHandles[k][0]);
  // Gold, like the rest of the page, rather than the editor's default blue.
  attack->mMarkerLineColor = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.9f);
  attack->mMarkerFlagColor = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.85f);
  attack->mMarkerHeight = 28.f;
  // The marker position is a fraction of the editor's width, so a stored value outside 0 to 1 is
  // brought to the nearest end.
  attack->SetMarkerNoCallback(std::clamp(plug.Live().oscAttackHiVel[k], 0.f, 1.f));
  attack->mMarkerAction = MakeOscAttackMarkerFunc(plug, k);
  attack->SetActionFunction(MakeOscCurveEditFunc(plug, k, 0));
  b.controls.envEditor[0] = b.Attach(attack, b.controls.envEditors);

  auto* decay = new DecayCurveControl(IRECT(288.f, 224.f, 512.f, 448.f));
  decay->mHandleRadius = kHandleRadius;
  decay->SetShapeNoCallback(plug.Live().oscDecayHandles[k]);
  decay->SetActionFunction(MakeOscDecayEditFunc(plug, k));
  // The parameter is in percent and the marker a fraction: 25 becomes 0.25. Without the parameter
  // the marker stays where the control put it.
  if (const iplug::IParam* decayLo = plug.GetParam(b.P(kOscDecayLo)))
    decay->SetMarkerNoCallback(static_cast<float>(decayLo->Value() / 100.0));
  decay->mMarkerAction = MakeParamMarkerFunc(plug, b.P(kOscDecayLo));
  b.controls.decayEditor = b.Attach(decay, b.controls.envEditors);
  // Index 1 is the decay stage, whose editor has a type of its own and is kept in `decayEditor`.
  // Code that walks `envEditor` must expect this null.
  b.controls.envEditor[1] = nullptr;

  auto* release =
    new CubicBezierLUTControl(IRECT(540.f, 224.f, 764.f, 448.f), kLutSize, true, kHandleRadius, true, false);
  // Stage 2 is the release; the handles read here and the edit function below must use the same
  // number.
  release->SetHandlesNoCallback(plug.Live().oscEnvHandles[k][2]);
  release->SetActionFunction(MakeOscCurveEditFunc(plug, k, 2));
  b.controls.envEditor[2] = b.Attach(release, b.controls.envEditors);
}

void AttachViewButtons(PageBuild& b, OscPageViews& views)
{
  struct ButtonEntry
  {
    const char* label;
    int view;
  };
  constexpr ButtonEntry kButtons[] = {{"Table", kViewWave}, {"ADSR", kViewEnvelope}, {"KeyS", kViewKeyScaling}};
  // The buttons divide the decay editor's width, 288 to 512, into thirds of about 74.67. Half a
  // unit is taken off each side, leaving a gap of 1 between neighbours.
  const float third = 224.f / 3.f;
  for (int i = 0; i < 3; ++i)
  {
    const float left = 288.f + static_cast<float>(i) * third;
    b.Attach(new OscPageViewButton(IRECT(left + 0.5f, 164.f, left + third - 0.5f, 184.f), b.osc, kButtons[i].view,
                                   kButtons[i].label, &views, b.styles.kViewButtonStyle),
             b.controls.viewButtons);
  }
}

void AttachWaveEditors(PageBuild& b)
{
  Zentaril& plug = b.plug;
  const int k = b.osc;
  const ZentarilLiveState& live = plug.Live();
  auto* table = new TableBuilderControl(IRECT(208.f, 224.f, 592.f, 448.f), &live.oscTableHandles[k],
                                        MakeOscTableStoreFunc(plug, k));
  table->mHandleRadius = kHandleRadius;
  b.controls.tableEditor = b.Attach(table, b.controls.table);

  // The two morph editors take 36 to 394 and 406 to 764, the same outer edges as the envelope
  // editors. They cover the table builder's area as well, hence the separate `table` and `morph`
  // lists.
  auto* first = new MorphTableControl(IRECT(36.f, 224.f, 394.f, 448.f), &live.morphFirst[k],
                                      MakeOscMorphStoreFunc(plug, k, true), "1", kHandleRadius);
  b.controls.morphFirst = b.Attach(first, b.controls.morph);
  auto* last = new MorphTableControl(IRECT(406.f, 224.f, 764.f, 448.f), &live.morphLast[k],
                                     MakeOscMorphStoreFunc(plug, k, false), "0", kHandleRadius);
  b.controls.morphLast = b.Attach(last, b.controls.morph);
}

void AttachSpaceView(PageBuild& b)
{
  Zentaril& plug = b.plug;
  const int k = b.osc;
  std::vector<IControl*>& space = b.controls.space;
  b.Attach(new CompactControl(IRECT(344.f, 198.5f, 456.f, 233.5f), b.P(kOscSpaceXFade), "XFade", b.time, 4.0), space);

  b.controls.browser = AttachWaveBrowserControls(b.g, k, &plug, b.styles.kSmallButtonStyle, b.group);
  // The browser attaches its own controls to the group, bypassing the record's Attach, so they are
  // added to the `space` list by hand.
  for (IControl* control : b.controls.browser.All()) space.push_back(control);

  // The caption's function runs after this build has ended, so it captures the plug-in pointer and
  // the index by value, and only for reading.
  const Zentaril* reader = &plug;
  b.Attach(new SpaceEnumCaption(
             IRECT(106.f, 184.5f, 246.f, 205.5f), b.styles.kText14, b.P(kOscSpaceCurve), &plug,
             [reader, k] { return OscPageViews::SpaceCurveMask(*reader, k); }, false),
           space);
  // Created empty and kept by name, so that its text can be filled in later.
  b.controls.spaceStatus =
    b.Attach(new ITextControl(IRECT(208.f, 427.f, 592.f, 448.f), "", b.styles.kText12, COLOR_TRANSPARENT), space);
}
} // namespace

void AttachOscPage(IGraphics& g, Zentaril& plug, const HouseStyles& styles, int osc, OscPageViews& views,
                   const OscPageActions& actions)
{
  // Must come first: the next line uses `osc` to index the group table and to fetch the page's
  // controls.
  if (osc < 0 || osc >= kNumOscPages) return;
  PageBuild b{g, plug, styles, osc, kTabGroup[osc], views.Controls(osc)};
  // Assigns through the reference, clearing the entry held by the views. Without this a second
  // build would append to the old lists and leave pointers from the earlier build in them.
  b.controls = OscPageControls{};

  AttachHeader(b, actions);
  AttachLevelKnobs(b, actions);
  AttachEnvelopeView(b);

  auto* kls = new KeyboardScalingControl(IRECT(36.f, 224.f, 764.f, 448.f), osc, &plug);
  b.controls.klsEditor = b.Attach(kls, b.controls.keyS);

  AttachViewButtons(b, views);
  AttachWaveEditors(b);
  AttachSpaceView(b);
}
