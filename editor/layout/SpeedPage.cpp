/*
 * Lays out the Speed page and hands the controls of its two views to the SpeedPageView that shows
 * and hides them. AttachSpeedPage resets that view for the new graphics object, then attaches the
 * top row, the "Mods" view and the "ADSR" view through one SpeedPageAttacher. A control passed
 * with a list is attached and also appended to it; one passed without a list just follows the
 * page's group. Both views cover the same area, so a control left out of its list would stay
 * visible over the other view.
 */
#include "editor/layout/SpeedPage.h"

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/CompactValueControl.h"
#include "editor/controls/DoubleKnob.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/EnvStageCurveEditorActions.h"
#include "editor/controls/FlipKnob.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/ICaptionControl.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVSliderControl.h"
#include "framework/graphics/controls/IVToggleControl.h"

using namespace iplug::igraphics;
using ZentarilColors::Tinted;

namespace
{
constexpr float kKnobSide = 70.f;
constexpr float kRowH = 21.f;
constexpr float kSoftSide = 63.f;
// The top row's knobs: 84 apart from x 64; the fifth place holds the type and views.
constexpr float kTopRowPitch = 84.f;
constexpr float kTopRowY = zgrid::yr3 + 10.5f;
// The lower rows: 112 apart from x 64.
constexpr float kPitch = 112.f;
// One row height below the grid line, which leaves the line itself to the small labels "PEG Src",
// "O.Sync" and "Trigg".
constexpr float kModsRowY = zgrid::yr6 + 21.f;
constexpr float kResoRowY = zgrid::yr8 + 21.f;
constexpr float kPoleRowY = zgrid::yr9 + 42.f;
// Between the view buttons and the curve editors, which would take the lower part.
constexpr float kFieldRowY = zgrid::yr6 - 30.5f;

// Place i counted from the left, 0 to 8. Place 0 lies at x 64 and place 4 at 64 + 4 * 84 = 400,
// the middle of the page, which the knobs leave free.
IRECT TopKnob(int i)
{
  return zgrid::GridBox(kKnobSide, kKnobSide, zgrid::ColumnOffset(i, 4.f, kTopRowPitch), kTopRowY);
}
// Column i of the lower rows, 0 to 6. Column 3 is the middle one, 64 + 3 * 112 = 400, and column 6
// lies at 736.
IRECT ColumnBox(float w, float h, int i, float rowY)
{
  return zgrid::GridBox(w, h, zgrid::ColumnOffset(i, 3.f, kPitch), rowY);
}

// Attaches controls to the page's group, and the views' controls to their lists.
class SpeedPageAttacher
{
public:
  // Keeps references only, so it must not outlive the build that created it.
  SpeedPageAttacher(IGraphics& g, Zentaril& plug, const HouseStyles& styles, SpeedPageView& view)
    : g(g), plug(plug), styles(styles), view(view)
  {
  }

  template <class T>
  T* Add(T* control, std::vector<IControl*>* list = nullptr)
  {
    // The graphics object owns the control from here on; the list and the returned pointer only
    // refer to it, which is why the view has to forget them when the editor goes.
    g.AttachControl(control, kNoTag, speedpage::kGroup);
    if (list) list->push_back(control);
    return control;
  }

  // The anchor is on the same scale as the ends of the dial: -135 lets the arc grow from the left
  // end, 0 both ways from the middle, 135 from the right end.
  HouseSmall* Knob(const IRECT& r, int param, const char* label, const IColor& tint, float anchor,
                   std::vector<IControl*>* list = nullptr)
  {
    return Add(new HouseSmall(r, param, label, Tinted(styles.kHouseStyle, tint), -135.f, 135.f, anchor), list);
  }

  ICaptionControl* Caption(const IRECT& r, int param, const IText& text, std::vector<IControl*>* list)
  {
    return Add(new ICaptionControl(r, param, text, COLOR_TRANSPARENT, false), list);
  }

  void Label(const IRECT& r, const char* str, std::vector<IControl*>* list)
  {
    Add(new ITextControl(r, str, styles.kText10), list);
  }

