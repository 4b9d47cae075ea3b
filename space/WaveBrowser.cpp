/*
 * Lets each oscillator pick waves from one shared catalogue by category, law and row, and makes it
 * play the picked wave or a stack of them. Each browse state keeps its laws and the catalogue row
 * numbers of the chosen law's waves. Selecting and stepping lead to LoadWaveAtIndex, the sheet's
 * rows to LoadWaveByCatalogIndex, and both load through LoadRow. PositionOnKey goes the other way
 * and sets the lists from a key without loading anything. After a change RefreshWaveBrowseUI works
 * out what the editor shows and passes it to the host.
 */
#include "space/WaveBrowser.h"

#include "space/SpaceNames.h"
#include "space/WaveLibraryScan.h"

#include <algorithm>
#include <string>

namespace
{

// Maps a negative n into range too: Wrap(-1, 5) is 4, where n % count alone gives -1. The count
// must be above 0.
int Wrap(int n, int count) { return ((n % count) + count) % count; }

const char* const kTabGroup[6] = {"1", "2", "3", "4", "5", "6"};

// The browser lists a file by its header alone; a body it cannot use is refused on
// loading, and the user hears why instead of a click that does nothing.
void SayWhyRowNotLoaded(OscSpaceHost& host, int osc, const WaveLibraryEntry& row)
{
  if (!host.MayTouchEditor()) return;
  const std::string& why = SpaceRegistry::WhyLastAcquireFailed();
  host.ShowSpaceFallbackAlert("Osc " + std::to_string(osc + 1) + ": " + WaveLibraryDisplayName(row.key) + ": " +
                              (why.empty() ? std::string("it cannot be read") : why) + ", not loaded");
}
} // namespace

WaveBrowser::WaveBrowser(OscSpaceTables& tables, WaveBrowseHost& host, SpaceRegistry& registry)
  : mTables(tables), mHost(host), mRegistry(registry)
{
}

void WaveBrowser::RefreshWaveCatalog() { ScanWaveLibrary(mWaveCatalog); }

const WaveLibraryEntry& WaveBrowser::WaveCatalogEntry(int index) const
{
  return ValidRow(index) ? mWaveCatalog[size_t(index)] : WaveLibraryEmptyEntry();
}

bool WaveBrowser::IsBrowsingWaves(int osc) const { return ValidOsc(osc) && mWaveBrowse[osc].browsing; }
bool WaveBrowser::WaveLoadTune(int osc) const { return ValidOsc(osc) && mWaveBrowse[osc].loadTune; }
int WaveBrowser::CurrentWaveTopIndex(int osc) const { return ValidOsc(osc) ? mWaveBrowse[osc].top : 0; }
int WaveBrowser::WaveModCount(int osc) const { return ValidOsc(osc) ? int(mWaveBrowse[osc].mods.size()) : 0; }
int WaveBrowser::CurrentWaveModIndex(int osc) const { return ValidOsc(osc) ? mWaveBrowse[osc].modIndex : -1; }
int WaveBrowser::WaveCount(int osc) const { return ValidOsc(osc) ? int(mWaveBrowse[osc].waves.size()) : 0; }
int WaveBrowser::CurrentWaveIndex(int osc) const { return ValidOsc(osc) ? mWaveBrowse[osc].waveIndex : -1; }

int WaveBrowser::WaveQuickPage(int osc) const
{
  if (!ValidOsc(osc) || mWaveBrowse[osc].waveIndex < 0) return 0;
  // Page of the current wave, counted from 0: wave 17 with 16 buttons a page is on page 1.
  return mWaveBrowse[osc].waveIndex / kQuickButtons;
}

std::string WaveBrowser::WaveModNameAt(int osc, int n) const
{
  if (!ValidOsc(osc) || n < 0 || n >= WaveModCount(osc)) return {};
  const int law = mWaveBrowse[osc].mods[size_t(n)];
  return law >= 0 && law < kSpaceModulatorCount ? kSpaceModulatorNames[law] : "";
}

std::string WaveBrowser::WaveLabelAt(int osc, int n, bool nameOnly) const
{
  if (!ValidOsc(osc) || n < 0 || n >= WaveCount(osc)) return {};
  const int c = mWaveBrowse[osc].waves[size_t(n)];
  return ValidRow(c) ? WaveLibraryEntryLabel(mWaveCatalog[size_t(c)], nameOnly) : std::string();
}

std::string WaveBrowser::WaveNameAt(int osc, int n) const { return WaveLabelAt(osc, n, true); }
std::string WaveBrowser::WaveNameAtFull(int osc, int n) const { return WaveLabelAt(osc, n, false); }

