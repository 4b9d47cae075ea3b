#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "core/ZentarilParamIds.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/KlsEditor.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/TableBuilder.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/OscPageViews.h"
#include "editor/layout/OscPagesRegistration.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/SetupPage.h"
#include "editor/layout/SpeedPage.h"
#include "editor/layout/SpeedPageRegistration.h"
#include "editor/layout/ZentarilEditorInstall.h"
#include "framework/clap/clap_abi.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/plug/IPlugTaskThread.h"
#include "framework/plug/IPlugTimer.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"

using namespace iplug::igraphics;
using namespace oscpages;

namespace
{
constexpr int kUserTuning = 2;
constexpr int kOneVoice = 0;

// Stands in for the idle timer when a test runs its tick itself.
struct ManualTimer : iplug::Timer
{
  void Stop() override {}
};

// A real instance with the module's whole editor, opened off screen. The test holds the
// task lock, as every editor entry does.
class ReactionsEditor : public ::testing::Test
{
protected:
  ReactionsEditor()
  {
    // The module's whole editor, as the editor factory gives it to every instance.
    if (!plug->editorFrame)
      plug->editorFrame = MakeZentarilEditor(*plug);
    Zentaril* p = &*plug;
    plug->SetMakeGraphicsFunc([p] { return new IGraphicsCairo(p, 800, 600); });
    Open();
  }
  ~ReactionsEditor() override { plug->CloseWindow(); }

  void Open()
  {
    plug->OpenWindow(nullptr);
    ui = plug->GetUI();
    plug->LayoutUI(ui);
  }
  void Close()
  {
    plug->CloseWindow();
    ui = nullptr;
  }

  EditorFrame& Frame() const { return *static_cast<EditorFrame*>(plug->editorFrame.get()); }
  OscPageViews& Views() const { return *Frame().FindPageState<OscPagesLink>()->views; }
  OscPageControls& Page(int osc) const { return Views().Controls(osc); }
  void ShowPage(const char* page) { ShowPageGroup(ui, page, &Frame()); }

  // A change the editor makes or the idle tick hands it: stored and applied, then the
  // delegate sets the bound controls and runs the plug-in's hook.
  void Change(int index, double value)
  {
    plug.Set(index, value);
    plug->SendParameterValueFromDelegate(index, value, false);
  }
  // Only the plug-in's hook, so that no bound control is marked for redraw.
  void ChangeHookOnly(int index, double value)
  {
    plug.Set(index, value);
    plug->OnParamChangeUI(index, iplug::kDelegate);
  }

  void CleanAll()
  {
    ui->ForAllControlsFunc([](IControl* c) { c->SetClean(); });
  }
  std::vector<IControl*> DirtyControls()
  {
    std::vector<IControl*> dirty;
    ui->ForAllControlsFunc([&](IControl* c) {
      if (c->IsDirty())
        dirty.push_back(c);
    });
    return dirty;
  }
  std::vector<IControl*> AllControls()
  {
    std::vector<IControl*> all;
    ui->ForAllControlsFunc([&](IControl* c) { all.push_back(c); });
    return all;
  }
  bool Shown(int tag) const
  {
    const IControl* c = ui->GetControlWithTag(tag);
    return c && !c->IsHidden();
  }
  // The amplitude matrix cells whose disabled state is not `disabledIf(row, col)`; the
  // count of cells is checked apart.
  template <class Rule>
  int MatrixCellsNotFollowing(Rule disabledIf, int* cells = nullptr)
  {
    int wrong = 0, count = 0;
    ui->ForControlInGroup(kPageAmpMatrix, [&](IControl* c) {
      const auto* cell = dynamic_cast<MatrixKnobControl*>(c);
      if (!cell)
        return;
      ++count;
      wrong += cell->IsDisabled() != disabledIf(cell->GetRow(), cell->GetCol()) ? 1 : 0;
    });
    if (cells)
      *cells = count;
    return wrong;
  }

