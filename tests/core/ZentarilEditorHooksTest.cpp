#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/KlsCurve.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPanelControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "space/WaveBankNaming.h"
#include "tests/core/ProcessingSideFlush.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// The editor hooks as the layout installs them: every hook writes its call into a log,
// and the instance's editor is opened off screen when a test asks for it. The task lock
// is held for the whole test, so the instance's own idle tick stays out of the log.
namespace
{
std::string Args() { return ""; }
template <class First, class... Rest>
std::string Args(const First& first, const Rest&... rest)
{
  std::ostringstream out;
  out << first;
  ((out << ',' << rest), ...);
  return out.str();
}

class ZentarilEditorHooksTest : public ::testing::Test
{
protected:
  ZentarilEditorHooksTest() { ResetSharedTuning(); }

  void OpenEditor(ZentarilInstance& instance)
  {
    Zentaril* p = &*instance;
    instance->SetMakeGraphicsFunc([p] { return new iplug::igraphics::IGraphicsCairo(p, 800, 600); });
    instance->OpenWindow(nullptr);
    ASSERT_TRUE(instance->EditorIsOpen());
  }

  template <class... A>
  void Log(const char* hook, const A&... args)
  {
    calls.push_back(std::string(hook) + "(" + Args(args...) + ")");
  }

  void InstallRecorders(EditorHooks& h)
  {
    h.redrawSlotButtons = [this] { Log("redrawSlotButtons"); };
    h.applyPresetBrowseControls = [this](const PresetBrowseControlsState& s) {
      Log("applyPresetBrowseControls", s.browsing, s.shown, s.folderButtons, s.presetButtons);
    };
    h.refreshUserTuningRow = [this](int row) { Log("refreshUserTuningRow", row); };
    h.applyWaveBrowseControls = [this](int osc, const WaveBrowseControlsState& s) {
      Log("applyWaveBrowseControls", osc, s.visible, s.shown, s.modButtons, s.waveButtons);
    };
    h.setWaveSheetVisible = [this](bool visible) { Log("setWaveSheetVisible", visible); };
    h.curvesRestored = [this] { Log("curvesRestored"); };
    h.redrawKlsEditor = [this](int osc) { Log("redrawKlsEditor", osc); };
    h.redrawStripSlider = [this](int osc) { Log("redrawStripSlider", osc); };
    h.showRouteMeters = [this] { Log("showRouteMeters"); };
    h.refreshOscAfterPaste = [this](int osc) { Log("refreshOscAfterPaste", osc); };
    h.showSpaceFallbackAlert = [this](const std::string& text) { Log("showSpaceFallbackAlert", text); };
    h.setSpaceStatusText = [this](int osc, const std::string& text) { Log("setSpaceStatusText", osc, text); };
    h.showNotice = [this](const std::string& heading, const std::string& text) { Log("showNotice", heading, text); };
  }

  static bool NoHookSet(const EditorHooks& h)
  {
    return !h.redrawSlotButtons && !h.applyPresetBrowseControls && !h.refreshUserTuningRow && !h.currentPage &&
           !h.applyWaveBrowseControls && !h.setWaveSheetVisible && !h.curvesRestored && !h.redrawKlsEditor &&
           !h.redrawStripSlider && !h.showRouteMeters && !h.refreshOscAfterPaste && !h.showSpaceFallbackAlert &&
           !h.spaceStatusShown && !h.spaceStatusText && !h.setSpaceStatusText && !h.showNotice && !h.editorClosing;
  }

  struct Operation
  {
    const char* expected; // the one call the hooks see
    std::function<void(Zentaril&)> run;
  };

