/*
 * Checks how preset and tuning folder paths are derived from the home folder, when those folders
 * are created, and how paths and file names are taken apart. HOME is the main input: the tests set
 * it, remove it or make it relative, and compare the result with the password entry that serves as
 * fallback. Folder creation runs against temporary folders. The case that needs another user id
 * runs in a forked child, so the test process keeps its own identity.
 */
#include "FakePresetHost.h"
#include "TestFiles.h"

#include "presets/PresetPaths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// stat follows symbolic links, so a link to a folder counts as one; a missing path gives false.
bool IsFolder(const std::string& path)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

TEST(PresetPaths, ParentAndBaseNames)
{
  struct Case
  {
    const char* path;
    const char* parent;
    const char* base;
  };
  // The two functions treat trailing separators differently. The parent is cut at the last slash,
  // so "/a/b//" gives "/a/b/", while the base name first drops the whole run of separators and
  // gives "b". A backslash ends a base name but does not split off a parent: the row with "a/b"
  // and a backslash has parent "a".
  const Case cases[] = {
    {"/a/b/c.zenp", "/a/b", "c.zenp"},
    {"c.zenp", "", "c.zenp"},
    {"/c.zenp", "", "c.zenp"},
    {"/a/b/", "/a/b", "b"},
    {"/a/b//", "/a/b/", "b"},
    {"a/b\\", "a", "b"},
    {"c", "", "c"},
    {"", "", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZentarilParentDir(c.path), c.parent) << c.path;
    EXPECT_EQ(ZentarilBaseName(c.path), c.base) << c.path;
  }
  EXPECT_EQ(ZentarilParentDir(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(ZentarilBaseName(static_cast<const char*>(nullptr)), "");
}

TEST(PresetPaths, RootFromHomeWithOrWithoutTrailingSlash)
{
  {
    ScopedHome home("/home/someone");
    EXPECT_EQ(ZentarilPresetDir(), "/home/someone/Library/Audio/Presets/Tavrolmede/Zentaril/");
    EXPECT_EQ(ZentarilTuningTablesDir(), "/home/someone/Music/Audio Music Apps/Tuning Tables/");
  }
  // More than one trailing slash must go as well, or the joined path would contain an empty
  // component.
  ScopedHome home("/home/someone//");
  EXPECT_EQ(ZentarilPresetDir(), "/home/someone/Library/Audio/Presets/Tavrolmede/Zentaril/");
}

TEST(PresetPaths, WithoutHomeThePasswordEntryIsUsed)
{
  ScopedHome restore("/unused");
  ::unsetenv("HOME");
  const struct passwd* entry = ::getpwuid(::getuid());
  // A user may have no entry, or one without a folder; the expected home is then empty. Trailing
  // slashes are stripped here because the function under test returns its home without them.
  std::string expected = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
  while (!expected.empty() && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(ZentarilHomeDir(), expected);
  EXPECT_EQ(ZentarilPresetDir(), expected + "/Library/Audio/Presets/Tavrolmede/Zentaril/");
}

TEST(PresetPaths, ARelativeHomeCountsAsNone)
{
  std::string withoutHome;
  {
    ScopedHome restore("/unused");
    ::unsetenv("HOME");
    // This is the baseline for the loop below: a relative HOME must resolve to the same folder as
    // no HOME at all. A variable that is unset does not count as ignored; the flag is for one that
    // is present but refused.
    withoutHome = ZentarilHomeDir();
    EXPECT_FALSE(ZentarilHomeVariableIgnored());
  }
  // "~/x" is relative too, since the tilde is expanded by a shell and not by the file system.
  for (const char* relative : {"home/someone", ".", "~/x"})
  {
    ScopedHome home(relative);
    EXPECT_TRUE(ZentarilHomeVariableIgnored()) << relative;
    EXPECT_EQ(ZentarilHomeDir(), withoutHome) << relative;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ZentarilPresetDir().rfind(withoutHome + "/Library/", 0), 0u) << relative;
  }
  ScopedHome absolute("/home/someone");
  EXPECT_FALSE(ZentarilHomeVariableIgnored());
}

TEST(PresetPaths, NothingIsCreatedUnderAHomeThatDoesNotExist)
{
  TempFolder temp;
  const std::string missing = temp.Path() + "/gone";
  ScopedHome home(missing);
  EnsureZentarilPresetDir();
  ::mkdir((missing + "/Music").c_str(), 0755); // fails: the home folder is not there
  EnsureZentarilTuningTablesDir();
  struct stat info
  {
  };
  // stat has to fail, which shows that neither call built the missing home folder on the way to
  // its own folder.
  EXPECT_NE(::stat(missing.c_str(), &info), 0) << "the home folder was made";
}

TEST(PresetPaths, EnsureCreatesTheWholeRootOnce)
{
  TempFolder temp;
  ScopedHome home(temp.Path());
  EnsureZentarilPresetDir();
  EXPECT_TRUE(IsFolder(temp.Path() + "/Library/Audio/Presets/Tavrolmede/Zentaril"));
  // The second call meets folders that already exist and must leave them usable.
  EnsureZentarilPresetDir();
  EXPECT_TRUE(IsFolder(ZentarilPresetDir()));

  // The tuning folder needs "Music" to exist already.
  EnsureZentarilTuningTablesDir();
  EXPECT_FALSE(IsFolder(ZentarilTuningTablesDir()));
  ::mkdir((temp.Path() + "/Music").c_str(), 0755);
  // The same call that did nothing before now succeeds, because only the existence of "Music" has
  // changed; it makes both levels below it.
  EnsureZentarilTuningTablesDir();
  EXPECT_TRUE(IsFolder(ZentarilTuningTablesDir()));
}

TEST(PresetPaths, FileNameRules)
{
  // Extensions match in any letter case, but something must stand before the dot, so ".zenp" alone
  // is refused. The retired folder name also ignores case yet must match in full: a trailing 2
  // rules it out.
  EXPECT_TRUE(ZentarilIsPresetFileName("Foo.ZENP"));
  EXPECT_FALSE(ZentarilIsPresetFileName(".zenp"));
  EXPECT_TRUE(ZentarilIsPresetFileName("x.zenp"));
  EXPECT_TRUE(ZentarilIsSyxFileName("a.SyX"));
  EXPECT_FALSE(ZentarilIsSyxFileName(".syx"));
  EXPECT_TRUE(ZentarilIsRetiredFolderName("retiredoriginalsyx"));
  EXPECT_FALSE(ZentarilIsRetiredFolderName("RetiredOriginalSYX2"));
}

TEST(PresetPaths, UserWithoutPasswordEntryGetsAnEmptyHome)
{
  // Only a privileged process can switch to an arbitrary user id.
  if (::geteuid() != 0) GTEST_SKIP() << "needs to switch to a user id that has no password entry";
  constexpr uid_t kUnknownUser = 54321;
  if (::getpwuid(kUnknownUser) != nullptr) GTEST_SKIP() << "user id " << kUnknownUser << " exists here";
  // Once root has given up its user id with setuid it cannot take it back, so the switch happens
  // in a child. The child reports through its exit code: 0 for the expected paths, 1 for wrong
  // ones, 2 if the switch failed. It leaves with _exit so that it does not run the parent's exit
  // handlers.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    ::unsetenv("HOME");
    if (::setuid(kUnknownUser) != 0) ::_exit(2);
    EnsureZentarilPresetDir();
    ::_exit(ZentarilHomeDir().empty() && ZentarilPresetDir() == "/Library/Audio/Presets/Tavrolmede/Zentaril/" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended normally, not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
