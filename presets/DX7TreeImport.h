#pragma once
#include <functional>
#include <string>
#include <vector>

#include "presets/DX7Voice.h"
#include "presets/PresetParamRange.h"
#include "presets/ZentarilPreset.h"

// The file name made from a ".syx" file's name: extension removed, characters that
// cannot stand in a file name replaced by '_', blanks trimmed; "SYX" when empty.
std::string ZentarilSyxBaseFileName(const std::string& fileName);
// The file name made from a voice name: '/', ':' and '\' replaced by '_', blanks
// trimmed; "Voice" when empty.
std::string ZentarilVoiceFileName(const dx7::DX7Voice& voice);

// Writes one converted voice as a preset file; true when the whole file was written.
using DX7PresetWriter =
  std::function<bool(const std::string& path, const ZentarilPreset& record, const std::string& name)>;
// The writer the import uses unless told otherwise: SaveZentarilPresetJson.
bool WriteDX7PresetFile(const std::string& path, const ZentarilPreset& record, const std::string& name);

// Converts every ".syx" file below root (outside "RetiredOriginalSYX" folders) into
// preset files: one voice beside the file, several as a new top folder of numbered
// folders of eight. A source moves into "RetiredOriginalSYX" below root, mirroring its
// place, only when every one of its voices was written; otherwise the files written for
// it are removed and it stays, to be converted at the next opening. A converted source
// that cannot be moved there is renamed beside itself with ".imported" added, and when
// even that fails its files are removed as for a failed write: no source is converted
// twice. Nothing already on disk is replaced: preset files, bank folders and retired
// files all take fresh names.
// ranges: 413 parameter ranges; null or an empty root does nothing. Returns the paths of
// the sources whose voices could not all be written (or kept). unread, when given,
// receives one line per ".syx" file that holds no voice it could read: "name: reason";
// marked, one line per source renamed beside itself: "old name is now new name".
std::vector<std::string> AutoConvertSyxInTree(const char* root, const PresetParamRange* ranges,
                                              const DX7PresetWriter& writer = WriteDX7PresetFile,
                                              std::vector<std::string>* unread = nullptr,
                                              std::vector<std::string>* marked = nullptr);

// The message that tells the user which banks stayed unconverted and why, and which
// were renamed where they are; empty when none was.
std::string DX7ImportFailureMessage(const std::vector<std::string>& failedSources,
                                    const std::vector<std::string>& unread = {},
                                    const std::vector<std::string>& marked = {});

// Writes voices as preset files below root ("" or null: the preset root) in top
// folders named after name, 64 voices per top folder and eight per numbered folder.
// The path of the first file written; empty when nothing was written. When any voice
// cannot be written, every file and folder this call made is removed again and the
// result is empty.
std::string SaveDX7VoicesToTree(const std::vector<dx7::DX7Voice>& voices, const char* name, const char* root,
                                const PresetParamRange* ranges, const DX7PresetWriter& writer = WriteDX7PresetFile);
