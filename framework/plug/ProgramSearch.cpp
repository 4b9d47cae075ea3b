/*
 * Finds a program by trying each search folder in order and returning the first match that can be
 * run.
 */
#include "framework/plug/ProgramSearch.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsExecutableFile(const std::string& path)
{
  struct stat info
  {
  };
  // Directories often carry the execute bit too, hence the regular-file test.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
} // namespace

std::string FindProgramOnPath(const std::string& name)
{
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* pathVariable = std::getenv("PATH");
  const std::string searchPath = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With <=, a trailing colon still yields its empty entry: for "/bin:" start reaches 5, the size,
  // and "." is tried.
  while (start <= searchPath.size())
  {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string folder = end > start ? searchPath.substr(start, end - start) : std::string(".");
    std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}
