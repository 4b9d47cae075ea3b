/*
 * Builds the wave catalogue from the ".spc" files below a root folder, reading only their headers.
 * The path comes from HOME or from the caller; an explicit stack of folders drives the walk, and
 * matching regular files are merged straight into the output vector by identity key. The rows stay
 * in the order they were found until the walk ends, and only then are they sorted.
 */
#include "space/WaveLibraryScan.h"

#include "space/SpaceTableFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// Longer paths cannot be opened anyway; they are skipped rather than cut into
// the name of some other file.
constexpr size_t kMaxPathLength = 4095;

bool EndsWithSpc(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".spc") == 0; }

void AddFile(const std::string& path, const std::string& fileName, std::vector<WaveLibraryEntry>& rows)
{
  SpaceFileHeader header;
  if (!ReadSpaceFileHeader(path.c_str(), header)) return;
  // Rows therefore hold positive periods only; a NaN among them would break the ordering the final
  // sort relies on.
  if (!(header.period > 0.0)) return; // also refuses NaN

  const SpaceTableKey identity = WaveLibraryIdentityKey(header.key);
  auto row = std::find_if(rows.begin(), rows.end(),
                          [&](const WaveLibraryEntry& e) { return WaveLibraryKeysEqual(e.key, identity); });
  if (row == rows.end())
  {
    WaveLibraryEntry entry;
    entry.key = identity;
    entry.name = WaveLibraryDisplayName(identity);
    entry.frames = header.frames;
    rows.push_back(std::move(entry));
    // push_back may move the vector's storage, so the iterator is taken anew.
    row = rows.end() - 1;
  }
  else if (header.frames > 0)
  {
    // A count of zero or less never replaces an earlier one: 64 then 0 stays 64, while 0 then 64
    // becomes 64.
    row->frames = header.frames;
  }
  // With both files of one identity the later file's statistics stand.
  row->periodDays = header.period;
  row->maxDev = header.maxDev;
  row->avgDev = header.avgDev;
  row->vel = header.vel;
  row->elli = header.elli;

  if (WaveLibraryIsTuneFileName(fileName))
  {
    row->tunePath = path;
    row->hasTune = true;
  }
  else
  {
    row->avgPath = path;
    row->hasAvg = true;
  }
}

} // namespace

// "CT_a.spc" is a tune and "EA_a.spc" an average; the length test keeps the three index reads
// inside the name.
bool WaveLibraryIsTuneFileName(const std::string& fileName)
{
  const bool flat = fileName.size() >= 3 && (fileName[0] == 'C' || fileName[0] == 'E') &&
                    (fileName[1] == 'T' || fileName[1] == 'A') && fileName[2] == '_';
  if (flat) return fileName[1] == 'T';
  return fileName == "tune.spc";
}

void ScanWaveLibraryAt(const std::string& root, std::vector<WaveLibraryEntry>& out)
{
  out.clear();
  if (root.empty()) return;

  // Each folder is walked once, however many links lead to it: a link cycle ends.
  std::set<std::pair<dev_t, ino_t>> visited;
  std::vector<std::string> pending{root};
  while (!pending.empty())
  {
    const std::string folder = std::move(pending.back());
    pending.pop_back();

    // Unreadable folders are skipped.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat folderInfo
    {
    };
    // Identity comes from the open descriptor, so the check concerns the very folder that is read
    // next.
    if (::fstat(fd, &folderInfo) != 0 || !visited.emplace(folderInfo.st_dev, folderInfo.st_ino).second)
    {
      ::close(fd);
      continue;
    }
    // On success the stream owns fd and closedir closes it; on failure it must still be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr)
    {
      ::close(fd);
      continue;
    }

    while (const dirent* entry = ::readdir(dir))
    {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = folder + "/" + name;
      if (child.size() > kMaxPathLength) continue;
      struct stat info
      {
      };
      // stat follows links, so linked files and folders count, and a dangling link is skipped.
      if (::stat(child.c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode))
        pending.push_back(std::move(child));
      else if (S_ISREG(info.st_mode) && EndsWithSpc(name))
        AddFile(child, name, out);
      // Pipes, devices and sockets are never opened: reading them could block.
    }
    ::closedir(dir);
  }

  std::stable_sort(out.begin(), out.end(), [](const WaveLibraryEntry& a, const WaveLibraryEntry& b) {
    if (a.periodDays != b.periodDays) return a.periodDays < b.periodDays;
    return a.name < b.name;
  });
}

void ScanWaveLibrary(std::vector<WaveLibraryEntry>& out)
{
  // Cleared before the HOME check, so an early return leaves no old rows.
  out.clear();
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return; // unset, empty or relative: no HOME
  ScanWaveLibraryAt(std::string(home) + "/Library/Application Support/Zentaril/WaveBank", out);
}
