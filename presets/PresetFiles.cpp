/*
 * Moves sounds between preset files and the slots. Loading reads the file into a scratch record,
 * sanitizes it, stores it in the active slot and recalls that slot; saving captures the live sound
 * and writes it where the user chose. Both finish with the current path and the active slot's
 * source naming the same file, and FollowActiveSlot later takes the path back from that source.
 */
#include "presets/PresetFiles.h"

#include "framework/plug/FileManagerReveal.h"

#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/ProgramLauncher.h"

PresetFiles::PresetFiles(PresetSlots& slots) : mSlots(slots) {}

namespace
{
void SanitizeWithParamDefaults(const PresetHost& host, ZentarilPreset& record)
{
  const PresetParamRange* ranges = host.ParamRanges();
  if (ranges == nullptr)
  {
    ZentarilSanitizePreset(record);
    return;
  }
  double defaults[kPresetNumParams];
  for (int i = 0; i < kPresetNumParams; ++i) defaults[i] = ranges[i].defaultValue;
  ZentarilSanitizePreset(record, defaults);
}
} // namespace

std::string ZentarilPresetPathWithExtension(const std::string& path)
{
  return ZentarilEndsWithNoCase(path, kPresetFileExt) ? path : path + kPresetFileExt;
}

std::string ZentarilPresetName(const std::string& path)
{
  std::string name = ZentarilBaseName(path);
  // "Pad.zenp" becomes "Pad". The extension check has to come first, because the subtraction would
  // wrap on a shorter name.
  if (ZentarilIsPresetFileName(name)) name.resize(name.size() - std::char_traits<char>::length(kPresetFileExt));
  return name;
}

void PresetFiles::BuildLiveRecord(ZentarilPreset& record) const
{
  // Starting from a fresh record keeps anything the caller left in it out of the file. The setup
  // parameters and tuning are read from the host last, so its values win over the captured ones.
  record = ZentarilPreset();
  mSlots.CaptureLiveState(record);
  PresetHost& host = mSlots.Host();
  for (int i = kPresetSetupFirst; i <= kPresetSetupLast; ++i) record.params[i] = host.ParamValue(i);
  host.CopyActiveTuning(record.tuningTable);
}

bool PresetFiles::ApplyPresetFromFile(const char* path, std::string* why)
{
  if (path == nullptr || *path == '\0') return false;
  PresetHost& host = Host();
  ZentarilPreset scratch;
  // The reader leaves the setup parameters alone and keeps the old value of any parameter a short
  // list lacks, so the scratch record starts from the live values instead of the record's
  // defaults.
  for (int i = 0; i < kPresetNumParams; ++i) scratch.params[i] = host.ParamValue(i);
  if (!LoadZentarilPresetJson(path, scratch, why)) return false;
  SanitizeWithParamDefaults(host, scratch);
  const int active = mSlots.ActiveSlot();
  // The slot must hold the new sound before it is recalled. Its source is set before the recall
  // too, so FollowActiveSlot finds this path if it runs during it.
  mSlots.StoreSlot(active, scratch);
  mSlots.SetSlotSource(active, path);
  mSlots.RecallSlot(active);
  mCurrentPresetPath = path;
  return true;
}

void PresetFiles::FollowActiveSlot() { mCurrentPresetPath = mSlots.SlotSource(mSlots.ActiveSlot()); }

FileSaveResult PresetFiles::PromptSavePreset()
{
  PresetHost& host = Host();
  if (!host.EditorOpen()) return FileSaveResult::notAsked;
  EnsureZentarilPresetDir();
  std::string folder = ZentarilPresetDir();
  std::string fileName;
  if (!mCurrentPresetPath.empty())
  {
    folder = ZentarilParentDir(mCurrentPresetPath);
    fileName = ZentarilBaseName(mCurrentPresetPath);
  }
  else if (ZentarilIsFolder(folder))
  {
    // The browser lists presets two folders down: a first save offered in the root
    // itself would write a preset that "Load" never shows.
    const std::string saved = folder + kFirstSaveFolder;
    ZentarilMakeFolders(saved);
    // Creating the folder can fail; the dialog then still opens, in the preset root.
    if (ZentarilIsFolder(saved)) folder = saved;
  }
  if (!host.PromptForFile(fileName, folder, PresetFileAction::save, kPresetDialogFilter))
    return FileSaveResult::notAsked;
  if (fileName.empty()) return FileSaveResult::cancelled;
  const std::string path = ZentarilPresetPathWithExtension(fileName);
  ZentarilPreset record;
  BuildLiveRecord(record);
  // The file carries the name the browser lists it by.
  if (!SaveZentarilPresetJson(path.c_str(), record, ZentarilPresetName(path).c_str()))
    return FileSaveResult::writeFailed;
  mCurrentPresetPath = path;
  mSlots.SetSlotSource(mSlots.ActiveSlot(), path);
  return FileSaveResult::saved;
}

std::vector<std::string> ZentarilRevealShowItemsArgs(const std::string& item) { return FileManagerShowItemsArgs(item); }

std::vector<std::string> ZentarilRevealOpenFolderArgs(const std::string& folder) { return {"xdg-open", folder}; }

bool PresetFiles::RevealPresetLocation()
{
  EnsureZentarilPresetDir();
  std::string item = ZentarilPresetDir();
  std::string folder = item;
  // Without a current preset, item and folder both stay the preset root.
  if (!mCurrentPresetPath.empty())
  {
    item = mCurrentPresetPath;
    folder = ZentarilParentDir(mCurrentPresetPath);
  }
  return ZentarilRunFirstSucceedingInBackground(
    {ZentarilRevealShowItemsArgs(item), ZentarilRevealOpenFolderArgs(folder)});
}
