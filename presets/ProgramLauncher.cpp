#include "presets/ProgramLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct PreparedCommand
{
  std::string path;
  std::vector<std::string> args;
  std::vector<char*> argv;
};

bool IsExecutableFile(const std::string& path)
{
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int WaitForExit(pid_t pid)
{
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
  {
    if (errno != EINTR)
      return -1;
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
    if (child > 0 && WaitForExit(child) == 0)
      ::_exit(0);
  }
  ::_exit(1);
}
} // namespace

std::string ZentarilFindProgram(const std::string& name)
{
  if (name.empty())
    return {};
  if (name.find('/') != std::string::npos)
    return IsExecutableFile(name) ? name : std::string();
  const char* pathVariable = std::getenv("PATH");
  const std::string searchPath = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= searchPath.size())
  {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos)
      end = searchPath.size();
    const std::string dir = end > start ? searchPath.substr(start, end - start) : std::string(".");
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate))
      return candidate;
    start = end + 1;
  }
  return {};
}

bool ZentarilRunFirstSucceedingInBackground(const std::vector<std::vector<std::string>>& commands)
{
  // Everything the detached process needs is built here, before forking.
  std::vector<PreparedCommand> prepared;
  for (const auto& command : commands)
  {
    if (command.empty())
      continue;
    std::string path = ZentarilFindProgram(command.front());
    if (path.empty())
      continue;
    prepared.push_back({std::move(path), command, {}});
  }
  if (prepared.empty())
    return false;
  for (PreparedCommand& command : prepared)
  {
    for (std::string& arg : command.args)
      command.argv.push_back(arg.data());
    command.argv.push_back(nullptr);
  }

  // Two forks: the middle process exits at once, so the worker belongs to init and
  // never lingers as a zombie of the host.
  const pid_t middle = ::fork();
  if (middle < 0)
    return false;
  if (middle == 0)
  {
    const pid_t worker = ::fork();
    if (worker != 0)
      ::_exit(worker < 0 ? 1 : 0);
    RunCommands(prepared);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0)
  {
    if (errno != EINTR)
      return errno == ECHILD; // the host reaps children itself
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
