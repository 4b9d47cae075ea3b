#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "framework/plug/ProgramSearch.h"

namespace
{
namespace fs = std::filesystem;

// A folder with an executable, a plain file and a folder, and PATH set for one case.
class ProgramSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = fs::temp_directory_path() / ("zen-program-search-" + std::to_string(::getpid()));
    fs::create_directories(dir / "zen-folder");
    for (const char* name : {"zen-tool", "zen-data"}) std::ofstream(dir / name) << "#!/bin/sh\n";
    fs::permissions(dir / "zen-tool", fs::perms::owner_all);
    fs::permissions(dir / "zen-data", fs::perms::owner_read | fs::perms::owner_write);
    if (const char* path = std::getenv("PATH")) savedPath = path;
    savedCwd = fs::current_path();
  }
  void TearDown() override
  {
    ::setenv("PATH", savedPath.c_str(), 1);
    fs::current_path(savedCwd);
    fs::remove_all(dir);
  }

  fs::path dir;
  std::string savedPath;
  fs::path savedCwd;
};

TEST_F(ProgramSearch, FindsOnlyExecutableFilesAsExecvpWould)
{
  const std::string d = dir.string();
  struct Case
  {
    std::string path;
    std::string name;
    std::string found;
  };
  const Case cases[] = {
    {"/nowhere:" + d, "zen-tool", d + "/zen-tool"},
    {d, "zen-data", ""},   // not executable
    {d, "zen-folder", ""}, // a folder, not a file
    {"/nowhere", "zen-tool", ""},
    {d, "", ""},
    {"/nowhere", d + "/zen-tool", d + "/zen-tool"}, // a path is taken as it is
    {d, d + "/zen-data", ""},
    {"/nowhere::", "zen-tool", "./zen-tool"}, // an empty entry is the current folder
  };
  fs::current_path(dir);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path + " " + c.name);
    ::setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(FindProgramOnPath(c.name), c.found);
  }
}
} // namespace
