/*
 * Tests the six oscillator pages inside the whole editor, from parameter binding through view
 * switching to closing and reopening. Most tests put state straight into the plug-in, call Show to
 * make the page take it up, and then read the controls or click them. Direct stores do not trigger
 * the editor's reactions, so a store made while the editor is open needs a following Show, or
 * another refreshing call, before visibility is checked. Pages, oscillators and strips are counted
 * from 0 in code but from 1 in titles, so index 3 is "Osc 4".
 */
#include <algorithm>
#include <cstring>

#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/DoubleKnobOscVariants.h"
#include "editor/controls/EnumCaption.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/TableBuilder.h"
#include "framework/graphics/controls/IVToggleControl.h"
#include "tests/editor/controls/oscpages/OscPagesFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;
using namespace oscpages;

namespace
{
// The emptiness check matters because all_of is true for an empty list, which would let a missing
// group pass as hidden.
bool AllHidden(const std::vector<IControl*>& list)
{
  return !list.empty() && std::all_of(list.begin(), list.end(), [](IControl* c) { return c->IsHidden(); });
}
// Not the opposite of AllHidden: a list with some controls shown and some hidden fails both, and
// so does an empty one.
bool AllShown(const std::vector<IControl*>& list)
{
  return !list.empty() && std::none_of(list.begin(), list.end(), [](IControl* c) { return c->IsHidden(); });
}
} // namespace

TEST_F(OscPagesEditor, EachPageBindsOnlyItsOwnOscillatorsParameters)
{
  OpenEditor();
  for (int k = 0; k < kNumOscPages; ++k)
  {
    int bound = 0;
    ui->ForControlInGroup(kTabGroup[k], [&](IControl* c) {
      const int param = c->GetParamIdx();
      if (param == kNoParameter) return;
      ++bound;
      // An oscillator's parameters form one block, from P(k, 0) up to but not including P(k,
      // kOscParamCount).
      EXPECT_GE(param, P(k, 0)) << "page " << k;
      EXPECT_LT(param, P(k, kOscParamCount)) << "page " << k;
    });
    // Guards against an empty group, for which the range checks above would never run.
    EXPECT_GT(bound, 0);
    // "Fine" is shown by the ratio readout only.
    EXPECT_TRUE(BoundTo(k, P(k, kOscFine)).empty());
  }
}

TEST_F(OscPagesEditor, TuningLevelAndPhaseKnobsCarryTheirLabelsRingsAndRoutes)
{
  OpenEditor();
  struct Knob
  {
    int offset;
    const char* label;
    int dynOffset; // -1: a plain knob
    int route;     // added to 6 x oscillator
  };
  const Knob knobs[] = {
    {kOscCoarse, "Nom", -1, 0},
    {kOscDenom, "Denom", -1, 0},
    {kOscDetune, "Fine", -1, 0},
    {kOscSine, "Sine", kOscSineDyn, 1},
    {kOscCosine, "Cosine", kOscCosineDyn, 2},
    {kOscCosPhase, "CosPhase", kOscCosPhaseDyn, 3},
    {kOscAB, "A/B", kOscABDyn, 4},
    {kOscABC, "AB/C", kOscABCDyn, 5},
    {kOscPhase, "Phase", kOscPhaseDyn, 0},
  };
  // One page from the first three oscillators and one from the last three, which differ in being
  // able to act as an LFO.
  for (int k : {1, 4})
    for (const Knob& knob : knobs)
    {
      SCOPED_TRACE(std::string(knob.label) + " of page " + std::to_string(k + 1));
      const auto found = BoundTo(k, P(k, knob.offset));
      // Stops the test unless exactly one control has the parameter, since found[0] is read next.
      ASSERT_EQ(found.size(), 1u);
      auto* house = dynamic_cast<HouseSmall*>(found[0]);
      ASSERT_NE(house, nullptr);
      EXPECT_STREQ(house->GetLabelStr(), knob.label);
      auto* dk = dynamic_cast<DoubleKnob*>(found[0]);
      // The knob must be a double one exactly when the table names a dyn parameter; for plain
      // knobs the route column is not used.
      EXPECT_EQ(dk != nullptr, knob.dynOffset >= 0);
      if (dk)
      {
        EXPECT_EQ(dk->GetSecondParamIdx(), P(k, knob.dynOffset));
        // For example, A/B on oscillator index 4 gives 6 * 4 + 4 = 28, the same route the
        // right-click test expects for that knob.
        EXPECT_EQ(dk->ModMeterTarget(), 6 * k + knob.route);
      }
    }
  // Three of the double knobs have classes of their own, which the loop's cast to DoubleKnob would
  // not tell apart.
  EXPECT_NE(dynamic_cast<SineDoubleKnob*>(BoundTo(2, P(2, kOscSine))[0]), nullptr);
  EXPECT_NE(dynamic_cast<CosineDoubleKnob*>(BoundTo(2, P(2, kOscCosine))[0]), nullptr);
  EXPECT_NE(dynamic_cast<MixABDoubleKnob*>(BoundTo(2, P(2, kOscAB))[0]), nullptr);
}

