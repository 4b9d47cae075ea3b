/*
 * Replaces programs found through PATH with shell scripts for as long as the object lives. The
 * constructor changes PATH for the whole process and the destructor puts the old value back, so
 * two such objects must end in reverse order. Recorder scripts and the query methods meet only
 * through files named after the stub, so a query is meaningful once the program has finished.
 */
#include "tests/platform/linux/StubPrograms.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

StubPrograms::StubPrograms()
{
  char pattern[] = "/tmp/zen-stubs-XXXXXX";
  if (const char* folder = mkdtemp(pattern)) mFolder = folder;
  const char* path = std::getenv("PATH");
  mPreviousPath = path ? path : "";
  // Only the stubs and the basic tools the scripts themselves use.
  setenv("PATH", (mFolder + ":/usr/bin:/bin").c_str(), 1);
}

StubPrograms::~StubPrograms()
{
  setenv("PATH", mPreviousPath.c_str(), 1);
  std::error_code ignored;
  std::filesystem::remove_all(mFolder, ignored);
}

void StubPrograms::AddScript(const std::string& name, const std::string& body)
{
  const std::string path = PathOf(name);
  // The stream closes at the end of the statement; Linux refuses to run a file that is still open
  // for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

void StubPrograms::AddRecorder(const std::string& name, const std::string& reply, int exitCode)
{
  std::ofstream(PathOf(name + ".reply"), std::ios::binary) << reply;
  const std::string base = PathOf(name);
  // printf reuses its format for each argument, so a stub named tool run with -t "A B" records
  // tool, -t and A B, each ended by a NUL. The reply comes after standard input has been read to
  // its end, and a later run overwrites the records.
  AddScript(name, "printf '%s\\0' '" + name + "' \"$@\" > '" + base +
                    ".args'\n"
                    "pwd > '" +
                    base +
                    ".cwd'\n"
                    "cat > '" +
                    base +
                    ".stdin'\n"
                    "cat '" +
                    base +
                    ".reply'\n"
                    "exit " +
                    std::to_string(exitCode));
}

bool StubPrograms::WasRun(const std::string& name) const { return Exists(PathOf(name + ".args")); }

std::vector<std::string> StubPrograms::Args(const std::string& name) const
{
  std::vector<std::string> args;
  const std::string recorded = ReadFile(PathOf(name + ".args"));
  size_t start = 0;
  // Each NUL ends an entry, so empty arguments survive; entry 0 is the stub's name.
  for (size_t end = recorded.find('\0'); end != std::string::npos; end = recorded.find('\0', start))
  {
    args.push_back(recorded.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string StubPrograms::Stdin(const std::string& name) const { return ReadFile(PathOf(name + ".stdin")); }

std::string StubPrograms::WorkingFolder(const std::string& name) const
{
  std::string folder = ReadFile(PathOf(name + ".cwd"));
  if (!folder.empty() && folder.back() == '\n') folder.pop_back();
  return folder;
}

std::string StubPrograms::ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool StubPrograms::Exists(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}