  IGraphics& g;
  Zentaril& plug;
  const HouseStyles& styles;
  SpeedPageView& view;
};

// No list is passed in this row, so its controls stay put when the view changes.
void AttachTopRow(SpeedPageAttacher& b)
{
  using namespace ZentarilColors;
  b.Caption(zgrid::GridBox(112.f, kRowH, 0.f, zgrid::yr2), kSpdType, b.styles.kText18, nullptr);
  const float viewY = zgrid::yr4 + 21.f;
  // Each view button is 56 wide and their offsets are 56 apart, so the two meet at the middle of
  // the page.
  b.Add(new SpeedViewButton(zgrid::GridBox(56.f, kRowH, -28.f, viewY), speedpage::kViewAdsr, "ADSR", &b.view,
                            b.styles.kViewButtonStyle));
  b.Add(new SpeedViewButton(zgrid::GridBox(56.f, kRowH, 28.f, viewY), speedpage::kViewMods, "Mods", &b.view,
                            b.styles.kViewButtonStyle));
  b.Knob(TopKnob(0), kSpeed, "Speed", kClrSpeed, 135.f);
  b.Knob(TopKnob(1), kSpdPower, "Power", kClrSpeed, 0.f);
  b.Knob(TopKnob(2), kSpdReso, "Reso", kClrSpeed, -135.f);
  // Just above the "Reso" knob.
  b.Add(new IVToggleControl(zgrid::GridBox(42.f, 14.f, zgrid::ColumnOffset(2, 4.f, kTopRowPitch), zgrid::yr2 + 10.5f),
                            kSpdBrake, "", b.styles.kToggleValueStyle, "~", "Brake"));
  b.Knob(TopKnob(3), kSpdPoleSpread, "Spread", kClrSpeed, -135.f);
  // Place 4 is skipped: the type caption and the view buttons stand there.
  b.Knob(TopKnob(5), kSpdFollowOwn, "Own Env", kClrSpeed, 0.f);
  b.Knob(TopKnob(6), kSpdFollowSpd, "Spd Env", kClrSpeed, 0.f);
  b.Knob(TopKnob(7), kSpdMonoToAmp, "to Amp", kClrDyn, 0.f);
  b.Add(new MixFlipKnob(TopKnob(8), kSpdMix, "Mix", Tinted(b.styles.kHouseStyle, kClrSpeed), -135.f, 135.f, -135.f,
                        &b.plug));
}

void AttachModsView(SpeedPageAttacher& b, RoutePaneOpener openRoutePane)
{
  using namespace ZentarilColors;
  SpeedPageControls& controls = b.view.Controls();
  std::vector<IControl*>* mods = &controls.mods;
  const IText& text12 = b.styles.kText12;

  // These captions go into the list for showing and hiding and also into an array by oscillator,
  // so that the caption of a switched-off oscillator can be disabled by index. The master's
  // caption in column 6 belongs to no oscillator and is only in the list.
  for (int k = 0; k < speedpage::kNumPoleCaptions; ++k)
    controls.poleCaptions[k] =
      b.Caption(ColumnBox(42.f, kRowH, k, kPoleRowY), OscParam(k, kOscSpdPoles), b.styles.kText18, mods);
  b.Caption(ColumnBox(42.f, kRowH, 6, kPoleRowY), kSpdMasterPoles, b.styles.kText18, mods);

  b.Knob(ColumnBox(kKnobSide, kKnobSide, 0, kModsRowY), kEGPitch, "PEG", kClrFM, 0.f, mods);
  // From here on, plain offsets from the middle of the page replace the columns: the captions of
  // this row are narrower than a knob column and fill the space between column 0 at -336 and
  // column 4 at 112.
  b.Label(zgrid::GridBox(84.f, kRowH, -252.f, zgrid::yr6), "PEG Src", mods);
  b.Caption(zgrid::GridBox(84.f, kRowH, -252.f, kModsRowY), kPitchSrc, text12, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 4, kModsRowY), kSpdKeyFollow, "Key Flw", kClrSpeed, 0.f, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 5, kModsRowY), kSpdSrcMaster, "M.Mod", kClrSpeed, 0.f, mods);
  b.Knob(ColumnBox(kSoftSide, kSoftSide, 6, kModsRowY), kSoftClip, "Soft", kClrAlert, 135.f, mods);
  b.Label(zgrid::GridBox(56.f, kRowH, 28.f, zgrid::yr6), "O.Sync", mods);
  b.Caption(zgrid::GridBox(56.f, kRowH, 28.f, kModsRowY), kOscSync, text12, mods);
  b.Label(zgrid::GridBox(56.f, kRowH, -28.f, zgrid::yr6), "Trigg", mods);
  b.Caption(zgrid::GridBox(56.f, kRowH, -28.f, kModsRowY), kSpdMonoSrc, text12, mods);

  b.Label(ColumnBox(112.f, kRowH, 0, zgrid::yr8 - 21.f), "Resonator", mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 0, kResoRowY), kResoCoarse, "Nom", kClrFM, -135.f, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 1, kResoRowY), kResoDenom, "Denom", kClrFM, -135.f, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 2, kResoRowY), kResoDetune, "Detune", kClrFM, 0.f, mods);
  const int route = speedpage::kResoFeedbackRoute;
  // The opener is moved into the knob's action, so openRoutePane must not be used after this
  // statement.
  b.Add(new DoubleKnob(ColumnBox(kKnobSide, kKnobSide, 3, kResoRowY), kResoFeedback, "FB",
                       Tinted(b.styles.kHouseStyle, kClrDyn), -135.f, 135.f, 0.f, kResoFBDyn, route, false,
                       [open = std::move(openRoutePane), route = route] {
                         // The opener may be empty; the click then opens nothing.
                         if (open) open(route);
                       }),
        mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 4, kResoRowY), kResoMix, "Mix", kClrDyn, 0.f, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 5, kResoRowY), kCTime, "C.Time", kClrTime, 0.f, mods);
  b.Knob(ColumnBox(kKnobSide, kKnobSide, 6, kResoRowY), kCThresh, "C.Thres", kClrAlert, 135.f, mods);
}