int WaveBrowser::ActiveBrowseOsc() const
{
  for (int k = 0; k < kNumOscs; ++k)
    if (mWaveBrowse[k].browsing) return k;
  return -1;
}

int WaveBrowser::ActiveSpaceViewOsc() const
{
  const std::string page = mHost.CurrentPageName();
  // The first matching tab decides: when its oscillator is not in space mode on view 1, the answer
  // is -1 and no other one is tried.
  for (int k = 0; k < kNumOscs; ++k)
    if (page == kTabGroup[k])
      return mTables.Host().WaveMode(k) == OscSpaceTables::kSpaceWaveMode && mHost.OscPageView(k) == 1 ? k : -1;
  return -1;
}

// Keys compare without tune and curve, so the average and the tune of a wave find the same row.
int WaveBrowser::FirstRowEqualTo(const SpaceTableKey& key) const
{
  for (size_t i = 0; i < mWaveCatalog.size(); ++i)
    if (WaveLibraryKeysEqual(mWaveCatalog[i].key, key)) return int(i);
  return -1;
}

int WaveBrowser::CurrentCatalogIndex(int osc) const
{
  return ValidOsc(osc) ? FirstRowEqualTo(mTables.OscSpaceKeyFromParams(osc)) : -1;
}

int WaveBrowser::WaveStackCount(int osc) const { return mTables.WaveStackCount(osc); }

bool WaveBrowser::IsWaveInStack(int osc, int catalogIndex) const
{
  if (!ValidOsc(osc) || !ValidRow(catalogIndex)) return false;
  const SpaceTableKey& rowKey = mWaveCatalog[size_t(catalogIndex)].key;
  for (const SpaceTableKey& key : mTables.WaveStack(osc))
    if (WaveLibraryKeysEqual(key, rowKey)) return true;
  return false;
}

void WaveBrowser::FillMods(WaveBrowseState& state) const
{
  std::vector<int> laws;
  WaveLibraryModulatorsForMode(mWaveCatalog, state.top == 1 ? 1 : 0, laws);
  if (laws.empty()) laws.push_back(0);
  state.mods.assign(laws.begin(), laws.end());
}

void WaveBrowser::EnterWaveBrowse(int osc)
{
  if (!ValidOsc(osc)) return;
  RefreshWaveCatalog();
  WaveBrowseState& s = mWaveBrowse[osc];
  s.browsing = true;
  const SpaceTableKey key = mTables.OscSpaceKeyFromParams(osc);
  s.loadTune = key.tune != 0;
  // Opening only positions the browser on the wave that plays; nothing is loaded.
  PositionOnKey(osc, key);
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::PositionOnKey(int osc, const SpaceTableKey& key)
{
  WaveBrowseState& s = mWaveBrowse[osc];
  // The order matters: the category decides the laws, the law decides the waves, and
  // RebuildWaveList resets waveIndex, so the wave is looked up last.
  s.top = key.mode == 1 ? 1 : 0;
  FillMods(s);
  const auto law = std::find(s.mods.begin(), s.mods.end(), int(key.mod));
  // A law the category does not list falls back to its first law.
  s.modIndex = law != s.mods.end() ? int(law - s.mods.begin()) : 0;
  RebuildWaveList(osc);
  const int row = FirstRowEqualTo(key);
  const auto at = std::find(s.waves.begin(), s.waves.end(), row);
  // With no matching row, or one outside this law's list, the position is the first wave.
  s.waveIndex = row >= 0 && at != s.waves.end() ? int(at - s.waves.begin()) : 0;
}

void WaveBrowser::FollowPlayingWaves()
{
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    if (!mWaveBrowse[osc].browsing) continue;
    PositionOnKey(osc, mTables.OscSpaceKeyFromParams(osc));
    RefreshWaveBrowseUI(osc);
  }
}

