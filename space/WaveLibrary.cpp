/*
 * Names, compares and filters catalogue rows. A key's identity leaves out tune and curve, and
 * WaveLibraryKeysEqual rests on it. The filters return row numbers or law numbers, not copies of
 * rows, so the results hold only for the catalogue they were made from.
 */
#include "space/WaveLibrary.h"

#include "space/SpaceNames.h"

#include <cstdio>

namespace
{

// Extra bodies 17..22 are the minor bodies the planet list names (Ceres to Pholus).
std::string ExtraBodyName(int32_t number)
{
  if (number >= 17 && number <= 22) return kSpacePlanetNames[number];
  return "SE" + std::to_string(number);
}

} // namespace

SpaceTableKey WaveLibraryIdentityKey(const SpaceTableKey& key)
{
  SpaceTableKey identity = key;
  // The average and the tune of one wave count as the same wave.
  identity.tune = 0;
  identity.curve = 0;
  return identity;
}

bool WaveLibraryKeysEqual(const SpaceTableKey& a, const SpaceTableKey& b)
{
  return WaveLibraryIdentityKey(a) == WaveLibraryIdentityKey(b);
}

std::string WaveLibraryDisplayName(const SpaceTableKey& key)
{
  std::string name;
  if (key.planetExtra > 0)
    name = ExtraBodyName(key.planetExtra);
  else
    name = key.planet < kSpacePlanetCount ? kSpacePlanetNames[key.planet] : "Body";

  // The first that applies names the modulator: extra body, body, law. Law 0 adds nothing.
  if (key.modExtra > 0)
    name += " - " + ExtraBodyName(key.modExtra);
  else if (key.modBody < kSpacePlanetCount)
    name += std::string(" - ") + kSpacePlanetNames[key.modBody];
  else if (key.mod >= 1 && key.mod < kSpaceModulatorCount)
    name += std::string(" - ") + kSpaceModulatorNames[key.mod];

  // An Earth key with its date all zero gets no date.
  if (key.mode == 1 && (key.year != 0 || key.month != 0 || key.day != 0))
  {
    char date[32];
    std::snprintf(date, sizeof date, " %d-%02d-%02d", int(key.year), int(key.month), int(key.day));
    name += date;
  }
  return name;
}

std::string WaveLibraryEntryLabel(const WaveLibraryEntry& entry, bool nameOnly)
{
  std::string base = entry.name;
  if (base.empty()) base = WaveLibraryDisplayName(entry.key);
  if (base.empty()) base = entry.key.planet < kSpacePlanetCount ? kSpacePlanetNames[entry.key.planet] : "Wave";
  if (nameOnly) return base;

  const double days = entry.periodDays;
  char period[64];
  if (days < 0.0)
    std::snprintf(period, sizeof period, "?");
  else if (days < 10.0)
    std::snprintf(period, sizeof period, "%.3f d", days);
  else if (days < 400.0)
    std::snprintf(period, sizeof period, "%.1f d", days);
  else
  {
    // Below 10 years two decimals are kept: 730.5 days gives 2.00 yr, 3652.5 days gives 10 yr.
    const double years = days / 365.25;
    std::snprintf(period, sizeof period, years < 10.0 ? "%.2f yr" : "%.0f yr", years);
  }
  return base + " \u00B7 " + period;
}

void FilterWaveLibrary(const std::vector<WaveLibraryEntry>& rows, int mode, int law, std::vector<int>& out)
{
  out.clear();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].key.mode == mode && rows[i].key.mod == law) out.push_back(int(i));
}

void WaveLibraryModulatorsForMode(const std::vector<WaveLibraryEntry>& rows, int mode, std::vector<int>& out)
{
  out.clear();
  // Marking the laws first lists each one once, in rising order, whatever the order of the rows.
  bool present[kSpaceModulatorCount] = {};
  for (const WaveLibraryEntry& row : rows)
    if (row.key.mode == mode && row.key.mod < kSpaceModulatorCount) present[row.key.mod] = true;
  for (int law = 0; law < kSpaceModulatorCount; ++law)
    if (present[law]) out.push_back(law);
}

const WaveLibraryEntry& WaveLibraryEmptyEntry()
{
  // A default key would name a real wave, Cosmic Venus, so planet and modBody are set to 0 to tell
  // the empty entry from it.
  static const WaveLibraryEntry empty = [] {
    WaveLibraryEntry e;
    e.key.planet = 0;
    e.key.modBody = 0;
    return e;
  }();
  return empty;
}