// The mono envelope's editor of stage 0 (attack), 1 (decay) or 2 (release).
void AttachMonoEnvEditor(SpeedPageAttacher& b, int stage)
{
  constexpr float kSide = 224.f;
  // Stages run from left to right. Centres 252 apart with a width of 224 leave gaps of 28; the
  // right gap, around offset 126, takes the sustain slider.
  constexpr float kDx[] = {-252.f, 0.f, 252.f};
  // The last flag is on for stages 0 and 1, the two that are given a marker below; the one before
  // it is on for stages 1 and 2.
  auto* editor = new CubicBezierLUTControl(zgrid::GridBox(kSide, kSide, kDx[stage], zgrid::yr8),
                                           CubicBezierLUTControl::kMaxLutSize, true, 5.f, stage != 0, stage <= 1);
  // The stored handles go in before the action function is set, so filling the editor is not taken
  // for an edit by the user.
  editor->SetHandlesNoCallback(b.plug.Live().monoEnvHandles[stage]);
  editor->SetActionFunction(MakeMonoCurveEditFunc(b.plug, stage));
  if (stage == 0)
  {
    editor->mMarkerLineColor = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.9f);
    editor->mMarkerFlagColor = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.85f);
    editor->mMarkerHeight = 28.f;
    // This marker's value comes from the live state, not from a parameter, so it needs an action
    // of its own and no scaling.
    editor->SetMarkerNoCallback(b.plug.Live().spdAttackHiVel);
    editor->mMarkerAction = MakeMonoAttackMarkerFunc(b.plug);
  }
  else if (stage == 1)
  {
    // The parameter is in percent, the marker takes a fraction: 40 becomes 0.4. Later changes of
    // the parameter reach the marker through ShowDecayLoMarker.
    editor->SetMarkerNoCallback(static_cast<float>(b.plug.ParamValue(kSpdDecayLo) / 100.0));
    editor->mMarkerAction = MakeParamMarkerFunc(b.plug, kSpdDecayLo);
  }
  SpeedPageControls& controls = b.view.Controls();
  // Kept by stage as well as in the view's list, because stored curves and markers are later
  // pushed into one particular editor.
  controls.monoEnvEditors[stage] = editor;
  b.Add(editor, &controls.adsr);
}

void AttachAdsrView(SpeedPageAttacher& b)
{
  using namespace ZentarilColors;
  std::vector<IControl*>* adsr = &b.view.Controls().adsr;
  // The fields share one size and one row; only offset, parameter, label and tint differ.
  const auto field = [&b, adsr](float dx, int param, const char* label, const IColor& tint) {
    b.Add(
      new CompactControl(zgrid::GridBox(112.f, 35.f, dx, kFieldRowY), param, label, Tinted(b.styles.kHouseStyle, tint)),
      adsr);
  };
  field(-252.f, kSpdAttack, "Attack", kClrTime);
  field(0.f, kSpdDecay, "Decay", kClrTime);
  // Sustain has two controls on the same parameter, this field and the slider below it, both at
  // offset 126.
  field(126.f, kSpdSustain, "Sustain", kClrDyn);
  // In the gap between the decay and release editors.
  b.Add(new IVSliderControl(zgrid::GridBox(28.f, 228.f, 126.f, zgrid::yr8 + 2.f), kSpdSustain, "",
                            b.styles.kSliderStyle, true, EDirection::Vertical, 4.0, 4.f, 4.f, false),
        adsr);
  field(252.f, kSpdRelease, "Release", kClrTime);
  // Attached after the fields, the editors lie on top wherever the boxes overlap.
  for (int stage = 0; stage < speedpage::kNumMonoStages; ++stage) AttachMonoEnvEditor(b, stage);
}
} // namespace

void AttachSpeedPage(IGraphics& g, Zentaril& plug, const HouseStyles& styles, SpeedPageView& view,
                     RoutePaneOpener openRoutePane)
{
  // Must come first: it drops the pointers of the previous editor, and the steps below fill the
  // same lists. Run later, it would throw away the new controls; left out, the lists would mix
  // them with controls that are gone.
  view.BeginBuild(g);
  SpeedPageAttacher builder(g, plug, styles, view);
  AttachTopRow(builder);
  AttachModsView(builder, std::move(openRoutePane));
  AttachAdsrView(builder);
}
