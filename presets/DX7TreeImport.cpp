#include "presets/DX7TreeImport.h"

#include "presets/DX7Convert.h"
#include "presets/DX7SyxReader.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kVoicesPerTopFolder = 64;
constexpr int kVoicesPerFolder = 8;
constexpr size_t kTopFolderNameMax = 95;
// Far beyond any real tree; it only keeps a pathological one from looping for ever.
constexpr int kMaxNameSuffix = 1000000;

bool Exists(const std::string& path)
{
  struct stat info
  {
  };
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Trimmed(std::string text)
{
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

std::string WithSlash(std::string path)
{
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Numbered(const std::string& name, int n) { return name + "_" + std::to_string(n); }

// The names of the top folders a bank of voiceCount voices fills.
std::vector<std::string> TopFolderNames(const std::string& name, size_t voiceCount)
{
  const size_t count = (voiceCount + kVoicesPerTopFolder - 1) / kVoicesPerTopFolder;
  std::vector<std::string> names;
  for (size_t t = 0; t < count; ++t)
  {
    char number[32];
    std::snprintf(number, sizeof number, " %02zu", t + 1);
    std::string folder = count == 1 ? name : name + number;
    if (folder.size() > kTopFolderNameMax) folder.resize(kTopFolderNameMax);
    names.push_back(std::move(folder));
  }
  return names;
}

bool AnyExists(const std::string& dir, const std::vector<std::string>& names)
{
  for (const std::string& name : names)
    if (Exists(dir + name)) return true;
  return false;
}

bool WriteVoice(const dx7::DX7Voice& voice, const PresetParamRange* ranges, const std::string& path,
                const std::string& name, const DX7PresetWriter& writer)
{
  ZentarilPreset record;
  dx7::MapDX7VoiceToPreset(voice, ranges, record);
  return writer(path, record, name);
}

// What one bank write made, so that a failed one can be taken back.
struct MadeOnDisk
{
  std::vector<std::string> folders; // in the order they were made
  std::vector<std::string> files;

  void MakeFolder(const std::string& path)
  {
    if (::mkdir(path.c_str(), 0755) == 0) folders.push_back(path);
  }

  void Remove() const
  {
    for (const std::string& file : files) ::unlink(file.c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) ::rmdir(folder->c_str());
  }
};

// Writes the bank below rootFolder (ending in '/'), noting in made what it made; the
// path of the first file, or empty with everything taken back when a voice fails.
std::string SaveVoicesToTree(const std::vector<dx7::DX7Voice>& voices, const std::string& name,
                             const std::string& rootFolder, const PresetParamRange* ranges,
                             const DX7PresetWriter& writer, MadeOnDisk& made)
{
  const std::vector<std::string> topNames = TopFolderNames(name, voices.size());

  std::string firstWritten;
  std::set<std::string> givenInFolder;
  std::string previousFolder;
  for (size_t i = 0; i < voices.size(); ++i)
  {
    const std::string top = rootFolder + topNames[i / kVoicesPerTopFolder];
    const std::string folder = top + "/" + std::to_string((i / kVoicesPerFolder) % 8 + 1);
    made.MakeFolder(top);
    made.MakeFolder(folder);
    if (folder != previousFolder)
    {
      givenInFolder.clear();
      previousFolder = folder;
    }
    // Fresh within this bank, and never a file already on disk.
    const std::string base = ZentarilVoiceFileName(voices[i]);
    std::string fileName = base;
    for (int n = 2; givenInFolder.count(fileName) != 0 || Exists(folder + "/" + fileName + kPresetFileExt); ++n)
    {
      if (n >= kMaxNameSuffix) break;
      fileName = Numbered(base, n);
    }
    givenInFolder.insert(fileName);
    const std::string path = folder + "/" + fileName + kPresetFileExt;
    // A bank is written whole or not at all: a half-written one would be retired as done.
    if (!WriteVoice(voices[i], ranges, path, fileName, writer))
    {
      made.Remove();
      return {};
    }
    made.files.push_back(path);
    if (firstWritten.empty()) firstWritten = path;
  }
  return firstWritten;
}

// Removes what one conversion wrote.
using MadeOnDiskUndo = std::function<void()>;
constexpr const char* kImportedSuffix = ".imported";

enum class MoveResult
{
  moved,
  destinationExists,
  failed
};

// Moves the file without replacing anything at the destination.
MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to)
{
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveResult::moved;
  if (errno == EEXIST) return MoveResult::destinationExists;
  if (errno != EINVAL && errno != ENOSYS) return MoveResult::failed;
  // A file system without the no-replace rename: check first.
  if (Exists(to)) return MoveResult::destinationExists;
  return ::rename(from.c_str(), to.c_str()) == 0 ? MoveResult::moved : MoveResult::failed;
}

bool RetireSource(const std::string& file, const std::string& dir, const std::string& rootFolder)
{
  std::string rel;
  if (dir.size() > rootFolder.size() && dir.compare(0, rootFolder.size(), rootFolder) == 0)
    rel = dir.substr(rootFolder.size());
  std::string destination = rootFolder + kRetiredSyxFolderName;
  if (!rel.empty()) destination += "/" + rel;
  ZentarilMakeFolders(destination);
  destination = WithSlash(destination);

  // An earlier retired file of the same name is kept: this one takes "name_2.syx" and on.
  const std::string fileName = ZentarilBaseName(file);
  const size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
  MoveResult result = MoveWithoutReplacing(file, destination + fileName);
  for (int n = 2; n < kMaxNameSuffix && result == MoveResult::destinationExists; ++n)
    result = MoveWithoutReplacing(file, destination + Numbered(stem, n) + extension);
  return result == MoveResult::moved;
}

// A source that cannot be retired (the retired folder's name taken by a file, no inode
// left for the folder) is renamed beside itself, out of the scan's reach: a rename in
// its own folder needs no new inode. The name it took, or empty when it stays.
std::string MarkSourceImported(const std::string& file)
{
  std::string marked = file + kImportedSuffix;
  MoveResult result = MoveWithoutReplacing(file, marked);
  for (int n = 2; n < kMaxNameSuffix && result == MoveResult::destinationExists; ++n)
  {
    marked = file + kImportedSuffix + "_" + std::to_string(n);
    result = MoveWithoutReplacing(file, marked);
  }
  return result == MoveResult::moved ? marked : std::string();
}

// After its voices were written: retire the source, or mark it as imported, or take the
// written presets back, so that no opening imports it a second time.
bool SettleSource(const std::string& file, const std::string& dir, const std::string& rootFolder,
                  const MadeOnDiskUndo& undo, std::string& note)
{
  if (RetireSource(file, dir, rootFolder)) return true;
  const std::string marked = MarkSourceImported(file);
  if (!marked.empty())
  {
    note = ZentarilBaseName(file) + " is now " + ZentarilBaseName(marked);
    return true;
  }
  undo();
  return false;
}

// False when the file holds voices that could not all be written. A file without a
// voice to read stays, with the reason in why.
bool ConvertSyxFile(const std::string& file, const std::string& rootFolder, const PresetParamRange* ranges,
                    const DX7PresetWriter& writer, std::string& why, std::string& note)
{
  std::vector<dx7::DX7Voice> voices;
  if (!dx7::ReadDX7SyxFile(file.c_str(), voices, &why) || voices.empty()) return true;
  const std::string dir = WithSlash(ZentarilParentDir(file));
  const std::string name = ZentarilSyxBaseFileName(ZentarilBaseName(file));

  if (voices.size() == 1)
  {
    std::string presetName = name;
    for (int n = 2; Exists(dir + presetName + kPresetFileExt); ++n)
    {
      if (n >= kMaxNameSuffix) return true;
      presetName = Numbered(name, n);
    }
    const std::string path = dir + presetName + kPresetFileExt;
    if (!WriteVoice(voices.front(), ranges, path, presetName, writer)) return false;
    return SettleSource(
      file, dir, rootFolder, [&path] { ::unlink(path.c_str()); }, note);
  }

  // Every top folder the bank fills must be new, not only the first.
  std::string topName = name;
  for (int n = 2; AnyExists(dir, TopFolderNames(topName, voices.size())); ++n)
  {
    if (n >= kMaxNameSuffix) return true;
    topName = Numbered(name, n);
  }
  MadeOnDisk made;
  if (SaveVoicesToTree(voices, topName, dir, ranges, writer, made).empty()) return false;
  return SettleSource(
    file, dir, rootFolder, [&made] { made.Remove(); }, note);
}
} // namespace

std::string ZentarilSyxBaseFileName(const std::string& fileName)
{
  std::string name = fileName;
  if (ZentarilIsSyxFileName(name)) name.resize(name.size() - 4);
  for (char& c : name)
    if (std::strchr("\"*/:<>?\\|", c) != nullptr && c != '\0') c = '_';
  name = Trimmed(name);
  return name.empty() ? "SYX" : name;
}

std::string ZentarilVoiceFileName(const dx7::DX7Voice& voice)
{
  std::string name(voice.name, strnlen(voice.name, sizeof voice.name));
  for (char& c : name)
    if (c == '/' || c == ':' || c == '\\') c = '_';
  name = Trimmed(name);
  return name.empty() ? "Voice" : name;
}

bool WriteDX7PresetFile(const std::string& path, const ZentarilPreset& record, const std::string& name)
{
  return SaveZentarilPresetJson(path.c_str(), record, name.c_str());
}

std::string DX7ImportFailureMessage(const std::vector<std::string>& failedSources,
                                    const std::vector<std::string>& unread, const std::vector<std::string>& marked)
{
  std::string message;
  if (!failedSources.empty())
  {
    std::string names;
    for (const std::string& source : failedSources) names += (names.empty() ? "" : ", ") + ZentarilBaseName(source);
    message = "DX7 import: not every preset of " + names +
              " could be written (is the disk full?). The bank stays where it is and is tried again the next time "
              "the presets are opened.";
  }
  if (!unread.empty())
  {
    message += std::string(message.empty() ? "" : "\n") + "DX7 import: not read, left where they are:";
    for (const std::string& line : unread) message += "\n" + line;
  }
  if (!marked.empty())
  {
    message += std::string(message.empty() ? "" : "\n") + "DX7 import: converted, but could not be moved into " +
               kRetiredSyxFolderName + "; renamed where they are so that they are not converted again:";
    for (const std::string& line : marked) message += "\n" + line;
  }
  return message;
}

std::string SaveDX7VoicesToTree(const std::vector<dx7::DX7Voice>& voices, const char* name, const char* root,
                                const PresetParamRange* ranges, const DX7PresetWriter& writer)
{
  if (voices.empty() || name == nullptr || *name == '\0' || ranges == nullptr) return {};
  const std::string rootFolder = WithSlash(root != nullptr && *root != '\0' ? std::string(root) : ZentarilPresetDir());
  MadeOnDisk made;
  return SaveVoicesToTree(voices, name, rootFolder, ranges, writer, made);
}

std::vector<std::string> AutoConvertSyxInTree(const char* root, const PresetParamRange* ranges,
                                              const DX7PresetWriter& writer, std::vector<std::string>* unread,
                                              std::vector<std::string>* marked)
{
  std::vector<std::string> failed;
  if (root == nullptr || *root == '\0' || ranges == nullptr) return failed;
  std::vector<std::string> files;
  ZentarilScanTreeSyx(root, files);
  if (files.empty()) return failed;
  const std::string rootFolder = WithSlash(root);
  ::mkdir((rootFolder + kRetiredSyxFolderName).c_str(), 0755);
  for (const std::string& file : files)
  {
    std::string why, note;
    if (!ConvertSyxFile(file, rootFolder, ranges, writer, why, note))
      failed.push_back(file);
    else if (!why.empty() && unread)
      unread->push_back(ZentarilBaseName(file) + ": " + why);
    if (!note.empty() && marked) marked->push_back(note);
  }
  return failed;
}
