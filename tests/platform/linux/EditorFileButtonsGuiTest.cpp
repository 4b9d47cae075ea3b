// The built plug-in's file buttons clicked with real X events: the probe holds the editor
// open on a private X server, xdotool clicks, and a stub zenity answers the file dialogs.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/CommandRunner.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"
#include "tests/platform/linux/StubPrograms.h"
#include "tests/platform/linux/HeldEditorGui.h"

extern char** environ;

#if defined(ZEN_GUI_PROBE_PATH) && defined(ZEN_PLUGIN_PATH)
namespace
{
namespace fs = std::filesystem;
using namespace held_editor;

// How long a file written after a dialog may take.
constexpr int kFileWaitMs = 10000;

constexpr Point kMainSave{36, 69};
constexpr Point kRowASave{708, 282};
constexpr Point kRowBSave{708, 381};
constexpr Point kRowBLoad{764, 381};

class EditorFileButtonsGui : public HeldEditorGui
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
    ASSERT_TRUE(ProgramIsInstalled("xdotool")) << "xdotool is not installed";
    MakeHome("/tmp/zen-gui-home-XXXXXX");
    // The stub dialog prints whatever path the test put in its answer file.
    stubs.AddScript("zenity", "printf '%s\\0' zenity \"$@\" >> '" + stubs.PathOf("zenity.log") +
                                "'\n"
                                "cat '" +
                                stubs.PathOf("answer") + "'");
  }

  void Answer(const std::string& path) { std::ofstream(stubs.PathOf("answer")) << path << "\n"; }

  void Click(Point p)
  {
    ASSERT_TRUE(XdotoolClick(window, p.x, p.y, 100));
    Wait(300);
  }

  long DialogsShown() const { return CountOf(StubPrograms::ReadFile(stubs.PathOf("zenity.log")), "--file-selection"); }

  // A click that must open the file dialog, given up to three tries: a press can go
  // astray while the sanitized editor is still busy with the last one.
  void ClickForDialog(Point p)
  {
    const long before = DialogsShown();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
      Click(p);
      if (Eventually([&] { return DialogsShown() > before; }, 3000)) return;
    }
    ADD_FAILURE() << "no dialog after clicking " << p.x << ", " << p.y;
  }

  static long CountOf(const std::string& text, const std::string& piece)
  {
    long n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
  }

  // The tuning degrees of a Scala file: every line after the note count.
  static std::vector<std::string> Degrees(const std::string& text)
  {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
      const size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    const auto count = std::find(lines.begin(), lines.end(), " 12");
    return count == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(count + 1, lines.end());
  }

  StubPrograms stubs;
};
} // namespace

TEST_F(EditorFileButtonsGui, SaveWritesAPresetTheBrowserListsAndScalaFilesRoundTrip)
{
  ASSERT_TRUE(OpenEditor());

  // "Save" on the main page: the dialog's answer becomes a preset in the tree (the
  // browser lists presets two folders down: bank and category).
  fs::create_directories(ZentarilPresetDir() + "Mine/Bass");
  const std::string preset = ZentarilPresetDir() + "Mine/Bass/Deep";
  Answer(preset);
  ClickForDialog(kMainSave);
  ASSERT_TRUE(Eventually([&] { return fs::exists(preset + ".zenp"); }, kFileWaitMs))
    << "Save wrote nothing; dialogs: " << StubPrograms::ReadFile(stubs.PathOf("zenity.log"));
  EXPECT_NE(ReadAll(preset + ".zenp").find("\"name\": \"Deep\""), std::string::npos) << "the file carries its name";
  // The alert naming the saved preset takes the next press, whatever lies under it.
  Wait(800);
  const long dialogs = DialogsShown();
  Click(kMainSave);
  EXPECT_EQ(DialogsShown(), dialogs) << "the press reached Save through the alert";
  std::vector<std::string> listed;
  ScanPresetFolder(ZentarilPresetDir().c_str(), listed);
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const std::string& path) {
    return path.size() >= 20 && path.compare(path.size() - 20, 20, "/Mine/Bass/Deep.zenp") == 0;
  }));
  EXPECT_GE(CountOf(StubPrograms::ReadFile(stubs.PathOf("zenity.log")), "--save"), 1);

  // The setup page, the "User" tuning and its editor.
  Click(kSetupNav);
  Click(kTuningMenu);
  Click(kTuningUser);
  Click(kTuningEdit);

  // Row B saved as it is, row A saved and loaded into row B, row B saved again: the
  // degrees went through the file and back.
  const std::string tables = ZentarilTuningTablesDir();
  Answer(tables + "before");
  ClickForDialog(kRowBSave);
  ASSERT_TRUE(Eventually([&] { return fs::exists(tables + "before.scl"); }, kFileWaitMs)) << "Scala Save wrote nothing";
  Answer(tables + "major");
  ClickForDialog(kRowASave);
  ASSERT_TRUE(Eventually([&] { return fs::exists(tables + "major.scl"); }, kFileWaitMs));
  Answer(tables + "major.scl");
  ClickForDialog(kRowBLoad);
  Answer(tables + "after");
  ClickForDialog(kRowBSave);
  ASSERT_TRUE(Eventually([&] { return fs::exists(tables + "after.scl"); }, kFileWaitMs));

  const std::vector<std::string> major = Degrees(ReadAll(tables + "major.scl"));
  ASSERT_FALSE(major.empty());
  EXPECT_NE(Degrees(ReadAll(tables + "before.scl")), major);
  EXPECT_EQ(Degrees(ReadAll(tables + "after.scl")), major);
}
#endif
