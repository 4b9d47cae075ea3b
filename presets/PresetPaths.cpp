/*
 * Works out the home folder, builds the preset and tuning table paths from it, creates those
 * folders and classifies file names. With no usable home folder the path builders still return
 * text, starting at "/Library" or "/Music", so the Ensure functions test the home folder before
 * they create anything. Results of mkdir are ignored, and an existing folder simply makes it fail.
 */
#include "presets/PresetPaths.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string PasswordHomeDir()
{
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 for no fixed limit; 16384 bytes is the starting size then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // The buffer was too small: double it and try again. Eight attempts starting at 16384 bytes
    // reach 2097152 before giving up.
    if (error == ERANGE)
    {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A missing entry is reported as no error with a null result, so both are tested.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    // Returned as a new string, because pw_dir points into the local buffer.
    return found->pw_dir;
  }
  return {};
}

bool PathExists(const std::string& path)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool ZentarilHomeVariableIgnored()
{
  const char* home = std::getenv("HOME");
  // An unset or empty HOME does not count as ignored; only a relative one does.
  return home != nullptr && *home != '\0' && *home != '/';
}

std::string ZentarilHomeDir()
{
  // A relative HOME would put everything under the host's working folder: it counts
  // as no HOME at all.
  const char* home = std::getenv("HOME");
  std::string dir = home != nullptr && *home == '/' ? std::string(home) : PasswordHomeDir();
  // A home of "/" passes this test but loses its only character below, so it comes back empty,
  // like no home at all.
  if (dir.empty() || dir.front() != '/') return {};
  // A trailing slash would double up inside every path built from it.
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string ZentarilPresetDir() { return ZentarilHomeDir() + "/Library/Audio/Presets/Tavrolmede/Zentaril/"; }

bool ZentarilIsFolder(const std::string& path) { return IsFolder(path); }

void EnsureZentarilPresetDir()
{
  // Without a home folder the root would hang off "/", and a home folder that does not
  // exist is not ours to make: create nothing then.
  const std::string home = ZentarilHomeDir();
  if (home.empty() || !IsFolder(home)) return;
  const std::string root = ZentarilPresetDir();
  // Anything of that name stops the creation, even a plain file.
  if (!PathExists(root)) ZentarilMakeFolders(root);
}

std::string ZentarilTuningTablesDir() { return ZentarilHomeDir() + "/Music/Audio Music Apps/Tuning Tables/"; }

void EnsureZentarilTuningTablesDir()
{
  const std::string home = ZentarilHomeDir();
  if (home.empty() || !IsFolder(home)) return;
  const std::string tables = home + "/Music/Audio Music Apps/Tuning Tables";
  // The parent is made before the folder inside it. If "Music" is missing, both calls fail and
  // nothing is created.
  if (PathExists(tables)) return;
  ::mkdir((home + "/Music/Audio Music Apps").c_str(), 0755);
  ::mkdir(tables.c_str(), 0755);
}

std::string ZentarilParentDir(const char* path)
{
  if (path == nullptr) return {};
  const char* slash = std::strrchr(path, '/');
  // "/a/b.zenp" gives "/a", but "/b.zenp" gives an empty text, the same as a path without a slash.
  return slash == nullptr ? std::string() : std::string(path, slash);
}

std::string ZentarilBaseName(const char* path)
{
  if (path == nullptr) return {};
  std::string text(path);
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

void ZentarilMakeFolders(const std::string& path)
{
  // For "/a/b" the loop skips the leading slash and makes "/a"; the last call makes "/a/b".
  for (size_t i = 0; i < path.size(); ++i)
    if ((path[i] == '/' || path[i] == '\\') && i > 0) ::mkdir(path.substr(0, i).c_str(), 0755);
  if (!path.empty()) ::mkdir(path.c_str(), 0755);
}

bool ZentarilEndsWithNoCase(const std::string& name, const char* suffix)
{
  const size_t length = std::strlen(suffix);
  // The length test must come first, or the pointer would start before the name.
  return name.size() >= length && ::strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

bool ZentarilIsPresetFileName(const std::string& name)
{
  // The 5 is the length of kPresetFileExt and must change along with it.
  return name.size() > 5 && ZentarilEndsWithNoCase(name, kPresetFileExt);
}

bool ZentarilIsSyxFileName(const std::string& name) { return name.size() > 4 && ZentarilEndsWithNoCase(name, ".syx"); }

bool ZentarilIsRetiredFolderName(const std::string& name)
{
  return ::strcasecmp(name.c_str(), kRetiredSyxFolderName) == 0;
}
