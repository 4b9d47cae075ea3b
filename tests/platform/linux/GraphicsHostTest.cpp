// The editor delegate and the Linux graphics host together, under a private Xvfb: the
// locked entry points, opening and reopening, the UI task, events into controls, the
// audio thread's values, many editors at once and a host that destroys its window first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <xcb/xcb.h>

#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/CommandRunner.h"
#include "tests/platform/linux/EditorTestPlug.h"
// After the framework headers: Xlib defines Bool as a macro.
#include "platform/linux/PlatformX11.h"
#include "tests/platform/linux/StubPrograms.h"
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbEnvironment.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// OpenWindow takes the parent as a void*, so the 32-bit X window id travels as the pointer's value
// and must not be dereferenced. Widening to uintptr_t first gives the integer the size of a
// pointer.
void* ParentHandle(const TestHost& host) { return reinterpret_cast<void*>(static_cast<uintptr_t>(host.Window())); }

// The inverse of ParentHandle. Narrowing loses nothing, since an X id has at most 32 bits.
uint32_t WindowId(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Waits up to two seconds for `done`, checking it under the task lock.
bool WaitLocked(const std::function<bool()>& done)
{
  // 200 rounds of 10 ms make the two seconds; time spent waiting for the lock comes on top.
  for (int i = 0; i < 200; ++i)
  {
    {
      // The inner block ends before the sleep, so work that needs the lock can run between two
      // checks. Sleeping with the lock held would hold up the very change being waited for.
      IPlugTaskThread::ScopeLock lock;
      if (done()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class GraphicsHostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
    // `host` without checking it.
    ASSERT_TRUE(XvfbEnvironment::server && XvfbEnvironment::server->IsRunning()) << "Xvfb did not start";
    host = std::make_unique<TestHost>();
    ASSERT_TRUE(host->IsOpen());
  }

  // A member of the fixture, so it outlives the locals of the test body: a plug that still has its
  // editor open is destroyed before the parent window.
  std::unique_ptr<TestHost> host;
};

TEST_F(GraphicsHostTest, OpensAnEmbeddedEditorThatDrawsItsControlsAndRunsItsTask)
{
  EditorTestPlug plug;
  void* window = plug.OpenWindow(ParentHandle(*host));
  ASSERT_NE(window, nullptr);
  // Declared after `plug`, so the lock is released before the plug is destroyed at the end of the
  // test.
  IPlugTaskThread::ScopeLock lock;
  ASSERT_NE(plug.Editor(), nullptr);
  EXPECT_TRUE(plug.Editor()->WindowIsOpen());
  // Id 0 means that no task is running, which is what a failed open leaves behind.
  EXPECT_NE(plug.Editor()->GetTaskId(), 0u);
  EXPECT_EQ(plug.Editor()->GetPlatformAPIStr(), std::string("Linux"));
  EXPECT_EQ(host->ParentOf(WindowId(window)), host->Window());
  int x, y, w, h;
  ASSERT_TRUE(host->Geometry(WindowId(window), &x, &y, &w, &h));
  EXPECT_EQ(w, EditorTestPlug::kWidth);
  EXPECT_EQ(h, EditorTestPlug::kHeight);
  // The first frame is drawn while opening, and every parameter reached the editor.
  ASSERT_NE(plug.Control(), nullptr);
  EXPECT_GE(plug.Control()->draws, 1);
  EXPECT_EQ(plug.paramChangesUI.size(), 3u);
  EXPECT_TRUE(plug.Editor()->PresentsWithGL());
}

TEST_F(GraphicsHostTest, ClosingRemembersSizeAndScaleAndReopeningBuildsANewEditorAtThem)
{
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  IGraphics* first = nullptr;
  {
    IPlugTaskThread::ScopeLock lock;
    first = plug.GetUI();
    // Width and height are logical and the scale is separate: 150 x 80 at 2 gives a window of 300
    // x 160 pixels.
    first->Resize(150, 80, 2.f);
  }
  plug.CloseWindow();
  EXPECT_EQ(plug.GetUI(), nullptr);
  EXPECT_EQ(plug.uiCloses, 1);
  EXPECT_EQ(plug.GetLastWidth(), 150);
  EXPECT_EQ(plug.GetLastHeight(), 80);
  EXPECT_EQ(plug.GetLastScale(), 2.f);
  EXPECT_TRUE(ChildCountBecomes(host->Window(), 0));

  void* window = plug.OpenWindow(ParentHandle(*host));
  ASSERT_NE(window, nullptr);
  IPlugTaskThread::ScopeLock lock;
  EXPECT_EQ(plug.GetUI()->Width(), 150);
  EXPECT_EQ(plug.GetUI()->Height(), 80);
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), 2.f);
  int x, y, w, h;
  ASSERT_TRUE(host->Geometry(WindowId(window), &x, &y, &w, &h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 160);
  uint32_t pw = 0, ph = 0;
  // GuiGetSize answers in window pixels (150 * 2 by 80 * 2), unlike Width() and Height() above.
  plug.GuiGetSize(pw, ph);
  EXPECT_EQ(pw, 300u);
  EXPECT_EQ(ph, 160u);
}

TEST_F(GraphicsHostTest, ASecondOpenAnswersWithTheExistingWindowAndTask)
{
  EditorTestPlug plug;
  void* first = plug.OpenWindow(ParentHandle(*host));
  ASSERT_NE(first, nullptr);
  uint32_t task = 0;
  IGraphics* editor = nullptr;
  {
    IPlugTaskThread::ScopeLock lock;
    task = plug.Editor()->GetTaskId();
    editor = plug.GetUI();
  }
  EXPECT_EQ(plug.OpenWindow(ParentHandle(*host)), first);
  IPlugTaskThread::ScopeLock lock;
  EXPECT_EQ(plug.GetUI(), editor);
  EXPECT_EQ(plug.Editor()->GetTaskId(), task);
  // A single child shows that the second call made no further window inside the host.
  EXPECT_TRUE(ChildCountBecomes(host->Window(), 1));
}

TEST_F(GraphicsHostTest, CloseCalledAgainFromInsideOnUICloseDoesNothing)
{
  class ReenteringPlug final : public iplug::IGEditorDelegate
  {
  public:
    ReenteringPlug() : IGEditorDelegate(InstanceInfo{}, Config{})
    {
      SetMakeGraphicsFunc([this] { return new IGraphicsLinux(this, 100, 100); });
    }
    void OnUIClose() override
    {
      ++closes;
      // Runs while the outer CloseWindow is still in progress. If this inner call went through the
      // whole close again, it would come back to OnUIClose, and `closes` would pass 1.
      CloseWindow();
    }
    int closes = 0;
  } plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  plug.CloseWindow();
  EXPECT_EQ(plug.closes, 1);
  EXPECT_EQ(plug.GetUI(), nullptr);
}

TEST_F(GraphicsHostTest, PointerEventsReachControlsInLogicalPixelsAtDrawScaleTwo)
{
  EditorTestPlug plug;
  void* window = plug.OpenWindow(ParentHandle(*host));
  ASSERT_NE(window, nullptr);
  IPlugTaskThread::ScopeLock lock;
  plug.GetUI()->Resize(EditorTestPlug::kWidth, EditorTestPlug::kHeight, 2.f);
  // The event is filled in by hand and passed straight to the platform's handler, so the test
  // needs no real pointer. Its coordinates are window pixels: (120, 60) divided by the draw scale
  // of 2 gives the logical (60, 30) expected below.
  xcb_button_press_event_t press{};
  press.response_type = XCB_BUTTON_PRESS;
  press.detail = 1;
  press.time = 1000;
  press.event = WindowId(window);
  press.event_x = 120;
  press.event_y = 60;
  press.same_screen = 1;
  {
    // The connection's mutex is held just for ProcessXEvent and is released before LoopEvents
    // runs.
    std::lock_guard platformLock(gPlatform->Xcb().Mutex());
    gPlatform->Xcb().ProcessXEvent(reinterpret_cast<const xcb_generic_event_t*>(&press));
  }
  // Called directly, so the press has been handled by the time of the checks and no waiting for
  // the task is needed.
  plug.Editor()->LoopEvents();
  EXPECT_EQ(plug.Control()->mouseDowns, 1);
  EXPECT_FLOAT_EQ(plug.Control()->lastDownX, 60.f);
  EXPECT_FLOAT_EQ(plug.Control()->lastDownY, 30.f);
}

TEST_F(GraphicsHostTest, AudioThreadValueReturnsAtOnceWhileTheTaskLockIsHeldAndReachesTheControlNext)
{
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  {
    IPlugTaskThread::ScopeLock held;
    // A call that waited for the lock held here could not finish, and the five-second wait would
    // time out. The future from std::async joins its thread when the block ends, so the captured
    // reference to `plug` stays valid.
    std::future<void> audio = std::async(std::launch::async, [&] { plug.SendParameterValueFromAPI(0, 0.25, true); });
    EXPECT_EQ(audio.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the audio thread waited for the task lock";
    // The value has been handed over but not yet applied; the control changes after this block
    // gives up the lock.
    EXPECT_NE(plug.Control()->GetValue(0), 0.25);
  }
  EXPECT_TRUE(WaitLocked([&] { return plug.Control() && plug.Control()->GetValue(0) == 0.25; }));
}

TEST_F(GraphicsHostTest, ControlMessagesAndValuesByTagReachOnlyAnOpenEditor)
{
  EditorTestPlug plug;
  // Sent with no editor open, so it is dropped rather than kept for later: the count of messages
  // below is 1, not 2.
  plug.SendControlMsgFromDelegate(EditorTestPlug::kControlTag, 42);
  plug.SendParameterValueFromDelegate(1, 0.75, true);
  EXPECT_TRUE(plug.paramChangesUI.empty());
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  plug.SendControlMsgFromDelegate(EditorTestPlug::kControlTag, 42);
  // No control has tag 99, so this must not add to the count either.
  plug.SendControlMsgFromDelegate(99, 43);
  plug.SendControlValueFromDelegate(EditorTestPlug::kControlTag, 0.5);
  // A plain value is stepped, clamped and shaped before the control sees it.
  plug.SendParameterValueFromDelegate(0, 250.0, false);
  IPlugTaskThread::ScopeLock lock;
  EXPECT_EQ(plug.Control()->messages, 1);
  EXPECT_EQ(plug.Control()->lastMsgTag, 42);
  // The plain 250 is clamped to the parameter's maximum, which is 1.0 in normalised form. It also
  // replaces the 0.5 sent just before.
  EXPECT_DOUBLE_EQ(plug.Control()->GetValue(0), 1.0);
}

TEST_F(GraphicsHostTest, EightEditorsOpenAtOnceAndCloseInAnyOrder)
{
  constexpr int kCount = 8;
  // Declared before `plugs`, so the host windows are destroyed after the plugs, including when an
  // ASSERT leaves the test early.
  std::vector<std::unique_ptr<TestHost>> hosts;
  std::vector<std::unique_ptr<EditorTestPlug>> plugs;
  for (int i = 0; i < kCount; ++i)
  {
    hosts.push_back(std::make_unique<TestHost>(300, 200));
    plugs.push_back(std::make_unique<EditorTestPlug>());
    ASSERT_NE(plugs.back()->OpenWindow(ParentHandle(*hosts.back())), nullptr) << "editor " << i;
  }
  // Gives the eight editor tasks time to run side by side before the first one closes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i : {3, 0, 7, 5, 1, 6, 2, 4})
  {
    plugs[static_cast<size_t>(i)]->CloseWindow();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < kCount; ++i)
  {
    EXPECT_TRUE(ChildCountBecomes(hosts[static_cast<size_t>(i)]->Window(), 0));
    // The same plug opens again in the same host, so a close that left state behind would show
    // here.
    ASSERT_NE(plugs[static_cast<size_t>(i)]->OpenWindow(ParentHandle(*hosts[static_cast<size_t>(i)])), nullptr);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Instances going away with their editors open, in yet another order.
  for (int i : {6, 2, 0, 4, 7, 1, 5, 3}) plugs[static_cast<size_t>(i)].reset();
}

TEST_F(GraphicsHostTest, AHostThatDestroysItsWindowFirstDoesNotBringTheEditorDown)
{
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  {
    IPlugTaskThread::ScopeLock lock;
    // Leaves every control waiting to be drawn, so there is drawing to do when the window
    // disappears.
    plug.GetUI()->SetAllControlsDirty();
  }
  // Destroying an X window destroys its subwindows too, so the editor's own window goes without
  // the plug having been told.
  host->DestroyWindow();
  // Tasks run against the vanished window for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  plug.CloseWindow();
  EXPECT_EQ(plug.GetUI(), nullptr);
  // Declared after `plug`, so it is destroyed first, while the reopened editor is still inside it.
  TestHost another;
  EXPECT_NE(plug.OpenWindow(ParentHandle(another)), nullptr);
}

TEST_F(GraphicsHostTest, OpeningInsideAWindowThatDoesNotExistFailsCleanlyAndCanBeRetried)
{
  EditorTestPlug plug;
  EXPECT_EQ(plug.OpenWindow(reinterpret_cast<void*>(uintptr_t{0x7fffff0})), nullptr);
  IPlugTaskThread::ScopeLock lock;
  // The editor object remains after a failed open, but without a window or a task. The retry below
  // starts from that state.
  ASSERT_NE(plug.Editor(), nullptr);
  EXPECT_FALSE(plug.Editor()->WindowIsOpen());
  EXPECT_EQ(plug.Editor()->GetTaskId(), 0u);
  EXPECT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
}

TEST_F(GraphicsHostTest, TheEditorSizeBlockIsRememberedOnlyWhenWholeEnoughToResize)
{
  struct Case
  {
    int bytes; // of the 12-byte block that the chunk holds after position 4
    int expectedPos;
    int width, height;
    float scale;
    bool resizesNextOpen;
  };
  // Reading starts at position 4. With 12 bytes all three values are read and the position becomes
  // 4 + 12 = 16. With 8 bytes the scale is missing: the result is -1, width and height are
  // remembered, the scale stays 0 and the next open uses the default size. With 3 bytes not even
  // the width is whole, so nothing is remembered.
  for (const Case& c :
       {Case{12, 16, 150, 90, 1.5f, true}, Case{8, -1, 150, 90, 0.f, false}, Case{3, -1, 0, 0, 0.f, false}})
  {
    IByteChunk block;
    const int32_t width = 150, height = 90;
    const float scale = 1.5f;
    block.Put(&width);
    block.Put(&height);
    block.Put(&scale);
    IByteChunk chunk;
    // Four bytes in front of the block make the start differ from zero, so a returned position can
    // be told from a count of bytes read.
    const int32_t prefix = 7;
    chunk.Put(&prefix);
    chunk.PutBytes(block.GetData(), c.bytes);

    EditorTestPlug plug;
    EXPECT_EQ(plug.UnserializeEditorSize(chunk, 4), c.expectedPos) << c.bytes;
    EXPECT_EQ(plug.GetLastWidth(), c.width) << c.bytes;
    EXPECT_EQ(plug.GetLastHeight(), c.height) << c.bytes;
    EXPECT_EQ(plug.GetLastScale(), c.scale) << c.bytes;
    ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
    IPlugTaskThread::ScopeLock lock;
    EXPECT_EQ(plug.GetUI()->Width(), c.resizesNextOpen ? 150 : EditorTestPlug::kWidth) << c.bytes;
    IByteChunk written;
    EXPECT_TRUE(plug.SerializeEditorSize(written));
    // Two 4-byte integers and a 4-byte float. The open editor writes a whole block even when the
    // one it was given was cut short.
    EXPECT_EQ(written.Size(), 12);
  }
}

TEST_F(GraphicsHostTest, TheClipboardRoundTripsThroughTheRealXclip)
{
  ASSERT_TRUE(ProgramIsInstalled("xclip")) << "xclip is not installed";
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  IPlugTaskThread::ScopeLock lock;
  IGraphicsLinux& g = *plug.Editor();
  // The text holds a two-byte UTF-8 character and a shell substitution; both must come back byte
  // for byte, with nothing expanded.
  EXPECT_TRUE(g.SetTextInClipboard("zentaril \xC3\xBC $(x)"));
  // Starts non-empty to show that pasting appends instead of replacing.
  std::string text = ">";
  ASSERT_TRUE(g.GetTextFromClipboard(text));
  EXPECT_EQ(text, ">zentaril \xC3\xBC $(x)");

  // Ctrl+V in the editor's own text entry, then Return: the pasted value is set.
  EXPECT_TRUE(g.SetTextInClipboard("12.5"));
  // With this control attached the entry is typed inside the editor. Without it, CreateTextEntry
  // asks zenity, as the TextEntryTest cases do.
  g.AttachTextEntryControl();
  g.CreateTextEntry(*plug.Control(), IText(), plug.Control()->GetRECT(), "0");
  g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_V, false, true));
  g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_RETURN));
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 12.5);
}

