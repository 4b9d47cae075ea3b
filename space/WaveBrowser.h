#pragma once

#include "space/OscSpaceHost.h"
#include "space/OscSpaceTables.h"
#include "space/SpaceRegistry.h"
#include "space/WaveLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

// Browse state of one oscillator: top category (0 Cosmic, 1 Earth), the laws
// present in it, and the catalogue indices of the chosen law's waves.
struct WaveBrowseState
{
  bool browsing = false;
  bool loadTune = false;
  int32_t top = 0;
  int32_t modIndex = -1;
  int32_t waveIndex = -1;
  std::vector<int32_t> mods;
  std::vector<int32_t> waves;
};

// The wave library catalogue of one instance and the six oscillators' wave
// browsers over it. Every call runs under the task lock; the catalogue needs no
// lock of its own. Editor refreshes go through the host and do nothing while no
// editor is open. An oscillator index outside 0..5 does nothing, and a query
// gives its neutral value.
class WaveBrowser
{
public:
  static constexpr int kNumOscs = OscSpaceTables::kNumOscs;
  static constexpr int kQuickButtons = 16;

  WaveBrowser(OscSpaceTables& tables, WaveBrowseHost& host, SpaceRegistry& registry = SpaceRegistry::Instance());

  // Catalogue.
  void RefreshWaveCatalog();
  int WaveCatalogCount() const { return int(mWaveCatalog.size()); }
  const WaveLibraryEntry& WaveCatalogEntry(int index) const;
  const std::vector<WaveLibraryEntry>& WaveCatalog() const { return mWaveCatalog; }

  // Queries.
  bool IsBrowsingWaves(int osc) const;
  bool WaveLoadTune(int osc) const;
  int CurrentWaveTopIndex(int osc) const;
  int WaveModCount(int osc) const;
  int CurrentWaveModIndex(int osc) const;
  int WaveCount(int osc) const;
  int CurrentWaveIndex(int osc) const;
  int WaveQuickPage(int osc) const;
  std::string WaveModNameAt(int osc, int n) const;
  std::string WaveNameAt(int osc, int n) const;
  std::string WaveNameAtFull(int osc, int n) const;
  int ActiveBrowseOsc() const;
  int ActiveSpaceViewOsc() const;
  int CurrentCatalogIndex(int osc) const;
  int WaveStackCount(int osc) const;
  bool IsWaveInStack(int osc, int catalogIndex) const;

  // Actions.
  void EnterWaveBrowse(int osc);
  void ExitWaveBrowse(int osc);
  void SetWaveLoadTune(int osc, bool on);
  void SelectWaveTop(int osc, int top);
  void SelectWaveMod(int osc, int n);
  void SelectWaveAt(int osc, int n);
  void StepWave(int osc, int delta);
  void LoadWaveByCatalogIndex(int osc, int catalogIndex);
  void ToggleWaveStackByCatalogIndex(int osc, int catalogIndex);
  void ClearWaveStack(int osc) { mTables.ClearWaveStack(osc); }
  void RebuildWaveList(int osc);
  void LoadWaveAtIndex(int osc, int n);

  // The sound was replaced (a preset, a slot, a restore): every browsing oscillator
  // moves to the wave it now plays, nothing loaded.
  void FollowPlayingWaves();

  // Editor refreshes.
  void RefreshWaveBrowseUI(int osc);
  void RefreshWaveSheetVisibility();

private:
  static bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
  bool ValidRow(int c) const { return c >= 0 && c < WaveCatalogCount(); }
  int FirstRowEqualTo(const SpaceTableKey& key) const;
  std::string WaveLabelAt(int osc, int n, bool nameOnly) const;
  // Fills the laws of the top category; law 0 alone when the catalogue has none.
  void FillMods(WaveBrowseState& state) const;
  // The category, law and wave of the key in the lists, from the catalogue as it stands.
  void PositionOnKey(int osc, const SpaceTableKey& key);
  // Loads the row's file into the oscillator; false when nothing was loaded.
  bool LoadRow(int osc, int catalogIndex);

  OscSpaceTables& mTables;
  WaveBrowseHost& mHost;
  SpaceRegistry& mRegistry;
  std::vector<WaveLibraryEntry> mWaveCatalog;
  WaveBrowseState mWaveBrowse[kNumOscs];
};
