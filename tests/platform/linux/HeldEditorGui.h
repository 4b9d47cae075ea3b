#pragma once
// What the tests that click the built plug-in's editor, held open by the GUI probe, share:
// short waits, polling, whole-file reads and a fixture with a private HOME for the probe.
// Needs ZEN_GUI_PROBE_PATH and ZEN_PLUGIN_PATH.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbServer.h"

namespace held_editor
{
inline void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls `done` every 20 ms for up to `ms`.
template <typename F>
bool Eventually(F&& done, int ms)
{
  for (int waited = 0; waited < ms; waited += 20)
  {
    if (done()) return true;
    Wait(20);
  }
  return done();
}

inline std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A point of the editor, in the probe's window (which holds the editor at 0, 0).
struct Point
{
  int x, y;
};
constexpr Point kSetupNav{764, 69};
constexpr Point kTuningMenu{400, 117};
constexpr Point kTuningUser{400, 187}; // the menu's third entry
constexpr Point kTuningEdit{512, 111};

// A private X server, a private HOME (with its Music folder, where the tuning tables go)
// and the probe holding the editor; the probe must end well after the clicks.
class HeldEditorGui : public ::testing::Test
{
protected:
  // Makes HOME a fresh folder named after `pattern` (mkdtemp's XXXXXX at its end).
  void MakeHome(std::string pattern)
  {
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home = pattern;
    previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::filesystem::create_directory(home + "/Music");
  }

  void TearDown() override
  {
    EXPECT_TRUE(probe.Release()) << "the probe failed after the clicks";
    if (!home.empty())
    {
      setenv("HOME", previousHome.c_str(), 1);
      std::error_code ignored;
      std::filesystem::remove_all(home, ignored);
    }
  }

  // Starts the probe with the built plug-in's editor held open; false when it never came up.
  bool OpenEditor(const std::vector<std::string>& options = {})
  {
    const bool opened = probe.Open(ZEN_GUI_PROBE_PATH, ZEN_PLUGIN_PATH, home, options);
    hold = probe.hold;
    window = probe.window;
    return opened;
  }

  XvfbServer server;
  std::string home, previousHome, hold, window;
  HeldEditorProbe probe;
};
} // namespace held_editor
