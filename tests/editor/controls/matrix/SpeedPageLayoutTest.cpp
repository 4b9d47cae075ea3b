/*
 * Compares the speed page, as AttachSpeedPage builds it, with a table of expected controls. Two
 * helpers reduce a control to a kind and a label, and the first test walks the page's group and
 * the table in step, so attach order is part of what is checked. The second test ties the view's
 * lists to positions in that same order, and the third looks at the settings of the three curve
 * editors. Adding, removing or moving a control means changing the table and the section counts
 * together.
 */
#include <string>
#include <typeinfo>

#include "editor/controls/CompactValueControl.h"
#include "editor/controls/DoubleKnob.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/FlipKnob.h"
#include "editor/layout/SpeedPage.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/controls/ICaptionControl.h"
#include "framework/graphics/controls/IVSliderControl.h"
#include "framework/graphics/controls/IVToggleControl.h"
#include "tests/editor/controls/matrix/PageFixture.h"

using namespace iplug::igraphics;

namespace
{
// Names a control by the first matching cast, so the order counts: special classes come before the
// general ones they may derive from. A caption is also a text control, so it has to be asked for
// first.
std::string Kind(IControl* c)
{
  if (dynamic_cast<SpeedViewButton*>(c)) return "view";
  if (dynamic_cast<IVToggleControl*>(c)) return "toggle";
  if (dynamic_cast<MixFlipKnob*>(c)) return "mix";
  if (dynamic_cast<DoubleKnob*>(c)) return "double";
  // An exact type match, unlike the casts around it: a class derived from HouseSmall does not pass
  // as a plain knob.
  if (typeid(*c) == typeid(HouseSmall)) return "knob";
  if (dynamic_cast<ICaptionControl*>(c)) return "caption";
  if (dynamic_cast<ITextControl*>(c)) return "text";
  if (dynamic_cast<CompactControl*>(c)) return "compact";
  if (dynamic_cast<IVSliderControl*>(c)) return "slider";
  if (dynamic_cast<CubicBezierLUTControl*>(c)) return "curve";
  return "?";
}

std::string Label(IControl* c)
{
  if (auto* compact = dynamic_cast<CompactControl*>(c)) return compact->GetLabel();
  // Captions give an empty label, since their text comes from the bound parameter's value and not
  // from the layout.
  if (auto* text = dynamic_cast<ITextControl*>(c)) return dynamic_cast<ICaptionControl*>(c) ? "" : text->GetStr();
  if (auto* vector = dynamic_cast<IVectorBase*>(c)) return vector->GetLabelStr();
  return "";
}

// One expected control. The fields are compared with what Kind, Label and the control itself
// report.
struct Row
{
  const char* kind;
  // kNone for controls that are bound to no parameter, such as headings, view buttons and curve
  // editors.
  int param;
  const char* label;
  IRECT rect;
  char tint;    // S speed, D dyn, F fm, T time, A alert, - none checked
  // Angle in degrees from which the value arc starts. The sweep runs from -135 to 135, so -135 is
  // its start, 0 its middle and 135 its end; the 0 in other rows is not looked at.
  float anchor; // knobs only
};

constexpr int kNone = kNoParameter;
// In attach order: the top row, view "Mods", view "ADSR".
const Row kRows[] = {
  {"caption", kSpdType, "", {344, 58.5, 456, 79.5}, '-', 0},
  {"view", kNone, "ADSR", {344, 163.5, 400, 184.5}, '-', 0},
  {"view", kNone, "Mods", {400, 163.5, 456, 184.5}, '-', 0},
  {"knob", kSpeed, "Speed", {29, 86.5, 99, 156.5}, 'S', 135},
  {"knob", kSpdPower, "Power", {113, 86.5, 183, 156.5}, 'S', 0},
  {"knob", kSpdReso, "Reso", {197, 86.5, 267, 156.5}, 'S', -135},
  {"toggle", kSpdBrake, "", {211, 72.5, 253, 86.5}, '-', 0},
  {"knob", kSpdPoleSpread, "Spread", {281, 86.5, 351, 156.5}, 'S', -135},
  {"knob", kSpdFollowOwn, "Own Env", {449, 86.5, 519, 156.5}, 'S', 0},
  {"knob", kSpdFollowSpd, "Spd Env", {533, 86.5, 603, 156.5}, 'S', 0},
  {"knob", kSpdMonoToAmp, "to Amp", {617, 86.5, 687, 156.5}, 'D', 0},
  {"mix", kSpdMix, "Mix", {701, 86.5, 771, 156.5}, 'S', -135},
  {"caption", OscParam(0, kOscSpdPoles), "", {43, 409.5, 85, 430.5}, '-', 0},
  {"caption", OscParam(1, kOscSpdPoles), "", {155, 409.5, 197, 430.5}, '-', 0},
  {"caption", OscParam(2, kOscSpdPoles), "", {267, 409.5, 309, 430.5}, '-', 0},
  {"caption", OscParam(3, kOscSpdPoles), "", {379, 409.5, 421, 430.5}, '-', 0},
  {"caption", OscParam(4, kOscSpdPoles), "", {491, 409.5, 533, 430.5}, '-', 0},
  {"caption", OscParam(5, kOscSpdPoles), "", {603, 409.5, 645, 430.5}, '-', 0},
  {"caption", kSpdMasterPoles, "", {715, 409.5, 757, 430.5}, '-', 0},
  {"knob", kEGPitch, "PEG", {29, 223, 99, 293}, 'F', 0},
  {"text", kNone, "PEG Src", {106, 226.5, 190, 247.5}, '-', 0},
  {"caption", kPitchSrc, "", {106, 247.5, 190, 268.5}, '-', 0},
  {"knob", kSpdKeyFollow, "Key Flw", {477, 223, 547, 293}, 'S', 0},
  {"knob", kSpdSrcMaster, "M.Mod", {589, 223, 659, 293}, 'S', 0},
  {"knob", kSoftClip, "Soft", {704.5, 226.5, 767.5, 289.5}, 'A', 135},
  {"text", kNone, "O.Sync", {400, 226.5, 456, 247.5}, '-', 0},
  {"caption", kOscSync, "", {400, 247.5, 456, 268.5}, '-', 0},
  {"text", kNone, "Trigg", {344, 226.5, 400, 247.5}, '-', 0},
  {"caption", kSpdMonoSrc, "", {344, 247.5, 400, 268.5}, '-', 0},
  {"text", kNone, "Resonator", {8, 304.5, 120, 325.5}, '-', 0},
  {"knob", kResoCoarse, "Nom", {29, 322, 99, 392}, 'F', -135},
  {"knob", kResoDenom, "Denom", {141, 322, 211, 392}, 'F', -135},
  {"knob", kResoDetune, "Detune", {253, 322, 323, 392}, 'F', 0},
  {"double", kResoFeedback, "FB", {365, 322, 435, 392}, 'D', 0},
  {"knob", kResoMix, "Mix", {477, 322, 547, 392}, 'D', 0},
  {"knob", kCTime, "C.Time", {589, 322, 659, 392}, 'T', 0},
  {"knob", kCThresh, "C.Thres", {701, 322, 771, 392}, 'A', 135},
  {"compact", kSpdAttack, "Attack", {92, 189, 204, 224}, '-', 0},
  {"compact", kSpdDecay, "Decay", {344, 189, 456, 224}, '-', 0},
  {"compact", kSpdSustain, "Sustain", {470, 189, 582, 224}, '-', 0},
  {"slider", kSpdSustain, "", {512, 224, 540, 452}, '-', 0},
  {"compact", kSpdRelease, "Release", {596, 189, 708, 224}, '-', 0},
  {"curve", kNone, "", {36, 224, 260, 448}, '-', 0},
  {"curve", kNone, "", {288, 224, 512, 448}, '-', 0},
  {"curve", kNone, "", {540, 224, 764, 448}, '-', 0},
};
// The three counts split kRows into consecutive sections and add up to its 45 rows: 12 + 25 + 8.
// The view tests below index the page by them.
constexpr size_t kTopRow = 12;
constexpr size_t kModsCount = 25;
constexpr size_t kAdsrCount = 8;

IColor TintColor(char tint)
{
  using namespace ZentarilColors;
  switch (tint)
  {
    case 'S': return kClrSpeed;
    case 'D': return kClrDyn;
    case 'F': return kClrFM;
    case 'T': return kClrTime;
    // Reached by 'A', and by any letter not listed above; rows marked '-' are skipped before this
    // is called.
    default: return kClrAlert;
  }
}

class SpeedPageLayoutTest : public PageTest
{
protected:
  // The tests here do not refresh visibility: they look at what was attached, whether or not it is
  // showing.
  SpeedPageLayoutTest() { AttachSpeedPage(g, *plug, styles, view, nullptr); }
  SpeedPageView view;
};

TEST_F(SpeedPageLayoutTest, EveryControlInDrawingOrderWithItsParameterLabelPlaceAndTint)
{
  const auto page = Group("S");
  // Has to stop the test on a mismatch, because the loop uses the page's index to read kRows.
  ASSERT_EQ(page.size(), std::size(kRows));
  for (size_t i = 0; i < page.size(); ++i)
  {
    const Row& row = kRows[i];
    IControl* c = page[i];
    SCOPED_TRACE("control " + std::to_string(i + 1) + " " + row.label);
    EXPECT_EQ(Kind(c), row.kind);
    EXPECT_EQ(c->GetParamIdx(), row.param);
    EXPECT_EQ(Label(c), row.label);
    EXPECT_TRUE(SameRect(c->GetRECT(), row.rect));
    if (row.tint != '-')
    {
      const auto* vector = dynamic_cast<IVectorBase*>(c);
      ASSERT_NE(vector, nullptr);
      // The tint has to be set on both the foreground and the frame colour.
      EXPECT_TRUE(SameColor(vector->GetColor(kFG), TintColor(row.tint)));
      EXPECT_TRUE(SameColor(vector->GetColor(kFR), TintColor(row.tint)));
    }
    // Goes by base class and not by the kind column, so double and mix knobs have their angles
    // checked as well.
    if (const auto* knob = dynamic_cast<IVKnobControl*>(c))
    {
      EXPECT_EQ(knob->GetAngle1(), -135.f);
      EXPECT_EQ(knob->GetAngle2(), 135.f);
      EXPECT_EQ(knob->GetAnchorAngle(), row.anchor);
    }
  }
}

// Compares pointers, so the lists must hold the very controls found in the group and in the same
// order: mods[0] is page[12] and adsr[0] is page[12 + 25], which is page[37].
TEST_F(SpeedPageLayoutTest, ViewListsHoldTheirControlsAndThePoleCaptionsAndEditors)
{
  const auto page = Group("S");
  const SpeedPageControls& controls = view.Controls();
  ASSERT_EQ(controls.mods.size(), kModsCount);
  ASSERT_EQ(controls.adsr.size(), kAdsrCount);
  for (size_t i = 0; i < kModsCount; ++i) EXPECT_EQ(controls.mods[i], page[kTopRow + i]);
  for (size_t i = 0; i < kAdsrCount; ++i) EXPECT_EQ(controls.adsr[i], page[kTopRow + kModsCount + i]);
  // The pole captions open the mods section, so they are reached both through the mods list and
  // through their own array.
  for (int k = 0; k < speedpage::kNumPoleCaptions; ++k)
    EXPECT_EQ(controls.poleCaptions[k], page[kTopRow + static_cast<size_t>(k)]);
  // The editors are attached last: with 45 controls, stage 0 is page[42] and stage 2 is page[44].
  for (int s = 0; s < speedpage::kNumMonoStages; ++s)
    EXPECT_EQ(controls.monoEnvEditors[s], page[page.size() - 3 + static_cast<size_t>(s)]);
}

TEST_F(SpeedPageLayoutTest, MonoEditorsAreBuiltPerStage)
{
  struct Case
  {
    bool invertY;
    bool marker;
  };
  // By stage: attack is upright with a marker, decay is inverted with a marker, and the last stage
  // is inverted without one.
  const Case cases[] = {{false, true}, {true, true}, {true, false}};
  for (int s = 0; s < 3; ++s)
  {
    const CubicBezierLUTControl* editor = view.Controls().monoEnvEditors[s];
    EXPECT_EQ(editor->mLutSize, 1024);
    EXPECT_TRUE(editor->mShowDiagonal);
    EXPECT_EQ(editor->mHandleRadius, 5.f);
    EXPECT_EQ(editor->mInvertY, cases[s].invertY) << "stage " << s;
    EXPECT_EQ(editor->mShowMarker, cases[s].marker) << "stage " << s;
  }
  const CubicBezierLUTControl* attack = view.Controls().monoEnvEditors[0];
  EXPECT_EQ(attack->mMarkerHeight, 28.f);
  EXPECT_TRUE(SameColor(attack->mMarkerLineColor, IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.9f)));
  EXPECT_TRUE(SameColor(attack->mMarkerFlagColor, IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.85f)));
  // The decay marker is given no positive height, in contrast to the attack marker's 28; zero and
  // negative values both pass.
  EXPECT_LE(view.Controls().monoEnvEditors[1]->mMarkerHeight, 0.f);
}
} // namespace
