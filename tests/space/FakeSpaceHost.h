/*
 * Implements both host interfaces in memory, so a test sets what the code under test reads
 * (parameters, wave modes, editor flags) and afterwards inspects what it wrote. With `tables` set,
 * a key write makes the full round trip: SetSpaceParamFromKey stores the value and calls back into
 * OscSpaceTables, which can read it again through SpaceParamValues. Of the recorded results only
 * `published` is atomic; the others are plain fields, to be written by one thread at a time. The
 * two helpers at the end build keys and put their files into the wave bank.
 */
#pragma once

// A plug-in stand-in that records what the space tables and the wave browser
// hand it, and plays the parameter dispatch for the space parameters.

#include "space/OscSpaceHost.h"
#include "space/OscSpaceTables.h"
#include "space/WaveBankNaming.h"

#include "SpcFixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace spctest
{

struct FakeSpaceHost : OscSpaceHost, WaveBrowseHost
{
  SpaceKeyParamValues params[6];
  // 3 is Space mode, so all six oscillators start in it; a test that wants one quiet has to change
  // its entry.
  int waveMode[6] = {3, 3, 3, 3, 3, 3};
  bool slotsLive = true;
  // A default id equals no running thread, so OnAudioThread is false until a test stores an id
  // here.
  std::thread::id audioThread{}; // the thread taken for the host's audio thread
  bool mayTouchEditor = true;
  bool editorOpen = true;
  OscSpaceTables* tables = nullptr; // set to run the dispatch on key writes

  std::vector<std::pair<int, SpaceKeyParamWrite>> writes;
  std::vector<bool> writesWhileApplying;
  std::atomic<const SpaceTableView*> published[6] = {}; // read by a voice thread in the race test
  int publishCount = 0;
  int syncs = 0;
  std::vector<std::string> alerts;
  bool statusShown[6] = {true, true, true, true, true, true};
  std::string status[6];
  int statusSets = 0;
  std::string page = "1";
  int pageView[6] = {1, 1, 1, 1, 1, 1};
  WaveBrowseControlsState controls[6];
  int controlRefreshes = 0;
  bool hasSheet = true;
  int sheetVisible = -1; // -1 never set
  int allDirty = 0;

  SpaceKeyParamValues SpaceParamValues(int osc) const override { return params[osc]; }
  int WaveMode(int osc) const override { return waveMode[osc]; }
  bool SlotsLive() const override { return slotsLive; }
  bool OnAudioThread() const override { return std::this_thread::get_id() == audioThread; }
  bool MayTouchEditor() const override { return mayTouchEditor; }

  void SetSpaceParamFromKey(int osc, SpaceKeyParam param, double value) override
  {
    writes.emplace_back(osc, SpaceKeyParamWrite{param, value});
    // Sampled before the dispatch below, so each entry tells whether the tables were applying a
    // key at the moment of that write.
    if (tables) writesWhileApplying.push_back(tables->ApplyingSpaceKey(osc));
    SpaceKeyParamValues& p = params[osc];
    // Covers the five date and place parameters, whose cases below store their value without
    // setting `changed`.
    OscSpaceTables::SpaceParam changed = OscSpaceTables::SpaceParam::DateOrPlace;
    switch (param)
    {
      case SpaceKeyParam::Mode:
        p.mode = value;
        changed = OscSpaceTables::SpaceParam::Mode;
        break;
      case SpaceKeyParam::Planet:
        p.planet = value;
        changed = OscSpaceTables::SpaceParam::Planet;
        break;
      case SpaceKeyParam::Mod:
        p.mod = value;
        changed = OscSpaceTables::SpaceParam::Mod;
        break;
      case SpaceKeyParam::Tune:
        p.tune = value;
        changed = OscSpaceTables::SpaceParam::Tune;
        break;
      case SpaceKeyParam::Year: p.year = value; break;
      case SpaceKeyParam::Month: p.month = value; break;
      case SpaceKeyParam::Day: p.day = value; break;
      case SpaceKeyParam::Lon: p.lon = value; break;
      case SpaceKeyParam::Lat: p.lat = value; break;
    }
    // Comes after the value is stored, so a key rebuilt from the parameters during this call
    // already contains it.
    if (tables) tables->OnSpaceParamChange(osc, changed);
  }
  void PublishOscSpaceTable(int osc, const SpaceTableView* view) override
  {
    published[osc] = view;
    ++publishCount;
  }
  void SyncActiveSlotNonParamState() override { ++syncs; }
  bool ShowSpaceFallbackAlert(const std::string& text) override
  {
    // With the editor closed the text is not recorded and the caller gets false, which tells it
    // that nobody saw the lines.
    if (editorOpen) alerts.push_back(text);
    return editorOpen;
  }
  bool SpaceStatusShown(int osc) const override { return editorOpen && statusShown[osc]; }
  std::string SpaceStatusText(int osc) const override { return status[osc]; }
  void SetSpaceStatusText(int osc, const std::string& text) override
  {
    status[osc] = text;
    ++statusSets;
  }

  bool EditorOpen() const override { return editorOpen; }
  std::string CurrentPageName() const override { return page; }
  int OscPageView(int osc) const override { return pageView[osc]; }
  void ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state) override
  {
    controls[osc] = state;
    ++controlRefreshes;
  }
  bool HasWaveSheet() const override { return hasSheet; }
  void SetWaveSheetVisible(bool visible) override { sheetVisible = visible ? 1 : 0; }
  void SetAllControlsDirty() override { ++allDirty; }
};

// Writes a table for the key where the wave bank search finds it first.
inline std::string WriteBankTable(const SpaceTableKey& key, SpcLayout fixture = {})
{
  // Overwrites whatever key the caller's fixture had, so the key inside the file agrees with the
  // path it is written to.
  fixture.key = key;
  const std::vector<std::string> candidates = WaveBankCandidatePaths(key, key.tune != 0);
  WriteSpc(candidates.front(), fixture);
  return candidates.front();
}

// `law` goes into the key's mod field; the other fields keep their defaults. Both numbers are cut
// to 8 bits.
inline SpaceTableKey PlanetKey(int planet, int law = 0)
{
  SpaceTableKey k;
  k.planet = uint8_t(planet);
  k.mod = uint8_t(law);
  return k;
}

} // namespace spctest
