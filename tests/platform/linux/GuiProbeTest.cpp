// zen-gui-probe on built plug-ins: the editor opens in a host window, draws, and survives
// hide, show, destroy and reopen cycles and a host that destroys its window first.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbEnvironment.h"

extern char** environ;

#ifdef ZEN_GUI_PROBE_PATH
namespace
{
// The program's own X server, which the probe's tests draw on.
[[maybe_unused]] const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The probe's exit code, -1 when it could not run or died of a signal.
int RunProbe(const std::vector<std::string>& args)
{
  std::vector<std::string> all{ZEN_GUI_PROBE_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ProbeEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, ZEN_GUI_PROBE_PATH, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ScreenshotPath(const char* name)
{
  return std::string(::testing::TempDir()) + "/" + name + "-" + std::to_string(getpid()) + ".png";
}

bool NonEmptyFile(const std::string& path)
{
  struct stat st
  {
  };
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

class GuiProbeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The suite starts its own Xvfb, which the project's set-up installs.
    if (!std::getenv("DISPLAY")) FAIL() << "no X server: the suite's Xvfb did not start";
  }
};

TEST_F(GuiProbeTest, TheTestEditorDrawsAndSurvivesHideShowDestroyAndReopen)
{
  const std::string shot = ScreenshotPath("gui-test-editor");
  EXPECT_EQ(RunProbe({ZEN_GUI_TEST_PLUGIN_PATH, shot, "--cycles", "3"}), 0);
  EXPECT_TRUE(NonEmptyFile(shot));
  std::remove(shot.c_str());
}

TEST_F(GuiProbeTest, AHostDestroyingItsWindowFirstDoesNotCrashThePlugin)
{
  const std::string shot = ScreenshotPath("gui-test-parent-first");
  EXPECT_EQ(RunProbe({ZEN_GUI_TEST_PLUGIN_PATH, shot, "--parent-first"}), 0);
  std::remove(shot.c_str());
}

#ifdef ZEN_PLUGIN_PATH
TEST_F(GuiProbeTest, TheBuiltPluginDrawsItsEditor)
{
  const std::string shot = ScreenshotPath("zentaril-editor");
  const int result = RunProbe({ZEN_PLUGIN_PATH, shot, "--cycles", "2"});
  EXPECT_NE(result, 3) << "the built plug-in offers no editor";
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(NonEmptyFile(shot));
  std::remove(shot.c_str());
}

bool OnPath(const char* program)
{
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size())
  {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Real pointer clicks on every page button of the shipped editor: each shows a screen of
// its own. The buttons lie in the title band: "1".."6" left of the title, "A", "P", "S"
// right of it, "Set" below them; "M" last, back to the first page.
TEST_F(GuiProbeTest, EveryPageButtonOfTheBuiltPluginShowsItsPage)
{
  ASSERT_TRUE(OnPath("xdotool")) << "xdotool is not installed (scripts/install-deps.sh installs it)";
  std::string clicks;
  for (int i = 1; i <= 6; ++i) clicks += std::to_string(29 + 32 * i) + ",21;";
  clicks += "707,21;739,21;771,21;764,69;29,21";
  const std::string shot = ScreenshotPath("zentaril-pages");
  const int result = RunProbe({ZEN_PLUGIN_PATH, shot, "--cycles", "0", "--clicks", clicks});
  ASSERT_NE(result, 3) << "the built plug-in offers no editor";
  EXPECT_EQ(result, 0);
  const std::string stem = shot.substr(0, shot.size() - 4);
  for (int n = 1; n <= 11; ++n)
  {
    const std::string page = stem + "-click-" + std::to_string(n) + ".png";
    EXPECT_TRUE(NonEmptyFile(page)) << page;
    if (!std::getenv("ZEN_KEEP_PROBE_SHOTS")) std::remove(page.c_str());
  }
  std::remove(shot.c_str());
}
#endif
} // namespace
#endif
