#pragma once
#include <string>

constexpr const char* kPresetFileExt = ".zenp";
constexpr const char* kPresetDialogFilter = "zenp";
constexpr const char* kRetiredSyxFolderName = "RetiredOriginalSYX";
// Where the first save of an instance with no current preset is offered, below the root.
constexpr const char* kFirstSaveFolder = "User/Saved";

// The user's home folder without trailing slashes: HOME, else the password entry of
// the current user; empty when neither gives one.
std::string ZentarilHomeDir();
// HOME is set but not an absolute path, so it is not used.
bool ZentarilHomeVariableIgnored();

// "<home>/Library/Audio/Presets/Tavrolmede/Zentaril/", always ending in '/'.
std::string ZentarilPresetDir();
inline std::string ZentarilPresetRoot() { return ZentarilPresetDir(); }
// Creates the preset root and every missing folder above it (mode 0755); failures are
// ignored. Without a home folder nothing is created.
void EnsureZentarilPresetDir();

// "<home>/Music/Audio Music Apps/Tuning Tables/".
std::string ZentarilTuningTablesDir();
// Creates "<home>/Music/Audio Music Apps" and the Tuning Tables folder when missing;
// "<home>/Music" itself is not created.
void EnsureZentarilTuningTablesDir();

// The part of path before its last slash; empty when null or without a slash.
std::string ZentarilParentDir(const char* path);
inline std::string ZentarilParentDir(const std::string& path) { return ZentarilParentDir(path.c_str()); }
// The last component after removing trailing slashes and backslashes; empty when null.
std::string ZentarilBaseName(const char* path);
inline std::string ZentarilBaseName(const std::string& path) { return ZentarilBaseName(path.c_str()); }

// Creates every missing folder along path (mode 0755): at each '/' or '\', the text
// before it when not empty, then path itself. Failures are ignored.
void ZentarilMakeFolders(const std::string& path);
// Whether path names an existing folder.
bool ZentarilIsFolder(const std::string& path);

// Whether name ends in suffix, compared without regard to case.
bool ZentarilEndsWithNoCase(const std::string& name, const char* suffix);
// A name longer than ".zenp" that ends in it, any case.
bool ZentarilIsPresetFileName(const std::string& name);
// A name longer than ".syx" that ends in it, any case.
bool ZentarilIsSyxFileName(const std::string& name);
bool ZentarilIsRetiredFolderName(const std::string& name);