// The script ends its answer with a newline, which must not keep the text from being read as a
// number.
class TextEntryTest : public GraphicsHostTest
{
protected:
  // zenity answering `reply` after a short wait, so that the editor can close meanwhile.
  void AddZenity(const std::string& reply) { stubs.AddScript("zenity", "sleep 0.2\nprintf '" + reply + "\\n'\n"); }
  StubPrograms stubs;
};

TEST_F(TextEntryTest, ADesktopEntryAnswerSetsTheParameterThroughItsControl)
{
  AddZenity("12.5");
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  {
    IPlugTaskThread::ScopeLock lock;
    // The lock is let go right after this call, so the answer, about 0.2 s later, can be applied
    // while WaitLocked polls.
    plug.GetUI()->CreateTextEntry(*plug.Control(), IText(), plug.Control()->GetRECT(), "0");
  }
  EXPECT_TRUE(WaitLocked([&] { return plug.GetParam(0)->Value() == 12.5; }));
  IPlugTaskThread::ScopeLock lock;
  // The control holds the normalised value: 12.5 on this parameter's range is 0.125.
  EXPECT_DOUBLE_EQ(plug.Control()->GetValue(0), 0.125);
}

TEST_F(TextEntryTest, AnAnswerArrivingAfterTheEditorClosedIsDropped)
{
  AddZenity("50");
  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  {
    IPlugTaskThread::ScopeLock lock;
    plug.GetUI()->CreateTextEntry(*plug.Control(), IText(), plug.Control()->GetRECT(), "0");
  }
  // Comes while the script is still in its 0.2 s sleep, so the answer finds no open editor.
  plug.CloseWindow();
  // Well beyond the script's delay, so a late answer would have arrived before the value is
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  IPlugTaskThread::ScopeLock lock;
  EXPECT_EQ(plug.GetParam(0)->Value(), 0.0);
}

