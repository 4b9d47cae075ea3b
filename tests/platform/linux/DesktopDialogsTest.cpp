/*
 * Checks the zenity dialogs in two halves: the pure functions that build argument lists and
 * interpret replies, and the prompts that run zenity and join the two. The pure halves are tested
 * with tables of cases. For the prompts, a stub named zenity prints a prepared reply, exits with a
 * chosen code or kills itself, and its recorder shows the arguments that arrived. Adding a stub
 * under the same name replaces the one before, so a test can go through several answers.
 */
#include <gtest/gtest.h>

#include "platform/linux/DesktopDialogs.h"
#include "tests/platform/linux/StubPrograms.h"

namespace
{
using Args = std::vector<std::string>;

class DesktopDialogsTest : public ::testing::Test
{
protected:
  StubPrograms stubs;
};
} // namespace

TEST_F(DesktopDialogsTest, FileDialogArguments)
{
  struct Case
  {
    std::string fileName, startFolder;
    bool save;
    const char* extensions;
    Args expected;
  };
  // A relative name is joined to the start folder with one slash, added when the folder lacks it,
  // while an absolute name drops the folder. A folder without a name keeps its closing slash:
  // "/home/u/P" becomes "/home/u/P/". Each extension of a comma list gets its own filter, and null
  // or empty extensions give none.
  const Case cases[] = {
    {"a.zenp",
     "/home/u/P",
     true,
     "zenp",
     {"zenity", "--file-selection", "--save", "--filename=/home/u/P/a.zenp", "--file-filter=zenp | *.zenp"}},
    {"/abs/t.scl",
     "/home/u/P",
     false,
     "scl",
     {"zenity", "--file-selection", "--filename=/abs/t.scl", "--file-filter=scl | *.scl"}},
    {"",
     "/home/u/P",
     false,
     "scl",
     {"zenity", "--file-selection", "--filename=/home/u/P/", "--file-filter=scl | *.scl"}},
    {"",
     "/home/u/T/",
     true,
     "scl",
     {"zenity", "--file-selection", "--save", "--filename=/home/u/T/", "--file-filter=scl | *.scl"}},
    {"b.scl", "/home/u/T/", true, nullptr, {"zenity", "--file-selection", "--save", "--filename=/home/u/T/b.scl"}},
    {"", "/", false, nullptr, {"zenity", "--file-selection", "--filename=/"}},
    {"x.txt", "", false, nullptr, {"zenity", "--file-selection", "--filename=x.txt"}},
    {"", "", true, "", {"zenity", "--file-selection", "--save"}},
    {"",
     "",
     false,
     "zenp,scl",
     {"zenity", "--file-selection", "--file-filter=zenp | *.zenp", "--file-filter=scl | *.scl"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopFileDialogArgs(c.fileName, c.startFolder, c.save, c.extensions), c.expected) << c.fileName;
}

TEST_F(DesktopDialogsTest, FileDialogRunsZenityInTheStartFolderAndKeepsTheLastLine)
{
  // The reply has a message line before the path, and a carriage return and an empty line after
  // it; neither may end up in the file name.
  stubs.AddRecorder("zenity", "Gtk-Message: noise\n" + stubs.Folder() + "/chosen.zenp\r\n\n");
  std::string fileName = "a.zenp";
  EXPECT_EQ(DesktopPromptForFile(fileName, stubs.Folder(), true, "zenp"), EDesktopDialogOutcome::kChosen);
  EXPECT_EQ(fileName, stubs.Folder() + "/chosen.zenp");
  EXPECT_EQ(stubs.WorkingFolder("zenity"), stubs.Folder());
  EXPECT_EQ(stubs.Args("zenity"), (Args{"zenity", "--file-selection", "--save",
                                        "--filename=" + stubs.Folder() + "/a.zenp", "--file-filter=zenp | *.zenp"}));
}

TEST_F(DesktopDialogsTest, FileDialogCancelAndFailure)
{
  // Exit code 1 is the user's cancel. The name is cleared on cancel and on failure alike, so a
  // caller can't take its own suggestion for a choice.
  stubs.AddRecorder("zenity", "", 1);
  std::string fileName = "keep.zenp";
  EXPECT_EQ(DesktopPromptForFile(fileName, "", false, "zenp"), EDesktopDialogOutcome::kCancelled);
  EXPECT_EQ(fileName, "");

  stubs.AddScript("zenity", "kill -KILL $$");
  fileName = "keep.zenp";
  EXPECT_EQ(DesktopPromptForFile(fileName, "", false, "zenp"), EDesktopDialogOutcome::kFailed);
  EXPECT_EQ(fileName, "");
}

TEST_F(DesktopDialogsTest, MissingZenityReadsAsCancelled)
{
  // The runner reports a missing program as an ordinary exit with code 127, which is why the
  // outcome is kCancelled and not kFailed.
  setenv("PATH", stubs.Folder().c_str(), 1); // nothing named zenity anywhere
  std::string fileName = "x";
  EXPECT_EQ(DesktopPromptForFile(fileName, "", false, nullptr), EDesktopDialogOutcome::kCancelled);
  EXPECT_EQ(fileName, "");
  std::string folder = "/tmp";
  EXPECT_EQ(DesktopPromptForDirectory(folder), EDesktopDialogOutcome::kCancelled);
  EXPECT_EQ(folder, "");
  DesktopColor colour{255, 1, 2, 3};
  EXPECT_FALSE(DesktopPromptForColor(colour, nullptr));
  // The same code 127 counts as the negative button, so a yes/no question without zenity is
  // answered No.
  EXPECT_EQ(DesktopShowMessageBox("t", "c", kMsgBoxYesNo), kMsgBoxResultNo);
}

TEST_F(DesktopDialogsTest, FolderDialog)
{
  EXPECT_EQ(DesktopFolderDialogArgs(""), (Args{"zenity", "--file-selection", "--directory"}));
  // Unlike the file dialog, the folder is passed on without a closing slash.
  EXPECT_EQ(DesktopFolderDialogArgs("/home/u"),
            (Args{"zenity", "--file-selection", "--directory", "--filename=/home/u"}));

  stubs.AddRecorder("zenity", "/home/u/Presets\n");
  std::string folder = "/home/u";
  EXPECT_EQ(DesktopPromptForDirectory(folder), EDesktopDialogOutcome::kChosen);
  EXPECT_EQ(folder, "/home/u/Presets");

  // Exit code 0 with no path printed gives nothing to use, so it counts as cancelled.
  stubs.AddRecorder("zenity", "", 0);
  folder = "/home/u";
  EXPECT_EQ(DesktopPromptForDirectory(folder), EDesktopDialogOutcome::kCancelled);
  EXPECT_EQ(folder, "");
}

TEST_F(DesktopDialogsTest, ColourDialogArgumentsAndReplies)
{
  // The fields of DesktopColor run alpha, red, green, blue, while zenity wants alpha last and as a
  // fraction: 255 becomes 1.000000 and 0 becomes 0.000000.
  EXPECT_EQ(DesktopColorDialogArgs({255, 10, 20, 30}, "Pick"),
            (Args{"zenity", "--color-selection", "--title=Pick", "--color=rgba(10,20,30,1.000000)"}));
  EXPECT_EQ(DesktopColorDialogArgs({0, 1, 2, 3}, nullptr),
            (Args{"zenity", "--color-selection", "--color=rgba(1,2,3,0.000000)"}));

  struct Case
  {
    const char* reply;
    bool parsed;
    int a, r, g, b;
  };
  // Alpha 0.5 gives 127.5, cut to 127, and a reply without alpha is opaque. Channels are clamped,
  // so 300 becomes 255 and -4 becomes 0. A reply that can't be parsed leaves the colour at its
  // starting nines.
  const Case cases[] = {
    {"rgba(10,20,30,0.5)\n", true, 127, 10, 20, 30},
    {"rgb(10,20,30)\n", true, 255, 10, 20, 30},
    {"rgba(1,2,3,1)", true, 255, 1, 2, 3},
    {"rgb(300,-4,20)", true, 255, 255, 0, 20},
    {"rgba(1,2)", false, 9, 9, 9, 9},
    {"", false, 9, 9, 9, 9},
    {"#102030", false, 9, 9, 9, 9},
  };
  for (const Case& c : cases)
  {
    DesktopColor colour{9, 9, 9, 9};
    EXPECT_EQ(DesktopParseColorReply(c.reply, colour), c.parsed) << c.reply;
    EXPECT_EQ(colour.A, c.a) << c.reply;
    EXPECT_EQ(colour.R, c.r) << c.reply;
    EXPECT_EQ(colour.G, c.g) << c.reply;
    EXPECT_EQ(colour.B, c.b) << c.reply;
  }

  stubs.AddRecorder("zenity", "rgba(10,20,30,0.5)\n", 0);
  DesktopColor colour{255, 0, 0, 0};
  ASSERT_TRUE(DesktopPromptForColor(colour, "Pick"));
  EXPECT_EQ(colour.A, 127);
  EXPECT_EQ(colour.B, 30);
}

TEST_F(DesktopDialogsTest, MessageBoxArgumentsAndResults)
{
  const Args head{"zenity", "--modal", "--title=DX7 Import", "--text=12 voices"};
  auto with = [&head](Args tail) {
    Args all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 0), with({"--info"}));
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 1),
            with({"--ok-label=Ok", "--cancel-label=Cancel", "--question"}));
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 2), with({}));
  // A zenity question has two buttons of its own, so the third choice of type 3 is added as an
  // extra button.
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 3), with({"--question", "--extra-button=Cancel"}));
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 4), with({"--question"}));
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 5),
            with({"--ok-label=Retry", "--cancel-label=Cancel", "--question"}));
  EXPECT_EQ(DesktopMessageBoxArgs("12 voices", "DX7 Import", 6), with({}));

  struct Case
  {
    int type, exitCode;
    const char* output;
    int result;
  };
  // The extra button shares exit code 1 with No, and its printed label tells them apart: type 3
  // with code 1 gives 7 when the output is empty and 2 when it is "Cancel". Type 0 has a single
  // button and gives 1 even for code 5. Types without buttons of their own here, and unknown ones,
  // give 0.
  const Case cases[] = {
    {0, 0, "", 1}, {0, 5, "", 1}, {1, 0, "", 1},         {1, 1, "", 2},  {2, 0, "", 0}, {2, 1, "", 0},
    {3, 0, "", 6}, {3, 1, "", 7}, {3, 1, "Cancel\n", 2}, {3, 5, "", 2},  {4, 0, "", 6}, {4, 1, "", 7},
    {5, 0, "", 4}, {5, 1, "", 2}, {6, 0, "", 0},         {-1, 0, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopMessageBoxResult(c.type, c.exitCode, c.output), c.result) << c.type << " " << c.exitCode;

  stubs.AddRecorder("zenity", "Cancel\n", 1);
  EXPECT_EQ(DesktopShowMessageBox("Save?", "Quit", kMsgBoxYesNoCancel), kMsgBoxResultCancel);
  stubs.AddRecorder("zenity", "", 1);
  EXPECT_EQ(DesktopShowMessageBox("Save?", "Quit", kMsgBoxYesNoCancel), kMsgBoxResultNo);
  stubs.AddScript("zenity", "kill -TERM $$");
  // A zenity killed by a signal gave no answer at all, so the result is neither Yes nor No.
  EXPECT_EQ(DesktopShowMessageBox("Save?", "Quit", kMsgBoxYesNo), kMsgBoxNoResult);
}

