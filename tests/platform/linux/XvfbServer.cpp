/*
 * Starts an Xvfb child that reports its display number through a pipe, then points DISPLAY at it
 * while the object lives. The early returns leave mDisplay empty, so IsRunning() is false after a
 * failed start. The destructor ends the child, waits for it and puts the earlier DISPLAY back.
 */
#include "tests/platform/linux/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

XvfbServer::XvfbServer(bool withXFixes)
{
  if (const char* display = std::getenv("DISPLAY"))
  {
    mHadDisplay = true;
    mPreviousDisplay = display;
  }

  int fds[2];
  if (pipe(fds) != 0) return;
  // Only the read end is closed on exec: the child must inherit fds[1], whose number is passed
  // after -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);

  std::vector<std::string> args{
    "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  if (!withXFixes) args.insert(args.end(), {"-extension", "XFIXES"});
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a child that dies before reporting gives end of file at
  // once instead of a five-second wait in poll.
  close(fds[1]);
  if (error != 0)
  {
    mPid = -1;
    close(fds[0]);
    return;
  }

  std::string number;
  for (;;)
  {
    pollfd watched{fds[0], POLLIN, 0};
    if (poll(&watched, 1, 5000) <= 0) break;
    char c;
    const ssize_t got = read(fds[0], &c, 1);
    if (got <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;

  mDisplay = ":" + number;
  setenv("DISPLAY", mDisplay.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

XvfbServer::~XvfbServer()
{
  if (mPid > 0)
  {
    kill(mPid, SIGTERM);
    int status;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
    {
    }
  }
  if (mHadDisplay)
    setenv("DISPLAY", mPreviousDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}
