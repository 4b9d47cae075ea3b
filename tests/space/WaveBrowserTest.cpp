/*
 * Drives the wave browser against a fake host and real files in a temporary wave bank. Choices
 * made in the browser load tables, and the tests follow the effects through the host's parameters,
 * the table each oscillator holds, and the counters for writes, refreshes and alerts. The
 * catalogue is a snapshot, filled on entering the browser or by an explicit refresh, so several
 * tests delete or replace a file afterwards to make a load fail. Such a load must leave the
 * playing wave untouched.
 */
#include "space/WaveBrowser.h"

#include "FakeSpaceHost.h"
#include "space/SpaceTableFile.h"
#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace spctest;
namespace fs = std::filesystem;

// A bank of Cosmic waves under laws 1, 4 and 9 (three carriers each) and one
// Earth law; periods make the catalogue order law by law, carrier by carrier.
struct WaveBrowserTest : ::testing::Test
{
  // Member order matters. The home folder comes first, so HOME is already redirected when the
  // others are built and is restored after they are gone. The tables refer to the host and
  // registry, and the browser to all three.
  TempHome home;
  SpaceRegistry registry;
  FakeSpaceHost host;
  OscSpaceTables tables{host, registry};
  WaveBrowser browser{tables, host, registry};

  // Writes nine files with periods 13, 15, 16, then 43, 45, 46, then 93, 95, 96. Catalogue rows 0
  // to 2 are therefore law 1, rows 3 to 5 law 4 and rows 6 to 8 law 9, and the tests use these row
  // numbers directly.
  void SetUp() override
  {
    // Set after construction because the tables already need the host when they are built.
    host.tables = &tables;
    for (int law : {1, 4, 9})
      for (int planet : {3, 5, 6}) Write(0, planet, law, 10.0 * law + planet);
  }

  // The frame count follows from the planet: 3 and 6 give one frame, 5 gives three.
  static SpcLayout Layout(int mode, int planet, int law, double period)
  {
    SpcLayout s;
    s.key.mode = uint8_t(mode);
    s.key.planet = uint8_t(planet);
    s.key.mod = uint8_t(law);
    s.frames = 1 + planet % 3;
    s.period = period;
    return s;
  }
  // Written where the wave bank search finds the key, so stacks can acquire it.
  fs::path Write(int mode, int planet, int law, double period, int tune = 0)
  {
    // The tune flag goes into the key before the path is worked out, because it selects both the
    // file name and the flag stored in the header.
    SpcLayout s = Layout(mode, planet, law, period);
    s.key.tune = uint8_t(tune);
    const fs::path path = WaveBankCandidatePaths(s.key, tune != 0).front();
    WriteSpc(path, s);
    return path;
  }
  fs::path PathOf(int planet, int law) const { return WaveBankCandidatePaths(PlanetKey(planet, law), false).front(); }
  int PlayingPlanet(int osc) const { return int(host.params[osc].planet); }
  int PlayingLaw(int osc) const { return int(host.params[osc].mod); }
};

