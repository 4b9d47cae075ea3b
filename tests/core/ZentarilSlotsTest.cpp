/*
 * Checks how a sound moves between the live parameters, the slots, preset files and host state. An
 * edit is written to the live values and to the active slot; switching slots loads the other
 * record into the parameters, the live tables and the engine. Files go through a record:
 * BuildLiveRecord takes the live sound, the JSON functions write it, and ApplyPresetFromFile loads
 * it into the active slot. The preset path travels with the slot's sound, which is how the browser
 * knows what name to show. The tests write into one preset directory.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/presets/DX7SyxFixtures.h"
#include "tests/support/ZentarilTestAccess.h"

// Slots, preset files and the preset tree, through the plug-in.

namespace fs = std::filesystem;

namespace
{
const int kSine = OscParam(0, kOscSine);
} // namespace

TEST(ZentarilSlots, ConstructionCapturesTheLiveSoundIntoAllThreeSlots)
{
  ZentarilInstance plug;
  EXPECT_TRUE(plug->SlotsLive());
  EXPECT_EQ(plug->ActiveSlot(), 0);
  // Every slot has to hold a usable sound from the start, since a recall may come before any edit.
  // One parameter and one routing law stand for the record.
  for (int n = 0; n < Zentaril::kNumSlots; ++n)
  {
    EXPECT_EQ(plug->Slots().Slot(n).params[kSine], plug.Value(kSine));
    EXPECT_EQ(plug->Slots().Slot(n).modRouting[4].law, ZentarilTestAccess::Live(*plug).modRouting[4].law);
  }
}

TEST(ZentarilSlots, EditsFollowTheActiveSlotAndRecallLeavesSetupAlone)
{
  ZentarilInstance plug;
  // Kept before the edit, because slot 1 must still hold this value afterwards.
  const double initialSine = plug.Value(kSine);
  plug.Set(kSine, 40.0);
  plug->SetAmpMode(1, 2, 2);
  EXPECT_EQ(plug->Slots().Slot(0).params[kSine], 40.0);
  // The record stores the modes flat with seven to a row, so [1][2] of the live table is element 7
  // * 1 + 2 = 9.
  EXPECT_EQ(plug->Slots().Slot(0).ampMode[7 * 1 + 2], 2);
  EXPECT_EQ(plug->Slots().Slot(1).params[kSine], initialSine);

  plug->Slots().SetActiveSlot(1);
  EXPECT_EQ(plug.Value(kSine), initialSine);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).ampMode[1][2], 0);
  // A recall has to reach the engine's copy as well as the live table, or the voices would go on
  // with the old slot's mode.
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).shared.ampMode[1][2].Get(), 0);
  // The engine takes the level as a fraction: a parameter value of 50 arrives as 0.5.
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].sine.Get(), initialSine / 100.0);

  // Setup parameters belong to the instance, not to the sound.
  plug.Set(kTuneA, 442.0);
  plug.Set(kMaxVoices, 4);
  plug->Slots().SetActiveSlot(0);
  EXPECT_EQ(plug.Value(kSine), 40.0);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).ampMode[1][2], 2);
  EXPECT_EQ(plug.Value(kTuneA), 442.0);
  EXPECT_EQ(plug.Value(kMaxVoices), 4.0);
  // Tune A was changed while slot 1 was active, yet both records must agree on it.
  EXPECT_EQ(plug->Slots().Slot(1).params[kTuneA], plug->Slots().Slot(0).params[kTuneA]);
}

TEST(ZentarilSlots, LearnCompletionSyncsTheActiveSlot)
{
  ZentarilInstance plug;
  plug.ActivateAndSettle();
  plug->StartUserCCLearn(1);
  // The block sees controller 21 and captures it; the idle tick then completes the learn outside
  // the block and copies the assignment into the slot.
  plug.Controller(21, 64);
  plug.Run();
  plug.Idle(); // or the instance's own timer got there first
  EXPECT_FALSE(plug->LearnCompletionPending());
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 21);
  EXPECT_EQ(plug->Slots().Slot(0).userCC[1], 21);
  // -1 means no controller is assigned. The other slots keep that, since only the active one is
  // synced.
  EXPECT_EQ(plug->Slots().Slot(1).userCC[1], -1);
}

TEST(ZentarilPresets, SavedPresetLoadsBackIntoTheActiveSlot)
{
  ZentarilInstance plug;
  plug.Set(kSine, 33.0);
  plug.Set(kAMMaster, 70.0);
  plug->SetPhaseScale(2, 3, 4);
  // The record is a snapshot, so the edits further down don't change what was saved.
  ZentarilPreset record;
  plug->PresetFileStore().BuildLiveRecord(record);
  const std::string path = ZentarilPresetDir() + "Mine/Test.zenp";
  fs::create_directories(ZentarilPresetDir() + "Mine");
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), record, "Test"));

  // These edits still go to slot 0. Moving to slot 2 before loading shows that the file lands in
  // the active slot, while slot 0 keeps its 5.
  plug.Set(kSine, 5.0);
  plug.Set(kAMMaster, 10.0);
  plug->SetPhaseScale(2, 3, 0);
  plug->Slots().SetActiveSlot(2);
  ASSERT_TRUE(plug->PresetFileStore().ApplyPresetFromFile(path));
  EXPECT_EQ(plug.Value(kSine), 33.0);
  EXPECT_EQ(plug.Value(kAMMaster), 70.0);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).phaseScale[2][3], 4);
  EXPECT_EQ(plug->Slots().Slot(2).params[kSine], 33.0);
  EXPECT_EQ(plug->Slots().Slot(0).params[kSine], 5.0);
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), path);

  // The same sound saved again is the same file.
  ZentarilPreset again;
  plug->PresetFileStore().BuildLiveRecord(again);
  // Comparing the text covers every field the file holds, not just the few checked above.
  EXPECT_EQ(ZentarilPresetJsonText(again, "Test"), ZentarilPresetJsonText(record, "Test"));

  // A failed load must leave the current sound untouched.
  EXPECT_FALSE(plug->PresetFileStore().ApplyPresetFromFile(ZentarilPresetDir() + "Mine/Missing.zenp"));
  EXPECT_EQ(plug.Value(kSine), 33.0);
}

TEST(ZentarilPresets, SavingWithoutAnEditorAsksNothing)
{
  ZentarilInstance plug;
  bool asked = false;
  // Replaces the file dialog with one that records being called. It accepts at once, so a prompt
  // would show up as a set flag instead of a window.
  ZentarilTestAccess::FileDialog(*plug) = [&](std::string&, const std::string&, PresetFileAction, const char*) {
    asked = true;
    return true;
  };
  plug->PresetFileStore().PromptSavePreset();
  plug->UserScala().SaveUserScl(0);
  EXPECT_FALSE(asked);
}

TEST(ZentarilPresets, LoadButtonConvertsDX7BanksInTheTree)
{
  ZentarilInstance plug;
  const std::string root = ZentarilPresetDir();
  const dx7fixture::Bytes bank = dx7fixture::BulkDump(0);
  {
    // The inner scope closes the stream, so the whole bank is on disk before the browser scans the
    // folder.
    std::ofstream out(root + "Brass.syx", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  }
  // Revealing the controls does the conversion: the bank moves to the retired folder and its
  // voices become preset files in numbered folders.
  plug->PresetBrowse().RevealLoadControls();
  EXPECT_FALSE(fs::exists(root + "Brass.syx"));
  EXPECT_TRUE(fs::exists(root + "RetiredOriginalSYX/Brass.syx"));
  EXPECT_TRUE(fs::exists(root + "Brass/1/VOICE 00.zenp"));
  // The 32 voices are split eight to a folder, with folders counted from 1. Voice 9 is in folder 2
  // (9 / 8 = 1, plus 1) and voice 31 in folder 4.
  EXPECT_TRUE(fs::exists(root + "Brass/4/VOICE 31.zenp"));
  EXPECT_TRUE(plug->PresetBrowse().IsBrowsing());

  ASSERT_TRUE(plug->PresetFileStore().ApplyPresetFromFile(root + "Brass/2/VOICE 09.zenp"));
  // Both folders are removed so that they don't turn up in another test's preset tree.
  fs::remove_all(root + "Brass");
  fs::remove_all(root + "RetiredOriginalSYX");
}

namespace
{
// A preset of the tree whose master level tells it apart.
std::string WriteTreePreset(ZentarilInstance& plug, const std::string& relativePath, double master)
{
  // The master level is changed only for the snapshot and then put back, so the instance sounds as
  // before once the file is written.
  const double before = plug.Value(kMaster);
  plug.Set(kMaster, master);
  ZentarilPreset record;
  plug->PresetFileStore().BuildLiveRecord(record);
  plug.Set(kMaster, before);
  const std::string path = ZentarilPresetDir() + relativePath;
  fs::create_directories(fs::path(path).parent_path());
  // This has to be EXPECT: a fatal ASSERT can't be used in a function that returns a value.
  EXPECT_TRUE(SaveZentarilPresetJson(path.c_str(), record, "test"));
  return path;
}

// The name the preset browser's menu shows: empty when it names none.
std::string BrowsedName(const ZentarilInstance& plug)
{
  const PresetBrowser& browser = plug->PresetBrowse();
  // A negative index means that no preset is selected, and it must not be passed on as an index.
  return browser.State().presetIndex < 0 ? std::string() : browser.PresetNameAt(browser.State().presetIndex);
}
} // namespace

TEST(ZentarilPresets, TheBrowsedNameFollowsEveryKindOfLoad)
{
  ZentarilInstance plug;
  const std::string alpha = WriteTreePreset(plug, "Names/Leads/Alpha.zenp", 77.0);
  const std::string beta = WriteTreePreset(plug, "Names/Leads/Beta.zenp", 33.0);
  PresetBrowser& browser = plug->PresetBrowse();
  // Opening at Alpha's path lists its folder, where Alpha is entry 0 and Beta entry 1.
  browser.EnterPresetBrowse(alpha.c_str());
  ASSERT_TRUE(browser.IsBrowsing());
  const std::string alphaName = browser.PresetNameAt(0), betaName = browser.PresetNameAt(1);
  // With equal names the checks below couldn't tell the two presets apart.
  ASSERT_NE(alphaName, betaName);

  // Slot A plays Alpha, slot B Beta.
  browser.SelectPreset(0);
  EXPECT_EQ(BrowsedName(plug), alphaName);
  // Slot 1 still holds the sound captured at construction, so it has no path.
  plug->Slots().SetActiveSlot(1);
  EXPECT_EQ(BrowsedName(plug), "") << "slot B's sound came from no file";
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), "");
  browser.SelectPreset(1);
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 33.0);
  EXPECT_EQ(BrowsedName(plug), betaName);

  // Recalling a slot names the preset its sound came from.
  plug->Slots().SetActiveSlot(0);
  // The sound and the name are checked together, since either could change without the other.
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 77.0);
  EXPECT_EQ(BrowsedName(plug), alphaName);
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), alpha);

  // A paste carries the name with the sound.
  plug->Slots().CopySlotToClipboard(1);
  // Slot 0 is active, so the paste is heard at once: the master level goes from Alpha's 77 to
  // Beta's 33.
  plug->Slots().PasteClipboardToSlot(0);
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 33.0);
  EXPECT_EQ(BrowsedName(plug), betaName);

  // A host's state restore brings a sound no file names: the browser names none.
  ZentarilInstance other;
  // A level of 12 matches neither file, so finding it afterwards shows that the state was loaded.
  other.Set(kMaster, 12.0);
  iplug::IByteChunk chunk;
  ASSERT_TRUE(other->SerializeState(chunk));
  ASSERT_GT(plug->UnserializeState(chunk, 0), 0);
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 12.0);
  EXPECT_EQ(BrowsedName(plug), "");
  EXPECT_EQ(plug->PresetFileStore().CurrentPresetPath(), "");
  EXPECT_TRUE(browser.IsBrowsing()) << "the folders stay open to choose from";
}
