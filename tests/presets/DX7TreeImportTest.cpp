/*
 * Runs the importer that turns .syx files in a preset tree into .zenp files, on real files in a
 * temporary folder. The tests place sources, call the import and look at what appeared, what moved
 * to RetiredOriginalSYX and what stayed. Banks become folders of eight presets, single voices land
 * beside their source, and existing files must survive. The later tests make reading, writing or
 * retiring fail and check that nothing is lost, left half done or imported twice.
 */
#include "DX7SyxFixtures.h"
#include "TestFiles.h"
#include "TestParamRanges.h"

#include "presets/DX7TreeImport.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using dx7fixture::Bytes;

namespace
{
// Gives each test its own empty tree. The root is built from temp, so temp must stay declared
// before it, and it ends in a slash because relative names are appended directly.
struct ImportFixture : ::testing::Test
{
  TempFolder temp;
  std::string root = temp.Path() + "/Presets/";
  std::array<PresetParamRange, kPresetNumParams> ranges = TestParamRanges();

  void SetUp() override { fs::create_directories(root); }

  // The assertion inside ends only this helper when writing fails; the calling test carries on.
  void Place(const std::string& relative, const Bytes& bytes)
  {
    fs::create_directories(fs::path(root + relative).parent_path());
    ASSERT_TRUE(WriteTestFile(root + relative, std::string(bytes.begin(), bytes.end())));
  }
  bool Has(const std::string& relative) const { return fs::exists(root + relative); }
  // Counts direct entries, folders included, which lets the tests count numbered subfolders as
  // well. It throws when the folder doesn't exist.
  int FilesIn(const std::string& relative) const
  {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root + relative)) ++count;
    return count;
  }
  void Convert() { AutoConvertSyxInTree(root.c_str(), ranges.data()); }
};

// Joins dumps of 32 voices, so the count is rounded up to a multiple of 32. Voices are numbered on
// across the dumps.
Bytes Bank(int voices)
{
  Bytes all;
  for (int first = 0; first < voices; first += 32)
  {
    const Bytes dump = dx7fixture::BulkDump(first);
    all.insert(all.end(), dump.begin(), dump.end());
  }
  return all;
}

dx7::DX7Voice Named(const char* name)
{
  dx7::DX7Voice voice;
  std::snprintf(voice.name, sizeof voice.name, "%s", name);
  return voice;
}
} // namespace

TEST(DX7TreeNames, FileNamesFromSyxAndVoiceNames)
{
  // Characters that are unfit for file names become underscores one by one, and outer spaces go. A
  // name with nothing left gets a fallback word, while a bare ".syx" counts as a name without an
  // extension.
  EXPECT_EQ(ZentarilSyxBaseFileName("My Bank.syx"), "My Bank");
  EXPECT_EQ(ZentarilSyxBaseFileName("lead?.SYX"), "lead_");
  EXPECT_EQ(ZentarilSyxBaseFileName("   .syx"), "SYX");
  EXPECT_EQ(ZentarilSyxBaseFileName("a\"*:<>|\\b.syx"), "a_______b");
  EXPECT_EQ(ZentarilSyxBaseFileName(".syx"), ".syx");
  EXPECT_EQ(ZentarilVoiceFileName(Named("          ")), "Voice");
  EXPECT_EQ(ZentarilVoiceFileName(Named("A/B:X")), "A_B_X");
  EXPECT_EQ(ZentarilVoiceFileName(Named("  BRASS 1 ")), "BRASS 1");
}

