/*
 * Drives UserScalaRows through a fake host that answers file dialogs from a queue and records
 * prompts, notices and changed rows. Answers go into promptAnswers before the call that uses them;
 * the tests then check the row, its name and what the host recorded. A load that fails or is
 * cancelled must leave the row and its name as they were.
 */
#include "FakePresetHost.h"
#include "TestFiles.h"

#include "presets/PresetPaths.h"
#include "presets/UserScalaRows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Member order matters: home needs temp's path and rows needs host, so each is built after what it
// uses and destroyed before it.
struct ScalaRowsFixture : ::testing::Test
{
  TempFolder temp;
  ScopedHome home{temp.Path()};
  FakePresetHost host;
  UserScalaRows rows{host};
  std::string folder;

  void SetUp() override
  {
    ::mkdir((temp.Path() + "/Music").c_str(), 0755);
    EnsureZentarilTuningTablesDir();
    folder = ZentarilTuningTablesDir();
  }
};
} // namespace

TEST_F(ScalaRowsFixture, SaveWritesTheRowAndNamesIt)
{
  ZentarilTuningRow just;
  const double ratios[12] = {1,       15.0 / 14, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                             7.0 / 5, 3.0 / 2,   8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8};
  for (int d = 0; d < 12; ++d) just[d] = 12.0 * std::log2(ratios[d]);
  rows.SetRow(0, just, "");

  // The answer has no extension; the file is still written as ji.scl, and the row takes that name.
  host.promptAnswers.push_back(folder + "ji");
  EXPECT_EQ(rows.SaveUserScl(0), FileSaveResult::saved);
  ASSERT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(host.prompts[0].folder, folder);
  EXPECT_EQ(host.prompts[0].fileName, "");
  EXPECT_EQ(host.prompts[0].extension, "scl");
  EXPECT_EQ(host.prompts[0].action, PresetFileAction::save);
  const std::string text = ReadTestFile(folder + "ji.scl");
  EXPECT_EQ(text.rfind("! ji.scl\n!\nji\n 12\n!\n 119.44281\n 203.91000\n", 0), 0u) << text;
  EXPECT_EQ(rows.RowName(0), "ji.scl");
  // SetRow and the save together announce row 0 exactly once.
  EXPECT_EQ(host.tuningRowsChanged, (std::vector<int>{0}));

  // Loading it into row B gives the same degrees and the file's name.
  host.promptAnswers.push_back(folder + "ji.scl");
  rows.LoadUserScl(1);
  EXPECT_EQ(host.prompts.back().action, PresetFileAction::open);
  for (int d = 1; d < 12; ++d) EXPECT_NEAR(rows.Row(1)[d], just[d], 1e-6) << d;
  EXPECT_EQ(rows.RowName(1), "ji.scl");
}

TEST_F(ScalaRowsFixture, CancelledOrFailedDialogsChangeNothing)
{
  // The four answers are used in order: an empty path for the first load, no answer for the first
  // save, a missing file for the second load and a path in a missing folder for the save of row 1.
  host.promptAnswers.push_back(std::string());
  host.promptAnswers.push_back(std::nullopt);
  host.promptAnswers.push_back(folder + "absent.scl");
  host.promptAnswers.push_back(temp.Path() + "/no/such/folder/x");
  rows.LoadUserScl(0);
  EXPECT_EQ(rows.SaveUserScl(0), FileSaveResult::notAsked);
  rows.LoadUserScl(0);
  EXPECT_EQ(rows.SaveUserScl(1), FileSaveResult::writeFailed);
  EXPECT_TRUE(host.tuningRowsChanged.empty());
  EXPECT_EQ(rows.RowName(0), "");
  EXPECT_EQ(rows.RowName(1), "");
  EXPECT_EQ(rows.Row(0)[5], 5.0);
  // Only the file that could not be read is worth a word; a cancelled dialog is not.
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], "Tuning not loaded | absent.scl: it cannot be opened: No such file or directory");

  // With the editor closed, none of these calls asks for a file, so the prompts stay at the four
  // made above.
  host.editorOpen = false;
  rows.SaveUserScl(0);
  rows.LoadUserScl(2);
  rows.SaveUserScl(-1);
  EXPECT_EQ(host.prompts.size(), 4u);
}

TEST_F(ScalaRowsFixture, AFileWithoutAPitchLeavesTheRowAndSaysWhy)
{
  // 3 KB of random bytes, as a user might pick by mistake.
  std::string garbage(3072, '\0');
  uint32_t seed = 99;
  for (char& c : garbage)
  {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  WriteTestFile(folder + "garbage.scl", garbage);
  // Degree 3 at 3.5 and the name ji.scl from the save give the failed load something it could
  // wrongly overwrite.
  rows.SetUserTableValue(1, 3, 3.5);
  host.promptAnswers.push_back(folder + "ji.scl");
  ASSERT_EQ(rows.SaveUserScl(1), FileSaveResult::saved);
  host.tuningRowsChanged.clear();

  host.promptAnswers.push_back(folder + "garbage.scl");
  rows.LoadUserScl(1);
  EXPECT_EQ(rows.Row(1)[3], 3.5);
  EXPECT_EQ(rows.Row(1)[4], 4.0);
  EXPECT_EQ(rows.RowName(1), "ji.scl");
  EXPECT_TRUE(host.tuningRowsChanged.empty());
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], "Tuning not loaded | garbage.scl: not a Scala tuning: no line in it gives a pitch");
}

// Degree 11 is accepted; degree 0 is the fixed reference, 12 is past the end and there is no row
// 2. The refused calls must not announce a change either.
TEST_F(ScalaRowsFixture, SetUserTableValueBounds)
{
  rows.SetUserTableValue(0, 11, 11.5);
  rows.SetUserTableValue(0, 0, 1.0);
  rows.SetUserTableValue(0, 12, 1.0);
  rows.SetUserTableValue(2, 4, 1.0);
  EXPECT_EQ(rows.Row(0)[11], 11.5);
  EXPECT_EQ(rows.Row(0)[0], 0.0);
  EXPECT_EQ(host.tuningRowsChanged, (std::vector<int>{0}));
}