TEST_F(TextEntryTest, FileDialogNeedsAWindowAndZenity)
{
  stubs.AddRecorder("zenity", "/home/u/Chosen.zenp\n");
  IGraphicsLinux offWindow(nullptr, 200, 100);
  std::string name = "keep", folder = "/home/u";
  bool completed = false;
  const auto completion = [&](const std::string&, const std::string&) { completed = true; };
  // Without a window the prompt is refused before zenity is started: the name is cleared and the
  // completion is not called.
  EXPECT_FALSE(offWindow.PromptForFile(name, folder, true, "zenp", completion));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(completed);
  EXPECT_FALSE(stubs.WasRun("zenity"));

  EditorTestPlug plug;
  ASSERT_NE(plug.OpenWindow(ParentHandle(*host)), nullptr);
  IPlugTaskThread::ScopeLock lock;
  std::vector<std::string> notices;
  plug.Editor()->SetNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  name = "a.zenp";
  EXPECT_TRUE(plug.Editor()->PromptForFile(name, folder, true, "zenp", completion));
  // The newline that the stub prints after the path is not part of the name.
  EXPECT_EQ(name, "/home/u/Chosen.zenp");
  EXPECT_TRUE(completed);
  EXPECT_TRUE(notices.empty());

  // Without zenity, nor xclip, nor xdg-open: each use says which package is missing.
  setenv("PATH", (stubs.Folder() + "/none").c_str(), 1);
  name = "a.zenp";
  EXPECT_FALSE(plug.Editor()->PromptForFile(name, folder, false, "zenp"));
  EXPECT_EQ(name, "");
  std::string text = "kept";
  EXPECT_FALSE(plug.Editor()->GetTextFromClipboard(text));
  EXPECT_EQ(text, "kept");
  // Returns true although xclip cannot be run; the failure shows only as a notice.
  EXPECT_TRUE(plug.Editor()->SetTextInClipboard("x"));
  EXPECT_FALSE(plug.Editor()->OpenURL("https://zentaril.example/"));
  // Four uses, one notice each in the order of the calls, so the notices pair with `packages` by
  // index. The xclip package comes twice, for the read and then the write.
  ASSERT_EQ(notices.size(), 4u);
  const char* packages[] = {"the zenity package", "the xclip package", "the xclip package", "the xdg-utils package"};
  for (size_t i = 0; i < notices.size(); ++i) EXPECT_NE(notices[i].find(packages[i]), std::string::npos) << notices[i];
}

