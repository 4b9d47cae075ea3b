#pragma once
#include <string>
#include <vector>

#include "presets/DX7Voice.h"
#include "presets/PresetParamRange.h"

// The file name made from a ".syx" file's name: extension removed, characters that
// cannot stand in a file name replaced by '_', blanks trimmed; "SYX" when empty.
std::string ZentarilSyxBaseFileName(const std::string& fileName);
// The file name made from a voice name: '/', ':' and '\' replaced by '_', blanks
// trimmed; "Voice" when empty.
std::string ZentarilVoiceFileName(const dx7::DX7Voice& voice);

// Converts every ".syx" file below root (outside "RetiredOriginalSYX" folders) into
// preset files: one voice beside the file, several as a new top folder of numbered
// folders of eight. Each converted source moves into "RetiredOriginalSYX" below root,
// mirroring its place. Nothing already on disk is replaced: preset files, bank folders
// and retired files all take fresh names. ranges: 413 parameter ranges; null or an
// empty root does nothing.
void AutoConvertSyxInTree(const char* root, const PresetParamRange* ranges);

// Writes voices as preset files below root ("" or null: the preset root) in top
// folders named after name, 64 voices per top folder and eight per numbered folder.
// The path of the first file written; empty when nothing was written.
std::string SaveDX7VoicesToTree(const std::vector<dx7::DX7Voice>& voices, const char* name, const char* root,
                                const PresetParamRange* ranges);
