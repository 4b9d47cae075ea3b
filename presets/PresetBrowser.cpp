/*
 * Walks the preset tree as three path lists with an index into each, and loads the preset that a
 * choice or a step lands on. EnterPresetBrowse fills the lists around a given path without loading
 * anything. Choosing a folder rebuilds the levels below it and loads the first preset found there,
 * while stepping moves through the presets and on into neighbouring folders. RefreshPresetBrowseUI
 * then hands the resulting state to the host's controls.
 */
#include "presets/PresetBrowser.h"

#include "presets/DX7TreeImport.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Case is ignored, so a stored path that differs from the scanned one only in case still matches.
bool SamePath(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// A path that is not listed gives the first entry, so -1 comes back only for an empty list.
int32_t PositionIn(const std::vector<std::string>& list, const std::string& path)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (SamePath(list[i], path)) return static_cast<int32_t>(i);
  return list.empty() ? -1 : 0;
}

bool InList(const std::vector<std::string>& list, int n) { return n >= 0 && static_cast<size_t>(n) < list.size(); }

// The remainder of a negative number is negative in C++, hence the second addition: -1 with a
// count of 5 gives 4. The count must not be 0.
int Wrap(long long n, long long count) { return static_cast<int>(((n % count) + count) % count); }
} // namespace

