/*
 * Exercises the switching between the ADSR and Mods views of the speed page. The fixture attaches
 * the page with a callback that records opened routes and a predicate the tests can flip to act as
 * if another page were showing. Tests press fixed screen positions or call the view directly, then
 * count shown controls, read pixels or compare parameter values. Visibility is applied by a
 * refresh or a view change, so tests that depend on hit positions do one of these first.
 */
#include <algorithm>
#include <vector>

#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/layout/SpeedPage.h"
#include "tests/editor/controls/matrix/PageFixture.h"

using namespace iplug::igraphics;

namespace
{
constexpr size_t kTopRow = 12;

class SpeedPageViewTest : public PageTest
{
protected:
  SpeedPageViewTest()
  {
    // Appends each route, so comparing the whole vector shows how often a route was opened as well
    // as which.
    AttachSpeedPage(g, *plug, styles, view, [this](int route) { opened.push_back(route); });
  }

  std::vector<IControl*> TopRow()
  {
    const auto page = Group("S");
    return {page.begin(), page.begin() + kTopRow};
  }
  static int CountShown(const std::vector<IControl*>& controls)
  {
    return static_cast<int>(
      std::count_if(controls.begin(), controls.end(), [](IControl* c) { return !c->IsHidden(); }));
  }
  // The button keeps its value's strip at the bottom: press its upper part.
  void Press(const IRECT& button) { Click(button.MW(), button.MH()); }
  // Tells something only after a paint has cleared earlier changes; the collected rectangles are
  // not used.
  bool AnythingDirty()
  {
    std::vector<IRECT> rects;
    return g.IsDirty(rects);
  }
  // The accent's inner outline lies two pixels inside the button's left edge.
  bool AccentShown(const IRECT& r)
  {
    g.PaintAll();
    // For the ADSR button this is pixel (346, 174). The accent is recognised by more red than
    // blue, and the alpha test rules out an unpainted pixel.
    const IColor px = g.GetPixel(static_cast<int>(r.L + 2.f), static_cast<int>(r.MH()));
    return px.A > 0 && px.R > px.B;
  }

