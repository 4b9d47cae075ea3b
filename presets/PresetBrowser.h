#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "presets/PresetFiles.h"

enum class EBrowseLevel
{
  topFolder = 0,
  folder = 1,
  preset = 2
};

struct PresetBrowseState
{
  std::vector<std::string> topFolders;
  std::vector<std::string> folders;
  std::vector<std::string> presets;
  int32_t topIndex = -1;
  int32_t folderIndex = -1;
  int32_t presetIndex = -1;
  bool browsing = false;
};

// The preset tree in three levels: top folders below the root, their folders, and the
// presets of the chosen folder. Choosing and stepping load presets through the files'
// ApplyPresetFromFile. Every call runs under the task lock.
class PresetBrowser
{
public:
  static constexpr int kQuickButtons = 8;

  explicit PresetBrowser(PresetFiles& files);

  // The "Load" button while the browser is closed: converts DX7 banks in the tree, then
  // opens at the current preset or the tree's first one.
  void RevealLoadControls();
  void EnterPresetBrowse(const char* presetPath);
  // The editor's first opening without a restored state: loads the tree's first preset
  // and, when that works, opens the browser at it. False when nothing was loaded.
  bool LoadFirstPresetInTree();
  void ExitPresetBrowse();
  void SelectTopFolder(int n);
  void SelectFolder(int n);
  void SelectPreset(int n);
  void StepPreset(int delta);
  void RefreshPresetBrowseUI();
  // The sound was replaced from elsewhere (a slot recall, a paste, a restore): an open
  // browser moves to the current preset, or names none when the sound has no file.
  void FollowCurrentPreset();

  std::string TopFolderNameAt(int n) const;
  std::string FolderNameAt(int n) const;
  std::string PresetNameAt(int n) const;
  // Entries of a level, for the menus.
  int CountAt(EBrowseLevel level) const;

  const PresetBrowseState& State() const { return mPresetBrowse; }
  // What the last conversion of DX7 banks left undone, for the user; empty when nothing.
  const std::string& ImportMessage() const { return mImportMessage; }
  bool IsBrowsing() const { return mPresetBrowse.browsing; }

private:
  void RebuildFolderLevel();
  void RebuildPresetLevel();
  void LoadPresetAtIndex(int n);

  PresetFiles& mFiles;
  PresetBrowseState mPresetBrowse;
  std::string mImportMessage;
};

// Every run of '/' and '\' becomes one '/', then trailing '/' are removed.
std::string ZentarilNormalisePresetPath(const std::string& path);
