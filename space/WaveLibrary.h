#pragma once

#include "space/SpaceTableKey.h"

#include <cstdint>
#include <string>
#include <vector>

// One row of the wave library: one table identity, with the average and the tune
// file of that identity merged, and the header statistics the wave sheet shows.
struct WaveLibraryEntry
{
  SpaceTableKey key; // identity key: tune and curve 0
  std::string avgPath;
  std::string tunePath;
  bool hasAvg = false;
  bool hasTune = false;
  double periodDays = 0.0;
  std::string name;
  double maxDev = 0.0;
  double avgDev = 0.0;
  int32_t frames = 0;
  double vel = 0.0;
  double elli = 0.0;
};

// The key with tune and curve cleared: average and tune files, and every curve,
// of one sky configuration share it.
SpaceTableKey WaveLibraryIdentityKey(const SpaceTableKey& key);
bool WaveLibraryKeysEqual(const SpaceTableKey& a, const SpaceTableKey& b);

// "Carrier - Modulator" with an Earth date; a table against the fixed point is
// named by its carrier alone.
std::string WaveLibraryDisplayName(const SpaceTableKey& key);
// The row's name, optionally followed by " · " and its period in days or years.
std::string WaveLibraryEntryLabel(const WaveLibraryEntry& entry, bool nameOnly);

// Catalogue indices of the rows of this mode and modulator law, in catalogue order.
void FilterWaveLibrary(const std::vector<WaveLibraryEntry>& rows, int mode, int law, std::vector<int>& out);
// The distinct laws 0..16 among the rows of this mode, ascending.
void WaveLibraryModulatorsForMode(const std::vector<WaveLibraryEntry>& rows, int mode, std::vector<int>& out);

// The row every out-of-range catalogue index reads: zero key, empty strings, zero numbers.
const WaveLibraryEntry& WaveLibraryEmptyEntry();
