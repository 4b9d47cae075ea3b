// The built plug-in's editor in the probe's host, clicked with real X events: each edit
// of the saved state that no parameter carries marks the host's project modified once,
// however many mouse moves the gesture takes; a parameter drag leaves that to the
// parameter's own events. So in a host that ignores request_callback and offers timers,
// as in one that answers it, where the timer goes once the first callback came.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/CommandRunner.h"
#include "tests/platform/linux/HeldEditorGui.h"

#if defined(ZEN_GUI_PROBE_PATH) && defined(ZEN_PLUGIN_PATH)
namespace
{
namespace fs = std::filesystem;
using namespace held_editor;

constexpr Point kMainNav{29, 21};
constexpr Point kOsc1Nav{61, 21};
constexpr Point kDynKnob{120, 294};
constexpr Point kAmKnob{260, 294};
constexpr Point kSlotA{344, 90};
constexpr Point kSlotB{400, 90};
constexpr Point kTuningCell{120, 238};    // row A, degree 1
constexpr Point kDecayHandle{400, 336};   // the decay curve's middle handle
constexpr Point kRouteSource{275, 135};   // "Key" in the route pane's sources
constexpr Point kRouteClose{554, 67};     // the pane's close button
constexpr Point kSlotMenuCopy{386, 102};  // the menu opened on slot A
constexpr Point kSlotMenuPaste{442, 124}; // the menu opened on slot B

// The two kinds of host the editor's edits must reach.
struct HostKind
{
  const char* name;
  bool answersCallbacks;
};

class HostMarkDirtyGui : public HeldEditorGui, public ::testing::WithParamInterface<HostKind>
{
protected:
  void SetUp() override
  {
    if (!server.IsRunning()) GTEST_SKIP() << "no Xvfb";
    if (!ProgramIsInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    MakeHome("/tmp/zen-dirty-home-XXXXXX");
  }

  bool OpenInHost()
  {
    if (GetParam().answersCallbacks) return OpenEditor();
    return OpenEditor({"--ignore-callbacks"});
  }

  // How often the plug-in has called mark_dirty, as the probe's host counted.
  int Marks() const
  {
    const std::string text = ReadAll(hold + ".calls");
    return text.rfind("mark_dirty ", 0) == 0 ? std::atoi(text.c_str() + 11) : -1;
  }

  // How many timers the plug-in holds registered in the probe's host.
  int Timers() const
  {
    const std::string text = ReadAll(hold + ".calls");
    const size_t at = text.find(" timers ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
  }

  // The count reaches `expected` and stays there once the editor had time for more.
  void ExpectMarks(int expected, const char* what)
  {
    Eventually([&] { return Marks() >= expected; }, 5000);
    Wait(400);
    EXPECT_EQ(Marks(), expected) << what;
  }

  bool Move(Point p) { return Xdotool({"mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y)}); }

  void Click(Point p, int button = 1)
  {
    ASSERT_TRUE(Move(p));
    Wait(60);
    ASSERT_TRUE(Xdotool({"mousedown", std::to_string(button)}));
    Wait(100);
    ASSERT_TRUE(Xdotool({"mouseup", std::to_string(button)}));
    Wait(300);
  }

  // A press at `from`, a dozen moves to `to`, each seen by the editor, and the release.
  void Drag(Point from, Point to)
  {
    ASSERT_TRUE(Move(from));
    Wait(60);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    Wait(60);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i)
    {
      ASSERT_TRUE(Move({from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps}));
      Wait(40);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    Wait(300);
  }

  void Type(const std::string& text)
  {
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    Wait(300);
  }

  void Shot(const std::string& name)
  {
    SubprocessRequest request;
    request.argv = {"import", "-window", "root", std::string(ZEN_TEST_OUTPUT_DIR) + "/" + name + ".png"};
    std::string ignored;
    int exitCode = -1;
    RunSubprocess(request, ignored, &exitCode);
  }
};
} // namespace

TEST_P(HostMarkDirtyGui, EachStateEditMarksTheProjectOnceAndAParameterDragNever)
{
  ASSERT_TRUE(OpenInHost());
  fs::create_directories(ZEN_TEST_OUTPUT_DIR);
  const int opened = Marks();
  ASSERT_GE(opened, 0) << "the probe wrote no count";
  const bool answers = GetParam().answersCallbacks;
  if (!answers)
  {
    EXPECT_EQ(Timers(), 1) << "the open editor's timer stands in for request_callback";
  }

  // "Dyn" dragged up: the host hears the parameter, nothing else.
  Drag(kDynKnob, {kDynKnob.x, kDynKnob.y - 60});
  ExpectMarks(opened, "a parameter drag");

  // A decay curve handle dragged on oscillator 1's envelope view.
  Click(kOsc1Nav);
  Drag(kDecayHandle, {kDecayHandle.x + 30, kDecayHandle.y + 25});
  Shot(std::string("dirty-curve-") + GetParam().name);
  ExpectMarks(opened + 1, "a curve drag");
  // A host that answered a callback needs no timer; one that never does keeps it.
  EXPECT_EQ(Timers(), answers ? 0 : 1);

  // A source of the AM knob's route, in the pane its right button opens.
  Click(kMainNav);
  Click(kAmKnob, 3);
  Click(kRouteSource);
  Shot(std::string("dirty-route-") + GetParam().name);
  Click(kRouteClose);
  ExpectMarks(opened + 2, "a route edit");

  // Slot A copied, pasted into slot B.
  Click(kSlotA, 3);
  Click(kSlotMenuCopy);
  ExpectMarks(opened + 2, "a slot copy");
  Click(kSlotB, 3);
  Click(kSlotMenuPaste);
  ExpectMarks(opened + 3, "a slot paste");

  // One degree of the user tuning typed in.
  Click(kSetupNav);
  Click(kTuningMenu);
  Click(kTuningUser);
  Click(kTuningEdit);
  ExpectMarks(opened + 3, "choosing the user tuning (a parameter)");
  Click(kTuningCell);
  Type("150");
  Shot(std::string("dirty-tuning-") + GetParam().name);
  ExpectMarks(opened + 4, "a tuning cell");
  EXPECT_EQ(Timers(), answers ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(HostKinds, HostMarkDirtyGui,
                         ::testing::Values(HostKind{"AnswersCallbacks", true}, HostKind{"IgnoresCallbacks", false}),
                         [](const ::testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });
#endif