TEST_F(WaveBrowserTest, OpeningPositionsWithoutLoading)
{
  browser.EnterWaveBrowse(0); // Venus against the fixed point: not in the catalogue
  EXPECT_TRUE(browser.IsBrowsingWaves(0));
  EXPECT_EQ(browser.WaveCatalogCount(), 9);
  EXPECT_EQ(browser.WaveModCount(0), 3);
  EXPECT_EQ(browser.WaveModNameAt(0, 1), "Sun");
  // The playing wave is not listed, so the browser points at the first law and its first wave
  // without loading it.
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 0);
  EXPECT_EQ(browser.WaveCount(0), 3);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);
  EXPECT_EQ(browser.WaveNameAt(0, 0), "Earth - Moon");
  EXPECT_EQ(browser.WaveNameAtFull(0, 2), "Saturn - Moon \u00B7 16.0 d");
  EXPECT_EQ(browser.WaveNameAt(0, 3), "");
  EXPECT_EQ(browser.WaveModNameAt(0, 3), "");
  EXPECT_TRUE(host.writes.empty());
  EXPECT_EQ(host.publishCount, 0);
  EXPECT_EQ(browser.ActiveBrowseOsc(), 0);

  const WaveBrowseControlsState& c = host.controls[0];
  EXPECT_TRUE(c.visible && c.shown);
  EXPECT_EQ(c.modButtons, 3);
  EXPECT_EQ(c.waveButtons, 3);
  EXPECT_EQ(host.sheetVisible, 1);

  // Opening on the wave that plays finds its place.
  browser.LoadWaveByCatalogIndex(0, 7); // law 9, Jupiter
  browser.EnterWaveBrowse(0);
  // Row 7 is 2 * 3 + 1, the third law and the second carrier in it.
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 2);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 1);

  browser.ExitWaveBrowse(0);
  EXPECT_FALSE(browser.IsBrowsingWaves(0));
  // Once closed, the list is empty and the law index is -1, so callers must not use either as a
  // position.
  EXPECT_EQ(browser.WaveCount(0), 0);
  EXPECT_EQ(browser.CurrentWaveModIndex(0), -1);
  EXPECT_FALSE(host.controls[0].shown);
  EXPECT_TRUE(host.controls[0].visible);
  EXPECT_EQ(host.sheetVisible, 1) << "the page still shows a Space oscillator's wave view";
  host.page = "M";
  browser.RefreshWaveSheetVisibility();
  EXPECT_EQ(host.sheetVisible, 0);
}

TEST_F(WaveBrowserTest, EmptyCatalogueOffersTheFixedPointOnly)
{
  // Removes what SetUp wrote before the browser first reads the bank.
  fs::remove_all(home.Bank());
  browser.EnterWaveBrowse(1);
  host.page = "2";
  browser.RefreshWaveBrowseUI(1);
  EXPECT_EQ(browser.WaveModCount(1), 1);
  EXPECT_EQ(browser.WaveModNameAt(1, 0), "0\u00B0Ari");
  EXPECT_EQ(browser.WaveCount(1), 0);
  // Index 0 here does not mean that a wave exists; WaveCount has to be checked as well.
  EXPECT_EQ(browser.CurrentWaveIndex(1), 0);
  EXPECT_EQ(host.controls[1].modButtons, 1);
  EXPECT_EQ(host.controls[1].waveButtons, 0);

  browser.SelectWaveAt(1, 0); // nothing to load
  browser.StepWave(1, 1);
  EXPECT_EQ(host.publishCount, 0);
  // The empty entry has planet 0, unlike a default key, whose planet is 2.
  EXPECT_EQ(browser.WaveCatalogEntry(0).key.planet, 0) << "out of range: the empty entry";
  EXPECT_EQ(browser.WaveCatalogEntry(-1).name, "");
}

TEST_F(WaveBrowserTest, SelectingLoadsAndWrapsWithinTheList)
{
  browser.EnterWaveBrowse(0);
  // Selecting by position wraps inside the current law: -1 becomes 2, the last of three, and 3
  // becomes 0.
  browser.SelectWaveAt(0, -1);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 2);
  EXPECT_EQ(PlayingPlanet(0), 6);
  EXPECT_EQ(PlayingLaw(0), 1);
  ASSERT_TRUE(tables.HasOscSpaceTable(0));
  EXPECT_EQ(tables.OscSpaceTable(0)->key.planet, 6);
  EXPECT_EQ(browser.CurrentCatalogIndex(0), 2);

  browser.SelectWaveAt(0, 3);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);
  EXPECT_EQ(PlayingPlanet(0), 3);

  // Choosing a law also loads its first wave.
  browser.SelectWaveMod(0, 2);
  EXPECT_EQ(PlayingLaw(0), 9);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);

  const int refreshes = host.controlRefreshes;
  const int writes = int(host.writes.size());
  browser.SelectWaveTop(0, 0);
  EXPECT_EQ(host.controlRefreshes, refreshes) << "the current category again does nothing at all";
  // An empty category can be shown, but with nothing to load the parameters stay as they are.
  browser.SelectWaveTop(0, 1); // no Earth waves
  EXPECT_EQ(browser.WaveModCount(0), 1);
  EXPECT_EQ(browser.WaveCount(0), 0);
  EXPECT_EQ(int(host.writes.size()), writes);
  // Position 2 leaves category 1 in place; unlike wave positions, it does not wrap to 0.
  browser.SelectWaveTop(0, 2);
  EXPECT_EQ(browser.CurrentWaveTopIndex(0), 1);
}