  // Each operation of the plug-in that reaches the editor, through its public entry.
  static std::vector<Operation> Operations()
  {
    return {
      {"redrawSlotButtons()", [](Zentaril& z) { z.RedrawSlotButtons(); }},
      {"applyPresetBrowseControls(1,1,3,7)",
       [](Zentaril& z) {
         z.ApplyPresetBrowseControls(PresetBrowseControlsState{true, true, 3, 7});
       }},
      {"refreshUserTuningRow(1)", [](Zentaril& z) { z.OnUserTuningRowChanged(1); }},
      {"applyWaveBrowseControls(4,1,0,2,5)",
       [](Zentaril& z) {
         z.ApplyWaveBrowseControls(4, WaveBrowseControlsState{true, false, 2, 5});
       }},
      {"setWaveSheetVisible(1)", [](Zentaril& z) { z.SetWaveSheetVisible(true); }},
      {"curvesRestored()",
       [](Zentaril& z) {
         auto record = std::make_unique<ZentarilPreset>();
         z.CaptureNonParamState(*record);
         z.ApplyNonParamState(*record);
       }},
      {"redrawKlsEditor(2)", [](Zentaril& z) { z.RedrawKlsEditor(2); }},
      {"redrawStripSlider(5)", [](Zentaril& z) { z.SetOscStripMute(5, true); }},
      {"showRouteMeters()", [](Zentaril& z) { z.ShowRouteMetersInEditor(); }},
      {"refreshOscAfterPaste(3)", [](Zentaril& z) { z.RefreshOscAfterPaste(3); }},
      {"showSpaceFallbackAlert(Osc 1: no table)", [](Zentaril& z) { z.ShowSpaceFallbackAlert("Osc 1: no table"); }},
      {"setSpaceStatusText(2,12 p)", [](Zentaril& z) { z.SetSpaceStatusText(2, "12 p"); }},
      {"showNotice(Bank not imported,bank.syx)", [](Zentaril& z) { z.ShowImportAlert("bank.syx"); }},
    };
  }

