/*
 * Searches folders on disk and returns sorted paths of preset files, .syx files or folders.
 * ListFolder reads one folder completely and closes it before its caller goes deeper, so the
 * recursion holds no directory open. The recursive walks share a set of visited folders, which
 * ends loops made by links and reports a folder reached by two paths just once. The scans clear
 * their output first, so a null, empty or unreadable start gives an empty list.
 */
#include "presets/PresetTreeScan.h"

#include "presets/PresetPaths.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <utility>

namespace
{
enum class EntryKind
{
  folder,
  file,
  other
};

struct Entry
{
  std::string name;
  std::string path;
  EntryKind kind = EntryKind::other;
  // Device and inode together identify a folder whatever path led to it.
  dev_t device = 0;
  ino_t inode = 0;
};

// The entries of one folder but "." and "..", each with its status; entries whose
// status cannot be read are left out. False when the folder cannot be opened.
bool ListFolder(const std::string& dir, std::vector<Entry>& entries)
{
  // Cleared before opening, so a caller that ignores the result sees an empty list on failure.
  entries.clear();
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return false;
  while (const dirent* item = ::readdir(handle))
  {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    entry.name = name;
    entry.path = dir + "/" + name;
    struct stat info
    {
    };
    // stat follows links: a link to a folder counts as a folder, and a broken link is left out.
    if (::stat(entry.path.c_str(), &info) != 0) continue;
    entry.kind = S_ISDIR(info.st_mode) ? EntryKind::folder : S_ISREG(info.st_mode) ? EntryKind::file : EntryKind::other;
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    entries.push_back(std::move(entry));
  }
  ::closedir(handle);
  return true;
}

using FolderId = std::pair<dev_t, ino_t>;

// depth is the number of folders between the root and dir, so files directly in the root are
// collected with 0. collect is passed by reference, so one callable serves the whole walk.
template <typename Collect>
void WalkTree(const std::string& dir, int depth, std::set<FolderId>& visited, Collect& collect)
{
  std::vector<Entry> entries;
  if (!ListFolder(dir, entries)) return;
  for (const Entry& entry : entries)
  {
    if (entry.kind == EntryKind::folder)
    {
      // The name is tested first, so a retired folder is not marked as visited. insert reports
      // false for a folder already seen, which is then skipped.
      if (ZentarilIsRetiredFolderName(entry.name) || !visited.insert({entry.device, entry.inode}).second) continue;
      WalkTree(entry.path, depth + 1, visited, collect);
    }
    else if (entry.kind == EntryKind::file)
    {
      collect(entry, depth);
    }
  }
}

template <typename Collect>
void WalkTreeFrom(const char* root, Collect collect)
{
  if (root == nullptr || *root == '\0') return;
  std::set<FolderId> visited;
  struct stat info
  {
  };
  // The root is marked before the walk; otherwise a link back to it would have its contents listed
  // a second time.
  if (::stat(root, &info) == 0) visited.insert({info.st_dev, info.st_ino});
  // Without its trailing slashes, so that joined paths have single separators.
  std::string start(root);
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  WalkTree(start, 0, visited, collect);
}
void CollectBrowseFolders(const std::string& dir, std::set<FolderId>& visited, std::vector<std::string>& out)
{
  std::vector<Entry> entries;
  if (!ListFolder(dir, entries)) return;
  for (const Entry& entry : entries)
  {
    if (entry.kind != EntryKind::folder || ZentarilIsRetiredFolderName(entry.name) ||
        !visited.insert({entry.device, entry.inode}).second)
      continue;
    std::vector<Entry> inside;
    // A folder that cannot be opened leaves this list empty and is then treated as an empty
    // folder.
    ListFolder(entry.path, inside);
    bool holdsPreset = false;
    bool holdsFolder = false;
    for (const Entry& item : inside)
    {
      holdsPreset = holdsPreset || (item.kind == EntryKind::file && ZentarilIsPresetFileName(item.name));
      holdsFolder = holdsFolder || (item.kind == EntryKind::folder && !ZentarilIsRetiredFolderName(item.name));
    }
    // A folder is listed when it holds a preset or has no folder inside, so empty folders appear
    // too. If "Bank" holds only "Bass", and "Bass" holds presets, the result is "Bank/Bass" alone.
    // The folder is searched further either way.
    if (holdsPreset || !holdsFolder) out.push_back(entry.path);
    CollectBrowseFolders(entry.path, visited, out);
  }
}
} // namespace

void ZentarilScanBrowseFolders(const char* top, std::vector<std::string>& out)
{
  out.clear();
  if (top == nullptr || *top == '\0') return;
  std::set<FolderId> visited;
  struct stat info
  {
  };
  if (::stat(top, &info) == 0) visited.insert({info.st_dev, info.st_ino});
  std::string start(top);
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  CollectBrowseFolders(start, visited, out);
  ZentarilSortPaths(out);
}

void ZentarilSortPaths(std::vector<std::string>& paths)
{
  // Whole paths are compared character by character, separators included. "Bass 2/x" comes before
  // "Bass/x", because a space sorts before a slash.
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    // Names equal but for case still get one fixed order.
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
}

void ZentarilScanSubfolders(const char* dir, std::vector<std::string>& out)
{
  out.clear();
  if (dir == nullptr || *dir == '\0') return;
  std::vector<Entry> entries;
  ListFolder(dir, entries);
  // Looks one level down only, so no set of visited folders is needed.
  for (const Entry& entry : entries)
    if (entry.kind == EntryKind::folder && !ZentarilIsRetiredFolderName(entry.name)) out.push_back(entry.path);
  ZentarilSortPaths(out);
}

void ZentarilScanFolderPresets(const char* dir, std::vector<std::string>& out)
{
  out.clear();
  if (dir == nullptr || *dir == '\0') return;
  std::vector<Entry> entries;
  ListFolder(dir, entries);
  for (const Entry& entry : entries)
    if (entry.kind == EntryKind::file && ZentarilIsPresetFileName(entry.name)) out.push_back(entry.path);
  ZentarilSortPaths(out);
}

void ScanPresetFolder(const char* root, std::vector<std::string>& out)
{
  out.clear();
  WalkTreeFrom(root, [&out](const Entry& entry, int depth) {
    // Takes presets at least two folders below the root: "User/Saved/x.zenp" has depth 2 and is
    // kept, "User/x.zenp" has depth 1 and is not.
    if (depth > 1 && ZentarilIsPresetFileName(entry.name)) out.push_back(entry.path);
  });
  ZentarilSortPaths(out);
}

std::string ZentarilFirstPresetInTree(const char* root)
{
  std::vector<std::string> presets;
  // The whole tree is scanned and sorted first, so the answer does not depend on the order in
  // which the disk lists its entries.
  ScanPresetFolder(root, presets);
  return presets.empty() ? std::string() : presets.front();
}

void ZentarilScanTreeSyx(const char* root, std::vector<std::string>& out)
{
  out.clear();
  // The depth is ignored here, so files directly in the root count as well.
  WalkTreeFrom(root, [&out](const Entry& entry, int) {
    if (ZentarilIsSyxFileName(entry.name)) out.push_back(entry.path);
  });
  ZentarilSortPaths(out);
}