TEST_F(DesktopDialogsTest, HostileTextsReachZenityUnchanged)
{
  stubs.AddRecorder("zenity", "", 0);
  const std::string marker = stubs.PathOf("pwned");
  // Texts with quotes, substitutions, line breaks and backslashes. A shell reading one of the
  // first four would create the marker file.
  const std::string hostile[] = {
    "\"; touch " + marker + "; \"", "$(touch " + marker + ")",  "`touch " + marker + "`",
    "line\ntouch " + marker,        "back\\slash \\\" $HOME '",
  };
  for (const std::string& text : hostile)
  {
    // A fresh copy for each round, because the stub's empty reply makes the prompt clear the name.
    std::string fileName = text;
    DesktopPromptForFile(fileName, "/tmp/" + text, true, "zenp");
    // Index 3 follows the program name, --file-selection and --save. The text appears twice, as
    // the folder's last part and as the file name.
    EXPECT_EQ(stubs.Args("zenity")[3], "--filename=/tmp/" + text + "/" + text);

    DesktopShowMessageBox(text.c_str(), text.c_str(), kMsgBoxOK);
    EXPECT_EQ(stubs.Args("zenity"), (Args{"zenity", "--modal", "--title=" + text, "--text=" + text, "--info"}));

    DesktopColor colour;
    DesktopPromptForColor(colour, text.c_str());
    EXPECT_EQ(stubs.Args("zenity")[2], "--title=" + text);
  }
  EXPECT_FALSE(StubPrograms::Exists(marker));
}

TEST_F(DesktopDialogsTest, ReplyEndsAtItsFirstNul)
{
  // The runner hands over the bytes on both sides of the NUL; the dialog code is what cuts "/a/b"
  // from the rest.
  stubs.AddScript("zenity", "printf '/a/b\\000/c/d\\n'");
  std::string fileName;
  EXPECT_EQ(DesktopPromptForFile(fileName, "", false, nullptr), EDesktopDialogOutcome::kChosen);
  EXPECT_EQ(fileName, "/a/b");
}

TEST(DesktopLastLine, TrimsBreaksAndKeepsTheLastLine)
{
  EXPECT_EQ(DesktopLastLine("/p/a\n"), "/p/a");
  // The closing breaks have to go before the last line is looked for, or the empty line at the end
  // would be the answer.
  EXPECT_EQ(DesktopLastLine("warn\n/p/a\r\n\r\n"), "/p/a");
  EXPECT_EQ(DesktopLastLine(""), "");
  EXPECT_EQ(DesktopLastLine("\n\n"), "");
}