std::string ZentarilNormalisePresetPath(const std::string& path)
{
  // A path made of slashes alone comes out empty, which EnterPresetBrowse checks for after
  // normalising.
  std::string out;
  out.reserve(path.size());
  for (const char c : path)
  {
    const bool separator = c == '/' || c == '\\';
    if (!separator)
      out += c;
    else if (out.empty() || out.back() != '/')
      out += '/';
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

PresetBrowser::PresetBrowser(PresetFiles& files) : mFiles(files) {}

// The conversion runs before the search for a first preset, so a tree that held only DX7 banks
// already has presets to open at.
void PresetBrowser::RevealLoadControls()
{
  EnsureZentarilPresetDir();
  const std::string root = ZentarilPresetDir();
  std::vector<std::string> unread, marked;
  const std::vector<std::string> failed =
    AutoConvertSyxInTree(root.c_str(), mFiles.Host().ParamRanges(), WriteDX7PresetFile, &unread, &marked);
  mImportMessage = DX7ImportFailureMessage(failed, unread, marked);
  // The host is called on each reveal, with an empty message when the import left nothing to
  // report.
  mFiles.Host().ShowImportAlert(mImportMessage);
  std::string path = mFiles.CurrentPresetPath();
  if (path.empty()) path = ZentarilFirstPresetInTree(ZentarilPresetDir().c_str());
  if (!path.empty()) EnterPresetBrowse(path.c_str());
}

bool PresetBrowser::LoadFirstPresetInTree()
{
  const std::string path = ZentarilFirstPresetInTree(ZentarilPresetDir().c_str());
  if (!mFiles.ApplyPresetFromFile(path)) return false;
  EnterPresetBrowse(path.c_str());
  return true;
}

// Climbs from the preset's folder to the ancestor directly below the root, then scans each level
// and looks up its index. With root "/p" and preset "/p/Bank/3/x", top becomes "/p/Bank" and
// parent "/p/Bank/3".
void PresetBrowser::EnterPresetBrowse(const char* presetPath)
{
  if (presetPath == nullptr || *presetPath == '\0') return;
  const std::string path = ZentarilNormalisePresetPath(presetPath);
  if (path.empty()) return;
  // The root is normalised like the path, so a HOME with doubled slashes still matches.
  const std::string root = ZentarilNormalisePresetPath(ZentarilPresetDir());
  const std::string parent = ZentarilParentDir(path);
  // A preset lying directly in the root belongs to no top folder, so there is no level to show and
  // the browser closes.
  if (parent.empty() || SamePath(parent, root))
  {
    ExitPresetBrowse();
    return;
  }
  std::string top = parent;
  for (;;)
  {
    const std::string up = ZentarilParentDir(top);
    // The climb ran out of parents without meeting the root: the preset lies outside the tree.
    if (up.empty())
    {
      ExitPresetBrowse();
      return;
    }
    if (SamePath(up, root)) break;
    top = up;
  }

  PresetBrowseState& state = mPresetBrowse;
  ZentarilScanSubfolders(root.c_str(), state.topFolders);
  state.topIndex = PositionIn(state.topFolders, top);
  ZentarilScanBrowseFolders(top.c_str(), state.folders);
  state.folderIndex = PositionIn(state.folders, parent);
  ZentarilScanFolderPresets(parent.c_str(), state.presets);
  state.presetIndex = PositionIn(state.presets, path);
  if (state.presets.empty())
  {
    ExitPresetBrowse();
    return;
  }
  state.browsing = true;
  RefreshPresetBrowseUI();
}

void PresetBrowser::FollowCurrentPreset()
{
  PresetBrowseState& state = mPresetBrowse;
  // A closed browser stays closed; following never opens it.
  if (!state.browsing) return;
  const std::string& current = mFiles.CurrentPresetPath();
  const bool named = InList(state.presets, state.presetIndex);
  // Already at the current preset, so the folders need no new scan.
  if (named && SamePath(state.presets[static_cast<size_t>(state.presetIndex)], current)) return;
  if (!current.empty())
  {
    // This also closes the browser when the current preset lies outside the tree or directly in
    // its root.
    EnterPresetBrowse(current.c_str());
    return;
  }
  if (!named) return;
  // The lists stay as they are. With the index at -1, a step of +1 has target 0 and so loads the
  // first preset of the folder.
  state.presetIndex = -1;
  RefreshPresetBrowseUI();
}

void PresetBrowser::ExitPresetBrowse()
{
  mPresetBrowse = PresetBrowseState();
  RefreshPresetBrowseUI();
}

// Opens the first folder of the chosen top folder and lets RebuildPresetLevel do the rest. The old
// folders and index are dropped first, so a top folder without folders leaves both lower levels
// empty.
void PresetBrowser::RebuildFolderLevel()
{
  PresetBrowseState& state = mPresetBrowse;
  state.folders.clear();
  state.folderIndex = -1;
  if (InList(state.topFolders, state.topIndex))
  {
    ZentarilScanBrowseFolders(state.topFolders[static_cast<size_t>(state.topIndex)].c_str(), state.folders);
    if (!state.folders.empty()) state.folderIndex = 0;
  }
  RebuildPresetLevel();
}

void PresetBrowser::RebuildPresetLevel()
{
  PresetBrowseState& state = mPresetBrowse;
  state.presets.clear();
  // Stays -1 when the folder is empty or its first preset fails to load.
  state.presetIndex = -1;
  if (InList(state.folders, state.folderIndex))
    ZentarilScanFolderPresets(state.folders[static_cast<size_t>(state.folderIndex)].c_str(), state.presets);
  if (!state.presets.empty()) LoadPresetAtIndex(0);
}

void PresetBrowser::LoadPresetAtIndex(int n)
{
  PresetBrowseState& state = mPresetBrowse;
  if (state.presets.empty()) return;
  const int i = Wrap(n, static_cast<long long>(state.presets.size()));
  // A copy: the load may not keep a reference into the list it could change.
  const std::string path = state.presets[static_cast<size_t>(i)];
  std::string why;
  // The index moves only after a successful load; a failed one leaves it alone and shows the
  // reason.
  if (mFiles.ApplyPresetFromFile(path, &why))
    state.presetIndex = i;
  else
    mFiles.Host().ShowNotice("Preset not loaded", ZentarilBaseName(path) + ": " + why);
}

void PresetBrowser::SelectTopFolder(int n)
{
  if (!InList(mPresetBrowse.topFolders, n)) return;
  mPresetBrowse.topIndex = n;
  RebuildFolderLevel();
  RefreshPresetBrowseUI();
}

void PresetBrowser::SelectFolder(int n)
{
  if (!InList(mPresetBrowse.folders, n)) return;
  mPresetBrowse.folderIndex = n;
  RebuildPresetLevel();
  RefreshPresetBrowseUI();
}

void PresetBrowser::SelectPreset(int n)
{
  if (!InList(mPresetBrowse.presets, n)) return;
  LoadPresetAtIndex(n);
  RefreshPresetBrowseUI();
}

// Tries three things in order: a target inside the current list, the next folder in the step's
// direction that holds presets, and last a wrap within the current list.
void PresetBrowser::StepPreset(int delta)
{
  PresetBrowseState& state = mPresetBrowse;
  if (delta == 0) return;
  // Widened before the addition so that a large delta cannot overflow an int.
  const long long target = static_cast<long long>(state.presetIndex) + delta;
  if (!state.presets.empty() && target >= 0 && target < static_cast<long long>(state.presets.size()))
  {
    LoadPresetAtIndex(static_cast<int>(target));
    RefreshPresetBrowseUI();
    return;
  }
  if (!state.folders.empty() && state.folderIndex >= 0)
  {
    const long long count = static_cast<long long>(state.folders.size());
    long long c = state.folderIndex;
    std::vector<std::string> list;
    // After count tries c is back at the starting folder, so a lone folder is scanned again and
    // stepping past its last preset returns to its first.
    for (long long tries = 0; tries < count; ++tries)
    {
      c = Wrap(c + delta, count);
      ZentarilScanFolderPresets(state.folders[static_cast<size_t>(c)].c_str(), list);
      // Empty folders are passed over without touching the state.
      if (list.empty()) continue;
      state.folderIndex = static_cast<int32_t>(c);
      state.presets = std::move(list);
      // Going forward enters a folder at its first preset, going back at its last.
      LoadPresetAtIndex(delta > 0 ? 0 : static_cast<int>(state.presets.size()) - 1);
      RefreshPresetBrowseUI();
      return;
    }
  }
  // Reached when no folder is selected or each scan came back empty. With ten presets, target 10
  // wraps to 0 and target -1 to 9.
  if (!state.presets.empty())
  {
    LoadPresetAtIndex(Wrap(target, static_cast<long long>(state.presets.size())));
    RefreshPresetBrowseUI();
  }
}

void PresetBrowser::RefreshPresetBrowseUI()
{
  PresetHost& host = mFiles.Host();
  // With the editor closed there are no controls to update.
  if (!host.EditorOpen()) return;
  PresetBrowseControlsState controls;
  controls.browsing = mPresetBrowse.browsing;
  controls.shown = host.CurrentPageName() == "M" && mPresetBrowse.browsing;
  if (controls.shown)
  {
    // Folders and presets beyond the first kQuickButtons get no button; the lists themselves are
    // not shortened.
    controls.folderButtons = static_cast<int>(std::min<size_t>(mPresetBrowse.folders.size(), kQuickButtons));
    controls.presetButtons = static_cast<int>(std::min<size_t>(mPresetBrowse.presets.size(), kQuickButtons));
  }
  host.ApplyPresetBrowseControls(controls);
}

std::string PresetBrowser::TopFolderNameAt(int n) const
{
  return InList(mPresetBrowse.topFolders, n) ? ZentarilBaseName(mPresetBrowse.topFolders[static_cast<size_t>(n)])
                                             : std::string();
}

std::string PresetBrowser::FolderNameAt(int n) const
{
  if (!InList(mPresetBrowse.folders, n)) return {};
  // Deeper folders are named by their path below the top folder ("bass/1").
  const std::string& folder = mPresetBrowse.folders[static_cast<size_t>(n)];
  if (InList(mPresetBrowse.topFolders, mPresetBrowse.topIndex))
  {
    // The added slash keeps "Bank1" from counting as a folder below "Bank". The top folder itself
    // is shorter than this prefix and falls through to its base name.
    const std::string top = mPresetBrowse.topFolders[static_cast<size_t>(mPresetBrowse.topIndex)] + "/";
    if (folder.size() > top.size() && ::strncasecmp(folder.c_str(), top.c_str(), top.size()) == 0)
      return folder.substr(top.size());
  }
  return ZentarilBaseName(folder);
}

std::string PresetBrowser::PresetNameAt(int n) const
{
  if (!InList(mPresetBrowse.presets, n)) return {};
  const std::string& path = mPresetBrowse.presets[static_cast<size_t>(n)];
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The preset extension is taken to be five characters long.
  if (ZentarilIsPresetFileName(name)) name.resize(name.size() - 5);
  return name;
}

int PresetBrowser::CountAt(EBrowseLevel level) const
{
  switch (level)
  {
    case EBrowseLevel::topFolder: return static_cast<int>(mPresetBrowse.topFolders.size());
    case EBrowseLevel::folder: return static_cast<int>(mPresetBrowse.folders.size());
    case EBrowseLevel::preset: return static_cast<int>(mPresetBrowse.presets.size());
  }
  // Only a value outside the enumeration gets here.
  return 0;
}
