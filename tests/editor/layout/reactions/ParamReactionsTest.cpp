/*
 * Opens the complete editor off screen and checks how it follows the plug-in: parameter changes,
 * audio-side events, restores of stored state, closing and reopening, and what goes back to the
 * host. Changes arrive through the fixture's Change() or through ChangeHookOnly(), which runs the
 * plug-in's hook by itself so that redraw marks can be traced to the reaction. Redraw checks need
 * CleanAll() directly before the change. The task lock is held while the editor is touched and
 * released only around activation, which keeps the idle timer from interfering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/KlsEditor.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/SpaceFallbackAlert.h"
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
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/core/ProcessingSideFlush.h"
#include "tests/support/WholeEditor.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;
using namespace oscpages;

namespace
{
constexpr int kUserTuning = 2;
// A stored parameter value, not a number of voices: kMaxVoices at 0 is the one-voice setting.
constexpr int kOneVoice = 0;

// Stands in for the idle timer when a test runs its tick itself.
struct ManualTimer : iplug::Timer
{
  // Both overrides do nothing, because the object merely serves as the argument that OnTimer()
  // requires.
  void Stop() override {}
  void RunIn(int64_t) override {}
};

// The module's whole editor, opened off screen, with what these checks read.
class ReactionsEditor : public edtest::WholeEditor
{
protected:
  // Usable only while the editor is open: closing drops the page state, so the lookup would give
  // null. A reference obtained here must not be kept across Close() and Open().
  OscPageViews& Views() const { return *Frame().FindPageState<OscPagesLink>()->views; }
  OscPageControls& Page(int osc) const { return Views().Controls(osc); }

  // Only the plug-in's hook, so that no bound control is marked for redraw.
  void ChangeHookOnly(int index, double value)
  {
    // The value has to be stored first. The hook receives just the index, so a reaction reads the
    // new value from the parameter.
    plug.Set(index, value);
    plug->OnParamChangeUI(index, iplug::kDelegate);
  }

  void CleanAll()
  {
    ui->ForAllControlsFunc([](IControl* c) { c->SetClean(); });
  }
  std::vector<IControl*> DirtyControls()
  {
    // Gathered in the order of the controls, so the result can be compared directly with an
    // expected vector.
    std::vector<IControl*> dirty;
    ui->ForAllControlsFunc([&](IControl* c) {
      if (c->IsDirty()) dirty.push_back(c);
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
    // A missing tag counts as not shown, so a false result alone does not prove that the control
    // exists. The tests pair it with a check that the same tag does get shown.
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
      if (!cell) return;
      ++count;
      // Counts errors both ways: a cell disabled against the rule and a cell left enabled against
      // it.
      wrong += cell->IsDisabled() != disabledIf(cell->GetRow(), cell->GetCol()) ? 1 : 0;
    });
    // Lets the caller rule out a result of zero that comes merely from finding no cells.
    if (cells) *cells = count;
    return wrong;
  }
};

TEST_F(ReactionsEditor, SetupRulesFollowTuningAndMaxVoices)
{
  ASSERT_NE(ZentarilTestAccess::EditorFrame(*plug), nullptr);
  ShowPage(kPageSetup);
  // Puts both parameters where their controls are hidden, so the checks that follow see a real
  // change and do not depend on the defaults.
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
  // For oscillator 2 the cells (2, 4) and (4, 2) must be disabled while (4, 5) stays enabled.
  // Turning the oscillator on again must free them all.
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
  // With an empty list both the shown and the hidden check below would pass without testing
  // anything.
  ASSERT_FALSE(Page(osc).lfo.empty());
  const auto lfoShown = [&] {
    for (const IControl* c : Page(osc).lfo)
      if (c->IsHidden()) return false;
    return true;
  };
  Change(OscParam(osc, kOscIsLFO), 1);
  EXPECT_TRUE(lfoShown());
  Change(OscParam(osc, kOscIsLFO), 0);
  // Checks each control, since a false lfoShown() would already follow from a single hidden one.
  for (const IControl* c : Page(osc).lfo) EXPECT_TRUE(c->IsHidden());
}

TEST_F(ReactionsEditor, WaveModeTurnsThePageToTheViewOfTheNewMode)
{
  struct Case
  {
    int osc, fromMode, fromView, toMode, expectView;
  };
  // Each row starts in a view other than the expected one, so standing still would fail. Table and
  // morph lead to the wave view, sine to the envelope view.
  const Case cases[] = {
    {0, kWaveSine, kViewEnvelope, kWaveTable, kViewWave},
    {2, kWaveSpace, kViewKeyScaling, kWaveMorph, kViewWave},
    {1, kWaveTable, kViewWave, kWaveSine, kViewEnvelope},
    {4, kWaveMorph, kViewKeyScaling, kWaveSine, kViewEnvelope},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.osc);
    // The mode goes first because changing it can itself turn the page, which would undo a view
    // set earlier.
    Change(OscParam(c.osc, kOscWaveMode), c.fromMode);
    Views().SetView(c.osc, c.fromView);
    ShowPage(kTabGroup[c.osc]);
    ASSERT_EQ(Views().View(c.osc), c.fromView);

    Change(OscParam(c.osc, kOscWaveMode), c.toMode);
    EXPECT_EQ(Views().View(c.osc), c.expectView);
    // The view is also written to the live state, which is what slots, presets and the host's
    // state carry.
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).showTable[c.osc], c.expectView);
    const OscPageControls& page = Page(c.osc);
    ASSERT_NE(page.klsEditor, nullptr);
    // No row ends in the key-scaling view, so its editor must be hidden in every case, including
    // those that started there.
    EXPECT_TRUE(page.klsEditor->IsHidden());
    // The editor that must be visible depends on the new mode; sine is the remaining case and uses
    // the decay editor. The casts give the three pointer types a common one.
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
  // The parameter is a percentage and the marker a fraction of the width: 40 / 100 = 0.4.
  EXPECT_FLOAT_EQ(decay->mMarkerX, 0.4f);
  EXPECT_EQ(DirtyControls(), std::vector<IControl*>{static_cast<IControl*>(decay)}) << "that editor only";

  SpeedPageView* speed = FindSpeedPageView(Frame());
  ASSERT_NE(speed, nullptr);
  CubicBezierLUTControl* monoDecay = speed->Controls().monoEnvEditors[1];
  ASSERT_NE(monoDecay, nullptr);
  for (const double percent : {25.0, 100.0, 0.0})
  {
    ChangeHookOnly(kSpdDecayLo, percent);
    // Compares with the value the parameter holds after being set, so any limiting or rounding
    // there does not disturb the check.
    EXPECT_FLOAT_EQ(monoDecay->mMarkerX, static_cast<float>(plug.Value(kSpdDecayLo) / 100.0)) << percent;
  }
}

TEST_F(ReactionsEditor, RedrawsOnlyWhatDependsOnTheParameter)
{
  enum Expect
  {
    kAll,
    kNone,
    kDecayEditor,
    kKlsEditor
  };
  struct Case
  {
    int offset;
    double value;
    Expect expect;
  };
  // The offsets count within one oscillator's block, and OscParam() turns them into full indices.
  // kNone rows matter as much as the others: they show that a change without visible effect costs
  // no redraw.
  const Case cases[] = {
    {kOscCoarse, 3, kAll},          {kOscDetune, 5, kAll},           {kOscFixed, 1, kAll},
    {kOscSpaceTune, 2, kAll},       {kOscSustain, 40, kDecayEditor}, {kOscKbdBreak, 30, kKlsEditor},
    {kOscKbdRCurve, 2, kKlsEditor}, {kOscKbdRate, 50, kNone},        {kOscAttack, 20, kNone},
    {kOscKeyMode, 1, kNone},
  };
  const int osc = 1;
  Page(osc).klsEditor->Hide(false); // the KeyS view; a hidden editor is drawn when shown
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.offset);
    CleanAll();
    ChangeHookOnly(OscParam(osc, c.offset), c.value);
    const std::vector<IControl*> dirty = DirtyControls();
    switch (c.expect)
    {
      // Comparing sizes is enough, because the dirty controls are a subset of the same traversal.
      case kAll: EXPECT_EQ(dirty.size(), AllControls().size()); break;
      case kNone: EXPECT_TRUE(dirty.empty()); break;
      case kDecayEditor: EXPECT_EQ(dirty, std::vector<IControl*>{static_cast<IControl*>(Page(osc).decayEditor)}); break;
      case kKlsEditor: EXPECT_EQ(dirty, std::vector<IControl*>{static_cast<IControl*>(Page(osc).klsEditor)}); break;
    }
  }
  Page(osc).klsEditor->Hide(true);
  // Cleaned after hiding, since Hide() can mark the control for redraw by itself.
  CleanAll();
  ChangeHookOnly(OscParam(osc, kOscKbdBreak), 40);
  EXPECT_TRUE(DirtyControls().empty()) << "a hidden key-scaling editor waits until it is shown";
  // Parameters outside the oscillator blocks that nothing depends on.
  for (const int index : {int(kOctave), int(kMaster), AmpMatrixParam(2, 3), int(kSpdMix), int(kGlide), int(kResoFBDyn)})
  {
    CleanAll();
    // Sends the present value again: the question is which controls the hook marks, not what the
    // value does.
    ChangeHookOnly(index, plug.Value(index));
    EXPECT_TRUE(DirtyControls().empty()) << index;
  }
}

TEST_F(ReactionsEditor, NothingReactsWhileTheEditorIsClosedAndEachBuildReinstalls)
{
  const int wave = OscParam(0, kOscWaveMode);
  Close();
  EXPECT_FALSE(plug->Hooks().paramChangedInEditor);
  // The mode changes with no editor to react, so the stored view has to remain at kViewEnvelope.
  // The editor's rule is tied to the hook, not to the parameter.
  ChangeHookOnly(wave, kWaveTable);
  Change(kTuning, kUserTuning);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).showTable[0], kViewEnvelope) << "the stored view did not follow";

  Open();
  EXPECT_TRUE(plug->Hooks().paramChangedInEditor);
  // Uses another mode than the one set while closed, because repeating the same mode does not turn
  // the page.
  ChangeHookOnly(wave, kWaveMorph);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).showTable[0], kViewWave);
}

TEST_F(ReactionsEditor, ActivationLeavesTheOpenEditorsViewsAlone)
{
  const int osc = 0;
  Change(OscParam(osc, kOscWaveMode), kWaveTable);
  // A change to table mode selects the wave view, so key scaling is a view that a repeated mode
  // reaction would overwrite.
  Views().SetView(osc, kViewKeyScaling);
  // Released because the task thread's idle work cannot run while the test holds this lock, and
  // activation is given time to settle.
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

  OneParamEvent one(kTuning, kUserTuning);
  clap_process_t process{};
  // A block without frames delivers the event and renders no audio.
  process.frames_count = 0;
  process.in_events = &one.in;
  process.out_events = &one.out;
  // The idle timer cannot run while the test holds the task lock.
  lock.lock();
  ASSERT_EQ(plug->ClapProcess(&process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plug.Value(kTuning), kUserTuning);
  EXPECT_FALSE(Shown(setuppage::kEditTag)) << "not from the audio side";

  ManualTimer timer;
  // Runs the tick by hand while the lock is still held, so the change seen next is due to this
  // call and not to the real timer.
  plug->OnTimer(timer);
  EXPECT_TRUE(Shown(setuppage::kEditTag));
}

// Restores bring their own page views: neither a slot switch, nor a preset load, nor the
// host's state turns a page to the view of its wave mode.
TEST_F(ReactionsEditor, StoredViewsSurviveSlotSwitchesPresetsAndTheHostsState)
{
  const int osc = 2;
  const int wave = OscParam(osc, kOscWaveMode);
  ShowPage(kTabGroup[osc]);
  Change(wave, kWaveMorph);
  // Morph with key scaling is a pair that the mode reaction would never produce, as it selects the
  // wave view. Finding the pair after a restore shows that the reaction did not run.
  Views().SetView(osc, kViewKeyScaling);
  plug->CaptureToSlot(1);
  // The preset and the host state are taken while morph and key scaling are live, so they carry
  // the same pair as slot 1.
  const std::string preset = ZentarilPresetDir() + "Views.zenp";
  ZentarilPreset record;
  plug->PresetFileStore().BuildLiveRecord(record);
  ASSERT_TRUE(SaveZentarilPresetJson(preset.c_str(), record, ""));
  iplug::IByteChunk state;
  ASSERT_TRUE(plug->SerializeState(state));

  Change(wave, kWaveSpace);
  Views().SetView(osc, kViewEnvelope);
  // Slot 0 receives the other pair, which gives the slot switches below something to change.
  plug->CaptureToSlot(0);

  struct Case
  {
    const char* name;
    // Returns nothing because the ASSERT macros used in two of the lambdas leave the function with
    // a plain return.
    std::function<void()> restore;
    int mode, view;
  };
  // The order matters: slot A brings back space mode and the envelope view before the preset is
  // loaded, so the preset has to change both.
  const Case cases[] = {
    {"slot B", [&] { plug->Slots().SetActiveSlot(1); }, kWaveMorph, kViewKeyScaling},
    {"slot A", [&] { plug->Slots().SetActiveSlot(0); }, kWaveSpace, kViewEnvelope},
    {"preset", [&] { ASSERT_TRUE(plug->PresetFileStore().ApplyPresetFromFile(preset)); }, kWaveMorph, kViewKeyScaling},
    {"host state", [&] { ASSERT_GT(plug->UnserializeState(state, 0), 0); }, kWaveMorph, kViewKeyScaling},
  };
  for (const Case& c : cases)
  {
    c.restore();
    EXPECT_EQ(plug.Value(wave), c.mode) << c.name;
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).showTable[osc], c.view) << c.name;
    EXPECT_EQ(Views().View(osc), c.view) << c.name;
    ASSERT_NE(Page(osc).klsEditor, nullptr);
    // The editor's visibility must agree with the stored view, so a restore that updates the
    // number without turning the page would fail here.
    EXPECT_EQ(Page(osc).klsEditor->IsHidden(), c.view != kViewKeyScaling) << c.name;
  }
  // The same mode again from the host changes nothing either; a new one does.
  Change(wave, kWaveMorph);
  EXPECT_EQ(Views().View(osc), kViewKeyScaling);
  Change(wave, kWaveTable);
  EXPECT_EQ(Views().View(osc), kViewWave);
}

TEST_F(ReactionsEditor, EveryControlShowsTheValuesOfALoadedHostState)
{
  // A setup parameter (no slot carries it) and an oscillator level.
  const int indices[] = {kMaxVoices, OscParam(1, kOscSine)};
  const auto boundControl = [this](int index) {
    IControl* found = nullptr;
    ui->ForControlWithParam(index, [&](IControl* c) {
      // Keeps the first match, as several controls may be bound to one parameter.
      if (!found) found = c;
    });
    return found;
  };
  iplug::IByteChunk state;
  std::vector<double> saved;
  for (int index : indices)
  {
    Change(index, plug->GetParam(index)->GetMax());
    saved.push_back(plug->GetParam(index)->GetNormalized());
  }
  ASSERT_TRUE(plug->SerializeState(state));
  // Moves both parameters from the maximum to the minimum after saving, so the controls can show
  // the saved values only if the load reaches them.
  for (int index : indices) Change(index, plug->GetParam(index)->GetMin());

  clap_istream_t stream{};
  struct Reader
  {
    const iplug::IByteChunk* chunk;
    int64_t at = 0;
  } reader{&state};
  stream.ctx = &reader;
  stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
    auto* r = static_cast<Reader*>(s->ctx);
    // Limits each read to what is left. At the end this gives 0, which tells a CLAP reader that
    // the stream is finished.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(size), r->chunk->Size() - r->at);
    std::memcpy(buffer, r->chunk->GetData() + r->at, static_cast<size_t>(n));
    r->at += n;
    return n;
  };
  ASSERT_TRUE(plug->ClapStateLoad(&stream));
  for (size_t i = 0; i < saved.size(); ++i)
  {
    IControl* control = boundControl(indices[i]);
    ASSERT_NE(control, nullptr) << indices[i];
    // A control can hold several values, so LinkedToParam() finds the one for this parameter. Both
    // sides are normalized values.
    EXPECT_DOUBLE_EQ(control->GetValue(control->LinkedToParam(indices[i])), saved[i]) << indices[i];
  }
}

TEST_F(ReactionsEditor, ClosingTheEditorCancelsAnArmedLearn)
{
  plug->StartUserCCLearn(1);
  ASSERT_EQ(plug->UserCCLearnSlot(), 1);
  Close();
  // -1 means that no slot is waiting for a controller.
  EXPECT_EQ(plug->UserCCLearnSlot(), -1);
}

TEST_F(ReactionsEditor, AnOscillatorModeReachesTheHostAsOneGesturePerParameter)
{
  const int osc = 4;
  WriteOscModeParams(*plug, osc, true, true, true);
  EXPECT_EQ(plug.Value(OscParam(osc, kOscIsLFO)), 1.0);

  struct Recorded
  {
    std::vector<std::pair<uint16_t, uint32_t>> events; // type, parameter id
  } recorded;
  clap_output_events_t out{};
  out.ctx = &recorded;
  out.try_push = [](const clap_output_events_t* list, const clap_event_header_t* e) {
    auto* r = static_cast<Recorded*>(list->ctx);
    // The two event structs keep the parameter id at different places, so the type decides which
    // cast is valid. Anything other than a value event is read as a gesture.
    const uint32_t id = e->type == CLAP_EVENT_PARAM_VALUE
                          ? reinterpret_cast<const clap_event_param_value_t*>(e)->param_id
                          : reinterpret_cast<const clap_event_param_gesture_t*>(e)->param_id;
    r->events.emplace_back(e->type, id);
    return true;
  };
  const clap_plugin_t* clap = plug->GetClapPlugin();
  const auto* params = static_cast<const clap_plugin_params_t*>(clap->get_extension(clap, CLAP_EXT_PARAMS));
  ASSERT_NE(params, nullptr);
  // No input events are passed, as only the queued outgoing ones are of interest.
  params->flush(clap, nullptr, &out);

  std::vector<std::pair<uint16_t, uint32_t>> expected;
  // The order is part of the check: three events for each of three parameters make nine, and each
  // gesture ends before the next begins.
  for (int offset : {kOscOn, kOscIsLFO, kOscFixed})
  {
    const auto id = static_cast<uint32_t>(OscParam(osc, offset));
    expected.insert(
      expected.end(),
      {{CLAP_EVENT_PARAM_GESTURE_BEGIN, id}, {CLAP_EVENT_PARAM_VALUE, id}, {CLAP_EVENT_PARAM_GESTURE_END, id}});
  }
  EXPECT_EQ(recorded.events, expected);
}

TEST_F(ReactionsEditor, AFailedPresetSaveSaysSoAndKeepsTheCurrentPreset)
{
  ShowPage(kPageMain);
  const std::string unwritable = (home.Path() / "no/such/folder/Lead").string();
  // Replaces the file dialog: the chosen name goes back through the reference, and true stands for
  // a confirmed choice. The folder does not exist, so writing must fail after that point.
  ZentarilTestAccess::FileDialog(*plug) = [&](std::string& name, const std::string&, PresetFileAction, const char*) {
    name = unwritable;
    return true;
  };
  auto* alert = dynamic_cast<SpaceFallbackAlert*>(Frame().mFallbackAlert);
  ASSERT_NE(alert, nullptr);
  // The opening's "Space wave not found" shows when the tables resolved before the
  // editor opened, which depends on the machine's speed; a press would only dismiss it.
  alert->Hide(true);
  const IMouseMod left(true);
  ui->OnMouseDown(36.f, 69.f, left); // "Save"
  ui->OnMouseUp(36.f, 69.f, left);
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_EQ(alert->Heading(), "Preset not saved");
  // The path must stay empty, because a file that was never written must not become the current
  // preset.
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), "");

  // The alert goes on the next press; the space messages keep their own heading.
  ui->OnMouseDown(400.f, 300.f, left);
  EXPECT_TRUE(alert->IsHidden());
  plug->Hooks().showSpaceFallbackAlert("Osc 1: gone");
  // The same alert object serves both messages, so the heading of the failed save must not carry
  // over to this one.
  EXPECT_EQ(alert->Heading(), SpaceFallbackAlert::kSpaceHeading);
}
} // namespace
