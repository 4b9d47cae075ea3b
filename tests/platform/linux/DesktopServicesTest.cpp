/*
 * Exercises the desktop helpers that work by running other programs: xclip for the clipboard,
 * xdg-open for links, gdbus for showing a file, and zenity for text entry. Stubs with those names
 * stand in for the real tools, so the tests check the exact arguments sent and how an exit code or
 * a kill turns into a result. Most calls return once the program has ended. Text entry returns at
 * once and delivers its answer later on the task thread, so its test collects answers under a lock
 * and waits for them.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/linux/DesktopServices.h"
#include "platform/linux/DesktopTextEntry.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/PlatformX11.h"
#include "tests/platform/linux/StubPrograms.h"

namespace
{
using Args = std::vector<std::string>;

class DesktopServicesTest : public ::testing::Test
{
protected:
  void AddClipboardStub()
  {
    // A one-file clipboard: -i stores standard input, -o prints it or fails when empty.
    const std::string store = stubs.PathOf("clipboard");
    // Writes the program name and each argument ended by a NUL, the form that stubs.Args reads
    // back. The file is replaced on each call, so it shows the latest one.
    stubs.AddScript("xclip", "printf '%s\\0' xclip \"$@\" > '" + stubs.PathOf("xclip.args") +
                               "'\n"
                               "case \"$1\" in\n"
                               "  -i) cat > '" +
                               store +
                               "' ;;\n"
                               "  -o) [ -f '" +
                               store + "' ] || exit 1; cat '" + store +
                               "' ;;\n"
                               "esac");
  }

  static std::string AsText(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

  StubPrograms stubs;
};
} // namespace

TEST_F(DesktopServicesTest, ClipboardRoundTrip)
{
  AddClipboardStub();
  std::vector<unsigned char> buffer{'o', 'l', 'd'};
  EXPECT_FALSE(DesktopPasteFromClipboard(buffer)); // empty clipboard: xclip fails

  EXPECT_TRUE(DesktopCopyToClipboard("abc"));
  EXPECT_EQ(stubs.Args("xclip"), (Args{"xclip", "-i", "-selection", "c"}));
  ASSERT_TRUE(DesktopPasteFromClipboard(buffer));
  EXPECT_EQ(stubs.Args("xclip"), (Args{"xclip", "-o", "-selection", "c"}));
  EXPECT_EQ(AsText(buffer), "abc");

  // Exactly one read block, and far more than a pipe holds, come back whole.
  for (size_t size : {size_t(2048), size_t(2047), size_t(300000)})
  {
    // The different last byte shows a cut or shifted tail that a run of equal letters would hide.
    std::string text(size, 'k');
    text.back() = 'z';
    EXPECT_TRUE(DesktopCopyToClipboard(text));
    ASSERT_TRUE(DesktopPasteFromClipboard(buffer));
    EXPECT_EQ(AsText(buffer), text);
  }
}

TEST_F(DesktopServicesTest, ClipboardThroughThePlatformInterface)
{
  AddClipboardStub();
  XcbPlatform platform; // no display needed: the exchange runs through xclip
  const char text[] = "$(rm -rf x) \"quoted\"\nline";
  // The size leaves out the literal's closing NUL, which would otherwise become part of the
  // clipboard text.
  EXPECT_TRUE(platform.SetClipboard(kClipboardFormatText, text, sizeof(text) - 1));
  EXPECT_FALSE(platform.SetClipboard(static_cast<EPlatformClipboardFormat>(2), text, 3));

  EPlatformClipboardFormat format = kClipboardFormatNone;
  std::vector<unsigned char> buffer;
  // The format pointer is required, but the buffer may be null: the call then just tells which
  // format is there.
  EXPECT_FALSE(platform.GetClipboard(nullptr, &buffer));
  EXPECT_TRUE(platform.GetClipboard(&format, nullptr));
  EXPECT_EQ(format, kClipboardFormatText);
  ASSERT_TRUE(platform.GetClipboard(&format, &buffer));
  EXPECT_EQ(AsText(buffer), std::string(text));
}

TEST_F(DesktopServicesTest, ClipboardSurvivesAnXclipThatQuitsEarly)
{
  std::signal(SIGPIPE, SIG_DFL);
  stubs.AddScript("xclip", "exit 0");
  // The stub exits without reading, and the text is far larger than a pipe, so the write breaks
  // off. Copying still counts as done because the exit code is 0; a kill, as below, makes it fail.
  EXPECT_TRUE(DesktopCopyToClipboard(std::string(3000000, 'a')));
  stubs.AddScript("xclip", "kill -KILL $$");
  EXPECT_FALSE(DesktopCopyToClipboard("abc"));
  std::vector<unsigned char> buffer;
  EXPECT_FALSE(DesktopPasteFromClipboard(buffer));
}

TEST_F(DesktopServicesTest, OpenURL)
{
  stubs.AddRecorder("xdg-open", "", 0);
  EXPECT_TRUE(DesktopOpenURL("https://zentaril.example/"));
  EXPECT_EQ(stubs.Args("xdg-open"), (Args{"xdg-open", "https://zentaril.example/"}));

  const std::string marker = stubs.PathOf("pwned");
  const std::string hostile =
    "https://zentaril.example/\"; touch " + marker + "; $(touch " + marker + ")`touch " + marker + "`";
  // The whole address has to arrive as one argument, with its quotes and substitutions as plain
  // characters.
  EXPECT_TRUE(DesktopOpenURL(hostile.c_str()));
  EXPECT_EQ(stubs.Args("xdg-open"), (Args{"xdg-open", hostile}));
  EXPECT_FALSE(StubPrograms::Exists(marker));

  stubs.AddRecorder("xdg-open", "", 3);
  EXPECT_FALSE(DesktopOpenURL("https://zentaril.example/"));
  EXPECT_FALSE(DesktopOpenURL(nullptr));
  // With PATH cut down to the stub folder, deleting the stub leaves no xdg-open to find; a real
  // one elsewhere would otherwise be started.
  setenv("PATH", stubs.Folder().c_str(), 1);
  std::remove(stubs.PathOf("xdg-open").c_str());
  EXPECT_FALSE(DesktopOpenURL("https://zentaril.example/"));
}

TEST_F(DesktopServicesTest, RevealPathAsksTheFileManager)
{
  const Args head{"gdbus",
                  "call",
                  "--session",
                  "--dest",
                  "org.freedesktop.FileManager1",
                  "--object-path",
                  "/org/freedesktop/FileManager1",
                  "--method",
                  "org.freedesktop.FileManager1.ShowItems"};
  // ShowItems takes an array of addresses and then a startup id, which is the empty string added
  // last.
  auto with = [&head](const std::string& array) {
    Args all = head;
    all.push_back(array);
    all.push_back("");
    return all;
  };
  EXPECT_EQ(DesktopRevealPathArgs("/home/u/a.zenp"), with("[\"file:///home/u/a.zenp\"]"));
  // Quotes and backslashes stay inside the one string of the array.
  EXPECT_EQ(DesktopRevealPathArgs("/h/a\"b\\c\nd"), with("[\"file:///h/a\\\"b\\\\c\\nd\"]"));

  stubs.AddRecorder("gdbus", "", 1); // no file manager answers
  // An exit code of 1 still counts as success here, unlike for xdg-open. The call fails when gdbus
  // is killed, as the end of this test shows.
  EXPECT_TRUE(DesktopRevealPath("/home/u/$(touch x)"));
  const Args expected = with("[\"file:///home/u/$(touch x)\"]");
  EXPECT_EQ(stubs.Args("gdbus"), expected);
  stubs.AddScript("gdbus", "kill -KILL $$");
  EXPECT_FALSE(DesktopRevealPath("/home/u/a.zenp"));
}

TEST_F(DesktopServicesTest, TextEntryArguments)
{
  EXPECT_EQ(DesktopTextEntryArgs("Glide", 1234, "12.5"),
            (Args{"zenity", "--modal", "--entry", "--title=Edit Glide", "--attach=1234", "--entry-text=12.5"}));
  // Without a parameter name the title is just "Edit", with no space after it.
  EXPECT_EQ(DesktopTextEntryArgs(nullptr, 7, "it's"),
            (Args{"zenity", "--modal", "--entry", "--title=Edit", "--attach=7", "--entry-text=it's"}));
}

TEST_F(DesktopServicesTest, TextEntryAnswerArrivesOnTheTaskThread)
{
  struct Inbox
  {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> answers;
    std::vector<std::thread::id> threads;
  };
  // Shared because the callbacks hold copies: one that arrives after a failed wait has left the
  // test still finds a living inbox.
  auto inbox = std::make_shared<Inbox>();
  auto record = [inbox](const std::string& answer) {
    std::lock_guard lock(inbox->mutex);
    inbox->answers.push_back(answer);
    inbox->threads.push_back(std::this_thread::get_id());
    inbox->arrived.notify_all();
  };
  auto waitFor = [&inbox](size_t count) {
    std::unique_lock lock(inbox->mutex);
    // The condition is checked before waiting too, so an answer that came earlier is not missed.
    return inbox->arrived.wait_for(lock, std::chrono::seconds(5), [&] { return inbox->answers.size() >= count; });
  };

  // The stub cancels when asked to, else answers the initial text after a moment.
  stubs.AddScript("zenity", "case \"$5\" in --entry-text=cancel) exit 1 ;; esac\n"
                            "sleep 0.2\nprintf '%s\\n' \"${5#--entry-text=}\"");
  // --entry-text is the fifth argument after the program name, hence $5 in the stub. The return
  // value tells that the entry began, so it is true even for the one that will be cancelled.
  ASSERT_TRUE(DesktopBeginTextEntry(DesktopTextEntryArgs("Glide", 1, "cancel"), record));
  ASSERT_TRUE(DesktopBeginTextEntry(DesktopTextEntryArgs("Glide", 1, "12.5"), record));
  ASSERT_TRUE(waitFor(1));

  // A marker task shows which thread the task thread is.
  IPlugTaskThread::AddOnce(0, [record] { record("marker"); });
  ASSERT_TRUE(waitFor(2));
  std::lock_guard lock(inbox->mutex);
  // The cancelled entry adds nothing, though it began first. The answer arrives as zenity printed
  // it, with its line break.
  EXPECT_EQ(inbox->answers, (Args{"12.5\n", "marker"}));
  // The marker ran as a task, so equal ids place the answer on the task thread.
  EXPECT_EQ(inbox->threads[0], inbox->threads[1]);
  EXPECT_NE(inbox->threads[0], std::this_thread::get_id());
}