TEST_F(WaveBrowserTest, SteppingPastAnEndMovesToTheNextLaw)
{
  browser.EnterWaveBrowse(0);
  browser.SelectWaveMod(0, 2); // law 9
  browser.SelectWaveAt(0, 2);
  // Unlike selecting by position, stepping leaves the law at its end. Law 9 is the last one, so
  // the step continues with the first wave of law 1, and the step back returns to the last wave of
  // law 9.
  browser.StepWave(0, 1);
  EXPECT_EQ(PlayingLaw(0), 1);
  EXPECT_EQ(PlayingPlanet(0), 3);
  EXPECT_EQ(browser.CurrentWaveModIndex(0), 0);

  browser.StepWave(0, -1);
  EXPECT_EQ(PlayingLaw(0), 9);
  EXPECT_EQ(PlayingPlanet(0), 6);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 2);

  browser.SelectWaveMod(0, 0);
  browser.SelectWaveAt(0, 2);
  browser.StepWave(0, 1);
  EXPECT_EQ(PlayingLaw(0), 4);
  EXPECT_EQ(PlayingPlanet(0), 3);
  browser.StepWave(0, 1);
  EXPECT_EQ(PlayingPlanet(0), 5);
}

TEST_F(WaveBrowserTest, SteppingAfterAFailedLoad)
{
  browser.EnterWaveBrowse(0);
  browser.SelectWaveMod(0, 1); // law 4: loads wave 0
  ASSERT_EQ(PlayingLaw(0), 4);
  // The catalogue still lists this wave, so the step tries to load it and fails.
  fs::remove(PathOf(5, 4));
  browser.SelectWaveMod(0, 1);
  browser.StepWave(0, 1); // wave 1 is gone: nothing changes
  EXPECT_EQ(PlayingPlanet(0), 3);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);

  // Rebuilding the list clears the position to -1. A step forward then lands on 0, while a step
  // backward counts as leaving the list and goes to the last wave of the law before.
  browser.RebuildWaveList(0); // waveIndex -1
  browser.StepWave(0, 1);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);
  browser.RebuildWaveList(0);
  browser.StepWave(0, -1);
  EXPECT_EQ(PlayingLaw(0), 1) << "backward from -1 moves to the previous law";
  EXPECT_EQ(PlayingPlanet(0), 6);
}

TEST_F(WaveBrowserTest, TuneFlagChoosesTheFile)
{
  Write(0, 7, 2, 500.0, 1); // tune file only
  Write(0, 8, 2, 600.0);
  Write(0, 8, 2, 600.0, 1);
  browser.EnterWaveBrowse(3);
  browser.SetWaveLoadTune(3, true);
  EXPECT_TRUE(browser.WaveLoadTune(3));
  browser.SelectWaveMod(3, 1); // law 2: Uranus (tune only), Neptune (both)
  // Three files give two entries, because the average and tune files of Neptune share one. Law 2
  // comes second although its periods are the longest, so laws are not listed by period.
  ASSERT_EQ(browser.WaveCount(3), 2);
  EXPECT_EQ(tables.OscSpaceTable(3)->key.tune, 1);
  EXPECT_EQ(host.params[3].tune, 1.0);
  browser.SelectWaveAt(3, 1);
  EXPECT_EQ(tables.OscSpaceTable(3)->key.tune, 1);
  browser.SetWaveLoadTune(3, false);
  browser.SelectWaveAt(3, 1);
  EXPECT_EQ(tables.OscSpaceTable(3)->key.tune, 0);
  browser.SelectWaveAt(3, 0);
  EXPECT_EQ(tables.OscSpaceTable(3)->key.tune, 1) << "without an average file the tune file loads";

  // The requested curve is the oscillator's; a Latitude request reads with it.
  host.params[3].curve = 1;
  browser.SelectWaveAt(3, 1);
  // The file stores no curve, so the 1 can only have come from the oscillator's parameters.
  EXPECT_EQ(tables.OscSpaceTable(3)->key.curve, 1);
}

