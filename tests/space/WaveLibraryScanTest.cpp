/*
 * These tests lay out small wave banks in a temporary home, run the scan over them and check the
 * rows it returns. Layout gives a table file its key and period, WriteSpc stores it at a chosen
 * path in the bank, and Scan collects the rows for comparison. The tests cover which files count
 * as tables, how files merge into rows, the order of the rows and how odd folders, links and pipes
 * are handled. The temporary home has to exist before Scan runs, because the scan depends on HOME.
 */
#include "space/WaveLibraryScan.h"

#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace spctest;
namespace fs = std::filesystem;

// The int parameters are narrowed to bytes here, so that callers can pass plain literals. Frames
// and maxDev keep their SpcLayout defaults unless a test sets them afterwards.
SpcLayout Layout(int planet, int law, double period, int tune = 0)
{
  SpcLayout s;
  s.key.planet = uint8_t(planet);
  s.key.mod = uint8_t(law);
  s.key.tune = uint8_t(tune);
  s.period = period;
  return s;
}

std::vector<WaveLibraryEntry> Scan()
{
  // The three stale rows turn a scan that appends, or returns early without clearing, into a wrong
  // count, even where an empty catalogue is expected.
  std::vector<WaveLibraryEntry> rows(3); // emptied first
  ScanWaveLibrary(rows);
  return rows;
}

TEST(WaveLibraryScan, AverageAndTuneFilesOfOneIdentityMergeIntoOneRow)
{
  TempHome home;
  const fs::path bank = home.Bank();
  // The two Venus files differ in period, frames and maxDev on purpose. They must still merge, so
  // identity rests on the key, and the differing values show which file the row's statistics came
  // from.
  SpcLayout avg = Layout(2, 0, 224.7);
  avg.frames = 3;
  avg.maxDev = 1.0;
  SpcLayout tune = Layout(2, 0, 224.8, 1);
  tune.frames = 5;
  tune.maxDev = 2.0;
  WriteSpc(bank / "Cosmic/CA_Venus_0Ari.spc", avg);
  WriteSpc(bank / "Cosmic/CT_Venus_0Ari.spc", tune);
  // The folder scheme: only the exact name tune.spc is a tune file.
  WriteSpc(bank / "Cosmic/w.Moon__m.Sun/avg.spc", Layout(0, 4, 27.32));
  WriteSpc(bank / "Cosmic/w.Moon__m.Sun/tune.spc", Layout(0, 4, 27.32, 1));
  // Tune.spc carries tune 1 in its key, yet the Mars row must have no tune file: the file name
  // decides, not the key.
  WriteSpc(bank / "Cosmic/Mod-Sun/Mars/AVG.spc", Layout(4, 4, 686.98));
  WriteSpc(bank / "Cosmic/Mod-Sun/Mars/Tune.spc", Layout(4, 4, 686.98, 1));

  const std::vector<WaveLibraryEntry> rows = Scan();
  ASSERT_EQ(rows.size(), 3u);
  // Rows come by rising period: 27.32 for the Moon, about 224.7 for Venus, 686.98 for Mars.
  EXPECT_EQ(rows[0].name, "Moon - Sun");
  EXPECT_TRUE(rows[0].hasAvg && rows[0].hasTune);
  EXPECT_EQ(rows[0].tunePath, (bank / "Cosmic/w.Moon__m.Sun/tune.spc").string());

  const WaveLibraryEntry& venus = rows[1];
  EXPECT_EQ(venus.name, "Venus");
  EXPECT_TRUE(venus.hasAvg && venus.hasTune);
  EXPECT_EQ(venus.avgPath, (bank / "Cosmic/CA_Venus_0Ari.spc").string());
  EXPECT_EQ(venus.tunePath, (bank / "Cosmic/CT_Venus_0Ari.spc").string());
  EXPECT_EQ(venus.key, SpaceTableKey{}) << "identity key: tune and curve cleared";
  // The statistics of whichever file was read later stand, and they belong together.
  EXPECT_TRUE((venus.frames == 3 && venus.maxDev == 1.0 && venus.periodDays == 224.7) ||
              (venus.frames == 5 && venus.maxDev == 2.0 && venus.periodDays == 224.8));

  EXPECT_EQ(rows[2].name, "Mars - Sun");
  EXPECT_TRUE(rows[2].hasAvg);
  EXPECT_FALSE(rows[2].hasTune) << "AVG.spc and Tune.spc are both average files";
}