void WaveBrowser::ExitWaveBrowse(int osc)
{
  if (!ValidOsc(osc)) return;
  WaveBrowseState& s = mWaveBrowse[osc];
  // top and loadTune are kept; only the lists and positions go.
  s.browsing = false;
  s.waves.clear();
  s.mods.clear();
  s.modIndex = -1;
  s.waveIndex = -1;
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::SetWaveLoadTune(int osc, bool on)
{
  if (!ValidOsc(osc)) return;
  mWaveBrowse[osc].loadTune = on;
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::RebuildWaveList(int osc)
{
  if (!ValidOsc(osc)) return;
  WaveBrowseState& s = mWaveBrowse[osc];
  s.waves.clear();
  // Set before the law check, so an invalid law leaves an empty list and no current wave.
  s.waveIndex = -1;
  if (s.modIndex < 0 || s.modIndex >= int(s.mods.size())) return;
  std::vector<int> rows;
  FilterWaveLibrary(mWaveCatalog, s.top == 1 ? 1 : 0, s.mods[size_t(s.modIndex)], rows);
  s.waves.assign(rows.begin(), rows.end());
}

void WaveBrowser::SelectWaveTop(int osc, int top)
{
  if (!ValidOsc(osc) || (top != 0 && top != 1)) return;
  WaveBrowseState& s = mWaveBrowse[osc];
  // Choosing the category already shown must not load its first wave over the one that plays.
  if (top == s.top) return;
  s.top = top;
  FillMods(s);
  s.modIndex = 0;
  RebuildWaveList(osc);
  if (!s.waves.empty()) LoadWaveAtIndex(osc, 0);
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::SelectWaveMod(int osc, int n)
{
  if (!ValidOsc(osc) || n < 0 || n >= WaveModCount(osc)) return;
  mWaveBrowse[osc].modIndex = n;
  RebuildWaveList(osc);
  if (!mWaveBrowse[osc].waves.empty()) LoadWaveAtIndex(osc, 0);
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::SelectWaveAt(int osc, int n)
{
  if (!ValidOsc(osc)) return;
  LoadWaveAtIndex(osc, n);
  RefreshWaveBrowseUI(osc);
}

// c must be a valid row; both callers check it first.
bool WaveBrowser::LoadRow(int osc, int c)
{
  const WaveLibraryEntry& row = mWaveCatalog[size_t(c)];
  bool tune = false;
  // The wanted kind is taken when the row has it, else the other one: a row with only an average
  // gives the average even with loadTune on.
  if (mWaveBrowse[osc].loadTune)
    tune = row.hasTune || !row.hasAvg;
  else
    tune = !row.hasAvg && row.hasTune;
  const std::string& path = tune ? row.tunePath : row.avgPath;
  if (path.empty()) return false;

  // The request takes the oscillator's own curve, not the row's, and the kind chosen above.
  SpaceTableKey request = row.key;
  request.tune = tune ? 1 : 0;
  request.curve = uint8_t(int(mTables.Host().SpaceParamValues(osc).curve));
  auto table = mRegistry.LoadFromWaveBankPath(path.c_str(), request);
  if (!table)
  {
    SayWhyRowNotLoaded(mTables.Host(), osc, row);
    return false;
  }
  // Writes the key without a request and keeps the curve; then plays the exact file.
  mTables.ApplySpaceTableKey(osc, table->key);
  // The table is moved only here, after its key was read in the line above.
  mTables.InstallOscSpaceTable(osc, std::move(table));
  mTables.Host().StateEdited();
  return true;
}

void WaveBrowser::LoadWaveAtIndex(int osc, int n)
{
  if (!ValidOsc(osc)) return;
  // Picking a single wave ends the stack, even when nothing is then loaded.
  mTables.ClearWaveStack(osc);
  WaveBrowseState& s = mWaveBrowse[osc];
  if (s.waves.empty()) return;
  const int i = Wrap(n, int(s.waves.size()));
  const int c = s.waves[size_t(i)];
  if (!ValidRow(c)) return;
  // waveIndex moves only after a load that worked, so a refused file leaves it unchanged.
  if (!LoadRow(osc, c)) return;
  s.waveIndex = i;
}

void WaveBrowser::LoadWaveByCatalogIndex(int osc, int catalogIndex)
{
  if (!ValidOsc(osc) || !ValidRow(catalogIndex)) return;
  mTables.ClearWaveStack(osc);
  // An oscillator that is not browsing has no lists to move, so the load alone is enough.
  if (!LoadRow(osc, catalogIndex) || !mWaveBrowse[osc].browsing) return;
  // A row of the sheet may lie under another category or law: the browser moves there,
  // so that its menus and buttons name the wave that now plays.
  PositionOnKey(osc, mWaveCatalog[size_t(catalogIndex)].key);
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::StepWave(int osc, int delta)
{
  if (!ValidOsc(osc) || delta == 0) return;
  WaveBrowseState& s = mWaveBrowse[osc];
  const int count = int(s.waves.size());
  if (count == 0) return;
  // With 5 waves at index 4, a step of +1 gives 5, which lies past the end and goes on to the next
  // law.
  const int t = s.waveIndex + delta;
  if (t >= 0 && t < count)
  {
    LoadWaveAtIndex(osc, t);
    RefreshWaveBrowseUI(osc);
    return;
  }
  if (!s.mods.empty() && s.modIndex >= 0)
  {
    // Past either end: the next law in that direction that has waves, the
    // current law last (a single law wraps within itself).
    const int laws = int(s.mods.size());
    int m = s.modIndex;
    std::vector<int> rows;
    for (int tries = 0; tries < laws; ++tries)
    {
      // With 3 laws at index 2, a step of +1 tries 0, 1 and then 2 again.
      m = Wrap(m + delta, laws);
      FilterWaveLibrary(mWaveCatalog, s.top == 1 ? 1 : 0, s.mods[size_t(m)], rows);
      if (rows.empty()) continue;
      s.modIndex = m;
      s.waves.assign(rows.begin(), rows.end());
      // Going forward enters the new law at its first wave, going back at its last.
      LoadWaveAtIndex(osc, delta > 0 ? 0 : int(s.waves.size()) - 1);
      RefreshWaveBrowseUI(osc);
      return;
    }
  }
  // Reached without a law list, or when no law tried had waves; the step then wraps in the current
  // list, so 5 of 5 becomes 0.
  LoadWaveAtIndex(osc, Wrap(t, count));
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::ToggleWaveStackByCatalogIndex(int osc, int catalogIndex)
{
  if (!ValidOsc(osc) || !ValidRow(catalogIndex)) return;
  const SpaceTableKey k = WaveLibraryIdentityKey(mWaveCatalog[size_t(catalogIndex)].key);
  std::vector<SpaceTableKey> stack = mTables.WaveStack(osc);

  // The first Shift-click stacks the wave that plays together with the clicked one.
  if (stack.empty())
  {
    // With wave A playing, a click on B gives A and B, while a click on A gives A alone, which
    // then just plays.
    const int playing = CurrentCatalogIndex(osc);
    if (playing >= 0 && !WaveLibraryKeysEqual(mWaveCatalog[size_t(playing)].key, k))
      stack.push_back(WaveLibraryIdentityKey(mWaveCatalog[size_t(playing)].key));
  }
  const auto held =
    std::find_if(stack.begin(), stack.end(), [&](const SpaceTableKey& q) { return WaveLibraryKeysEqual(q, k); });
  // A click on a stacked wave takes it out; a new wave beyond kMaxStack is dropped and the stack
  // stays as it was.
  if (held != stack.end())
    stack.erase(held);
  else if (stack.size() < OscSpaceTables::kMaxStack)
    stack.push_back(k);

  if (stack.size() >= 2)
  {
    mTables.SetWaveStack(osc, stack);
    mTables.RebuildOscSpaceStackTable(osc);
  }
  else if (stack.size() == 1)
  {
    // A stack of one never remains: that wave plays on its own.
    mTables.SetWaveStack(osc, {});
    // The wave may be gone from the catalogue; then nothing is loaded.
    const int row = FirstRowEqualTo(stack.front());
    if (row >= 0) LoadWaveByCatalogIndex(osc, row);
  }
  else
  {
    mTables.SetWaveStack(osc, {});
  }
  mTables.Host().SyncActiveSlotNonParamState();
  mTables.Host().StateEdited();
  RefreshWaveBrowseUI(osc);
}

void WaveBrowser::RefreshWaveBrowseUI(int osc)
{
  if (!ValidOsc(osc) || !mHost.EditorOpen()) return;
  const WaveBrowseState& s = mWaveBrowse[osc];
  WaveBrowseControlsState state;
  state.visible = mHost.CurrentPageName() == kTabGroup[osc] &&
                  mTables.Host().WaveMode(osc) == OscSpaceTables::kSpaceWaveMode && mHost.OscPageView(osc) == 1;
  state.shown = state.visible && s.browsing;
  if (state.shown)
  {
    state.modButtons = std::min(int(s.mods.size()), kQuickButtons);
    // The last page may be short: 40 waves at index 37 are on page 2, and 40 - 32 leaves 8
    // buttons; at index 20 the 24 left are cut to 16.
    state.waveButtons = std::clamp(int(s.waves.size()) - kQuickButtons * WaveQuickPage(osc), 0, kQuickButtons);
  }
  mHost.ApplyWaveBrowseControls(osc, state);
  RefreshWaveSheetVisibility();
  mHost.SetAllControlsDirty();
}

void WaveBrowser::RefreshWaveSheetVisibility()
{
  if (!mHost.EditorOpen() || !mHost.HasWaveSheet()) return;
  // The sheet serves both browsing and the plain space view, so it hides only when neither is
  // active.
  if (ActiveBrowseOsc() < 0 && ActiveSpaceViewOsc() < 0)
  {
    mHost.SetWaveSheetVisible(false);
    return;
  }
  if (mWaveCatalog.empty()) RefreshWaveCatalog();
  mHost.SetWaveSheetVisible(true);
}
