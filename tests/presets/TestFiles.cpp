/*
 * Gives tests a private folder on disk and reads and writes whole files as raw bytes.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder()
{
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zen-presets-XXXXXX";
  // mkdtemp fills in the X's of pattern in place. On failure mPath stays empty, and the destructor
  // then removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
}

TempFolder::~TempFolder()
{
  std::error_code ignored;
  // The error_code form reports failure without throwing, which a destructor must not do.
  if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
}

int TempFolder::EntryCount() const
{
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mPath)) ++count;
  return count;
}

bool WriteTestFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadTestFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
