/*
 * Drives saving, loading and revealing of preset files against a fake host and a temporary home
 * folder. Dialog answers are queued in the host; a save takes the next one, writes the live sound
 * and remembers the path as the current preset, while a load puts a file into the host and the
 * active slot and moves that path too. A failed save must keep the path, and a failed load must
 * also keep the sound. The reveal tests put small scripts in place of the desktop programs through
 * PATH and wait for the arguments they write.
 */
#include "FakePresetHost.h"
#include "TestFiles.h"

#include "presets/PresetFiles.h"
#include "presets/PresetJson.h"
#include "presets/ZentarilParamIds.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace
{
struct PresetFilesFixture : ::testing::Test
{
  // Declaration order matters: the home is set from the temporary folder, and the slots and files
  // are built on the members before them. Destruction runs in reverse, so the folder goes last.
  TempFolder temp;
  ScopedHome home{temp.Path()};
  FakePresetHost host;
  PresetSlots slots{host};
  PresetFiles files{slots};

  void SetUp() override
  {
    host.slots = &slots;
    // Fills each slot from the host before the slots go live, so that they start out matching it.
    for (int n = 0; n < kPresetSlotCount; ++n) slots.CaptureToSlot(n);
    slots.SetSlotsLive(true);
  }
};

bool Exists(const std::string& path)
{
  struct stat info
  {
  };
  // True for folders as well as files; any stat error counts as absent.
  return ::stat(path.c_str(), &info) == 0;
}
} // namespace

TEST_F(PresetFilesFixture, SaveNamesFollowTheDialog)
{
  const std::string root = ZentarilPresetDir();
  struct Case
  {
    std::string answer;
    std::string written;
  };
  // Only a .zenp ending, here also in mixed case, is taken as the extension. Anything else stays
  // part of the name, so a.b becomes a.b.zenp and .zen becomes .zen.zenp.
  const Case cases[] = {
    {root + "Bass", root + "Bass.zenp"},
    {root + "Lead.Zenp", root + "Lead.Zenp"},
    {root + "a.b", root + "a.b.zenp"},
    {root + ".zen", root + ".zen.zenp"},
  };
  for (const Case& c : cases)
  {
    host.promptAnswers.push_back(c.answer);
    files.PromptSavePreset();
    EXPECT_TRUE(Exists(c.written)) << c.written;
    EXPECT_EQ(files.CurrentPresetPath(), c.written);
  }
  // Each dialog starts where the last save went.
  ASSERT_EQ(host.prompts.size(), 4u);
  // The first dialog opens where the browser will list what is saved.
  EXPECT_EQ(host.prompts[0].folder, root + kFirstSaveFolder);
  EXPECT_EQ(host.prompts[0].fileName, "");
  EXPECT_EQ(host.prompts[0].extension, "zenp");
  EXPECT_EQ(host.prompts[0].action, PresetFileAction::save);
  // The folder is handed over without a closing slash, unlike root, so the slash is put back for
  // the comparison.
  EXPECT_EQ(host.prompts[1].folder + "/" + host.prompts[1].fileName, root + "Bass.zenp");

  // Cancelling and a dialog that cannot start change nothing.
  host.promptAnswers.push_back(std::string());
  // An empty answer stands for a cancelled dialog and nullopt for one that never started; the two
  // give different results.
  host.promptAnswers.push_back(std::nullopt);
  EXPECT_EQ(files.PromptSavePreset(), FileSaveResult::cancelled);
  EXPECT_EQ(files.PromptSavePreset(), FileSaveResult::notAsked);
  EXPECT_EQ(files.CurrentPresetPath(), root + ".zen.zenp");
  EXPECT_EQ(temp.EntryCount(), 1); // only "Library"

  // Without an editor there is no dialog.
  host.editorOpen = false;
  files.PromptSavePreset();
  // Four saves, one cancel and one failed start make six; the call without an editor adds none.
  EXPECT_EQ(host.prompts.size(), 6u);
}

TEST_F(PresetFilesFixture, AFirstSaveInTheOfferedFolderIsListedByTheBrowser)
{
  const std::string offered = ZentarilPresetDir() + kFirstSaveFolder;
  host.promptAnswers.push_back(offered + "/First");
  EXPECT_EQ(files.PromptSavePreset(), FileSaveResult::saved);
  ASSERT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(host.prompts[0].folder, offered);
  // The search starts at the preset root, so the offered folder has to lie where the scan looks.
  EXPECT_EQ(ZentarilFirstPresetInTree(ZentarilPresetDir().c_str()), offered + "/First.zenp");
}

