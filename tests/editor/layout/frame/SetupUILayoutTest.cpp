/*
 * Lays out the editor frame and checks what a build leaves behind: the order of the controls, the
 * frame's pointers and lists, the preset loaded at the first opening and the hooks placed in the
 * plug-in. Page builders, overlay builders and preset files must be in place before Build(), which
 * reads them. Closing drops what belongs to one build, while the first-layout flag outlives it and
 * separates the first opening from later ones. Tests about lifetimes create their own graphics or
 * frame, so that scope decides what is destroyed first.
 */
#include <filesystem>

#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/ZentarilLayoutStandIns.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tests/editor/layout/frame/FrameHarness.h"

using namespace iplug::igraphics;

namespace
{
class SetupUILayoutTest : public FrameHarness
{
protected:
  // A preset below the preset root whose only mark is its "Master" value.
  std::string WritePreset(const std::string& relativePath, double master)
  {
    // The record is taken from the live parameters, so the value is changed just for that moment
    // and put back. Writing a preset therefore leaves the fixture's own "Master" as it was.
    const double before = plug.Value(kMaster);
    plug.Set(kMaster, master);
    ZentarilPreset record;
    plug->PresetFileStore().BuildLiveRecord(record);
    plug.Set(kMaster, before);
    const std::string path = ZentarilPresetDir() + relativePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(SaveZentarilPresetJson(path.c_str(), record, "test"));
    return path;
  }
};

// A page's private state, found again by its type: PageState<Lists>() makes it available during
// the build, and FindPageState<Lists>() gives null once the editor has closed.
struct Lists
{
  std::vector<IControl*> controls;
};
} // namespace

TEST_F(SetupUILayoutTest, BuildsTheFrameThePagesInOrderAndTheOverlaysLast)
{
  RegisterStandInBuilders();
  // This is not the stacking order: the wave sheet is registered third but is expected below the
  // two panes, so the order has to come from the layout itself.
  const EOverlay overlays[] = {EOverlay::KnobSetPane, EOverlay::SliderSetPane, EOverlay::WaveSheetPane,
                               EOverlay::FallbackAlert};
  for (EOverlay overlay : overlays)
    frame.SetOverlayBuilder(overlay, [](const IRECT& bounds, Zentaril&) { return new StandInControl(bounds); });
  Build();

  // No logging refreshers are installed here, so the log holds the names of the builders alone, in
  // the order they ran.
  EXPECT_EQ(log, "M 1 2 3 4 5 6 A P S ST BOT ");
  EXPECT_STREQ(frame.CurrentPage(), "M");
  EXPECT_EQ(ShownPages(), "BOT M ");
  EXPECT_NE(g->GetPopupMenuControl(), nullptr);
  EXPECT_NE(g->GetTextEntryControl(), nullptr);
  // This host takes no resize requests: a corner that cannot resize the window is left out.
  EXPECT_EQ(g->GetCornerResizer(), nullptr);
  EXPECT_NE(g->GetBackgroundControl(), nullptr);
  EXPECT_TRUE(g->MouseOverEnabled());

  auto* title = dynamic_cast<TitleLinkControl*>(g->GetControl(0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetRECT(), IRECT(300.f, 10.5f, 500.f, 31.5f));
  EXPECT_STREQ(title->GetStr(), "Zentaril");
  EXPECT_EQ(title->GetText().mFont, "Roboto-Bold");
  EXPECT_EQ(title->GetText().mSize, 20.f);
  EXPECT_EQ(title->URL(), "https://zentaril.example/");
  // With no group name the title belongs to no page, so switching pages does not hide it.
  EXPECT_STREQ(title->GetGroup(), "");

  auto* nav = dynamic_cast<PageNavButton*>(g->GetControl(1));
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->GetRECT(), IRECT(743.f, 58.5f, 785.f, 79.5f));
  EXPECT_STREQ(nav->GetLabelStr(), "Set");
  EXPECT_STREQ(nav->Page(), "ST");
  EXPECT_STREQ(nav->GetGroup(), "NAV");
  EXPECT_EQ(nav->Menu().NItems(), 0);

  // The overlays: the last four controls, over the whole editor, hidden, kept by the frame.
  const int n = g->NControls();
  ASSERT_EQ(n, 2 + 10 + 12 + 4); // title, "Set", the ten page buttons, a stand-in per group, overlays
  // The wave sheet below the panes, which open over it.
  IControl* const expected[] = {frame.mWaveSheetPane, frame.mKnobSetPane, frame.mSliderSetPane, frame.mFallbackAlert};
  const int tags[] = {70, 68, 69, kNoTag};
  // The total is 28, so this reads indices 24 to 27. Later controls are drawn over earlier ones,
  // which is why the overlays have to be at the end.
  for (int i = 0; i < 4; ++i)
  {
    IControl* overlay = g->GetControl(n - 4 + i);
    EXPECT_EQ(overlay, expected[i]) << i;
    EXPECT_EQ(overlay->GetTag(), tags[i]) << i;
    EXPECT_TRUE(overlay->IsHidden()) << i;
    EXPECT_STREQ(overlay->GetGroup(), "") << i;
    EXPECT_EQ(overlay->GetRECT(), IRECT(0.f, 0.f, 800.f, 600.f)) << i;
  }
}

