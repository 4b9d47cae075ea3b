/*
 * Fixes where the wave bank looks for the file of a key. The candidate list gives the paths in
 * probe order, the search returns the first one that is a regular file, and both start from the
 * home folder. Every test creates a TempHome first, so the paths lead into an empty temporary
 * folder and the search sees just what the test put there.
 */
#include "space/WaveBankNaming.h"

#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using spctest::TempHome;

// Strips the bank folder so the expected names can be written without the random temporary part. A
// path that is not under the bank gets a prefix that makes the comparison fail and shows the full
// path.
std::vector<std::string> Relative(const std::vector<std::string>& paths, const TempHome& home)
{
  const std::string root = home.Bank().string() + "/";
  std::vector<std::string> out;
  for (const std::string& p : paths) out.push_back(p.rfind(root, 0) == 0 ? p.substr(root.size()) : "OUTSIDE:" + p);
  return out;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
SpaceTableKey Key(void (*edit)(SpaceTableKey&))
{
  SpaceTableKey k;
  edit(k);
  return k;
}

TEST(WaveBankNaming, CandidatesInProbeOrder)
{
  TempHome home;
  struct Row
  {
    const char* name;
    SpaceTableKey key;
    bool tune;
    std::vector<std::string> expected;
  };
  // Cosmic names start with C and Earth names with E, and the next letter is A for average or T
  // for tune. Keys with a law other than 0 have no such flat name, and keys with a modulating body
  // have no numeric "wave_" name, so the list holds three or four paths.
  const Row rows[] = {
    {"default key",
     SpaceTableKey{},
     false,
     {"Cosmic/CA_Venus_0Ari.spc", "Cosmic/w.Venus__m.none/avg.spc", "Cosmic/Mod-None/Venus/avg.spc",
      "wave_M0_p2_m0_000000000_+00000_+00000_avg.spc"}},
    {"law Moon has no flat name",
     Key([](auto& k) { k.mod = 1; }),
     false,
     {"Cosmic/w.Venus__m.Moon/avg.spc", "Cosmic/Mod-Moon/Venus/avg.spc",
      "wave_M0_p2_m1_000000000_+00000_+00000_avg.spc"}},
    {"body Moon",
     Key([](auto& k) { k.modBody = 0; }),
     true,
     {"Cosmic/CT_Venus_Moon.spc", "Cosmic/w.Venus__m.Moon/tune.spc", "Cosmic/Moon/Venus/tune.spc"}},
    {"extra bodies",
     Key([](auto& k) {
       k.mode = 1;
       k.planet = 0;
       // The extra carrier wins over planet 0. It is written se1000 in the first two schemes but
       // SE1000 as a folder in the third, which matters on case-sensitive file systems.
       k.planetExtra = 1000;
       k.modBody = 5;
       k.year = 2000;
       k.month = 1;
       k.day = 1;
     }),
     true,
     {"Earth/ET_se1000_Jupiter_2000-01-01_lon+0.00_lat+0.00.spc",
      "Earth/w.se1000__m.Jupiter/2000-01-01_lon+0.00_lat+0.00/tune.spc",
      "Earth/Jupiter/SE1000/2000-01-01_lon+0.00_lat+0.00/tune.spc"}},
    {"extra modulator",
     Key([](auto& k) {
       k.modExtra = 77;
       k.planet = 30;
     }),
     false,
     {"Cosmic/CA_Moon_se77.spc", "Cosmic/w.Moon__m.se77/avg.spc", "Cosmic/SE77/Moon/avg.spc"}},
    {"Earth law Sun, negative place",
     Key([](auto& k) {
       k.mode = 1;
       k.planet = 0;
       k.mod = 4;
       k.year = 1965;
       k.month = 5;
       k.day = 10;
       // Hundredths of a degree are written with two decimals in the folder name and as a signed
       // five-digit number in the numeric one: -512 gives lon-5.12 and -00512.
       k.lonE2 = -512;
       k.latE2 = 4606;
     }),
     true,
     {"Earth/w.Moon__m.Sun/1965-05-10_lon-5.12_lat+46.06/tune.spc",
      "Earth/Mod-Sun/Moon/1965-05-10_lon-5.12_lat+46.06/tune.spc", "wave_M1_p0_m4_019650510_-00512_+04606_tune.spc"}},
    {"out-of-range names fall back",
     Key([](auto& k) {
       // Unknown indexes borrow the names Moon and none, so different keys can share a named path.
       // The numeric name keeps the raw values p40 and m30.
       k.planet = 40;
       k.mod = 30;
     }),
     false,
     {"Cosmic/w.Moon__m.none/avg.spc", "Cosmic/Mod-None/Moon/avg.spc",
      "wave_M0_p40_m30_000000000_+00000_+00000_avg.spc"}},
  };
  // Comparing whole vectors checks the order and the number of paths too.
  for (const Row& row : rows)
    EXPECT_EQ(Relative(WaveBankCandidatePaths(row.key, row.tune), home), row.expected) << row.name;
}

TEST(WaveBankNaming, FindsEachSchemeAndPrefersTheEarlierOne)
{
  TempHome home;
  const SpaceTableKey key;
  const std::vector<std::string> candidates = WaveBankCandidatePaths(key, false);
  ASSERT_EQ(candidates.size(), 4u);
  char path[1280];
  EXPECT_FALSE(WaveFindCacheFile(key, false, path, sizeof path));
  // Add files from the last scheme to the first: each new one wins.
  for (int i = 3; i >= 0; --i)
  {
    // Three bytes are no readable table, yet the search accepts them: it decides by the file's
    // presence and kind, not by its content.
    spctest::WriteFile(candidates[size_t(i)], {1, 2, 3});
    ASSERT_TRUE(WaveFindCacheFile(key, false, path, sizeof path)) << i;
    EXPECT_EQ(std::string(path), candidates[size_t(i)]);
  }
  EXPECT_FALSE(WaveFindCacheFile(key, true, path, sizeof path)) << "tune names differ";
}

TEST(WaveBankNaming, SkipsWhatIsNotARegularFile)
{
  TempHome home;
  const SpaceTableKey key;
  const std::vector<std::string> candidates = WaveBankCandidatePaths(key, false);
  std::filesystem::create_directories(candidates[0]); // a folder named like the flat file
  std::filesystem::create_directories(std::filesystem::path(candidates[1]).parent_path());
  // A named pipe exists under the right name, but opening it for reading could block until a
  // writer appears. Candidate 2 is left absent, so the search has to get past three different
  // obstacles.
  ASSERT_EQ(::mkfifo(candidates[1].c_str(), 0600), 0);
  spctest::WriteFile(candidates[3], {0});
  char path[1280];
  ASSERT_TRUE(WaveFindCacheFile(key, false, path, sizeof path));
  EXPECT_EQ(std::string(path), candidates[3]);
}

TEST(WaveBankNaming, BufferIsCutAndTooSmallBuffersProbeNothing)
{
  TempHome home;
  const SpaceTableKey key;
  spctest::WriteFile(WaveBankCandidatePaths(key, false)[0], {0});
  char path[8] = "xxxxxxx";
  EXPECT_FALSE(WaveFindCacheFile(key, false, nullptr, 1280));
  EXPECT_FALSE(WaveFindCacheFile(key, false, path, 1));
  // Refused calls leave the buffer as it was.
  EXPECT_STREQ(path, "xxxxxxx");
  ASSERT_TRUE(WaveFindCacheFile(key, false, path, sizeof path));
  // Eight bytes hold seven characters and the terminator. The call still returns true, so a caller
  // cannot tell from the result that the path was cut.
  EXPECT_EQ(std::string(path), home.Path().string().substr(0, 7));
}

TEST(WaveBankNaming, HomeComesFromHomeElsePasswordDatabase)
{
  TempHome home;
  EXPECT_EQ(ZentarilHomeFolder(), home.Path().string());
  EXPECT_EQ(WaveBankRoot(), home.Bank().string());

  // Read by user id, so it does not depend on HOME and can serve as the expected value for an
  // empty, missing or relative HOME below.
  const std::string fromPasswd = HomeFolderFromPasswd(::getuid());
  ::setenv("HOME", "", 1);
  EXPECT_EQ(ZentarilHomeFolder(), fromPasswd);
  ::unsetenv("HOME");
  EXPECT_EQ(ZentarilHomeFolder(), fromPasswd);
  ::setenv("HOME", "relative/home", 1);
  EXPECT_EQ(ZentarilHomeFolder(), fromPasswd) << "a relative HOME counts as none";
  // No password entry: no home, nothing searched, no crash.
  EXPECT_EQ(HomeFolderFromPasswd(uid_t(0x7FFFFFF0)), "");
}

TEST(WaveBankNaming, LongNamesAreCut)
{
  TempHome home;
  SpaceTableKey key;
  key.mode = 1;
  key.year = -32768;
  // Written as a subtraction because 2147483648 does not fit in an int, so the smallest value has
  // no direct literal.
  key.lonE2 = -2147483647 - 1;
  key.latE2 = 2147483647;
  key.planetExtra = 2147483647;
  key.modExtra = 2147483647;
  // 1279 characters and a terminator fill the 1280-byte buffer used for the search.
  for (const std::string& path : WaveBankCandidatePaths(key, true)) EXPECT_LE(path.size(), 1279u);
  char path[1280];
  EXPECT_FALSE(WaveFindCacheFile(key, true, path, sizeof path));
}

} // namespace