  std::vector<std::string> calls;
  ZentarilInstance plug;
  IPlugTaskThread::ScopeLock lock;
};

using Calls = std::vector<std::string>;

TEST_F(ZentarilEditorHooksTest, EachOperationReachesItsHookOnceWhileTheEditorIsOpen)
{
  OpenEditor(plug);
  InstallRecorders(plug->Hooks());
  for (const Operation& op : Operations())
  {
    calls.clear();
    op.run(*plug);
    EXPECT_EQ(calls, Calls{op.expected});
  }
}

TEST_F(ZentarilEditorHooksTest, NothingReachesTheHooksWithoutAnEditor)
{
  InstallRecorders(plug->Hooks());
  plug->Hooks().currentPage = [] { return std::string("3"); };
  for (const Operation& op : Operations())
  {
    calls.clear();
    op.run(*plug);
    EXPECT_EQ(calls, Calls{}) << op.expected;
  }
  EXPECT_EQ(plug->CurrentPageName(), "");
  EXPECT_FALSE(plug->HasWaveSheet());
  plug->SetAllControlsDirty(); // no graphics: nothing to mark
}

TEST_F(ZentarilEditorHooksTest, ArgumentsOutsideTheirRangeNeverReachTheHooks)
{
  OpenEditor(plug);
  InstallRecorders(plug->Hooks());
  plug->RedrawKlsEditor(-1);
  plug->RedrawKlsEditor(6);
  plug->RedrawStripSlider(6);
  plug->RefreshOscAfterPaste(-1);
  plug->ApplyWaveBrowseControls(6, WaveBrowseControlsState{});
  plug->OnUserTuningRowChanged(2);
  plug->ShowSpaceFallbackAlert("");
  EXPECT_EQ(calls, Calls{});
}

TEST_F(ZentarilEditorHooksTest, PageAndWaveSheetFollowTheInstalledHooks)
{
  OpenEditor(plug);
  // An editor that installed neither shows everything on the main page and has no sheet.
  EXPECT_EQ(plug->CurrentPageName(), "M");
  EXPECT_FALSE(plug->HasWaveSheet());

  plug->Hooks().currentPage = [] { return std::string("4"); };
  plug->Hooks().setWaveSheetVisible = [](bool) {};
  EXPECT_EQ(plug->CurrentPageName(), "4");
  EXPECT_TRUE(plug->HasWaveSheet());
}

TEST_F(ZentarilEditorHooksTest, SetAllControlsDirtyMarksTheOpenEditorsControls)
{
  OpenEditor(plug);
  auto* panel =
    new iplug::igraphics::IPanelControl(iplug::igraphics::IRECT(0, 0, 10, 10), iplug::igraphics::IColor(255, 0, 0, 0));
  plug->GetUI()->AttachControl(panel);
  plug->GetUI()->SetAllControlsClean();
  ASSERT_FALSE(panel->IsDirty());
  plug->SetAllControlsDirty();
  EXPECT_TRUE(panel->IsDirty());
}

TEST_F(ZentarilEditorHooksTest, ClosingDropsEveryHookBeforeTheClosingHookRuns)
{
  OpenEditor(plug);
  InstallRecorders(plug->Hooks());
  plug->Hooks().currentPage = [] { return std::string("S"); };
  plug->Hooks().editorClosing = [this] {
    Log("editorClosing");
    EXPECT_TRUE(NoHookSet(plug->Hooks()));
    // The controls still exist, but nothing reaches them any more.
    plug->RedrawSlotButtons();
  };
  ZentarilTestAccess::FileDialog(*plug) = [](std::string&, const std::string&, PresetFileAction, const char*) {
    return true;
  };
  plug->CloseWindow();
  EXPECT_EQ(calls, Calls{"editorClosing()"});
  EXPECT_TRUE(NoHookSet(plug->Hooks()));
  EXPECT_FALSE(ZentarilTestAccess::FileDialog(*plug)) << "the dialog belonged to the closed editor";

  // The next editor starts without hooks until its layout installs them.
  OpenEditor(plug);
  calls.clear();
  for (const Operation& op : Operations()) op.run(*plug);
  EXPECT_EQ(calls, Calls{});
  EXPECT_EQ(plug->CurrentPageName(), "M");
}

// These tests build instances without the module's editor factory: such an instance
// has no editor to open.
TEST(ZentarilEditor, AnInstanceWithoutTheEditorFactoryHasNoEditor)
{
  ZentarilInstance bare;
  EXPECT_EQ(ZentarilTestAccess::EditorFrame(*bare), nullptr);
  EXPECT_EQ(bare->OpenWindow(nullptr), nullptr);
  EXPECT_FALSE(bare->EditorIsOpen());
}

// Outside the fixture, which holds the task lock: a host builds instances without it
// (construction takes the construction lock first, then the task lock).
TEST(ZentarilEditorHooks, AnInstanceGoingWithItsEditorOpenClosesItFirst)
{
  auto other = std::make_unique<ZentarilInstance>();
  Zentaril* p = &**other;
  p->SetMakeGraphicsFunc([p] { return new iplug::igraphics::IGraphicsCairo(p, 800, 600); });
  p->OpenWindow(nullptr);
  ASSERT_TRUE(p->EditorIsOpen());
  int closings = 0;
  {
    IPlugTaskThread::ScopeLock lock;
    p->Hooks().editorClosing = [&closings] { ++closings; };
  }
  other.reset();
  EXPECT_EQ(closings, 1);
}

TEST_F(ZentarilEditorHooksTest, KeyScalingRedrawsWaitForTheIdleTick)
{
  OpenEditor(plug);
  plug.Idle(); // takes whatever construction left pending
  InstallRecorders(plug->Hooks());
  // Space tables missing from the test's wave bank may raise alerts at any tick.
  plug->Hooks().showSpaceFallbackAlert = nullptr;

  // Neither the processing side nor the main thread redraws at once.
  FlushOnProcessingSide(*plug, OscParam(2, kOscKbdBreak), 40.0);
  plug.Set(OscParam(4, kOscKbdLDepth), -30.0);
  EXPECT_EQ(calls, Calls{});

  plug.Idle();
  EXPECT_EQ(calls, (Calls{"showRouteMeters()", "redrawKlsEditor(2)", "redrawKlsEditor(4)"}));
  calls.clear();
  plug.Idle();
  EXPECT_EQ(calls, Calls{"showRouteMeters()"});
}

TEST_F(ZentarilEditorHooksTest, RecallsRaiseFallbackAlertsOnlyForOscillatorsInSpaceMode)
{
  spctest::TempHome home;
  std::filesystem::create_directories(home.Bank());
  OpenEditor(plug);
  plug.Idle();
  InstallRecorders(plug->Hooks());
  const auto alerts = [this] {
    Calls found;
    for (const std::string& call : calls)
      if (call.rfind("showSpaceFallbackAlert", 0) == 0) found.push_back(call);
    return found;
  };
  // The wave bank is empty: every key is missing.
  ZentarilPreset record;
  plug->Slots().CaptureLiveState(record);
  for (int k = 0; k < kNumOscs; ++k)
  {
    record.params[OscParam(k, kOscWaveMode)] = 0;
    record.params[OscParam(k, kOscSpacePlanet)] = 5;
  }
  plug->Slots().ApplyRecord(record);
  plug.Idle();
  EXPECT_EQ(alerts(), Calls{});

  record.params[OscParam(2, kOscWaveMode)] = 3;
  record.params[OscParam(2, kOscSpacePlanet)] = 6;
  calls.clear();
  plug->Slots().ApplyRecord(record);
  plug.Idle();
  const Calls shown = alerts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find("Osc 3: "), std::string("showSpaceFallbackAlert(").size()) << shown[0];
  EXPECT_EQ(shown[0].find("\n"), std::string::npos) << shown[0];
}

