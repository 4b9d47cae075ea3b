/*
 * Runs small stub scripts through RunSubprocess and checks the result code, the exit code and the
 * captured output. The result code tells whether the program came to its own end, and the exit
 * code tells what it answered there. StubPrograms supplies scripts that are found by bare name,
 * and recorders that note their arguments and working folder. Most tests go through RunProgram,
 * which captures output and returns all three values together. Tests of values that must stay
 * untouched, or of uncaptured output, call RunSubprocess with their own variables.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>

#include "platform/linux/CommandRunner.h"
#include "tests/platform/linux/StubPrograms.h"

namespace
{
struct RunResult
{
  int result = 0;
  // Outside the 0 to 255 of a real exit status, so a code that was not written stands out.
  int exitCode = -999;
  std::string output;
};

RunResult RunProgram(std::vector<std::string> argv, std::string_view input = {}, std::string folder = {})
{
  RunResult run;
  // The fields are arguments, input, whether to capture output, and working folder. The input is a
  // view, so the caller's text has to live until the run is over.
  run.result = RunSubprocess({std::move(argv), input, true, std::move(folder)}, run.output, &run.exitCode);
  return run;
}

class CommandRunnerTest : public ::testing::Test
{
protected:
  StubPrograms stubs;
};
} // namespace

TEST_F(CommandRunnerTest, ReportsExitCodeAndOutputExactly)
{
  stubs.AddScript("three", "exit 3");
  stubs.AddScript("ab", "printf 'a\\nb\\n'; echo 'to stderr' >&2");
  stubs.AddScript("nul", "printf 'ab\\000cd'");

  RunResult three = RunProgram({"three"});
  EXPECT_EQ(three.result, kRunOk);
  EXPECT_EQ(three.exitCode, 3);
  EXPECT_EQ(three.output, "");

  RunResult ab = RunProgram({"ab"});
  EXPECT_EQ(ab.result, kRunOk);
  EXPECT_EQ(ab.exitCode, 0);
  EXPECT_EQ(ab.output, "a\nb\n"); // trailing line break kept, standard error discarded

  RunResult nul = RunProgram({"nul"});
  // The length is given because a string built from the bare literal would end at the NUL and hold
  // two bytes instead of five.
  EXPECT_EQ(nul.output, std::string("ab\0cd", 5)); // raw bytes; dialogs cut at the NUL themselves
}

TEST_F(CommandRunnerTest, MissingProgramEndsLikeTheShellWouldSay)
{
  RunResult missing = RunProgram({"zen-no-such-program"});
  EXPECT_EQ(missing.result, kRunOk);
  // A program that can't be started is still a completed run, told apart by the shell's codes: 127
  // for not found, 126 for found but not executable.
  EXPECT_EQ(missing.exitCode, 127);

  stubs.AddScript("notexec", "exit 0");
  chmod(stubs.PathOf("notexec").c_str(), 0644);
  RunResult notExecutable = RunProgram({stubs.PathOf("notexec")});
  EXPECT_EQ(notExecutable.result, kRunOk);
  EXPECT_EQ(notExecutable.exitCode, 126);

  std::string output = "kept";
  int exitCode = 42;
  // With no arguments there is nothing to start: the result is negative, and output and exit code
  // keep their old values.
  EXPECT_LT(RunSubprocess({{}, {}, true, {}}, output, &exitCode), 0);
  EXPECT_EQ(output, "kept");
  EXPECT_EQ(exitCode, 42);
}

TEST_F(CommandRunnerTest, ArgumentsAreNeverReadByAShell)
{
  stubs.AddRecorder("rec");
  const std::string marker = stubs.PathOf("pwned");
  // Each text but the last would create the marker file if a shell read it. The empty one would
  // vanish if the arguments were joined and split again.
  const std::vector<std::string> attempts = {
    "\"; touch " + marker + "; \"", "'; touch " + marker + "; '", "$(touch " + marker + ")", "`touch " + marker + "`",
    "a\ntouch " + marker,           "; touch " + marker,          "| touch " + marker,       "",
  };
  std::vector<std::string> argv{"rec"};
  argv.insert(argv.end(), attempts.begin(), attempts.end());
  RunResult run = RunProgram(argv);
  EXPECT_EQ(run.result, kRunOk);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(stubs.Args("rec"), argv);
  EXPECT_FALSE(StubPrograms::Exists(marker));
}

TEST_F(CommandRunnerTest, LargeOutputIsReadWhileTheChildRuns)
{
  // Far more than a pipe holds: a runner that reads only after waiting would hang here.
  stubs.AddScript("big", "head -c 1000000 /dev/zero | tr '\\000' 'x'; exit 5");
  RunResult big = RunProgram({"big"});
  EXPECT_EQ(big.result, kRunOk);
  EXPECT_EQ(big.exitCode, 5);
  EXPECT_EQ(big.output.size(), 1000000u);
  EXPECT_EQ(big.output.find_first_not_of('x'), std::string::npos);
}

TEST_F(CommandRunnerTest, InputReachesTheChildInFull)
{
  stubs.AddScript("echoer", "cat");
  // More than a Linux pipe holds by default, and cat writes back while it reads. Sending all the
  // input before reading would leave both sides blocked on full pipes; the different ending shows
  // a lost tail.
  std::string input(300000, 'q');
  input += "end";
  RunResult echoed = RunProgram({"echoer"}, input);
  EXPECT_EQ(echoed.result, kRunOk);
  EXPECT_EQ(echoed.output, input);
}

TEST_F(CommandRunnerTest, ChildThatStopsReadingEarlyDoesNotRaiseSigpipe)
{
  // With SIGPIPE at its default action this test process would end here.
  std::signal(SIGPIPE, SIG_DFL);
  stubs.AddScript("quitter", "exit 4");
  stubs.AddScript("halfreader", "head -c 10 > /dev/null; exit 0");
  // Too much to fit in the pipe, so the runner is still writing when the child closes its end.
  const std::string input(2000000, 'z');

  RunResult quitter = RunProgram({"quitter"}, input);
  EXPECT_EQ(quitter.result, kRunOk);
  EXPECT_EQ(quitter.exitCode, 4);

  RunResult half = RunProgram({"halfreader"}, input);
  EXPECT_EQ(half.result, kRunOk);
  EXPECT_EQ(half.exitCode, 0);

  // A SIGPIPE that was merely blocked during the write would stay pending and strike once
  // unblocked, so none may be left over.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(CommandRunnerTest, ChildKilledBySignalIsAFailure)
{
  stubs.AddScript("killed", "echo partial; kill -KILL $$");
  stubs.AddScript("segv", "kill -SEGV $$");
  for (const char* name : {"killed", "segv"})
  {
    std::string output = "before";
    int exitCode = 77;
    EXPECT_EQ(RunSubprocess({{name}, {}, true, {}}, output, &exitCode), kRunKilledBySignal) << name;
    // The first script printed "partial" before it died; captured text is handed over just when
    // the program ends by itself.
    EXPECT_EQ(output, "before");
    EXPECT_EQ(exitCode, 77);
  }
}

TEST_F(CommandRunnerTest, WorkingFolderIsEnteredOnlyWhenItExists)
{
  stubs.AddRecorder("rec");
  RunProgram({"rec"}, {}, stubs.Folder());
  EXPECT_EQ(stubs.WorkingFolder("rec"), stubs.Folder());

  RunResult missingFolder = RunProgram({"rec"}, {}, stubs.PathOf("no-such-folder"));
  EXPECT_EQ(missingFolder.result, kRunOk);
  EXPECT_EQ(missingFolder.exitCode, 0); // the program still runs, like "cd x; program"
}

TEST_F(CommandRunnerTest, UncapturedOutputDoesNotWaitForBackgroundChildren)
{
  // Like xclip: the program leaves a process behind that keeps its standard output open.
  stubs.AddScript("daemonizer", "sleep 30 &\necho $! > '" + stubs.PathOf("daemon.pid") + "'\nexit 0");
  std::string output;
  int exitCode = -1;
  const auto start = std::chrono::steady_clock::now();
  // The false turns capture off. Reading to the end of the output would last until the sleep of 30
  // seconds lets go of it, well past the limit of 20 below.
  EXPECT_EQ(RunSubprocess({{"daemonizer"}, "data", false, {}}, output, &exitCode), kRunOk);
  EXPECT_EQ(exitCode, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  const int daemon = std::atoi(StubPrograms::ReadFile(stubs.PathOf("daemon.pid")).c_str());
  // An unreadable pid file gives 0, and kill with 0 would signal this test's whole process group.
  if (daemon > 0) kill(daemon, SIGTERM);
}
