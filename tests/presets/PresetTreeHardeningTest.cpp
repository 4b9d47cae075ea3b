/*
 * Runs the preset-tree scans and the .syx conversion over folder trees built to trip a directory
 * walk: links that loop, FIFOs with file names, a folder without permissions, a dangling link and
 * a missing root. Each test gets its own temporary root from the fixture, plants real presets in
 * it and compares the scan's list with the paths or the count expected.
 */
#include "DX7SyxFixtures.h"
#include "TestFiles.h"
#include "TestParamRanges.h"

#include "presets/DX7TreeImport.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct TreeFixture : ::testing::Test
{
  TempFolder temp;
  std::string root = temp.Path();

  // Writes a default preset at a path relative to the root, making its parent folders first. The
  // ASSERT returns from this helper only: a failed save marks the test as failed but does not stop
  // it.
  void Preset(const std::string& relative)
  {
    fs::create_directories(fs::path(root + "/" + relative).parent_path());
    ASSERT_TRUE(SaveZentarilPresetJson((root + "/" + relative).c_str(), ZentarilPreset(), ""));
  }
};
} // namespace

TEST_F(TreeFixture, LinkCyclesEnd)
{
  Preset("Top/Folder/a.zenp");
  fs::create_symlink(root + "/Top", root + "/Top/Folder/loop"); // back up the tree
  fs::create_symlink(root + "/Top/Folder", root + "/Top/Folder/self");
  fs::create_symlink(root, root + "/Top/rootlink");
  std::vector<std::string> list;
  ScanPresetFolder(root.c_str(), list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), root + "/Top/Folder/a.zenp");
  // Each folder is walked once, whichever path reaches it first.
  EXPECT_EQ(list.size(), 1u);

  const auto bank = dx7fixture::SingleVoice(1);
  WriteTestFile(root + "/Top/Folder/v.syx", std::string(bank.begin(), bank.end()));
  ZentarilScanTreeSyx(root.c_str(), list);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(TreeFixture, FifosNamedLikeFilesNeverBlock)
{
  Preset("Top/Folder/a.zenp");
  // An ordinary open of a FIFO for reading waits for a writer, and none ever comes here, so a scan
  // that did this would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((root + "/Top/Folder/b.zenp").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((root + "/Top/Folder/bank.syx").c_str(), 0644), 0);

  std::vector<std::string> list;
  ScanPresetFolder(root.c_str(), list);
  EXPECT_EQ(list, (std::vector<std::string>{root + "/Top/Folder/a.zenp"}));
  ZentarilScanFolderPresets((root + "/Top/Folder").c_str(), list);
  EXPECT_EQ(list.size(), 1u);
  ZentarilScanTreeSyx(root.c_str(), list);
  EXPECT_TRUE(list.empty());

  // Reading one directly does not block either: it is refused.
  ZentarilPreset record;
  EXPECT_FALSE(LoadZentarilPresetJson((root + "/Top/Folder/b.zenp").c_str(), record));
  const auto ranges = TestParamRanges();
  AutoConvertSyxInTree(root.c_str(), ranges.data());
  EXPECT_TRUE(fs::is_fifo(root + "/Top/Folder/bank.syx"));
}

TEST_F(TreeFixture, UnreadableFoldersAreSkipped)
{
  Preset("Top/Open/a.zenp");
  Preset("Top/Closed/b.zenp");
  ::chmod((root + "/Top/Closed").c_str(), 0);
  // Returns its verdict instead of using EXPECT, because a failure recorded in the forked child
  // would never reach the parent's test result.
  auto scansSkipTheClosedFolder = [this] {
    std::vector<std::string> closed, tree;
    ZentarilScanFolderPresets((root + "/Top/Closed").c_str(), closed);
    ScanPresetFolder(root.c_str(), tree);
    return closed.empty() && tree == std::vector<std::string>{root + "/Top/Open/a.zenp"};
  };
  if (::geteuid() != 0)
  {
    EXPECT_TRUE(scansSkipTheClosedFolder());
  }
  else
  {
    // Root reads folders whatever their mode: the scans run as an ordinary user instead.
    ::chmod(root.c_str(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the child gives up root. Its exit code carries the result: 2 when the user could not be
    // switched, 0 for correct scans, 1 for wrong ones. _exit ends the child on the spot, before it
    // can return into the test runner.
    if (child == 0) ::_exit(::setuid(65534) != 0 ? 2 : scansSkipTheClosedFolder() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "running as root and no ordinary user id to switch to";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ::chmod((root + "/Top/Closed").c_str(), 0755);
}

TEST_F(TreeFixture, DanglingLinksAndMissingRootsAreLeftOut)
{
  Preset("Top/Folder/a.zenp");
  fs::create_symlink(root + "/nowhere.zenp", root + "/Top/Folder/dangling.zenp");
  std::vector<std::string> list;
  ScanPresetFolder(root.c_str(), list);
  EXPECT_EQ(list.size(), 1u);
  // The list goes in holding one path; a missing root must empty it, not leave the old result.
  ScanPresetFolder((root + "/absent").c_str(), list);
  EXPECT_TRUE(list.empty());
}
