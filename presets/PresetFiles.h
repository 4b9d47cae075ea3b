#pragma once
#include <string>
#include <vector>

#include "presets/PresetSlots.h"

// Preset files and the live sound: saving through the file dialog, loading into the
// active slot, and showing the current preset in the desktop file manager. Remembers
// the preset last loaded or chosen for saving.
class PresetFiles
{
public:
  explicit PresetFiles(PresetSlots& slots);

  PresetSlots& Slots() { return mSlots; }
  PresetHost& Host() const { return mSlots.Host(); }

  // Loads a preset into the active slot and recalls it. False, with nothing changed,
  // when the file cannot be read.
  bool ApplyPresetFromFile(const char* path, std::string* why = nullptr);
  bool ApplyPresetFromFile(const std::string& path, std::string* why = nullptr)
  {
    return ApplyPresetFromFile(path.c_str(), why);
  }
  // Asks for a file name and saves the live sound there; only while the editor is open.
  // The chosen file becomes the current preset only once it is written.
  FileSaveResult PromptSavePreset();
  // Asks the file manager to show the current preset (or the preset root), else opens
  // its folder. Returns at once; false when no helper process could be started.
  bool RevealPresetLocation();

  const std::string& CurrentPresetPath() const { return mCurrentPresetPath; }
  // The active slot's sound was replaced (a recall, a paste, a restore): the current
  // preset is the file that sound came from, none when it came from no file.
  void FollowActiveSlot();

  // The record the save writes: the live sound with the active tuning table.
  void BuildLiveRecord(ZentarilPreset& record) const;

private:
  PresetSlots& mSlots;
  std::string mCurrentPresetPath;
};

// The path with ".zenp" appended unless it already ends in it (any case).
std::string ZentarilPresetPathWithExtension(const std::string& path);
// A preset's name: its file name without folders and without ".zenp" (any case).
std::string ZentarilPresetName(const std::string& path);

// The two desktop commands of a reveal, as argument vectors: gdbus asking the file
// manager to show item, then, should that fail, xdg-open on folder.
std::vector<std::string> ZentarilRevealShowItemsArgs(const std::string& item);
std::vector<std::string> ZentarilRevealOpenFolderArgs(const std::string& folder);