  spctest::TempHome home;
  // Before the instance, which adopts a tuning other instances shared.
  int sharedTuningReset = (ResetSharedTuning(), 0);
  ZentarilInstance plug;
  std::unique_lock<std::recursive_mutex> lock{IPlugTaskThread::Mutex};
  IGraphics* ui = nullptr;
};

TEST_F(ReactionsEditor, SetupRulesFollowTuningAndMaxVoices)
{
  ASSERT_NE(plug->editorFrame, nullptr);
  ShowPage(kPageSetup);
  Change(kTuning, 0);
  Change(kMaxVoices, 4);
  ASSERT_FALSE(Shown(setuppage::kEditTag));
  ASSERT_FALSE(Shown(setuppage::kGlideTag));

  Change(kTuning, kUserTuning);
  EXPECT_TRUE(Shown(setuppage::kEditTag));
  Change(kMaxVoices, kOneVoice);
  EXPECT_TRUE(Shown(setuppage::kGlideTag));
  Change(kTuning, 0);
  EXPECT_FALSE(Shown(setuppage::kEditTag));
  Change(kMaxVoices, 4);
  EXPECT_FALSE(Shown(setuppage::kGlideTag));
}

TEST_F(ReactionsEditor, OscillatorOnDisablesItsPageAndMatrixCells)
{
  const int osc = 2;
  const auto none = [](int, int) { return false; };
  // Its row, and in the other rows the cell it feeds.
  const auto rowOrSource = [](int row, int col) { return row == osc || col == osc; };
  int cells = 0;
  ASSERT_EQ(MatrixCellsNotFollowing(none, &cells), 0);
  ASSERT_GT(cells, 0);
  const IControl* coarse = nullptr;
  ui->ForControlWithParam(OscParam(osc, kOscCoarse), [&](IControl* c) { coarse = c; });
  ASSERT_NE(coarse, nullptr);

  Change(OscParam(osc, kOscOn), 0);
  EXPECT_EQ(MatrixCellsNotFollowing(rowOrSource), 0);
  EXPECT_TRUE(coarse->IsDisabled());

  Change(OscParam(osc, kOscOn), 1);
  EXPECT_EQ(MatrixCellsNotFollowing(none), 0);
  EXPECT_FALSE(coarse->IsDisabled());
}

TEST_F(ReactionsEditor, LfoControlsFollowIsLfoOnTheShownPage)
{
  const int osc = kFirstLfoOsc;
  ShowPage(kTabGroup[osc]);
  ASSERT_FALSE(Page(osc).lfo.empty());
  const auto lfoShown = [&] {
    for (const IControl* c : Page(osc).lfo)
      if (c->IsHidden())
        return false;
    return true;
  };
  Change(OscParam(osc, kOscIsLFO), 1);
  EXPECT_TRUE(lfoShown());
  Change(OscParam(osc, kOscIsLFO), 0);
  for (const IControl* c : Page(osc).lfo)
    EXPECT_TRUE(c->IsHidden());
}

TEST_F(ReactionsEditor, WaveModeTurnsThePageToTheViewOfTheNewMode)
{
  struct Case
  {
    int osc, fromMode, fromView, toMode, expectView;
  };
  const Case cases[] = {
    {0, kWaveSine, kViewEnvelope, kWaveTable, kViewWave},
    {2, kWaveSpace, kViewKeyScaling, kWaveMorph, kViewWave},
    {1, kWaveTable, kViewWave, kWaveSine, kViewEnvelope},
    {4, kWaveMorph, kViewKeyScaling, kWaveSine, kViewEnvelope},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.osc);
    Change(OscParam(c.osc, kOscWaveMode), c.fromMode);
    Views().SetView(c.osc, c.fromView);
    ShowPage(kTabGroup[c.osc]);
    ASSERT_EQ(Views().View(c.osc), c.fromView);

    Change(OscParam(c.osc, kOscWaveMode), c.toMode);
    EXPECT_EQ(Views().View(c.osc), c.expectView);
    EXPECT_EQ(plug->live.showTable[c.osc], c.expectView);
    const OscPageControls& page = Page(c.osc);
    ASSERT_NE(page.klsEditor, nullptr);
    EXPECT_TRUE(page.klsEditor->IsHidden());
    const IControl* modeEditor = c.toMode == kWaveTable   ? static_cast<IControl*>(page.tableEditor)
                                 : c.toMode == kWaveMorph ? static_cast<IControl*>(page.morphFirst)
                                                          : static_cast<IControl*>(page.decayEditor);
    ASSERT_NE(modeEditor, nullptr);
    EXPECT_FALSE(modeEditor->IsHidden());
  }
}

TEST_F(ReactionsEditor, DecayLoMarkersFollowTheirParameters)
{
  const int osc = 1;
  DecayCurveControl* decay = Page(osc).decayEditor;
  ASSERT_NE(decay, nullptr);
  CleanAll();
  ChangeHookOnly(OscParam(osc, kOscDecayLo), 40);
  EXPECT_FLOAT_EQ(decay->mMarkerX, 0.4f);
  EXPECT_EQ(DirtyControls(), std::vector<IControl*>{static_cast<IControl*>(decay)}) << "that editor only";

  SpeedPageView* speed = FindSpeedPageView(Frame());
  ASSERT_NE(speed, nullptr);
  CubicBezierLUTControl* monoDecay = speed->Controls().monoEnvEditors[1];
  ASSERT_NE(monoDecay, nullptr);
  for (const double percent : {25.0, 100.0, 0.0})
  {
    ChangeHookOnly(kSpdDecayLo, percent);
    EXPECT_FLOAT_EQ(monoDecay->mMarkerX, static_cast<float>(plug.Value(kSpdDecayLo) / 100.0)) << percent;
  }
}

