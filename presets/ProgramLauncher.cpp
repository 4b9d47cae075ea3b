#include "presets/ProgramLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/plug/ProgramSearch.h"

namespace
{
struct PreparedCommand
{
  std::string path;
  std::vector<std::string> args;
  std::vector<char*> argv;
};

int WaitForExit(pid_t pid)
{
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
  {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs in the detached process: only async-signal-safe calls from here on.
[[noreturn]] void RunCommands(std::vector<PreparedCommand>& commands)
{
  const int devNull = ::open("/dev/null", O_RDWR);
  if (devNull >= 0)
  {
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
  }
  // The host's files, sockets and devices stay with the host.
  ::close_range(STDERR_FILENO + 1, ~0u, 0);
  for (PreparedCommand& command : commands)
  {
    const pid_t child = ::fork();
    if (child == 0)
    {
      ::execv(command.path.c_str(), command.argv.data());
      ::_exit(127);
    }
    if (child > 0 && WaitForExit(child) == 0) ::_exit(0);
  }
  ::_exit(1);
}
} // namespace

bool ZentarilRunFirstSucceedingInBackground(const std::vector<std::vector<std::string>>& commands)
{
  // Everything the detached process needs is built here, before forking.
  std::vector<PreparedCommand> prepared;
  for (const auto& command : commands)
  {
    if (command.empty()) continue;
    std::string path = FindProgramOnPath(command.front());
    if (path.empty()) continue;
    prepared.push_back({std::move(path), command, {}});
  }
  if (prepared.empty()) return false;
  for (PreparedCommand& command : prepared)
  {
    for (std::string& arg : command.args) command.argv.push_back(arg.data());
    command.argv.push_back(nullptr);
  }

  // Two forks: the middle process exits at once, so the worker belongs to init and
  // never lingers as a zombie of the host.
  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0)
  {
    const pid_t worker = ::fork();
    if (worker != 0) ::_exit(worker < 0 ? 1 : 0);
    RunCommands(prepared);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0)
  {
    if (errno != EINTR) return errno == ECHILD; // the host reaps children itself
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