TEST(ZentarilKlsEdit, RebuildsTheOscillatorsGainTableAndTheActiveSlot)
{
  ResetSharedTuning();
  ZentarilInstance plug;
  IPlugTaskThread::ScopeLock lock;
  plug->Slots().SetActiveSlot(2);
  const ZentarilPreset slot0Before = plug->Slots().Slot(0);
  double otherGainsBefore[kKlsTableSize];
  std::copy_n(plug.Tables().klsGain[3], kKlsTableSize, otherGainsBefore);

  const KlsHandles drawn = {0.3f, 0.9f, 0.1f, 0.1f, 0.8f, 0.2f, 0.6f, 0.4f, 0.4f, 0.7f, 0.2f};
  plug->SetKlsHandles(4, drawn);

  double expected[kKlsTableSize];
  BuildKlsLut(ZentarilTestAccess::Live(*plug).oscKlsHandles[4], expected);
  for (int key = 0; key < kKlsTableSize; ++key) EXPECT_EQ(plug.Tables().klsGain[4][key], expected[key]) << key;
  EXPECT_NE(expected[0], expected[127]); // the drawn curve, not the flat default
  for (int key = 0; key < kKlsTableSize; ++key) EXPECT_EQ(plug.Tables().klsGain[3][key], otherGainsBefore[key]);

  for (int i = 0; i < kKlsRecordSize; ++i)
  {
    EXPECT_EQ(plug->Slots().Slot(2).oscKlsHandles[4][i], drawn[i]) << i;
    EXPECT_EQ(plug->Slots().Slot(0).oscKlsHandles[4][i], slot0Before.oscKlsHandles[4][i]) << i;
  }

  // Oscillators outside 0..5 change nothing.
  const KlsHandles flat = {0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.35f, 0.5f, 0.65f, 0.5f, 0.8f, 0.5f};
  plug->SetKlsHandles(-1, flat);
  plug->SetKlsHandles(6, flat);
  EXPECT_EQ(plug.Tables().klsGain[4][0], expected[0]);
  EXPECT_EQ(plug->Slots().Slot(2).oscKlsHandles[4][1], drawn[1]);

  // A handle beyond the curve's square lands on its edge, in the record and in the slot.
  KlsHandles wild;
  std::copy_n(drawn, kKlsRecordSize, wild);
  wild[1] = 7.f;
  wild[3] = -2.f;
  wild[5] = std::numeric_limits<float>::quiet_NaN();
  plug->SetKlsHandles(4, wild);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscKlsHandles[4][1], 1.f);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscKlsHandles[4][3], 0.f);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscKlsHandles[4][5], 0.f);
  EXPECT_EQ(plug->Slots().Slot(2).oscKlsHandles[4][1], 1.f);
}

// Without a wave bank, the first fallbacks an editor shows say why and where a
// bank goes, whenever they come (with a bank the lines stand alone, as the recall
// test above shows).
TEST_F(ZentarilEditorHooksTest, TheFirstFallbacksShownWithoutAWaveBankSayWhereOneGoes)
{
  spctest::TempHome home;
  InstallRecorders(plug->Hooks());
  EXPECT_FALSE(plug->ShowSpaceFallbacks("Osc 1: no table")) << "no editor: nothing shown, nothing said";
  OpenEditor(plug);
  InstallRecorders(plug->Hooks());
  EXPECT_TRUE(plug->ShowSpaceFallbacks("Osc 1: no table"));
  EXPECT_TRUE(plug->ShowSpaceFallbacks("Osc 2: no table"));
  EXPECT_EQ(calls, (Calls{"showSpaceFallbackAlert(No wave bank is installed, so Space oscillators play sine until one "
                          "is.\nA wave bank's .spc files go in the folder\n" +
                            WaveBankRoot() + "\nOsc 1: no table)",
                          "showSpaceFallbackAlert(Osc 2: no table)"}));
}
} // namespace