TEST_F(WaveBrowserTest, ShiftClicksBuildAndUnbuildTheStack)
{
  // No browser is opened in this test, so the catalogue has to be read explicitly.
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(2, 4); // W
  ASSERT_EQ(browser.CurrentCatalogIndex(2), 4);
  const int syncs = host.syncs;
  browser.ToggleWaveStackByCatalogIndex(2, 1); // R
  EXPECT_EQ(browser.WaveStackCount(2), 2);
  EXPECT_TRUE(browser.IsWaveInStack(2, 4));
  EXPECT_TRUE(browser.IsWaveInStack(2, 1));
  EXPECT_FALSE(browser.IsWaveInStack(2, 0));
  EXPECT_FALSE(browser.IsWaveInStack(2, 99));
  EXPECT_EQ(host.syncs, syncs + 1);
  auto averaged = tables.OscSpaceTable(2);
  ASSERT_TRUE(averaged);
  // Rows 4 and 1 are both planet 5, under laws 4 and 1, and each has 1 + 5 % 3 = 3 frames.
  EXPECT_EQ(averaged->frames, 3);
  EXPECT_TRUE(WaveLibraryKeysEqual(averaged->key, browser.WaveCatalogEntry(4).key));
  // The average carries the key of its first wave. If it were cached under that key, another
  // oscillator asking for the plain wave would get the mix.
  EXPECT_NE(registry.CachedTable(averaged->key), averaged) << "the average is not a cache entry";
  EXPECT_EQ(browser.CurrentCatalogIndex(2), 4) << "the first key is written into the parameters";

  browser.ToggleWaveStackByCatalogIndex(2, 4); // removing W leaves R alone: loaded singly
  EXPECT_EQ(browser.WaveStackCount(2), 0);
  EXPECT_EQ(browser.CurrentCatalogIndex(2), 1);
  EXPECT_NE(tables.OscSpaceTable(2), averaged);

  browser.ToggleWaveStackByCatalogIndex(2, 1); // R while R plays
  EXPECT_EQ(browser.WaveStackCount(2), 0);
  EXPECT_EQ(browser.CurrentCatalogIndex(2), 1);

  // Row 1 is playing, so the first toggle makes a stack of two, rows 1 and 2. Rows 3 to 8 bring it
  // to eight, and row 0 is the one refused.
  for (int row : {2, 3, 4, 5, 6, 7, 8, 0}) browser.ToggleWaveStackByCatalogIndex(2, row);
  EXPECT_EQ(browser.WaveStackCount(2), 8) << "a ninth key is not added";
  EXPECT_TRUE(browser.IsWaveInStack(2, 8));
  EXPECT_FALSE(browser.IsWaveInStack(2, 0));
  EXPECT_EQ(browser.CurrentCatalogIndex(2), 1) << "the stack starts with the wave that played";

  browser.LoadWaveByCatalogIndex(2, 6);
  EXPECT_EQ(browser.WaveStackCount(2), 0) << "loading a row empties the stack";
  browser.ToggleWaveStackByCatalogIndex(2, -1);
  browser.ToggleWaveStackByCatalogIndex(7, 0);
  EXPECT_EQ(browser.WaveStackCount(2), 0);
}

TEST_F(WaveBrowserTest, AFailedLoadStillEmptiesTheStack)
{
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(0, 0);
  browser.ToggleWaveStackByCatalogIndex(0, 1);
  ASSERT_EQ(browser.WaveStackCount(0), 2);
  // Holding the pointer lets the check below compare the very same table, not just an equal one.
  const auto playing = tables.OscSpaceTable(0);
  const SpaceKeyParamValues params = host.params[0];
  // This is the file of row 8, planet 6 under law 9.
  fs::remove(PathOf(6, 9));
  browser.LoadWaveByCatalogIndex(0, 8);
  EXPECT_EQ(browser.WaveStackCount(0), 0);
  EXPECT_EQ(tables.OscSpaceTable(0), playing);
  EXPECT_EQ(host.params[0].planet, params.planet);
  EXPECT_EQ(host.params[0].mod, params.mod);
}