TEST_F(ReactionsEditor, RedrawsOnlyWhatDependsOnTheParameter)
{
  enum Expect { kAll, kNone, kDecayEditor, kKlsEditor };
  struct Case
  {
    int offset;
    double value;
    Expect expect;
  };
  const Case cases[] = {
    {kOscCoarse, 3, kAll},        {kOscDetune, 5, kAll},          {kOscFixed, 1, kAll},
    {kOscSpaceTune, 2, kAll},      {kOscSustain, 40, kDecayEditor}, {kOscKbdBreak, 30, kKlsEditor},
    {kOscKbdRCurve, 2, kKlsEditor}, {kOscKbdRate, 50, kNone},        {kOscAttack, 20, kNone},
    {kOscKeyMode, 1, kNone},
  };
  const int osc = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.offset);
    CleanAll();
    ChangeHookOnly(OscParam(osc, c.offset), c.value);
    const std::vector<IControl*> dirty = DirtyControls();
    switch (c.expect)
    {
      case kAll: EXPECT_EQ(dirty.size(), AllControls().size()); break;
      case kNone: EXPECT_TRUE(dirty.empty()); break;
      case kDecayEditor: EXPECT_EQ(dirty, std::vector<IControl*>{static_cast<IControl*>(Page(osc).decayEditor)}); break;
      case kKlsEditor: EXPECT_EQ(dirty, std::vector<IControl*>{static_cast<IControl*>(Page(osc).klsEditor)}); break;
    }
  }
  // Parameters outside the oscillator blocks that nothing depends on.
  for (const int index : {int(kOctave), int(kMaster), AmpMatrixParam(2, 3), int(kSpdMix), int(kGlide), int(kResoFBDyn)})
  {
    CleanAll();
    ChangeHookOnly(index, plug.Value(index));
    EXPECT_TRUE(DirtyControls().empty()) << index;
  }
}

TEST_F(ReactionsEditor, NothingReactsWhileTheEditorIsClosedAndEachBuildReinstalls)
{
  const int wave = OscParam(0, kOscWaveMode);
  Close();
  EXPECT_FALSE(plug->editorHooks.paramChangedInEditor);
  ChangeHookOnly(wave, kWaveTable);
  Change(kTuning, kUserTuning);
  EXPECT_EQ(plug->live.showTable[0], kViewEnvelope) << "the stored view did not follow";

  Open();
  EXPECT_TRUE(plug->editorHooks.paramChangedInEditor);
  ChangeHookOnly(wave, kWaveMorph);
  EXPECT_EQ(plug->live.showTable[0], kViewWave);
}

TEST_F(ReactionsEditor, ActivationLeavesTheOpenEditorsViewsAlone)
{
  const int osc = 0;
  Change(OscParam(osc, kOscWaveMode), kWaveTable);
  Views().SetView(osc, kViewKeyScaling);
  lock.unlock();
  plug.ActivateAndSettle();
  lock.lock();
  EXPECT_EQ(Views().View(osc), kViewKeyScaling);
}

// The host's events on the audio side: applied there, shown by the editor only at the
// next idle tick on the task thread.
TEST_F(ReactionsEditor, AudioSideChangesReachTheEditorAtTheIdleTick)
{
  ShowPage(kPageSetup);
  ASSERT_FALSE(Shown(setuppage::kEditTag));
  lock.unlock();
  plug.ActivateAndSettle();

  clap_event_param_value_t event{};
  event.header.size = sizeof event;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.param_id = kTuning;
  event.note_id = event.port_index = event.channel = event.key = -1;
  event.value = kUserTuning;
  clap_input_events_t in{};
  in.ctx = &event;
  in.size = [](const clap_input_events_t*) -> uint32_t { return 1; };
  in.get = [](const clap_input_events_t* list, uint32_t) {
    return &static_cast<const clap_event_param_value_t*>(list->ctx)->header;
  };
  clap_output_events_t out{};
  out.try_push = [](const clap_output_events_t*, const clap_event_header_t*) { return true; };
  clap_process_t process{};
  process.frames_count = 0;
  process.in_events = &in;
  process.out_events = &out;
  // The idle timer cannot run while the test holds the task lock.
  lock.lock();
  ASSERT_EQ(plug->ClapProcess(&process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plug.Value(kTuning), kUserTuning);
  EXPECT_FALSE(Shown(setuppage::kEditTag)) << "not from the audio side";

  ManualTimer timer;
  plug->OnTimer(timer);
  EXPECT_TRUE(Shown(setuppage::kEditTag));
}
} // namespace
