#pragma once
#include <string>
#include <string_view>

#include "presets/ZentarilPreset.h"

constexpr int kPresetFileVersion = 10;
constexpr int kPresetOldestVersion = 4;

// The preset file text of a record (28 lines, version 10). Setup parameters are written
// as 0 and stack counts limited to 8; a non-finite number is written as the default
// record's value so that a saved file always loads again.
std::string ZentarilPresetJsonText(const ZentarilPreset& record, const char* name);

// Writes the text to path, replacing an existing file only once the new one is complete.
// False when anything fails; the old file is then untouched.
bool SaveZentarilPresetJson(const char* path, const ZentarilPreset& record, const char* name);

// Overwrites the fields a preset text carries (versions 4 to 10). On false the record may
// be partly overwritten: read into a scratch record. Parameters 402..411 never change.
bool ZentarilParsePresetJson(std::string_view text, ZentarilPreset& record, std::string* why = nullptr);
bool LoadZentarilPresetJson(const char* path, ZentarilPreset& record, std::string* why = nullptr);