// A file listed by its header whose body the reader refuses: the oscillator keeps what
// it plays, and the user is told why, once per choice.
TEST_F(WaveBrowserTest, ATableTheReaderRefusesSaysWhyAndChangesNothing)
{
  browser.EnterWaveBrowse(0);
  browser.SelectWaveMod(0, 1); // law 4: Earth against the Sun plays
  ASSERT_EQ(PlayingPlanet(0), 3);
  const auto playing = tables.OscSpaceTable(0);
  // Same key and period as the file it replaces, so the catalogue entry still fits. Three frames
  // need 768 samples and the file holds 767.
  SpcLayout shortBody = Layout(0, 5, 4, 45.0);
  shortBody.missingSamples = 1;
  WriteSpc(PathOf(5, 4), shortBody);
  std::string why;
  // Asks the reader directly for its reason, so the expected line follows its wording. Oscillator
  // 0 is shown to the user as "Osc 1".
  ASSERT_EQ(ReadSpaceTableFile(PathOf(5, 4).c_str(), PlanetKey(5, 4), &why), nullptr);
  const std::string line = "Osc 1: " + browser.WaveNameAt(0, 1) + ": " + why + ", not loaded";

  host.alerts.clear();
  browser.SelectWaveAt(0, 1);
  EXPECT_EQ(host.alerts, std::vector<std::string>{line});
  EXPECT_EQ(tables.OscSpaceTable(0), playing);
  EXPECT_EQ(PlayingPlanet(0), 3);
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0);
  browser.SelectWaveAt(0, 1);
  EXPECT_EQ(host.alerts, (std::vector<std::string>{line, line})) << "the same choice again says it again";

  // A missing file says so in the reader's words as well.
  fs::remove(PathOf(6, 4));
  host.alerts.clear();
  browser.SelectWaveAt(0, 2);
  ASSERT_EQ(host.alerts.size(), 1u);
  EXPECT_NE(host.alerts[0].find(": it cannot be opened"), std::string::npos) << host.alerts[0];
}

TEST_F(WaveBrowserTest, QuickPagesAndVisibility)
{
  for (int i = 0; i < 40; ++i)
  {
    SpcLayout s = Layout(1, 0, 3, 1000.0 + i);
    s.key.year = int16_t(1950 + i);
    // Names such as e0.spc say nothing about the key, so the entries must come from the file
    // headers. The rising periods keep them in year order.
    WriteSpc(home.Bank() / "Earth" / std::string("e").append(std::to_string(i)).append(".spc"), s);
  }
  host.page = "5";
  browser.EnterWaveBrowse(4);
  browser.SelectWaveTop(4, 1);
  ASSERT_EQ(browser.WaveCount(4), 40);
  browser.SelectWaveAt(4, 37);
  // A quick page holds 16 waves, so entry 37 is on page 37 / 16 = 2, which starts at 32 and has
  // eight entries left.
  EXPECT_EQ(browser.WaveQuickPage(4), 2);
  EXPECT_EQ(host.controls[4].waveButtons, 8) << "entries 32 to 39";
  EXPECT_EQ(host.controls[4].modButtons, 1);
  EXPECT_EQ(browser.ActiveSpaceViewOsc(), 4);

  // Leaving the wave view hides the oscillator's controls but does not end browsing.
  host.pageView[4] = 0;
  browser.RefreshWaveBrowseUI(4);
  EXPECT_FALSE(host.controls[4].visible);
  EXPECT_EQ(host.controls[4].waveButtons, 0);
  EXPECT_EQ(browser.ActiveSpaceViewOsc(), -1);
  EXPECT_EQ(host.sheetVisible, 1) << "an open browser keeps the sheet";

  host.editorOpen = false;
  const int refreshes = host.controlRefreshes;
  // The step still moves from 37 to 38 with the editor closed; just the redrawing is skipped.
  browser.StepWave(4, 1);
  EXPECT_EQ(host.controlRefreshes, refreshes) << "nothing touches a closed editor";
  EXPECT_EQ(browser.CurrentWaveIndex(4), 38);
  // An oscillator number out of range gives page 0.
  EXPECT_EQ(browser.WaveQuickPage(9), 0);
}

} // namespace
