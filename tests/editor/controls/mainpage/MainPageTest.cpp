/*
 * Opens the whole editor off screen and checks its main page from the outside: which controls are
 * attached, in what order and where, and what clicks and drags on them do to parameters, preset
 * files and other controls. The fixture filters the page's controls out of the editor by group,
 * and the tests then pick one by position, label or tag, send it mouse input and read the outcome
 * from the control or the plug-in. Attach order is part of what is tested, since the first control
 * of the page is taken to be the Save button.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/DoubleKnob.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/PresetBrowserControls.h"
#include "editor/controls/RoutePane.h"
#include "editor/controls/SlotButtons.h"
#include "editor/controls/SpaceFallbackAlert.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/MainPage.h"
#include "editor/layout/MainPageRegistration.h"
#include "editor/layout/PageGroups.h"
#include "editor/style/ZentarilColors.h"
#include "editor/layout/ZentarilLayout.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/WholeEditor.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// The first two flags are the left and the right mouse button.
const IMouseMod kLeft(true, false);
const IMouseMod kRight(false, true);

// The module's whole editor opened off screen, read through its main page.
class MainPageEditor : public edtest::WholeEditor
{
protected:
  // The controls of page "M" in the order they were attached.
  std::vector<IControl*> PageControls() const
  {
    std::vector<IControl*> page;
    // The loop covers the whole editor, so the group test is what keeps other pages and overlays
    // out. Hidden controls stay in the list.
    for (int i = 0; i < ui->NControls(); ++i)
      if (SamePage(ui->GetControl(i)->GetGroup(), mainpage::kGroup)) page.push_back(ui->GetControl(i));
    return page;
  }
  // The knob labelled `label` on the page.
  template <class T = HouseSmall>
  T* Knob(const std::string& label) const
  {
    // Casting to HouseSmall first passes over buttons, which may carry labels too. The first knob
    // with the label is then cast to T, so a knob of another kind gives null, just as a missing
    // label does.
    for (IControl* c : PageControls())
      if (auto* knob = dynamic_cast<HouseSmall*>(c); knob && label == knob->GetLabelStr())
        return dynamic_cast<T*>(knob);
    return nullptr;
  }
  // Save carries no tag, so it is reached by its position. The page must not be empty, as front()
  // needs an element.
  IControl* SaveButton() const { return PageControls().front(); }
  // Null when the frame has no pane or holds an overlay of another type, so callers assert it
  // before use.
  KnobSetPane* Pane() const { return dynamic_cast<KnobSetPane*>(Frame().mKnobSetPane); }

  void Click(float x, float y, bool right = false) { in.Click(x, y, right ? kRight : kLeft); }
  void Click(const IControl& c, bool right = false) { in.ClickCentre(&c, right ? kRight : kLeft); }
  // y grows downwards: a positive dy drags down, a negative one up.
  void Drag(float x, float y, float dy) { in.Drag(x, y, x, y + dy); }
  // A tag without a control counts as not shown, the same as a hidden control.
  bool Shown(int tag) const
  {
    const IControl* c = ui->GetControlWithTag(tag);
    return c && !c->IsHidden();
  }
};

// The four checks are non-fatal, so a misplaced box reports each edge that is off along with the
// name of its control.
void ExpectRect(const IRECT& got, const IRECT& want, const std::string& what)
{
  EXPECT_FLOAT_EQ(got.L, want.L) << what;
  EXPECT_FLOAT_EQ(got.T, want.T) << what;
  EXPECT_FLOAT_EQ(got.R, want.R) << what;
  EXPECT_FLOAT_EQ(got.B, want.B) << what;
}

bool SameColor(const IColor& a, const IColor& b) { return a.A == b.A && a.R == b.R && a.G == b.G && a.B == b.B; }
} // namespace

// Row i of the table is compared with control i, so inserting a control in the middle of the page
// shifts every row after it and needs a new row at the same place.
TEST_F(MainPageEditor, AttachesEveryControlInPageOrderOnItsGridBox)
{
  struct Case
  {
    int tag;
    // Null skips the label check, and with it the cast to IVectorBase.
    const char* label;
    int param;
    std::optional<IRECT> rect; // the browser column's boxes are its own
  };
  // An empty optional: rows that use it skip the rectangle check but still have their tag and
  // parameter compared.
  const std::optional<IRECT> column;
  // The small buttons are 42 by 21 and step by 56: Save starts at 15, Load at 71. The five large
  // knobs are 98 square and step by 140: 71, 211, 351, 491, 631.
  const Case cases[] = {
    {kNoTag, "Save", kNoParameter, IRECT(15, 58.5f, 57, 79.5f)},
    {5, "Load", kNoParameter, IRECT(71, 58.5f, 113, 79.5f)},
    {1, "A", kNoParameter, IRECT(323, 79.5f, 365, 100.5f)},
    {2, "B", kNoParameter, IRECT(379, 79.5f, 421, 100.5f)},
    {3, "C", kNoParameter, IRECT(435, 79.5f, 477, 100.5f)},
    {kNoTag, "Octave", kOctave, IRECT(589, 55, 659, 125)},
    {6, nullptr, kNoParameter, column},
    {11, "A", kNoParameter, column},
    {12, "B", kNoParameter, column},
    {13, "C", kNoParameter, column},
    {14, "D", kNoParameter, column},
    {15, "E", kNoParameter, column},
    {16, "F", kNoParameter, column},
    {17, "G", kNoParameter, column},
    {18, "H", kNoParameter, column},
    {7, nullptr, kNoParameter, column},
    {19, "1", kNoParameter, column},
    {20, "2", kNoParameter, column},
    {21, "3", kNoParameter, column},
    {22, "4", kNoParameter, column},
    {23, "5", kNoParameter, column},
    {24, "6", kNoParameter, column},
    {25, "7", kNoParameter, column},
    {26, "8", kNoParameter, column},
    {8, nullptr, kNoParameter, column},
    {9, "<", kNoParameter, IRECT(127, 58.5f, 169, 79.5f)},
    {10, ">", kNoParameter, IRECT(183, 58.5f, 225, 79.5f)},
    {0, "Root", kRootNote, IRECT(372, 132, 428, 174)},
    {kNoTag, "Dyn", kDyn, IRECT(71, 245, 169, 343)},
    {kNoTag, "AM", kAMMaster, IRECT(211, 245, 309, 343)},
    {kNoTag, "FM", kFMMaster, IRECT(351, 245, 449, 343)},
    {kNoTag, "Speed", kSpeed, IRECT(491, 245, 589, 343)},
    {kNoTag, "Time", kTime, IRECT(631, 245, 729, 343)},
  };
  const std::vector<IControl*> page = PageControls();
  // Fatal, because the loop below indexes the table with the page's positions and would run past
  // its end on a longer page.
  ASSERT_EQ(page.size(), std::size(cases));
  for (size_t i = 0; i < page.size(); ++i)
  {
    const Case& c = cases[i];
    const IControl* control = page[i];
    const std::string what = "control " + std::to_string(i) + (c.label ? std::string(" ") + c.label : "");
    EXPECT_EQ(control->GetTag(), c.tag) << what;
    EXPECT_EQ(control->GetParamIdx(), c.param) << what;
    if (c.label)
    {
      const auto* vector = dynamic_cast<const IVectorBase*>(control);
      ASSERT_NE(vector, nullptr) << what;
      EXPECT_STREQ(vector->GetLabelStr(), c.label) << what;
    }
    if (c.rect) ExpectRect(control->GetRECT(), *c.rect, what);
  }
  EXPECT_NE(dynamic_cast<LoadButton*>(page[1]), nullptr);
  // Slots count from 0 while their tags count from 1: page[2] has tag 1 and must report slot 0.
  for (int s = 0; s < 3; ++s)
  {
    const auto* slot = dynamic_cast<SlotButton*>(page[2 + static_cast<size_t>(s)]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Slot(), s);
  }
  EXPECT_NE(dynamic_cast<IVMenuButtonControl*>(ui->GetControlWithTag(0)), nullptr);
}

// The plain knobs are checked as strictly as the double ones: Octave and Dyn must not be
// DoubleKnobs at all.
TEST_F(MainPageEditor, KnobsCarryTheirTintArcAnchorDynParameterAndRoute)
{
  using namespace ZentarilColors;
  struct Case
  {
    const char* label;
    const IColor& tint;
    // In degrees on the same scale as the sweep from -135 to 135: -135 anchors the arc at the low
    // end, 0 in the middle, 135 at the high end.
    float anchor;
    int dynParam; // -1: a plain knob
    int route;
    bool clampDyn;
  };
  const Case cases[] = {
    {"Octave", kClrFM, 0.f, -1, -1, false},           {"Dyn", kClrDyn, 0.f, -1, -1, false},
    {"AM", kClrAM, -135.f, kAMDyn, 36, true},         {"FM", kClrFM, -135.f, kFMDyn, 37, true},
    {"Speed", kClrSpeed, 135.f, kSpeedDyn, 38, true}, {"Time", kClrTime, 0.f, kTimeDyn, 39, false},
  };
  for (const Case& c : cases)
  {
    const HouseSmall* knob = Knob(c.label);
    ASSERT_NE(knob, nullptr) << c.label;
    EXPECT_FLOAT_EQ(knob->GetAngle1(), -135.f) << c.label;
    EXPECT_FLOAT_EQ(knob->GetAngle2(), 135.f) << c.label;
    EXPECT_FLOAT_EQ(knob->GetAnchorAngle(), c.anchor) << c.label;
    EXPECT_TRUE(SameColor(knob->GetStyle().colorSpec.GetColor(EVColor::kFG), c.tint)) << c.label;
    EXPECT_TRUE(SameColor(knob->GetStyle().colorSpec.GetColor(EVColor::kFR), c.tint)) << c.label;
    const auto* dk = dynamic_cast<const DoubleKnob*>(knob);
    // Compares both ways: a double knob where a plain one is expected fails as well as the
    // reverse.
    ASSERT_EQ(dk != nullptr, c.dynParam >= 0) << c.label;
    if (!dk) continue;
    EXPECT_EQ(dk->GetSecondParamIdx(), c.dynParam) << c.label;
    EXPECT_EQ(dk->ModMeterTarget(), c.route) << c.label;
    EXPECT_EQ(dk->GetClampDyn(), c.clampDyn) << c.label;
  }
}

// Each double knob gets two drags, one on the body and one on the ring, and after each the
// parameter that was not dragged must be exactly unchanged.
TEST_F(MainPageEditor, DragsMoveTheBodyParameterAndTheRingMovesTheDyn)
{
  struct Case
  {
    const char* label;
    int param;
    int dynParam;
  };
  const Case cases[] = {{"Octave", kOctave, -1},      {"Dyn", kDyn, -1},
                        {"AM", kAMMaster, kAMDyn},    {"FM", kFMMaster, kFMDyn},
                        {"Speed", kSpeed, kSpeedDyn}, {"Time", kTime, kTimeDyn}};
  for (const Case& c : cases)
  {
    HouseSmall* knob = Knob(c.label);
    ASSERT_NE(knob, nullptr) << c.label;
    const IRECT& w = knob->GetWidgetBounds();
    // Read before the drag, so the test depends on the direction of the change and not on
    // particular default values.
    const double own = plug.Value(c.param);
    const double dyn = c.dynParam >= 0 ? plug.Value(c.dynParam) : 0.0;

    // Down from the centre of the body: every default here sits above the minimum.
    Drag(w.MW(), w.MH(), 100.f);
    EXPECT_LT(plug.Value(c.param), own) << c.label;
    if (c.dynParam < 0) continue;
    EXPECT_DOUBLE_EQ(plug.Value(c.dynParam), dyn) << c.label;

    // Up from the outer ring: only the Dyn amount moves.
    const double ownAfter = plug.Value(c.param);
    // Two pixels inside the left edge at half height lies on the ring, not the body. ownAfter was
    // taken after the first drag, so the check covers this drag alone.
    Drag(w.L + 2.f, w.MH(), -100.f);
    EXPECT_GT(plug.Value(c.dynParam), dyn) << c.label;
    EXPECT_DOUBLE_EQ(plug.Value(c.param), ownAfter) << c.label;
  }
}

TEST_F(MainPageEditor, RightClickOpensTheRoutePaneOnlyForTheDoubleKnobs)
{
  ASSERT_NE(Pane(), nullptr);
  ASSERT_TRUE(Pane()->IsHidden());
  struct Case
  {
    const char* label;
    int route; // -1: no pane opens
  };
  const Case cases[] = {{"Dyn", -1}, {"Octave", -1}, {"AM", 36}, {"FM", 37}, {"Speed", 38}, {"Time", 39}};
  for (const Case& c : cases)
  {
    const HouseSmall* knob = Knob(c.label);
    ASSERT_NE(knob, nullptr) << c.label;
    Click(*knob, true);
    EXPECT_EQ(!Pane()->IsHidden(), c.route >= 0) << c.label;
    if (c.route >= 0)
    {
      EXPECT_EQ(Pane()->Route(), c.route) << c.label;
    }
    // No context menu shows in either case.
    EXPECT_FALSE(ui->GetPopupMenuControl()->IsActive()) << c.label;
    // Closes the pane before the next knob; left open, it would pass the next visibility check
    // without that click having opened it.
    Pane()->Hide(true);
    ui->OnMouseDown(5.f, 595.f, kLeft); // dismisses a value prompt, should one open
  }
}

TEST_F(MainPageEditor, SaveAsksForAFileOnceAndNeverStaysPressed)
{
  struct Case
  {
    const char* name;
    bool answered;
  };
  // The cancelled case has to run first: both passes use the same target, and a file left by the
  // answered one would break the check that cancelling writes nothing.
  for (const Case c : {Case{"cancelled", false}, Case{"answered", true}})
  {
    // Given without an extension, while the check below looks for Mine.zenp, so the save itself
    // has to add it.
    const std::string target = (home.Path() / "Mine").string();
    int asked = 0;
    // Starts as the opposite of what is expected, so reading save later shows that the dialog was
    // really asked with it.
    PresetFileAction action = PresetFileAction::open;
    // Stands in for the system's file dialog. It captures this pass's locals by reference, so each
    // pass installs its own.
    ZentarilTestAccess::FileDialog(*plug) = [&](std::string& fileName, const std::string&, PresetFileAction a,
                                                const char*) {
      ++asked;
      action = a;
      if (c.answered) fileName = target;
      return c.answered;
    };
    // Whatever the editor said before is dismissed first.
    if (!Frame().mFallbackAlert->IsHidden()) Click(*Frame().mFallbackAlert);
    Click(*SaveButton());
    EXPECT_EQ(asked, 1) << c.name;
    EXPECT_EQ(action, PresetFileAction::save) << c.name;
    // The button must fall back to 0 whether the dialog was answered or cancelled.
    EXPECT_EQ(SaveButton()->GetValue(), 0.0) << c.name;
    EXPECT_EQ(std::filesystem::exists(target + ".zenp"), c.answered) << c.name;
    // A save names what it wrote; a cancelled dialog says nothing.
    const auto* alert = dynamic_cast<const SpaceFallbackAlert*>(Frame().mFallbackAlert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(!alert->IsHidden(), c.answered) << c.name;
    if (c.answered)
    {
      EXPECT_EQ(alert->Heading(), "Preset saved");
      EXPECT_TRUE(alert->IsInfo()) << "a save that worked is news, not an alert";
      EXPECT_NE(alert->Message().find("\"Mine\""), std::string::npos) << alert->Message();
      Click(*Frame().mFallbackAlert);
    }
  }
}

TEST_F(MainPageEditor, RootMenuOffersTheTwentyFiveRootsAndSetsTheRootNote)
{
  IControl* root = ui->GetControlWithTag(mainpage::kRootTag);
  ASSERT_NE(root, nullptr);
  Click(*root);
  IPopupMenuControl& popup = *ui->GetPopupMenuControl();
  ASSERT_TRUE(popup.IsActive());
  IPopupMenu& menu = static_cast<IVMenuButtonControl*>(root)->GetMenu();
  ASSERT_EQ(menu.NItems(), 25);
  EXPECT_STREQ(menu.GetItemText(0), "C");
  EXPECT_STREQ(menu.GetItemText(12), "C min");
  EXPECT_STREQ(menu.GetItemText(24), "Equal");

  // Entry 14 is chosen and the parameter must read 14: the menu index is stored as the root note
  // unchanged.
  const IRECT item = popup.GetItemRect(0, 14);
  // An empty box would mean the entry was not laid out, and the click below would miss it.
  ASSERT_FALSE(item.Empty());
  Click(item.MW(), item.MH());
  EXPECT_FALSE(popup.IsActive());
  EXPECT_EQ(plug.Value(kRootNote), 14.0);
}

TEST_F(MainPageEditor, BrowserControlsShowOnlyWhileBrowsingOnTheMainPage)
{
  const std::vector<int> alwaysShown = {0, 1, 2, 3, 5};
  // Tags are collected in ascending order, so the expected lists must be sorted as well.
  const auto browserShown = [this] {
    std::vector<int> shown;
    for (int tag = kCtrlTagBrowseTop; tag <= kCtrlTagPresetQuickFirst + 7; ++tag)
      if (Shown(tag)) shown.push_back(tag);
    return shown;
  };
  for (int tag : alwaysShown) EXPECT_TRUE(Shown(tag)) << tag;
  EXPECT_EQ(browserShown(), std::vector<int>{});
  for (const char* label : {"Octave", "Dyn", "AM", "FM", "Speed", "Time"})
    EXPECT_FALSE(Knob(label)->IsHidden()) << label;

  // One folder of two presets: "Load" opens the browser at its first preset.
  const std::string root = ZentarilPresetDir();
  // The folder must exist before the presets are saved into it, and both before Load is clicked,
  // as the browser shows what it finds then.
  ZentarilMakeFolders(root + "Keys/Soft");
  for (const char* name : {"Keys/Soft/a.zenp", "Keys/Soft/b.zenp"})
  {
    ZentarilPreset record;
    ASSERT_TRUE(SaveZentarilPresetJson((root + name).c_str(), record, ""));
  }
  Click(*ui->GetControlWithTag(kCtrlTagLoadButton));
  ASSERT_TRUE(plug->PresetBrowse().State().browsing);
  // Drop-downs and arrows, one folder button, two preset buttons.
  const std::vector<int> browsing = {6, 7, 8, 9, 10, 11, 19, 20};
  EXPECT_EQ(browserShown(), browsing);

  // Another page hides the whole page, browser included; back on "M" it shows again.
  ShowPage(kPageSetup);
  EXPECT_EQ(browserShown(), std::vector<int>{});
  for (int tag : alwaysShown) EXPECT_FALSE(Shown(tag)) << tag;
  ShowPage(kPageMain);
  EXPECT_EQ(browserShown(), browsing);

  // Load is a toggle: a second click ends browsing.
  Click(*ui->GetControlWithTag(kCtrlTagLoadButton));
  EXPECT_EQ(browserShown(), std::vector<int>{});
}

TEST_F(MainPageEditor, SlotButtonsRedrawWhenThePlugInChangesTheActiveSlot)
{
  // Painting clears the dirty flags, so a flag found later comes from the slot change.
  ui->PaintAll();
  for (int tag = 1; tag <= 3; ++tag) EXPECT_FALSE(ui->GetControlWithTag(tag)->IsDirty()) << tag;
  // Set on the plug-in with no mouse event on any button. All three must redraw, not just the one
  // that becomes active.
  plug->Slots().SetActiveSlot(2);
  for (int tag = 1; tag <= 3; ++tag) EXPECT_TRUE(ui->GetControlWithTag(tag)->IsDirty()) << tag;
}