TEST(WaveLibraryScan, SortsByPeriodThenNameAndSkipsWhatIsNotATable)
{
  TempHome home;
  const fs::path bank = home.Bank();
  WriteSpc(bank / "Cosmic/a.spc", Layout(0, 0, 29.53));
  WriteSpc(bank / "Cosmic/b.spc", Layout(0, 1, 27.32));
  WriteSpc(bank / "Cosmic/c.spc", Layout(5, 0, 27.32));    // "Jupiter" before "Moon - Moon"
  WriteSpc(bank / ".hidden/d.spc", Layout(6, 0, 10759.0)); // hidden folders are walked
  // Zero, negative and NaN periods must each be refused. The three laws differ, so any file let
  // through would show as a row of its own.
  WriteSpc(bank / "zero.spc", Layout(7, 0, 0.0));
  WriteSpc(bank / "negative.spc", Layout(7, 1, -3.0));
  WriteSpc(bank / "nan.spc", Layout(7, 2, std::nan("")));
  // The extension is matched by case. With a period of 1.0 this file would head the list if it
  // were accepted.
  WriteSpc(bank / "upper.SPC", Layout(8, 0, 1.0));
  SpcLayout wrongVersion = Layout(8, 1, 1.0);
  wrongVersion.version = 14;
  WriteSpc(bank / "v14.spc", wrongVersion);
  WriteFile(bank / "short.spc", std::vector<uint8_t>(215, 0));
  WriteFile(bank / ".spc", BuildSpc(Layout(9, 0, 2.0))); // four characters: a candidate

  const std::vector<WaveLibraryEntry> rows = Scan();
  std::vector<std::string> labels;
  for (const auto& r : rows) labels.push_back(WaveLibraryEntryLabel(r, false));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Pluto \u00B7 2.000 d", "Jupiter \u00B7 27.3 d", "Moon - Moon \u00B7 27.3 d",
                                      "Moon \u00B7 29.5 d", "Saturn \u00B7 29 yr"}));
}

TEST(WaveLibraryScan, NoHomeOrNoBankGivesAnEmptyCatalogue)
{
  TempHome home;
  EXPECT_TRUE(Scan().empty());
  // With a valid table in place, the empty results below can only come from HOME, which counts as
  // absent both when empty and when unset.
  WriteSpc(home.Bank() / "x.spc", Layout(0, 0, 1.0));
  ::setenv("HOME", "", 1);
  EXPECT_TRUE(Scan().empty());
  ::unsetenv("HOME");
  EXPECT_TRUE(Scan().empty());
}

TEST(WaveLibraryScan, LinkCyclesEndAndLinkedFoldersAreWalkedOnce)
{
  TempHome home;
  const fs::path bank = home.Bank();
  WriteSpc(bank / "Cosmic/inner/CA_Moon_0Ari.spc", Layout(0, 0, 27.3));
  fs::create_directory_symlink(bank, bank / "Cosmic/inner/loop");
  fs::create_directory_symlink(bank / "Cosmic", bank / "again");
  // The link's own name makes it a tune file although its target is named as an average file. Both
  // share one key, so they fill the two halves of one row.
  fs::create_symlink(bank / "Cosmic/inner/CA_Moon_0Ari.spc", bank / "CT_Moon_0Ari.spc"); // a link to a file counts
  fs::create_symlink(bank / "nowhere", bank / "CA_Mars_0Ari.spc");                       // dangling: no status, skipped
  fs::create_directory_symlink(bank / "gone", bank / "lost");

  const std::vector<WaveLibraryEntry> rows = Scan();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].hasAvg);
  EXPECT_TRUE(rows[0].hasTune);
}

TEST(WaveLibraryScan, PipesNamedLikeTablesNeverBlock)
{
  TempHome home;
  const fs::path bank = home.Bank();
  WriteSpc(bank / "ok.spc", Layout(1, 0, 88.0));
  // Opening a FIFO for reading waits for a writer, and none ever comes here, so the scan has to
  // look at the file type before it opens anything.
  ASSERT_EQ(::mkfifo((bank / "pipe.spc").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((bank / "tune.spc").c_str(), 0644), 0);
  const std::vector<WaveLibraryEntry> rows = Scan(); // would hang on an open of the pipe
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Mercury");
}

TEST(WaveLibraryScan, UnreadableFoldersAreSkipped)
{
  if (::geteuid() == 0) GTEST_SKIP() << "root reads folders whatever their mode, so none is unreadable";
  TempHome home;
  const fs::path bank = home.Bank();
  WriteSpc(bank / "open/a.spc", Layout(1, 0, 88.0));
  WriteSpc(bank / "closed/b.spc", Layout(2, 0, 224.7));
  ASSERT_EQ(::chmod((bank / "closed").c_str(), 0), 0);
  // The mode is restored before the assertions, since a failing ASSERT leaves the test at once and
  // would leave a folder that cannot be listed or emptied.
  const std::vector<WaveLibraryEntry> rows = Scan();
  ::chmod((bank / "closed").c_str(), 0755);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Mercury");
}

TEST(WaveLibraryScan, TuneFileNames)
{
  // The bare "CT_" shows that the prefix alone is enough, without an extension. In the second list
  // "CTx.spc" lacks the underscore and "CA_tune.spc" is not the exact name.
  for (const char* name : {"CT_Venus_0Ari.spc", "ET_x.spc", "tune.spc", "CT_"})
    EXPECT_TRUE(WaveLibraryIsTuneFileName(name)) << name;
  for (const char* name : {"CA_Venus_0Ari.spc", "CA_tune.spc", "Tune.spc", "XT_a.spc", "CTx.spc", "avg.spc", ""})
    EXPECT_FALSE(WaveLibraryIsTuneFileName(name)) << name;
}

} // namespace
