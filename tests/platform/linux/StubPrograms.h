#pragma once
#include <string>
#include <vector>

// A temporary folder put first on PATH, holding shell scripts that stand in for desktop
// programs. A recorder stub writes its name and arguments (NUL-separated), its standard input and its
// working folder to files beside it, prints a canned reply and exits with a canned code.
class StubPrograms
{
public:
  StubPrograms();
  ~StubPrograms();
  StubPrograms(const StubPrograms&) = delete;
  StubPrograms& operator=(const StubPrograms&) = delete;

  // A stub running `body` after "#!/bin/sh".
  void AddScript(const std::string& name, const std::string& body);
  // A recorder answering `reply` on standard output with `exitCode`.
  void AddRecorder(const std::string& name, const std::string& reply = {}, int exitCode = 0);

  bool WasRun(const std::string& name) const;
  std::vector<std::string> Args(const std::string& name) const;
  std::string Stdin(const std::string& name) const;
  std::string WorkingFolder(const std::string& name) const;

  const std::string& Folder() const { return mFolder; }
  std::string PathOf(const std::string& file) const { return mFolder + "/" + file; }
  static std::string ReadFile(const std::string& path);
  static bool Exists(const std::string& path);

private:
  std::string mFolder;
  std::string mPreviousPath;
};