TEST_F(SetupUILayoutTest, StandInMainPageKeepsTheDemoRowOnTheMainPage)
{
  RegisterStandInPages(frame);
  Build();
  std::vector<IControl*> bound;
  // One control per parameter is expected, so the list ends with four entries. It is not used
  // after the second Build() below, which lays the editor out anew.
  for (int param : {int(kMaster), int(kOsc1Level), int(kOversample), int(kSpdType)})
    g->ForControlWithParam(param, [&](IControl* c) { bound.push_back(c); });
  ASSERT_EQ(bound.size(), 4u);
  for (IControl* c : bound)
  {
    EXPECT_STREQ(c->GetGroup(), "M");
    EXPECT_FALSE(c->IsHidden());
  }
  ShowPageGroup(g.get(), kPageSetup, &frame);
  for (IControl* c : bound) EXPECT_TRUE(c->IsHidden());

  // A page's own builder replaces the stand-in.
  frame.SetPageBuilder(kPageMain, [](PageBuildContext&) {});
  RegisterStandInPages(frame);
  Build();
  int left = 0;
  g->ForControlWithParam(kMaster, [&](IControl*) { ++left; });
  EXPECT_EQ(left, 0);
}

TEST_F(SetupUILayoutTest, BookkeepingIsKeptWhileOpenAndForgottenOnClose)
{
  RegisterStandInBuilders();
  frame.SetPageBuilder("4", [this](PageBuildContext& ctx) {
    // Page "4" is the oscillator with index 3. The same control is entered in a list of the frame
    // and in the page's own state, so both kinds of bookkeeping can be checked.
    frame.mOscLfoControls[3].push_back(ctx.Attach(new StandInControl(IRECT(0, 0, 10, 10))));
    ctx.frame.PageState<Lists>().controls.push_back(frame.mOscLfoControls[3].back());
  });
  frame.SetPageBuilder("BOT", [this](PageBuildContext& ctx) {
    for (int s = 0; s < EditorFrame::kNumStrips; ++s)
      frame.mStripSliders[s] = ctx.Attach(new StandInControl(IRECT(0, 500, 10, 510)));
    frame.mStripCaptions[0] = ctx.Attach(new StandInControl(IRECT(0, 580, 10, 590)));
  });
  frame.SetOverlayBuilder(EOverlay::FallbackAlert, [](const IRECT& r, Zentaril&) { return new StandInControl(r); });

  // A second build without a close in between starts from empty lists.
  Build();
  Build();
  // Both builds append to this list, so a size of two would mean that the first build's pointer,
  // to a control since replaced, had been kept.
  ASSERT_EQ(frame.mOscLfoControls[3].size(), 1u);
  ASSERT_NE(frame.FindPageState<Lists>(), nullptr);
  EXPECT_EQ(frame.FindPageState<Lists>()->controls.size(), 1u);
  EXPECT_NE(frame.mStripSliders[6], nullptr);
  EXPECT_NE(frame.mFallbackAlert, nullptr);
  EXPECT_EQ(frame.mKnobSetPane, nullptr); // no builder, no overlay

  ShowPageGroup(g.get(), kPageSetup, &frame);
  Close();
  EXPECT_EQ(frame.CurrentPage(), nullptr);
  for (int s = 0; s < EditorFrame::kNumStrips; ++s)
  {
    EXPECT_EQ(frame.mStripSliders[s], nullptr);
    EXPECT_EQ(frame.mStripCaptions[s], nullptr);
  }
  for (const auto& list : frame.mOscLfoControls) EXPECT_TRUE(list.empty());
  EXPECT_EQ(frame.mFallbackAlert, nullptr);
  EXPECT_EQ(frame.FindPageState<Lists>(), nullptr);
  // Unlike the pointers and lists above, this flag must survive the close, because it belongs to
  // the frame's whole life and not to one opening.
  EXPECT_TRUE(frame.mFirstLayoutDone);

  // Reopening starts on the main page, whatever was shown at the close.
  Build();
  EXPECT_STREQ(frame.CurrentPage(), "M");
  EXPECT_EQ(ShownPages(), "M "); // "4" and "BOT" have builders of their own here
}