TEST_F(PresetFilesFixture, ASavedFileCarriesTheNameItIsListedBy)
{
  const struct
  {
    std::string answer;
    const char* name;
  } cases[] = {
    {ZentarilPresetDir() + "Deep", "Deep"},
    {ZentarilPresetDir() + "Warm Pad.ZENP", "Warm Pad"},
    {ZentarilPresetDir() + "v1.2", "v1.2"},
  };
  for (const auto& c : cases)
  {
    host.promptAnswers.push_back(c.answer);
    ASSERT_EQ(files.PromptSavePreset(), FileSaveResult::saved) << c.answer;
    const std::string text = ReadTestFile(files.CurrentPresetPath());
    // The closing quote is part of the search, so an extension left on the name, as in Deep.zenp,
    // would fail the check.
    EXPECT_NE(text.find(std::string("\"name\": \"") + c.name + "\""), std::string::npos) << text.substr(0, 80);
    EXPECT_EQ(ZentarilPresetName(files.CurrentPresetPath()), c.name);
  }
}

TEST_F(PresetFilesFixture, FailedSaveKeepsTheCurrentPresetAndSaysSo)
{
  const std::string saved = ZentarilPresetDir() + "Kept.zenp";
  host.promptAnswers.push_back(saved);
  EXPECT_EQ(files.PromptSavePreset(), FileSaveResult::saved);
  // The parent folder does not exist and a save does not create it, so the write must fail. The
  // good save before it provides a path worth keeping.
  const std::string target = temp.Path() + "/missing/folder/x.zenp";
  host.promptAnswers.push_back(target);
  EXPECT_EQ(files.PromptSavePreset(), FileSaveResult::writeFailed);
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(files.CurrentPresetPath(), saved);
}

TEST_F(PresetFilesFixture, SavedSoundLoadsIntoAnotherInstance)
{
  host.EditParam(40, 33.0);
  host.params[kTuneA] = 455.0; // setup: never carried
  host.live.oscTableHandles[4][3] = 0.125f;
  host.live.modRouting[7].sourceMask = 0x5;
  host.stacks[2] = {TestKey(1), TestKey(2)};
  host.tuning[5] = 5.25;
  const std::string path = ZentarilPresetDir() + "Round.zenp";
  host.promptAnswers.push_back(path);
  files.PromptSavePreset();

  FakePresetHost other;
  PresetSlots otherSlots(other);
  other.slots = &otherSlots;
  otherSlots.SetSlotsLive(true);
  // An active slot other than 0 shows that a load follows the active index and does not simply
  // write to the first slot.
  otherSlots.SetActiveSlotIndex(2);
  PresetFiles otherFiles(otherSlots);
  ASSERT_TRUE(otherFiles.ApplyPresetFromFile(path));
  EXPECT_EQ(other.params[40], 33.0);
  // The other instance keeps its own setup value; the 455 of the saving instance must not arrive.
  EXPECT_EQ(other.params[kTuneA], other.ranges[kTuneA].defaultValue);
  EXPECT_EQ(other.live.oscTableHandles[4][3], 0.125f);
  EXPECT_EQ(other.live.modRouting[7].sourceMask, 0x5);
  ASSERT_EQ(other.stacks[2].size(), 2u);
  EXPECT_EQ(other.stacks[2][1], TestKey(2));
  EXPECT_EQ(otherSlots.Slot(2).params[40], 33.0) << "the file went into the active slot";
  EXPECT_EQ(otherSlots.Slot(0).params[40], ZentarilPreset().params[40]);
  EXPECT_EQ(otherFiles.CurrentPresetPath(), path);

  // Saving again from the loaded instance gives the same text.
  ZentarilPreset first, second;
  files.BuildLiveRecord(first);
  otherFiles.BuildLiveRecord(second);
  // The setup values and the tuning table may differ between the two instances, so they are made
  // equal first and the comparison covers the rest.
  std::copy(first.params + kPresetSetupFirst, first.params + kPresetSetupLast + 1, second.params + kPresetSetupFirst);
  std::copy(first.tuningTable, first.tuningTable + 12, second.tuningTable);
  EXPECT_EQ(ZentarilPresetJsonText(first, ""), ZentarilPresetJsonText(second, ""));
}