TEST_F(OscPagesEditor, RightClickOnAPhaseOrMixKnobOpensItsRoute)
{
  OpenEditor();
  auto* pane = dynamic_cast<KnobSetPane*>(Frame().mKnobSetPane);
  ASSERT_NE(pane, nullptr);
  const struct
  {
    // Routes follow 6 x oscillator + offset: CosPhase on index 1 is 6 + 3 = 9, and AB/C on index 4
    // is 24 + 5 = 29.
    int osc, offset, route;
  } cases[] = {{1, kOscPhase, 6}, {1, kOscCosPhase, 9}, {4, kOscAB, 28}, {4, kOscABC, 29}};
  for (const auto& c : cases)
  {
    Show(c.osc);
    SetParam(P(c.osc, kOscWaveMode), kWaveSpace); // every knob shown
    // Showing the page again applies the wave mode just stored; in other modes a mix knob may be
    // hidden and could not be clicked.
    Show(c.osc);
    // Closes the pane left open by the previous case, so that each click has to open it itself.
    pane->Hide(true);
    ClickControl(BoundTo(c.osc, P(c.osc, c.offset))[0], true);
    EXPECT_FALSE(pane->IsHidden()) << "route " << c.route;
    EXPECT_EQ(pane->Route(), c.route);
  }
}

TEST_F(OscPagesEditor, OnlyTheLastThreeOscillatorsHaveTheLfoKeyToggleAndMenuItem)
{
  OpenEditor();
  for (int k = 0; k < kNumOscPages; ++k)
  {
    SCOPED_TRACE(k);
    const bool lfoCapable = k >= 3;
    ASSERT_EQ(Frame().mOscLfoControls[k].size(), lfoCapable ? 1u : 0u);
    if (lfoCapable)
    {
      auto* toggle = dynamic_cast<IVToggleControl*>(Frame().mOscLfoControls[k][0]);
      ASSERT_NE(toggle, nullptr);
      EXPECT_EQ(toggle->GetParamIdx(), P(k, kOscKeyMode));
    }
    std::string items;
    IPopupMenu& menu = Page(k).title->Menu();
    // Joins the items in menu order. The order matters beyond the wording, because a later test
    // picks "LFO" and "Off" by index 2 and 3.
    for (int i = 0; i < menu.NItems(); ++i) items += std::string(menu.GetItem(i)->GetText()) + ",";
    EXPECT_EQ(items, lfoCapable ? "Osc,Fix,LFO,Off," : "Osc,Fix,Off,");
  }

  // The toggle shows only on its page while the oscillator is an LFO.
  IControl* toggle = Frame().mOscLfoControls[4][0];
  Show(4);
  EXPECT_TRUE(toggle->IsHidden());
  SetParam(P(4, kOscIsLFO), 1.0);
  // The stored LFO flag reaches the toggle through this refresh.
  Show(4);
  EXPECT_FALSE(toggle->IsHidden());
  Show(3);
  EXPECT_TRUE(toggle->IsHidden());
}