TEST_F(SetupUILayoutTest, FirstOpeningLoadsTheFirstPresetOfTheTreeOnce)
{
  // Each file has its own "Master" value, so the value found after the build tells which preset
  // was loaded: 77 for Alpha, 33 for Beta and 11 for the loose file.
  const std::string first = WritePreset("Bank/Leads/Alpha.zenp", 77.0);
  WritePreset("Bank/Leads/Beta.zenp", 33.0);
  WritePreset("Loose.zenp", 11.0); // one level below the root: not a preset of the tree

  Build();
  EXPECT_TRUE(frame.mFirstLayoutDone);
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 77.0);
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), first);
  EXPECT_TRUE(plug->PresetBrowse().IsBrowsing());

  // The main page's arrows step through the folder while browsing.
  EXPECT_TRUE(Key(kVK_RIGHT));
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 33.0);
  EXPECT_TRUE(Key(kVK_UP));
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 77.0);

  // Later openings of the same instance load nothing by themselves.
  plug.Set(kMaster, 50.0);
  plug->PresetBrowse().ExitPresetBrowse();
  Close();
  Build();
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 50.0);
  EXPECT_FALSE(plug->PresetBrowse().IsBrowsing());
  // A false result means that the key was not taken: with browsing ended, the arrow no longer
  // steps through presets.
  EXPECT_FALSE(Key(kVK_RIGHT));
}

TEST_F(SetupUILayoutTest, FirstOpeningLoadsNothingAfterARestoreOrAChosenPresetOrWithoutPresets)
{
  enum Case
  {
    Restored,
    PresetChosen,
    EmptyTree
  };
  for (Case c : {Restored, PresetChosen, EmptyTree})
  {
    SCOPED_TRACE(c);
    // Removes what the previous pass wrote, so that each case starts without a "Bank" folder.
    std::filesystem::remove_all(ZentarilPresetDir() + "Bank");
    const std::unique_ptr<ZentarilInstance> instance = MakeInstance();
    ZentarilInstance& fresh = *instance;
    // Declared after the instance it refers to, and therefore destroyed before it. Each pass needs
    // a new pair, since the first layout happens once per frame.
    EditorFrame freshFrame{*fresh};
    if (c != EmptyTree) WritePreset("Bank/Leads/Alpha.zenp", 77.0);
    // Written in every case because the path is needed as a constant; the empty case then deletes
    // the folder with it. WritePreset works on the fixture's plug-in, so the fresh instance is not
    // touched.
    const std::string beta = WritePreset("Bank/Leads/Beta.zenp", 33.0);
    if (c == EmptyTree) std::filesystem::remove_all(ZentarilPresetDir() + "Bank");
    if (c == Restored)
    {
      iplug::IByteChunk chunk;
      // The state comes from the fixture's plug-in and goes into the fresh one, as when a host
      // reopens a project. A position above zero is taken as success.
      ASSERT_TRUE(plug->SerializeState(chunk));
      ASSERT_GT(fresh->UnserializeState(chunk, 0), 0);
    }
    if (c == PresetChosen)
    {
      // Beta is chosen because Alpha comes first in the tree: an unwanted load at the opening
      // would turn 33 into 77.
      ASSERT_TRUE(fresh->PresetFileStore().ApplyPresetFromFile(beta));
    }
    // Read after the case has been set up, so that a difference later on can only come from the
    // layout.
    const double before = fresh.Value(kMaster);

    RecordingGraphics freshUI(&*fresh);
    SetupUILayout(&freshUI, freshFrame);
    EXPECT_TRUE(freshFrame.mFirstLayoutDone);
    EXPECT_DOUBLE_EQ(fresh.Value(kMaster), before);
    EXPECT_FALSE(fresh->PresetBrowse().IsBrowsing());
    // Closes while freshUI still exists, since the frame keeps pointers to controls owned by it
    // and freshUI is destroyed first at the end of the pass.
    freshFrame.OnUIClose();
  }
}