TEST_F(PresetFilesFixture, FailedLoadChangesNothing)
{
  const std::string good = ZentarilPresetDir() + "Good.zenp";
  EnsureZentarilPresetDir();
  ASSERT_TRUE(SaveZentarilPresetJson(good.c_str(), ZentarilPreset(), ""));
  ASSERT_TRUE(files.ApplyPresetFromFile(good));
  // Drops the events of the good load, so that an empty list proves the failures recorded nothing.
  host.events.clear();

  const std::string broken = temp.File("broken.zenp");
  WriteTestFile(broken, "{\"version\": 99}");
  const ZentarilPreset slotBefore = slots.Slot(0);
  // In turn: a version that is not read, a missing file, a folder and an empty path.
  for (const std::string& path : {broken, temp.File("absent.zenp"), temp.Path(), std::string()})
    EXPECT_FALSE(files.ApplyPresetFromFile(path)) << path;
  EXPECT_FALSE(files.ApplyPresetFromFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(files.CurrentPresetPath(), good);
  EXPECT_TRUE(host.events.empty());
  // Compares the slot byte for byte, so a partly applied file would show in any field.
  EXPECT_EQ(std::memcmp(&slots.Slot(0), &slotBefore, sizeof slotBefore), 0);
}

TEST(PresetReveal, ArgumentVectors)
{
  const auto show = ZentarilRevealShowItemsArgs("/p/it's \\ \"$x`y`\".zenp");
  ASSERT_EQ(show.size(), 11u);
  EXPECT_EQ(show[0], "gdbus");
  EXPECT_EQ(show[8], "org.freedesktop.FileManager1.ShowItems");
  // gdbus parses this argument as a quoted list, so a backslash and a double quote each get a
  // backslash in front. The dollar sign and the backticks stay as they are, because no shell reads
  // them.
  EXPECT_EQ(show[9], "[\"file:///p/it's \\\\ \\\"$x`y`\\\".zenp\"]");
  // ShowItems takes a start-up id as its second argument; it is passed empty.
  EXPECT_EQ(show[10], "");
  EXPECT_EQ(ZentarilRevealOpenFolderArgs("/p/$(x)"), (std::vector<std::string>{"xdg-open", "/p/$(x)"}));
}

namespace
{
// Stub desktop programs that write their arguments, one a line, beside themselves.
void WriteStub(const std::string& folder, const std::string& name, int status)
{
  const std::string path = folder + "/" + name;
  // The arguments go to a temporary name first and are then renamed, so a test waiting for the
  // .args file never reads it half written. An empty argument gives an empty line.
  WriteTestFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\nexit " +
                        std::to_string(status) + "\n");
  ::chmod(path.c_str(), 0755);
}

std::string WaitForFile(const std::string& path)
{
  // The programs may still be running when the call returns, so this allows 500 waits of 10 ms,
  // about five seconds. After that the read goes ahead anyway.
  for (int i = 0; i < 500 && !Exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadTestFile(path);
}

// Changes PATH for one scope and puts the old value back, so later tests find the real programs.
struct ScopedPath
{
  explicit ScopedPath(const std::string& path)
  {
    if (const char* old = std::getenv("PATH")) mOld = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", mOld.c_str(), 1); }
  std::string mOld;
};
} // namespace

TEST_F(PresetFilesFixture, RevealRunsTheProgramsWithoutAShell)
{
  TempFolder bin;
  WriteStub(bin.Path(), "gdbus", 1); // the file manager call fails: the folder is opened
  WriteStub(bin.Path(), "xdg-open", 0);
  // The stubs come first and so win over installed programs. The system folders stay in the list
  // because the stub script itself needs mv.
  ScopedPath path(bin.Path() + ":/usr/bin:/bin");

  // No current preset: the root is shown and, failing that, opened.
  ASSERT_TRUE(files.RevealPresetLocation());
  const std::string root = ZentarilPresetDir();
  EXPECT_EQ(WaitForFile(bin.File("xdg-open.args")), root + "\n");
  // The first line end closes the URI list and the second belongs to the empty last argument.
  EXPECT_NE(WaitForFile(bin.File("gdbus.args")).find("[\"file://" + root + "\"]\n\n"), std::string::npos);
  ::unlink(bin.File("xdg-open.args").c_str());

  // A preset whose name would run something in a shell reaches the programs as text.
  const std::string folder = temp.Path() + "/we\"ird $(touch pwned) `touch pwned2`";
  ::mkdir(folder.c_str(), 0755);
  const std::string preset = folder + "/x\\y.zenp";
  ASSERT_TRUE(SaveZentarilPresetJson(preset.c_str(), ZentarilPreset(), ""));
  ASSERT_TRUE(files.ApplyPresetFromFile(preset));
  ASSERT_TRUE(files.RevealPresetLocation());
  // The first argument file was removed above, so this one comes from the second reveal. The
  // folder name arrives in one piece, with its spaces, quote and backticks.
  EXPECT_EQ(WaitForFile(bin.File("xdg-open.args")), folder + "\n");
  // A shell would have created the file in the working folder; the next check looks in the
  // temporary one.
  EXPECT_FALSE(Exists("pwned"));
  EXPECT_FALSE(Exists(temp.File("pwned")));
}

TEST_F(PresetFilesFixture, RevealWithoutProgramsReportsFailure)
{
  TempFolder emptyBin;
  // With an empty folder as the whole PATH neither program can be found, and the call must report
  // that itself.
  ScopedPath path(emptyBin.Path());
  EXPECT_FALSE(files.RevealPresetLocation());
}