TEST_F(OscPagesEditor, TheStoredViewAndWaveModeDecideWhatThePageShows)
{
  OpenEditor();
  const int k = 2;
  struct Case
  {
    int waveMode, storedView;
    int shownView; // the view shown and stored afterwards
    const char* waveButton;
    bool ab, abc;
  };
  // The first row is the correcting case: a sine has no wave view, so the stored wave view is
  // replaced by the envelope. The other rows keep what was stored. A/B needs a mode beyond sine,
  // and AB/C needs morph or space.
  const Case cases[] = {
    {kWaveSine, kViewWave, kViewEnvelope, nullptr, false, false},
    {kWaveSine, kViewKeyScaling, kViewKeyScaling, nullptr, false, false},
    {kWaveTable, kViewWave, kViewWave, "Table", true, false},
    {kWaveMorph, kViewWave, kViewWave, "Morph", true, true},
    {kWaveSpace, kViewWave, kViewWave, "Space", true, true},
    {kWaveSpace, kViewEnvelope, kViewEnvelope, "Space", true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("wave mode " + std::to_string(c.waveMode) + ", view " + std::to_string(c.storedView));
    SetParam(P(k, kOscWaveMode), c.waveMode);
    ZentarilTestAccess::Live(*plug).showTable[k] = static_cast<uint8_t>(c.storedView);
    // Resolves the stored view against the wave mode, writes the result back and updates the
    // controls.
    Show(k);
    EXPECT_EQ(plug->OscPageView(k), c.shownView);
    OscPageControls& page = Page(k);
    const bool wave = c.shownView == kViewWave;
    // The envelope view is made of two lists, and both must be fully shown for it to count.
    EXPECT_EQ(AllShown(page.adsr) && AllShown(page.envEditors), c.shownView == kViewEnvelope);
    EXPECT_EQ(AllShown(page.keyS), c.shownView == kViewKeyScaling);
    EXPECT_EQ(AllShown(page.table), wave && c.waveMode == kWaveTable);
    EXPECT_EQ(AllShown(page.morph), wave && c.waveMode == kWaveMorph);
    // Looks at the first control alone, because the list also holds controls of the browser, which
    // stay hidden while it is closed.
    EXPECT_EQ(!page.space.empty() && !page.space.front()->IsHidden(), wave && c.waveMode == kWaveSpace);
    EXPECT_EQ(!page.mixAbKnob->IsHidden(), c.ab);
    EXPECT_EQ(!page.mixAbcKnob->IsHidden(), c.abc);

    auto* first = dynamic_cast<IVButtonControl*>(page.viewButtons[0]);
    const IRECT adsr = page.viewButtons[1]->GetRECT();
    if (!c.waveButton)
    {
      // "ADSR" and "KeyS" split the band in halves.
      EXPECT_TRUE(first->IsHidden());
      // The band runs from 288 to 512 with a one pixel gap between buttons: halves meet at 400, so
      // one ends at 399.5 and the next starts at 400.5.
      EXPECT_FLOAT_EQ(adsr.L, 288.5f);
      EXPECT_FLOAT_EQ(adsr.R, 399.5f);
      EXPECT_FLOAT_EQ(page.viewButtons[2]->GetRECT().L, 400.5f);
    }
    else
    {
      EXPECT_FALSE(first->IsHidden());
      EXPECT_STREQ(first->GetLabelStr(), c.waveButton);
      // With three buttons each third is 224 / 3 = 74.67 wide, less the gap 73.67, and the second
      // button starts at 288 + 74.67 + 0.5 = 363.17.
      EXPECT_NEAR(adsr.W(), 224.f / 3.f - 1.f, 1e-3);
      EXPECT_NEAR(adsr.L, 288.f + 224.f / 3.f + 0.5f, 1e-3);
    }
  }

  // Another page shown: nothing of page 3's views shows, the stored view stays.
  Show(0);
  EXPECT_TRUE(AllHidden(Page(k).adsr));
  EXPECT_TRUE(AllHidden(Page(k).viewButtons));
  EXPECT_TRUE(Page(k).mixAbKnob->IsHidden());
  EXPECT_EQ(plug->OscPageView(k), kViewEnvelope);
}

TEST_F(OscPagesEditor, SpaceViewShowsItsFieldsWhileTheClosedBrowserStaysHidden)
{
  OpenEditor();
  const int k = 0;
  SetParam(P(k, kOscWaveMode), kWaveSpace);
  ZentarilTestAccess::Live(*plug).showTable[k] = kViewWave;
  Show(k);
  const OscPageControls& page = Page(k);
  EXPECT_EQ(BoundTo(k, P(k, kOscSpaceXFade)).size(), 1u);
  EXPECT_FALSE(BoundTo(k, P(k, kOscSpaceXFade))[0]->IsHidden());
  EXPECT_FALSE(page.spaceStatus->IsHidden());
  for (IControl* c : page.browser.All())
  {
    // The load button is the one browser control not expected to be hidden while the browser is
    // closed.
    if (c != page.browser.load)
    {
      EXPECT_TRUE(c->IsHidden());
    }
  }
  // Browser controls belong to the space list too; a count of one also rules out a double entry.
  EXPECT_EQ(std::count(page.space.begin(), page.space.end(), static_cast<IControl*>(page.browser.next)), 1);

  // The space tables write their status into the shown page's line, and into no
  // hidden one.
  EXPECT_TRUE(plug->SpaceStatusShown(k));
  plug->SetSpaceStatusText(k, "Table loaded");
  EXPECT_STREQ(page.spaceStatus->GetStr(), "Table loaded");
  EXPECT_EQ(plug->SpaceStatusText(k), "Table loaded");
  EXPECT_FALSE(plug->SpaceStatusShown(1));
  // Index 6 lies past the six pages and must simply answer false.
  EXPECT_FALSE(plug->SpaceStatusShown(6));
}

TEST_F(OscPagesEditor, ViewButtonsSelectTheirViewExceptTheWaveViewOfASineOscillator)
{
  OpenEditor();
  const int k = 5;
  SetParam(P(k, kOscWaveMode), kWaveTable);
  Show(k);
  OscPageControls& page = Page(k);

  // The buttons are, in order, the wave view, "ADSR" and "KeyS".
  ClickControl(page.viewButtons[2]);
  EXPECT_EQ(plug->OscPageView(k), kViewKeyScaling);
  EXPECT_FALSE(page.keyS[0]->IsHidden());
  EXPECT_TRUE(AllHidden(page.adsr));

  ClickControl(page.viewButtons[0]);
  EXPECT_EQ(plug->OscPageView(k), kViewWave);
  EXPECT_FALSE(page.tableEditor->IsHidden());

  // The pressed look follows the stored view.
  ui->PaintAll();
  EXPECT_EQ(page.viewButtons[0]->GetValue(), 1.0);
  EXPECT_EQ(page.viewButtons[2]->GetValue(), 0.0);

  // Sine has no wave view: the request falls back to the envelope.
  SetParam(P(k, kOscWaveMode), kWaveSine);
  Views().SetView(k, kViewWave);
  EXPECT_EQ(plug->OscPageView(k), kViewEnvelope);
  EXPECT_FALSE(page.adsr[0]->IsHidden());
  // View 3 and page 6 are both out of range; neither call may disturb page index 5, which stays on
  // the envelope.
  Views().SetView(k, 3);
  Views().SetView(6, kViewKeyScaling);
  EXPECT_EQ(plug->OscPageView(k), kViewEnvelope);
}

// Needs no editor, as the title is worked out from the flags alone. Off is decided first, whatever
// the kind; then LFO, if the oscillator can be one; then fixed. The long word "Oscillator" is used
// just for the plain running case.
TEST(OscTitleToggleText, NamesTheOscillatorsKind)
{
  const struct
  {
    int osc;
    bool on, isLfo, fixed, canBeLfo;
    const char* text;
  } cases[] = {
    {1, true, false, false, false, "Oscillator 2 \u25BE"},
    {1, false, true, true, false, "Osc 2 Off \u25BE"},
    {4, true, true, true, true, "LFO 5 \u25BE"},
    {1, true, true, true, false, "Osc 2 Fix \u25BE"}, // oscillators 1..3 never read "LFO"
    {5, false, true, false, true, "Osc 6 Off \u25BE"},
  };
  for (const auto& c : cases) EXPECT_EQ(OscTitleToggle::TitleFor(c.osc, c.on, c.isLfo, c.fixed, c.canBeLfo), c.text);
}

TEST_F(OscPagesEditor, TurningAnLfoOffKeepsItsKindAndDisablesEverythingOfItButTheTitle)
{
  OpenEditor();
  const int k = 3;
  SetParam(P(k, kOscIsLFO), 1.0);
  Show(k);
  OscTitleToggle* title = Page(k).title;
  ui->PaintAll();
  EXPECT_STREQ(title->GetStr(), "LFO 4 \u25BE");

  ClickControl(title);
  ASSERT_TRUE(Popup().IsActive());
  ChooseItem(3); // "Off"
  // Off clears the on parameter and leaves the LFO flag at 1.
  EXPECT_EQ(plug.Value(P(k, kOscOn)), 0.0);
  EXPECT_EQ(plug.Value(P(k, kOscIsLFO)), 1.0);
  ui->PaintAll();
  EXPECT_STREQ(title->GetStr(), "Osc 4 Off \u25BE");

  // The title has to stay enabled, because its menu is the way to turn the oscillator on again.
  ui->ForControlInGroup(kTabGroup[k], [&](IControl* c) { EXPECT_EQ(c->IsDisabled(), c != title); });
  ui->ForControlInGroup(kTabGroup[2], [&](IControl* c) { EXPECT_FALSE(c->IsDisabled()); });
  for (const char* group : {kPageAmpMatrix, kPagePhaseMatrix})
    ui->ForControlInGroup(group, [&](IControl* c) {
      auto* cell = dynamic_cast<MatrixKnobControl*>(c);
      if (!cell) return; // the page's headings and master fields
      // A cell joins two oscillators, so it is disabled if either one is index 3: cell (3, 0) is,
      // cell (2, 1) is not.
      const bool touchesOsc4 = cell->GetRow() == 3 || cell->GetCol() == 3;
      EXPECT_EQ(cell->IsDisabled(), touchesOsc4) << group << " " << cell->GetRow() << "," << cell->GetCol();
    });
  for (int s = 0; s < EditorFrame::kNumStrips; ++s)
    EXPECT_EQ(Frame().mStripSliders[s]->IsDisabled(), s == k) << "strip " << s;

  // The title stays live: "LFO" turns it back on.
  ClickControl(title);
  ChooseItem(2);
  EXPECT_EQ(plug.Value(P(k, kOscOn)), 1.0);
  ui->ForControlInGroup(kTabGroup[k], [&](IControl* c) { EXPECT_FALSE(c->IsDisabled()); });
}

TEST_F(OscPagesEditor, CurveAndWaveEditorsShowAndEditTheirOscillatorsRecords)
{
  // Indexed by oscillator, stage and float; float 1 is the y of the first handle. These values are
  // stored before the editor opens, because the curve editors are expected to start from them.
  ZentarilTestAccess::Live(*plug).oscEnvHandles[2][2][1] = 0.9f;
  ZentarilTestAccess::Live(*plug).oscEnvHandles[2][0][1] = 0.7f;
  ZentarilTestAccess::Live(*plug).oscAttackHiVel[2] = 0.25f;
  SetParam(P(2, kOscDecayLo), 40.0);
  OpenEditor();
  OscPageControls& page = Page(2);
  ASSERT_NE(page.envEditor[0], nullptr);
  // The middle slot stays null: the decay stage has its own editor, decayEditor.
  EXPECT_EQ(page.envEditor[1], nullptr);
  EXPECT_FLOAT_EQ(page.envEditor[0]->mHandles[0].y, 0.7f);
  EXPECT_FLOAT_EQ(page.envEditor[2]->mHandles[0].y, 0.9f);
  EXPECT_FLOAT_EQ(page.envEditor[0]->mMarkerX, 0.25f);
  EXPECT_TRUE(page.envEditor[0]->mShowMarker);
  EXPECT_FALSE(page.envEditor[2]->mShowMarker);
  EXPECT_TRUE(page.envEditor[2]->mInvertY);
  // Decay-low is in percent, so 40 puts the marker at 0.4 of the width.
  EXPECT_FLOAT_EQ(page.decayEditor->mMarkerX, 0.4f);
  // Compares addresses: the table and morph editors work directly on the plug-in's records for
  // this oscillator, so there is no copy to write back.
  EXPECT_EQ(page.tableEditor->mTable, &ZentarilTestAccess::Live(*plug).oscTableHandles[2]);
  EXPECT_EQ(page.morphFirst->mPoints, &ZentarilTestAccess::Live(*plug).morphFirst[2]);
  EXPECT_EQ(page.morphLast->mPoints, &ZentarilTestAccess::Live(*plug).morphLast[2]);
  EXPECT_STREQ(page.morphFirst->mCaption, "1");

  // A reset of the release curve on page 3 writes oscillator 3's release block only.
  float otherRelease[8];
  std::copy(std::begin(ZentarilTestAccess::Live(*plug).oscEnvHandles[1][2]),
            std::end(ZentarilTestAccess::Live(*plug).oscEnvHandles[1][2]), otherRelease);
  ZentarilTestAccess::Live(*plug).showTable[2] = kViewEnvelope;
  Show(2);
  const IRECT r = page.envEditor[2]->GetRECT();
  ui->OnMouseDblClick(r.MW(), r.MH(), IMouseMod(true, false));
  // Float 1 was set to 0.9 at the start, so any other value shows that the double-click reached
  // the stored block.
  EXPECT_NE(ZentarilTestAccess::Live(*plug).oscEnvHandles[2][2][1], 0.9f);
  EXPECT_TRUE(
    std::equal(std::begin(otherRelease), std::end(otherRelease), ZentarilTestAccess::Live(*plug).oscEnvHandles[1][2]));

  // Moving the decay-low marker from the plug-in side.
  page.decayEditor->mMarkerAction(0.6f);
  EXPECT_NEAR(plug.Value(P(2, kOscDecayLo)), 60.0, 1e-4);
}

TEST_F(OscPagesEditor, SpaceCurveCaptionOffersLatitudeExceptForTheAscendant)
{
  OpenEditor();
  const int k = 1;
  SpaceEnumCaption* caption = nullptr;
  // The caption has no named member to read here, so it is found by its type among the space
  // controls.
  for (IControl* c : Page(k).space)
    if (auto* found = dynamic_cast<SpaceEnumCaption*>(c)) caption = found;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->mParamIdx, P(k, kOscSpaceCurve));
  // Planet 16 disables the second menu item and planet 2 enables it; the first item stays enabled
  // and the last four disabled for both.
  for (const auto& [planet, latitudeOffered] : {std::pair{16, false}, std::pair{2, true}})
  {
    SetParam(P(k, kOscSpacePlanet), planet);
    // The menu is built again after each store, so the new planet counts without the page being
    // shown again.
    const IPopupMenu& menu = caption->BuildMenu();
    ASSERT_EQ(menu.NItems(), 6);
    EXPECT_TRUE(menu.GetItem(0)->GetEnabled());
    EXPECT_EQ(menu.GetItem(1)->GetEnabled(), latitudeOffered) << "planet " << planet;
    for (int i = 2; i < 6; ++i) EXPECT_FALSE(menu.GetItem(i)->GetEnabled());
  }
}