TEST_F(TextEntryTest, ClipboardPasteAppendsUpToTheFirstNul)
{
  const std::string store = stubs.PathOf("clipboard");
  // Keeps the clipboard in a file: -i stores standard input, -o prints it back or exits with 1
  // while nothing has been stored.
  stubs.AddScript("xclip", "case \"$1\" in -i) cat > '" + store + "' ;; -o) [ -f '" + store + "' ] || exit 1; cat '" +
                             store + "' ;; esac");
  // Never opened and without a delegate: the clipboard needs no window, unlike the file dialog.
  IGraphicsLinux g(nullptr, 200, 100);
  std::string text = "x=";
  // Nothing is stored yet, so the stub exits with 1; the read fails and leaves the text as it was.
  EXPECT_FALSE(g.GetTextFromClipboard(text));
  EXPECT_EQ(text, "x=");
  EXPECT_TRUE(g.SetTextInClipboard("abc"));
  ASSERT_TRUE(g.GetTextFromClipboard(text));
  EXPECT_EQ(text, "x=abc");
  // The octal escape puts a NUL between "ab" and "cd", and reading stops there.
  stubs.AddScript("xclip", "printf 'ab\\000cd'");
  text.clear();
  ASSERT_TRUE(g.GetTextFromClipboard(text));
  EXPECT_EQ(text, "ab");
}
} // namespace