  bool pageShown = true;
  // Reads pageShown at the time of the call, so a test can change it after the page is attached.
  SpeedPageView view{[this] { return pageShown; }};
  std::vector<int> opened;
  const IRECT adsrButton{344.f, 163.5f, 400.f, 184.5f};
  const IRECT modsButton{400.f, 163.5f, 456.f, 184.5f};
};

TEST_F(SpeedPageViewTest, ViewButtonsSwitchBetweenTheViewsAndTheTopRowStays)
{
  const SpeedPageControls& controls = view.Controls();
  EXPECT_EQ(view.View(), speedpage::kViewAdsr);
  view.RefreshVisibility();
  EXPECT_EQ(CountShown(controls.adsr), 8);
  EXPECT_EQ(CountShown(controls.mods), 0);
  EXPECT_TRUE(AccentShown(adsrButton));
  EXPECT_FALSE(AccentShown(modsButton));

  Press(modsButton);
  EXPECT_EQ(view.View(), speedpage::kViewMods);
  EXPECT_EQ(CountShown(controls.adsr), 0);
  EXPECT_EQ(CountShown(controls.mods), 25);
  EXPECT_EQ(CountShown(TopRow()), 12);
  EXPECT_FALSE(AccentShown(adsrButton));
  EXPECT_TRUE(AccentShown(modsButton));

  Press(adsrButton);
  EXPECT_EQ(CountShown(controls.adsr), 8);
  EXPECT_EQ(CountShown(controls.mods), 0);

  // The whole box takes the press, its lower half too.
  Click(modsButton.MW(), modsButton.B - 3.f);
  EXPECT_EQ(view.View(), speedpage::kViewMods);
}

TEST_F(SpeedPageViewTest, PressingTheActiveViewOrAnUnknownViewChangesAndRedrawsNothing)
{
  view.RefreshVisibility();
  // Clears what attaching and refreshing left dirty, so that a later dirty area can only come from
  // the press or call under test.
  Paint();
  Press(adsrButton);
  EXPECT_FALSE(AnythingDirty());
  for (const int bad : {-1, 2, 7})
  {
    view.SetView(bad);
    EXPECT_EQ(view.View(), speedpage::kViewAdsr);
    EXPECT_FALSE(AnythingDirty());
  }
  EXPECT_EQ(CountShown(view.Controls().adsr), 8);
}

TEST_F(SpeedPageViewTest, OffTheSpeedPageBothViewsAreHidden)
{
  pageShown = false;
  for (const int v : {speedpage::kViewAdsr, speedpage::kViewMods})
  {
    view.SetView(v);
    view.RefreshVisibility();
    EXPECT_EQ(CountShown(view.Controls().adsr), 0);
    EXPECT_EQ(CountShown(view.Controls().mods), 0);
  }
}

// After Forget there are no controls to reach, yet refreshing, moving the marker and changing the
// view must still work. The view goes from Mods to ADSR, so a real change is made without an
// editor.
TEST_F(SpeedPageViewTest, ForgottenEditorIsLeftAloneButTheViewIsKept)
{
  view.SetView(speedpage::kViewMods);
  view.Forget();
  EXPECT_TRUE(view.Controls().adsr.empty());
  EXPECT_TRUE(view.Controls().mods.empty());
  EXPECT_EQ(view.Controls().monoEnvEditors[1], nullptr);
  view.RefreshVisibility();
  view.ShowDecayLoMarker(40.0);
  view.SetView(speedpage::kViewAdsr);
  EXPECT_EQ(view.View(), speedpage::kViewAdsr);
}

TEST_F(SpeedPageViewTest, ResonatorFeedbackRightClickOpensItsRoute)
{
  const IRECT fb(365.f, 322.f, 435.f, 392.f);
  // The knob belongs to the Mods view and has to be showing to receive the click.
  view.SetView(speedpage::kViewMods);
  Click(fb.MW(), fb.MH(), kRight);
  EXPECT_EQ(opened, std::vector<int>{47});
}

TEST_F(SpeedPageViewTest, PoleCaptionsOfSwitchedOffOscillatorsAreDisabledButNeverTheMasters)
{
  const bool on[6] = {true, false, true, true, false, true};
  view.SetPoleCaptionsDisabled(on);
  const auto page = Group("S");
  // The flags cover six oscillators, and entries 1 and 4 are off. Caption 6 is the master's, which
  // has no flag and so stays enabled.
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(page[kTopRow + k]->IsDisabled(), k == 1 || k == 4) << "caption " << k;
}

// The fields lie partly under the editors and the slider, which are attached later and
// take the presses there: a field reacts only in its top strip.
TEST_F(SpeedPageViewTest, EnvelopeFieldsTakePressesOnlyAboveTheEditors)
{
  view.RefreshVisibility();
  struct Case
  {
    float x, y;
    int param;
    bool fieldTakes;
  };
  // Fields span y 189 to 224, and editors and slider begin at 224. The press point decides: a drag
  // from 218 ends at 228, over the editor, and still edits the field.
  const Case cases[] = {{148.f, 218.f, kSpdAttack, true},  {148.f, 235.f, kSpdAttack, false},
                        {400.f, 222.f, kSpdDecay, true},   {400.f, 240.f, kSpdDecay, false},
                        {526.f, 216.f, kSpdSustain, true}, {652.f, 230.f, kSpdRelease, false}};
  for (const Case& c : cases)
  {
    const double before = Value(c.param);
    Drag(c.x, c.y, c.x, c.y + 10.f);
    EXPECT_EQ(Value(c.param) != before, c.fieldTakes) << "press at " << c.x << ", " << c.y;
  }
}

TEST_F(SpeedPageViewTest, SustainSliderAndFieldEditTheSameParameter)
{
  view.RefreshVisibility();
  const double before = Value(kSpdSustain);
  // Twenty pixels down on the slider lowers the value; the upward drag on the field must then
  // raise it from where the slider left it.
  Drag(526.f, 400.f, 526.f, 420.f);
  const double afterSlider = Value(kSpdSustain);
  EXPECT_LT(afterSlider, before);
  Drag(526.f, 216.f, 526.f, 206.f);
  EXPECT_GT(Value(kSpdSustain), afterSlider);
}
} // namespace