TEST_F(OscPagesEditor, ClosingForgetsThePagesAndLaterRefreshesTouchOnlyTheStoredView)
{
  OpenEditor();
  EXPECT_TRUE(plug->Hooks().applyWaveBrowseControls);
  // Shares ownership, so the views can still be examined after closing has removed the page state
  // that held them.
  std::shared_ptr<OscPageViews> views = Frame().FindPageState<OscPagesLink>()->views;
  CloseEditor();
  EXPECT_EQ(Frame().FindPageState<OscPagesLink>(), nullptr);
  EXPECT_EQ(views->Graphics(), nullptr);
  EXPECT_TRUE(views->Controls(0).adsr.empty());
  // The hook is set while the editor is open and must be empty after closing.
  EXPECT_FALSE(plug->Hooks().applyWaveBrowseControls);

  // A sine with a stored wave view needs correcting, so the refresh below has visible work to do
  // although no controls exist.
  SetParam(P(0, kOscWaveMode), kWaveSine);
  ZentarilTestAccess::Live(*plug).showTable[0] = kViewWave;
  Frame().RefreshOscPageVisibility(0);
  Frame().RefreshOscDisabledStates();
  EXPECT_EQ(plug->OscPageView(0), kViewEnvelope);

  // A second opening builds the pages afresh.
  OpenEditor();
  // Exact counts show that the lists start empty: adding to the old ones would give 14 and 6.
  EXPECT_EQ(Page(0).adsr.size(), 7u);
  EXPECT_EQ(Page(0).viewButtons.size(), 3u);
}