TEST_F(ImportFixture, BankBecomesATopFolderAndRetires)
{
  Place("My Bank.syx", Bank(32));
  Convert();
  // 32 voices at eight per folder fill exactly folders 1 to 4, so folder 5 must not appear.
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(FilesIn("My Bank/" + std::to_string(f)), 8) << f;
  EXPECT_FALSE(Has("My Bank/5"));
  EXPECT_TRUE(Has("My Bank/1/VOICE 00.zenp"));
  EXPECT_TRUE(Has("My Bank/4/VOICE 31.zenp"));
  EXPECT_FALSE(Has("My Bank.syx"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/My Bank.syx"));

  ZentarilPreset record;
  // Voice 9 is the second of the second group of eight, so it lies in folder 2. Loading it shows
  // that the file is a usable preset, not just present.
  ASSERT_TRUE(LoadZentarilPresetJson((root + "My Bank/2/VOICE 09.zenp").c_str(), record));

  // The same bank again: a fresh top folder, and the first retired copy is kept.
  Place("My Bank.syx", Bank(32));
  Convert();
  EXPECT_EQ(FilesIn("My Bank_2/1"), 8);
  EXPECT_TRUE(Has("RetiredOriginalSYX/My Bank.syx"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/My Bank_2.syx"));
  EXPECT_EQ(FilesIn("My Bank/1"), 8);
}

TEST_F(ImportFixture, LargeBanksSplitAndNeverReuseFolders)
{
  Place("Big.syx", Bank(96)); // 96 voices: "Big 01" (8 folders) and "Big 02" (4 folders)
  fs::create_directories(root + "Big 02/1");
  WriteTestFile(root + "Big 02/1/VOICE 64.zenp", "keep me");
  Convert();
  // "Big 02" existed, so the whole bank takes the next free name.
  EXPECT_EQ(ReadTestFile(root + "Big 02/1/VOICE 64.zenp"), "keep me");
  EXPECT_FALSE(Has("Big 01"));
  // The free-name suffix comes before the part number, so both parts share one base. The 96 voices
  // need 12 folders: eight in the first part and four in the second.
  EXPECT_EQ(FilesIn("Big_2 01"), 8);
  EXPECT_EQ(FilesIn("Big_2 02"), 4);
  EXPECT_EQ(FilesIn("Big_2 02/4"), 8);
  EXPECT_TRUE(Has("RetiredOriginalSYX/Big.syx"));
}

TEST_F(ImportFixture, SingleVoicesLandBesideTheirFileAndRetireInAMirror)
{
  Place("Top/lead?.SYX", dx7fixture::SingleVoice(1));
  WriteTestFile(root + "Top/lead_.zenp", "older");
  Convert();
  EXPECT_EQ(ReadTestFile(root + "Top/lead_.zenp"), "older");
  // The cleaned name "lead_" is already taken, so the preset gets "_2". The retired source keeps
  // its original spelling, question mark included.
  EXPECT_TRUE(Has("Top/lead__2.zenp"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/Top/lead?.SYX"));
  EXPECT_FALSE(Has("Top/lead?.SYX"));
}

TEST_F(ImportFixture, UnusableAndRetiredFilesStay)
{
  // The retired folder is recognised at any depth and in other letter case, so a valid voice
  // inside it is left alone.
  Place("Deep/x/retiredOriginalSyx/hidden.syx", dx7fixture::SingleVoice(2));
  Place("junk.syx", Bytes{0xF0, 0x43, 0x00, 0x09, 0x20});
  Place("notes.txt", dx7fixture::SingleVoice(2));
  Convert();
  // The second run shows that skipped files are still left alone on a later opening.
  Convert();
  EXPECT_TRUE(Has("Deep/x/retiredOriginalSyx/hidden.syx"));
  EXPECT_FALSE(Has("Deep/x/retiredOriginalSyx/hidden.zenp"));
  EXPECT_TRUE(Has("junk.syx"));
  EXPECT_TRUE(Has("notes.txt"));
  EXPECT_FALSE(Has("RetiredOriginalSYX/junk.syx"));
}

TEST_F(ImportFixture, NothingFoundCreatesNothing)
{
  Convert();
  EXPECT_FALSE(Has("RetiredOriginalSYX"));
  // A null or empty root must simply return; there is nothing to compare afterwards.
  AutoConvertSyxInTree(nullptr, ranges.data());
  AutoConvertSyxInTree("", ranges.data());
}

TEST_F(ImportFixture, BankWriterNamesWithinFolders)
{
  // Ten voices with the same name: eight go to folder 1 with suffixes up to _8, and in folder 2
  // the numbering starts again. The returned path is that of the first preset written.
  std::vector<dx7::DX7Voice> voices(10, Named("BRASS 1"));
  const std::string first = SaveDX7VoicesToTree(voices, "Horns", root.c_str(), ranges.data());
  EXPECT_EQ(first, root + "Horns/1/BRASS 1.zenp");
  EXPECT_TRUE(Has("Horns/1/BRASS 1_2.zenp"));
  EXPECT_TRUE(Has("Horns/1/BRASS 1_8.zenp"));
  EXPECT_TRUE(Has("Horns/2/BRASS 1.zenp"));
  EXPECT_TRUE(Has("Horns/2/BRASS 1_2.zenp"));
  // No voices, or an empty or null bank name, write nothing and give an empty path.
  EXPECT_EQ(SaveDX7VoicesToTree({}, "x", root.c_str(), ranges.data()), "");
  EXPECT_EQ(SaveDX7VoicesToTree(voices, "", root.c_str(), ranges.data()), "");
  EXPECT_EQ(SaveDX7VoicesToTree(voices, nullptr, root.c_str(), ranges.data()), "");
}

namespace
{
// Writes the first `room` files for real, then fails every write, like a filling disk.
DX7PresetWriter WriterWithRoomFor(int room, int& attempts)
{
  return [room, &attempts](const std::string& path, const ZentarilPreset& record, const std::string& name) {
    return attempts++ < room && WriteDX7PresetFile(path, record, name);
  };
}

// Every regular file below the folder, relative to it.
std::vector<std::string> FilesBelow(const std::string& folder)
{
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  // Directory order is unspecified; sorting makes two listings comparable.
  std::sort(files.begin(), files.end());
  return files;
}
} // namespace

TEST_F(ImportFixture, ABankThatCannotBeWrittenWholeStaysAndLeavesNothingBehind)
{
  Place("Keep/My Bank.syx", Bank(32));
  Place("Keep/Solo.syx", dx7fixture::SingleVoice(5));
  Place("Keep/Other.zenp", Bytes{'{', '}'});
  const std::vector<std::string> before = FilesBelow(root);

  // Fails on the first, the sixteenth and the last preset of the bank, so clean-up is tested with
  // 0, 15 and 31 files already written.
  for (const int room : {0, 15, 31})
  {
    SCOPED_TRACE(room);
    int attempts = 0;
    const std::vector<std::string> failed =
      AutoConvertSyxInTree(root.c_str(), ranges.data(), WriterWithRoomFor(room, attempts));
    EXPECT_EQ(failed, (std::vector<std::string>{root + "Keep/My Bank.syx", root + "Keep/Solo.syx"}));
    EXPECT_EQ(FilesBelow(root), before);
    // FilesBelow lists only regular files, so an empty leftover folder needs its own check.
    EXPECT_FALSE(Has("Keep/My Bank"));
    const std::string message = DX7ImportFailureMessage(failed);
    EXPECT_NE(message.find("My Bank.syx, Solo.syx"), std::string::npos) << message;
  }
  // Room again: the next opening converts both and retires them.
  EXPECT_TRUE(AutoConvertSyxInTree(root.c_str(), ranges.data()).empty());
  EXPECT_EQ(FilesIn("Keep/My Bank/4"), 8);
  EXPECT_TRUE(Has("RetiredOriginalSYX/Keep/My Bank.syx"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/Keep/Solo.syx"));
  EXPECT_EQ(DX7ImportFailureMessage({}), "");
}

TEST_F(ImportFixture, AnUnreadableBankStaysAndSaysWhy)
{
  Bytes cut = Bank(32);
  cut.resize(6 + 16 * 128 + 10); // breaks off inside voice 17
  Place("Cut.syx", cut);
  Place("Good.syx", Bank(32));
  std::vector<std::string> unread;
  // A bank that can't be read isn't a write failure: the returned list stays empty and the reason
  // goes to unread. The good bank beside it is still converted.
  EXPECT_TRUE(AutoConvertSyxInTree(root.c_str(), ranges.data(), WriteDX7PresetFile, &unread).empty());
  EXPECT_EQ(unread, std::vector<std::string>{"Cut.syx: bank truncated at voice 17"});
  EXPECT_TRUE(Has("Cut.syx"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/Good.syx"));
  const std::string message = DX7ImportFailureMessage({}, unread);
  EXPECT_NE(message.find("not read, left where they are:\nCut.syx: bank truncated at voice 17"), std::string::npos)
    << message;
}

TEST_F(ImportFixture, AFileSizeLimitKeepsTheBankInPlace)
{
  // The kernel refuses every write beyond a few bytes, as a full disk would.
  Place("Full.syx", Bank(32));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with an
  // error that the importer can handle.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const std::vector<std::string> failed = AutoConvertSyxInTree(root.c_str(), ranges.data());
  // The limit holds for the whole process, so it is lifted before the checks run.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(failed, std::vector<std::string>{root + "Full.syx"});
  EXPECT_TRUE(Has("Full.syx"));
  EXPECT_FALSE(Has("Full"));
  EXPECT_FALSE(Has("RetiredOriginalSYX/Full.syx"));
}

TEST_F(ImportFixture, ASourceThatCannotBeRetiredIsImportedOnce)
{
  // A file holds the retired folder's name: no source can move there.
  ASSERT_TRUE(WriteTestFile(root + "RetiredOriginalSYX", "not a folder"));
  Place("My Bank.syx", Bank(32));
  Place("Solo.syx", dx7fixture::SingleVoice(5));
  // The first round imports both files and renames the sources to .imported. The next two must
  // find nothing to do, otherwise "_2" copies would pile up with each opening.
  for (int opening = 0; opening < 3; ++opening)
  {
    SCOPED_TRACE(opening);
    std::vector<std::string> unread, marked;
    EXPECT_TRUE(AutoConvertSyxInTree(root.c_str(), ranges.data(), WriteDX7PresetFile, &unread, &marked).empty());
    EXPECT_EQ(FilesIn("My Bank/4"), 8);
    EXPECT_FALSE(Has("My Bank_2"));
    EXPECT_FALSE(Has("Solo_2.zenp"));
    EXPECT_TRUE(Has("My Bank.syx.imported"));
    EXPECT_TRUE(Has("Solo.syx.imported"));
    EXPECT_FALSE(Has("My Bank.syx"));
    // The renaming is reported only in the round in which it happens.
    if (opening == 0)
    {
      ASSERT_EQ(marked.size(), 2u);
      const std::string message = DX7ImportFailureMessage({}, unread, marked);
      EXPECT_NE(message.find("could not be moved into RetiredOriginalSYX"), std::string::npos) << message;
      EXPECT_NE(message.find("My Bank.syx is now My Bank.syx.imported"), std::string::npos) << message;
    }
    else
      EXPECT_TRUE(marked.empty());
  }
}