TEST_F(SetupUILayoutTest, InstalledLayoutRunsWhenThePlugInLaysOutItsEditor)
{
  InstallZentarilLayout(*plug, frame);
  RecordingGraphics ui(&*plug);
  plug->LayoutUI(&ui);
  EXPECT_STREQ(frame.CurrentPage(), "M");
  int mainControls = 0;
  ui.ForControlInGroup("M", [&](IControl*) { ++mainControls; });
  EXPECT_GT(mainControls, 0);
  frame.OnUIClose();
  // Takes the installed function out again, so that the fixture's plug-in no longer lays out
  // through it.
  plug->SetLayoutFunc(nullptr);
}

TEST_F(SetupUILayoutTest, FrameAnswersThePlugInsHooksUntilTheEditorCloses)
{
  IControl* slider = nullptr;
  frame.SetPageBuilder("BOT", [&](PageBuildContext& ctx) {
    slider = frame.mStripSliders[2] = ctx.Attach(new StandInControl(IRECT(0, 500, 10, 510)));
  });
  Build();
  EditorHooks& hooks = plug->Hooks();
  ASSERT_TRUE(hooks.currentPage && hooks.redrawStripSlider && hooks.editorClosing);
  EXPECT_EQ(hooks.currentPage(), "M");
  ShowPageGroup(g.get(), kPageSetup, &frame);
  EXPECT_EQ(hooks.currentPage(), "ST");
  ShowPageGroup(g.get(), nullptr, &frame);
  // The frame's current page is null here, and the hook answers with an empty string in its place.
  EXPECT_EQ(hooks.currentPage(), "");

  // Painting clears the dirty flags, so the flag checked below must come from the hook. Valid
  // strips run from 0 to 6.
  g->PaintAll();
  hooks.redrawStripSlider(2);
  EXPECT_TRUE(slider->IsDirty());
  hooks.redrawStripSlider(7); // outside the strip: ignored
  hooks.redrawStripSlider(-1);

  Close();
  EXPECT_FALSE(plug->Hooks().currentPage);
  EXPECT_EQ(frame.mStripSliders[2], nullptr);
}

TEST_F(SetupUILayoutTest, AFrameGoneBeforeItsPlugInLeavesNoHookBehind)
{
  {
    // This frame is never closed explicitly. The graphics, declared second, is destroyed first and
    // the frame after it, and by then the plug-in must hold no hook that leads back to either.
    EditorFrame shortLived{*plug};
    RecordingGraphics ui(&*plug);
    SetupUILayout(&ui, shortLived);
    ASSERT_TRUE(plug->Hooks().editorClosing);
  }
  EXPECT_FALSE(plug->Hooks().editorClosing);
  EXPECT_FALSE(plug->Hooks().currentPage);
  plug->OnUIClose(); // as the host's close would: reaches nothing that is gone
}
