#pragma once
#include <string>
#include <string_view>
#include <vector>

// Results of RunSubprocess. A program that cannot be found or executed is not a runner
// failure: it ends with exit code 127 (126 when it exists but cannot run), as a shell reports it.
constexpr int kRunOk = 0;
constexpr int kRunNoOutputPipe = -1;
constexpr int kRunNoInputPipe = -2;
constexpr int kRunNoProcess = -3;
constexpr int kRunWaitFailed = -4;
constexpr int kRunKilledBySignal = -5;

struct SubprocessRequest
{
  // argv[0] is searched on PATH. Arguments reach the program as they are: no shell reads them.
  std::vector<std::string> argv;
  // Written in full to the child's standard input, which is then closed.
  std::string_view input;
  // When false the child's standard output goes to /dev/null: a program that leaves a
  // background process behind (xclip) then cannot keep the caller waiting for end of file.
  bool captureOutput = true;
  // The child's working folder; empty keeps the caller's. A folder that cannot be entered
  // is skipped, as "cd dir; program" would.
  std::string workingFolder;
};

// Runs one program and waits for it. Its standard output is read while it runs (so a full
// pipe never blocks it) and appended to `output`; its standard error is discarded. The exit
// code goes to `exitCode` when the child ended normally. A child killed by a signal is a
// failure (kRunKilledBySignal); on any negative result `output` and `exitCode` are untouched.
// A child that stops reading its input early never raises SIGPIPE in this process.
int RunSubprocess(const SubprocessRequest& request, std::string& output, int* exitCode);

// True when `name` is an executable file: a path when it holds a slash, else searched on
// PATH as the runner does. Lets callers tell "not installed" from "answered no".
bool ProgramIsInstalled(const std::string& name);
