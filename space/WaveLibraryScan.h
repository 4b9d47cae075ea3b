#pragma once

#include "space/WaveLibrary.h"

#include <string>
#include <vector>

// Fills `out` with every table of the wave bank under $HOME, merged by identity
// and sorted by period, then name. Empty when HOME is unset or empty.
void ScanWaveLibrary(std::vector<WaveLibraryEntry>& out);

// The same walk from an explicit root folder.
void ScanWaveLibraryAt(const std::string& root, std::vector<WaveLibraryEntry>& out);

// Whether a file name (the text after the last '/') marks a tune file: the flat
// names "[CE][TA]_..." by their second letter, any other name only as "tune.spc".
bool WaveLibraryIsTuneFileName(const std::string& fileName);
