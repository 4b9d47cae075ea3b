#pragma once
#include <string>
#include <vector>

// Folder walks of the preset tree. Entries are classified by their status (links
// followed) and never opened, so a FIFO or device named like a preset cannot block;
// folders that cannot be opened contribute nothing; a folder reached again through a
// link is not walked twice, so a link cycle ends. Lists hold full paths sorted by a
// case-insensitive comparison.

// Sorts full paths ascending by a case-insensitive byte comparison.
void ZentarilSortPaths(std::vector<std::string>& paths);

// The folders directly inside dir, "RetiredOriginalSYX" (any case) left out.
void ZentarilScanSubfolders(const char* dir, std::vector<std::string>& out);
// The browser's folders of a top folder: every folder below top, at any depth, that
// holds a preset file or no folder at all (so a folder that only groups others, such
// as a converted bank's, is left out, and its numbered folders are listed instead).
void ZentarilScanBrowseFolders(const char* top, std::vector<std::string>& out);
// The preset files directly inside dir.
void ZentarilScanFolderPresets(const char* dir, std::vector<std::string>& out);
// Every preset file at depth 2 or deeper below root.
void ScanPresetFolder(const char* root, std::vector<std::string>& out);
// The first of ScanPresetFolder(root); empty when there is none.
std::string ZentarilFirstPresetInTree(const char* root);
// Every ".syx" file below root, outside "RetiredOriginalSYX" folders.
void ZentarilScanTreeSyx(const char* root, std::vector<std::string>& out);
