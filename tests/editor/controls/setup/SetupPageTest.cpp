/*
 * Opens the whole editor off screen and checks its setup page: control positions and bindings,
 * knob behaviour, and the rules for which parts are visible. SetParam changes a parameter, passes
 * it to the controls and then runs the matching visibility refresh, after which Shown sums up the
 * visible parts in one string. Tuning mode, voice count, current page and the open state of the
 * tuning editor together decide that string. The tests therefore set the parameters and show the
 * page before they compare it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/UserTuningEditor.h"
#include "editor/layout/EditorFrame.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SetupPage.h"
#include "editor/layout/SetupPageRegistration.h"
#include "editor/layout/ZentarilLayout.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "framework/graphics/controls/IVTabSwitchControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/WholeEditor.h"

using namespace iplug::igraphics;

namespace
{
// These are the values of the tuning and voice parameters, which hold the position of a choice and
// not a quantity. Voices double from choice to choice, so position 0 is one voice, 4 is sixteen
// and 5 is 32.
constexpr int kEqual = 0;
constexpr int kJust = 1;
constexpr int kUser = 2;
constexpr int kOneVoice = 0;
constexpr int kSixteenVoices = 4;

// The module's whole editor opened off screen, read through its setup page.
class SetupPageEditor : public edtest::WholeEditor
{
protected:
  // A change of a setup parameter as the host delivers it, followed by the editor's
  // reaction to it.
  void SetParam(int index, double value)
  {
    plug.Set(index, value);
    // The controls are given the normalized value, as the last argument states. The refreshes come
    // after the parameter is set, so that the visibility rules work on the new value.
    plug->SendParameterValueFromDelegate(index, plug->GetParam(index)->GetNormalized(), true);
    if (index == kTuning) Frame().RefreshTuningEditVisibility();
    if (index == kMaxVoices) Frame().RefreshGlideKnobVisibility();
  }

  void Click(float x, float y) { in.Click(x, y); }
  void ClickTag(int tag)
  {
    IControl* c = ui->GetControlWithTag(tag);
    // A missing control ends only this helper; the calling test goes on without a click.
    ASSERT_NE(c, nullptr) << "tag " << tag;
    Click(c->GetRECT().MW(), c->GetRECT().MH());
  }
  void ClickTab(int tag, int tab)
  {
    auto* tabs = dynamic_cast<IVTabSwitchControl*>(ui->GetControlWithTag(tag));
    ASSERT_NE(tabs, nullptr) << "tag " << tag;
    const IRECT& r = tabs->GetRECT();
    // Tab widths are not known here, so the row is scanned pixel by pixel along its middle until
    // the wanted tab answers. The click lands two pixels further in, clear of the tab's edge.
    for (float x = r.L; x < r.R; x += 1.f)
      if (tabs->GetTabIdxForPos(x, r.MH()) == tab)
      {
        Click(x + 2.f, r.MH());
        return;
      }
    FAIL() << "no tab " << tab;
  }
  void Type(int vk, const char* text = "") { ui->OnKeyDown(0, 0, IKeyPress(text, vk)); }

  // The first control of the setup page bound to the parameter.
  IControl* ByParam(int index) const
  {
    IControl* found = nullptr;
    ui->ForControlInGroup(setuppage::kGroup, [&](IControl* c) {
      // Later matches are passed over, and the result is null when no control in the group has the
      // parameter.
      if (!found && c->GetParamIdx() == index) found = c;
    });
    return found;
  }

  // Which parts of the page are shown, in a fixed order: a part whose controls are
  // partly shown is marked with "?".
  std::string Shown() const
  {
    struct Part
    {
      const char* name;
      int first;
      int last;
    };
    // First and last are control tags, both included. "Rows" spans 38 to 67, thirty controls, so
    // 29 visible ones would read "Rows? " and none would leave the part out of the string.
    static const Part kParts[] = {{"MainRoot", 0, 0}, {"Edit", 28, 28}, {"Root", 29, 30},
                                  {"Std", 31, 37},    {"Rows", 38, 67}, {"Glide", 27, 27}};
    std::string shown;
    for (const Part& part : kParts)
    {
      int visible = 0;
      for (int tag = part.first; tag <= part.last; ++tag)
      {
        const IControl* c = ui->GetControlWithTag(tag);
        // A control that does not exist counts as hidden, so a missing tag shows up as a partly
        // shown or absent part instead of a crash.
        visible += c && !c->IsHidden() ? 1 : 0;
      }
      if (visible == part.last - part.first + 1)
        shown += std::string(part.name) + " ";
      else if (visible > 0)
        shown += std::string(part.name) + "? ";
    }
    return shown;
  }
};
} // namespace

TEST_F(SetupPageEditor, ControlsStandOnTheGridBoundToTheSetupParameters)
{
  struct Case
  {
    int tag; // or, without a tag, found by its parameter
    int param;
    IRECT rect;
  };
  const Case cases[] = {
    {kNoTag, kTuneA, {141.f, 76.f, 211.f, 146.f}},      {kNoTag, kTuning, {344.f, 90.f, 456.f, 132.f}},
    {28, kNoParameter, {484.f, 100.5f, 540.f, 121.5f}}, {30, kRootOctave, {596.f, 90.f, 652.f, 132.f}},
    {29, kRootNote, {372.f, 132.f, 428.f, 174.f}},      {31, kPBLo, {253.f, 202.f, 323.f, 272.f}},
    {32, kPBHi, {365.f, 202.f, 435.f, 272.f}},          {33, kTranspose, {477.f, 202.f, 547.f, 272.f}},
    {34, kNoParameter, {274.f, 304.5f, 526.f, 325.5f}}, {35, kOversample, {274.f, 325.5f, 526.f, 346.5f}},
    {36, kNoParameter, {274.f, 346.5f, 526.f, 367.5f}}, {37, kMaxVoices, {274.f, 367.5f, 526.f, 388.5f}},
    {27, kGlide, {197.f, 343.f, 267.f, 413.f}},
  };
  for (const Case& c : cases)
  {
    // Controls without a tag are looked up by parameter, so their rows in the table need a
    // parameter that is bound on this page.
    const IControl* control = c.tag == kNoTag ? ByParam(c.param) : ui->GetControlWithTag(c.tag);
    ASSERT_NE(control, nullptr) << c.tag << " " << c.param;
    EXPECT_EQ(control->GetRECT(), c.rect) << c.tag << " " << c.param;
    EXPECT_EQ(control->GetParamIdx(), c.param) << c.tag;
    EXPECT_STREQ(control->GetGroup(), "ST") << c.tag << " " << c.param;
  }

  std::vector<std::string> texts;
  ui->ForControlInGroup("ST", [&](IControl* c) {
    // Tuning cells are text controls too and would flood the list, so they are left out by type,
    // and the two row captions, 42 and 43, by tag. What remains is the page's fixed wording,
    // compared in order.
    if (auto* text = dynamic_cast<ITextControl*>(c); text && !dynamic_cast<TuningField*>(c) && c->GetTag() < 42)
      texts.push_back(text->GetStr());
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Setup", "Oversample", "Max Voices"}));
  // Both tuning rows live on the page, row 1 99 pixels below row 0.
  ASSERT_NE(ui->GetControlWithTag(TuningCellTag(0, 0)), nullptr);
  EXPECT_STREQ(ui->GetControlWithTag(TuningCellTag(1, 11))->GetGroup(), "ST");
  EXPECT_FLOAT_EQ(ui->GetControlWithTag(43)->GetRECT().T - ui->GetControlWithTag(42)->GetRECT().T, 99.f);
}

TEST_F(SetupPageEditor, KnobsSweepFromTheirAnchorsAndOnlyPitchAndGlideTakeTypedValues)
{
  // Glide is visible only with one voice, and a hidden knob would fail the check in the loop.
  SetParam(kMaxVoices, kOneVoice);
  ShowPage(kPageSetup);
  struct Case
  {
    int param;
    float anchor;
    bool editable;
  };
  // An anchor of 0 is the middle of the sweep from -135 to 135, so the concert pitch fills to
  // either side. The other knobs fill from their left end.
  const Case cases[] = {{kTuneA, 0.f, true},
                        {kGlide, -135.f, true},
                        {kPBLo, -135.f, false},
                        {kPBHi, -135.f, false},
                        {kTranspose, -135.f, false}};
  for (const Case& c : cases)
  {
    auto* knob = dynamic_cast<HouseSmall*>(ByParam(c.param));
    ASSERT_NE(knob, nullptr) << c.param;
    ASSERT_FALSE(knob->IsHidden()) << c.param;
    EXPECT_EQ(knob->GetAngle1(), -135.f) << c.param;
    EXPECT_EQ(knob->GetAngle2(), 135.f) << c.param;
    EXPECT_EQ(knob->GetAnchorAngle(), c.anchor) << c.param;

    const IRECT box = knob->GetValueBounds();
    ui->OnMouseOver(box.MW(), box.MH(), IMouseMod());
    Click(box.MW(), box.MH());
    EXPECT_EQ(ui->GetControlInTextEntry() == knob, c.editable) << c.param;
    // An entry left open would still be there when the next knob is clicked and would blur whose
    // entry is being tested.
    if (ui->IsInTextEntry()) Type(kVK_ESCAPE);
  }

  // A typed concert pitch reaches the parameter.
  auto* tuneA = static_cast<HouseSmall*>(ByParam(kTuneA));
  const IRECT box = tuneA->GetValueBounds();
  ui->OnMouseOver(box.MW(), box.MH(), IMouseMod());
  Click(box.MW(), box.MH());
  ASSERT_EQ(ui->GetControlInTextEntry(), tuneA);
  for (const char* ch : {"4", "4", "1"}) Type(kVK_NONE, ch);
  Type(kVK_RETURN);
  EXPECT_NEAR(plug.Value(kTuneA), 441.0, 1e-9);
}

TEST_F(SetupPageEditor, TabsAndMenusSetTheirParameters)
{
  ShowPage(kPageSetup);
  // The parameter takes the tab's index and not the number printed on it.
  ClickTab(35, 3);
  EXPECT_EQ(plug.Value(kOversample), 3.0); // "8x"
  ClickTab(37, 0);
  EXPECT_EQ(plug.Value(kMaxVoices), 0.0); // "1"
  ClickTab(37, 5);
  EXPECT_EQ(plug.Value(kMaxVoices), 5.0); // "32"

  auto* tuning = dynamic_cast<IVMenuButtonControl*>(ByParam(kTuning));
  ASSERT_NE(tuning, nullptr);
  Click(tuning->GetRECT().MW(), tuning->GetRECT().MH());
  ASSERT_TRUE(ui->GetPopupMenuControl()->IsActive());
  IPopupMenu& menu = tuning->GetMenu();
  ASSERT_EQ(menu.NItems(), 3);
  EXPECT_STREQ(menu.GetItemText(0), "Equal");
  EXPECT_STREQ(menu.GetItemText(2), "User");
  // Item 2 is the last of the three, and its position is the value that the parameter receives.
  const IRECT item = ui->GetPopupMenuControl()->GetItemRect(0, 2);
  Click(item.MW(), item.MH());
  EXPECT_EQ(plug.Value(kTuning), 2.0);
}

TEST_F(SetupPageEditor, TuningGlideAndEditorRulesOnEachPage)
{
  struct Case
  {
    const char* page;
    int tuning;
    int voices;
    bool pressEdit;
    const char* shown;
  };
  // Root needs a tuning other than Equal, and Edit needs User. Pressing Edit swaps Std for Rows
  // and hides Glide, which otherwise appears with one voice. The main page has its own root
  // control under the same tuning rule, and the last page shows none of these parts.
  const Case cases[] = {
    {"ST", kEqual, kSixteenVoices, false, "Std "},
    {"ST", kEqual, kOneVoice, false, "Std Glide "},
    {"ST", kJust, kOneVoice, false, "Root Std Glide "},
    {"ST", kUser, kSixteenVoices, false, "Edit Root Std "},
    {"ST", kUser, kSixteenVoices, true, "Edit Root Rows "},
    // The tuning editor takes Glide's place too.
    {"ST", kUser, kOneVoice, true, "Edit Root Rows "},
    {"M", kEqual, kOneVoice, false, ""},
    {"M", kJust, kOneVoice, false, "MainRoot "},
    {"M", kUser, kOneVoice, false, "MainRoot "},
    {"S", kUser, kOneVoice, false, ""},
  };
  for (const Case& c : cases)
  {
    // Passing through the main page closes a tuning editor left open by the case before. Without
    // it, the second of the two neighbouring cases that press Edit would close the editor instead
    // of opening it.
    ShowPage(kPageMain);
    SetParam(kTuning, c.tuning);
    SetParam(kMaxVoices, c.voices);
    ShowPage(c.page);
    if (c.pressEdit) ClickTag(setuppage::kEditTag);
    EXPECT_EQ(Shown(), c.shown) << c.page << " tuning " << c.tuning << " voices " << c.voices << " edit "
                                << c.pressEdit;
  }
}

TEST_F(SetupPageEditor, EditOpensAndClosesTheTuningEditorWithoutLatching)
{
  SetParam(kTuning, kUser);
  ShowPage(kPageSetup);
  IControl* edit = ui->GetControlWithTag(setuppage::kEditTag);
  ASSERT_EQ(Shown(), "Edit Root Std ");

  ClickTag(setuppage::kEditTag);
  EXPECT_EQ(Shown(), "Edit Root Rows ");
  // The button falls back to 0 after each press, so the open state has to be read from the visible
  // parts and not from its value.
  EXPECT_EQ(edit->GetValue(), 0.0);
  ClickTag(setuppage::kEditTag);
  EXPECT_EQ(Shown(), "Edit Root Std ");
  EXPECT_EQ(edit->GetValue(), 0.0);

  // One voice while the editor is open: Glide stays away until it closes.
  ClickTag(setuppage::kEditTag);
  SetParam(kMaxVoices, kOneVoice);
  EXPECT_EQ(Shown(), "Edit Root Rows ");
  ClickTag(setuppage::kEditTag);
  EXPECT_EQ(Shown(), "Edit Root Std Glide ");
}

TEST_F(SetupPageEditor, LeavingUserTuningOrThePageClosesTheEditorForGood)
{
  SetParam(kTuning, kUser);
  ShowPage(kPageSetup);
  ClickTag(setuppage::kEditTag);
  ASSERT_EQ(Shown(), "Edit Root Rows ");

  // Just tuning hides Edit and closes the rows. Going back to User brings Edit back but must not
  // reopen them.
  SetParam(kTuning, kJust);
  EXPECT_EQ(Shown(), "Root Std ");
  SetParam(kTuning, kUser);
  EXPECT_EQ(Shown(), "Edit Root Std ");

  ClickTag(setuppage::kEditTag);
  ShowPage(kPageMain);
  ShowPage(kPageSetup);
  EXPECT_EQ(Shown(), "Edit Root Std ");

  // A new editor starts closed as well, whatever the last one showed.
  ClickTag(setuppage::kEditTag);
  ASSERT_EQ(Shown(), "Edit Root Rows ");
  Close();
  Open();
  // A reopened editor begins on the main page, so setup has to be chosen again before its parts
  // can be compared.
  EXPECT_STREQ(Frame().CurrentPage(), "M");
  ShowPage(kPageSetup);
  EXPECT_EQ(Shown(), "Edit Root Std ");
}

TEST_F(SetupPageEditor, TuningRowsAreFilledAndFollowTheirTables)
{
  EXPECT_STREQ(static_cast<ITextControl*>(ui->GetControlWithTag(TuningCellTag(0, 0)))->GetStr(), "1/1");
  EXPECT_STREQ(static_cast<ITextControl*>(ui->GetControlWithTag(42))->GetStr(), "(unsaved)");
  EXPECT_STREQ(static_cast<ITextControl*>(ui->GetControlWithTag(43))->GetStr(), "(unsaved)");

  // A table change made through the plug-in reaches the open editor's row.
  plug->UserScala().SetUserTableValue(1, 7, 7.0195);
  EXPECT_STREQ(static_cast<ITextControl*>(ui->GetControlWithTag(TuningCellTag(1, 7)))->GetStr(), "701.950");
}

TEST_F(SetupPageEditor, RefreshersDoNothingWithoutAnEditor)
{
  SetParam(kTuning, kUser);
  SetParam(kMaxVoices, kOneVoice);
  Close();
  // With the editor closed there are no controls to reach, and each refresh, like the table change
  // below, has to return without touching any.
  Frame().RefreshTuningEditVisibility();
  Frame().RefreshGlideKnobVisibility();
  Frame().RefreshUserEditorRow(0);
  plug->UserScala().SetUserTableValue(0, 4, 4.0);

  // Rules run on an editor that lacks the page's controls skip every missing tag.
  Open();
  // A second page object with its own open flag, told by the lambda that setup is current, runs
  // the same rules apart from the frame's page.
  SetupPage lone(*plug, [] { return "ST"; });
  lone.RefreshGlideKnobVisibility();
  ui->RemoveAllControls();
  // The flag flips although not one control is left to show or hide, so it does not depend on the
  // lookups succeeding.
  lone.ToggleTuningEdit();
  EXPECT_TRUE(lone.TuningEditFlag());
}
