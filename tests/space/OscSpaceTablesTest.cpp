/*
 * Drives OscSpaceTables with a real SpaceRegistry, table files written by the tests and
 * FakeSpaceHost in place of the plug-in. A typical test sets parameters, a wave mode or a stack,
 * requests a table, and then checks the published view, the fallback text and the pending alert
 * lines; a flush moves those lines to the host's alerts. Parameters and modes must be set before
 * the request, since the request reads them. Audio thread behaviour is tested by storing a thread
 * id in the host, and only the last automation test really runs a second thread.
 */
#include "space/OscSpaceTables.h"
#include "space/SpaceRegistry.h"

#include "FakeSpaceHost.h"
#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{

using namespace spctest;
using Param = OscSpaceTables::SpaceParam;

// The deviations are fixed, so a status line made from such a table ends in "x 1.50" and "d 0.75"
// whatever the frames and period.
SpcLayout Sized(int frames, double period = 27.3)
{
  SpcLayout fixture;
  fixture.frames = frames;
  fixture.period = period;
  fixture.maxDev = 1.5;
  fixture.avgDev = 0.75;
  return fixture;
}

// Venus is planet 2, the one the untouched parameters name. This is the text without the "Osc 1: "
// prefix that the alert lines add.
const char* const kVenusMissing = "Venus not found on disk, switching to: Sine mode";

// The members' order matters: `tables` is built from `host` and `registry`, so it comes after them
// and is destroyed before them, and `home` outlasts them all.
struct OscSpaceTablesTest : ::testing::Test
{
  TempHome home;
  SpaceRegistry registry;
  FakeSpaceHost host;
  OscSpaceTables tables{host, registry};

  // From here on a key written to the host runs the parameter dispatch, as a parameter change
  // would.
  void SetUp() override { host.tables = &tables; }
  void SetPlanet(int osc, int planet) { host.params[osc].planet = planet; }
};

// Takes one oscillator through a failure, repeats of it, a success and a new failure, with and
// without a flush between them.
TEST_F(OscSpaceTablesTest, MissingTableFallsBackToSineAndIsReportedOncePerFailure)
{
  tables.RequestOscSpaceTable(0);
  EXPECT_EQ(tables.SpaceFallbackText(0), kVenusMissing);
  EXPECT_EQ(tables.PendingSpaceAlerts(), std::vector<std::string>{std::string("Osc 1: ") + kVenusMissing});
  EXPECT_FALSE(tables.HasOscSpaceTable(0));
  EXPECT_EQ(host.published[0].load(), nullptr);
  // A failed request publishes too, with a null view, so publishCount counts requests and not
  // loaded tables.
  EXPECT_EQ(host.publishCount, 1);

  tables.RequestOscSpaceTable(0); // the idle retry: no second line
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(host.alerts, std::vector<std::string>{std::string("Osc 1: ") + kVenusMissing});
  tables.RequestOscSpaceTable(0);
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(host.alerts.size(), 1u) << "a repeated failure is not reported again";

  // A success rearms the message: the same failure after it is reported again.
  WriteBankTable(PlanetKey(2), Sized(2));
  tables.RequestOscSpaceTable(0);
  ASSERT_TRUE(tables.HasOscSpaceTable(0));
  EXPECT_EQ(tables.SpaceFallbackText(0), "");
  // The host gets a pointer into the installed table and not a copy, so the table must live as
  // long as its view can be read.
  EXPECT_EQ(host.published[0].load(), &tables.OscSpaceTable(0)->view);
  EXPECT_EQ(host.published[0].load()->frames, 2);
  // Mars fails, Venus loads, Mars fails again, all without a flush. The success rearms the
  // message, so the failure is noted twice, yet one line may remain.
  SetPlanet(0, 4);
  tables.RequestOscSpaceTable(0);
  SetPlanet(0, 2);
  tables.RequestOscSpaceTable(0);
  SetPlanet(0, 4);
  tables.RequestOscSpaceTable(0);
  EXPECT_EQ(tables.PendingSpaceAlerts(),
            std::vector<std::string>{"Osc 1: Mars not found on disk, switching to: Sine mode"})
    << "a line not yet shown is replaced by the oscillator's newer outcome";
}

// The file lies where the search finds it but has the wrong version, so the reader's reason takes
// the place of "not found on disk". The oscillator still falls back to the sine.
TEST_F(OscSpaceTablesTest, ADamagedTableSaysWhyInsteadOfNotFound)
{
  SpcLayout damaged;
  damaged.version = 14;
  WriteBankTable(PlanetKey(2), damaged);
  tables.RequestOscSpaceTable(0);
  EXPECT_FALSE(tables.HasOscSpaceTable(0));
  EXPECT_EQ(tables.PendingSpaceAlerts(),
            std::vector<std::string>{"Osc 1: Venus: space table version 14 is not 15, switching to: Sine mode"});
}

TEST_F(OscSpaceTablesTest, AlertsWaitForTheTaskLockAndWhatNoEditorShowedJoinsTheNextBox)
{
  SetPlanet(3, 7);
  tables.RequestOscSpaceTable(3);
  tables.RequestOscSpaceTable(0);
  host.mayTouchEditor = false;
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(tables.PendingSpaceAlerts().size(), 2u) << "no editor access without the task lock";

  host.mayTouchEditor = true;
  tables.FlushSpaceFallbackAlerts();
  ASSERT_EQ(host.alerts.size(), 1u);
  // Lines stand in the order they were noted, not by oscillator: index 3 was requested first, so
  // "Osc 4" leads.
  EXPECT_EQ(host.alerts[0],
            "Osc 4: Uranus not found on disk, switching to: Sine mode\nOsc 1: " + std::string(kVenusMissing));

  host.editorOpen = false;
  SetPlanet(3, 8);
  tables.RequestOscSpaceTable(3);
  // The closed editor refuses the box. The Neptune line is no longer pending after this, but it is
  // still remembered as unseen.
  tables.FlushSpaceFallbackAlerts();
  host.editorOpen = true;
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(host.alerts.size(), 1u) << "no box for nothing new";

  // The next box names every oscillator that fell back unseen, not only the new one.
  SetPlanet(0, 5);
  tables.RequestOscSpaceTable(0);
  tables.FlushSpaceFallbackAlerts();
  ASSERT_EQ(host.alerts.size(), 2u);
  // The new line comes first and the unseen one from the closed editor follows it.
  EXPECT_EQ(host.alerts[1], "Osc 1: Jupiter not found on disk, switching to: Sine mode\n"
                            "Osc 4: Neptune not found on disk, switching to: Sine mode");
  EXPECT_EQ(tables.TakeFallbackLines(true), "") << "both were shown";
}

TEST_F(OscSpaceTablesTest, ASoundWhoseTablesAreAllMissingNamesEverySpaceOscillator)
{
  // Six oscillators fell back while no editor was open (the default sound, at activation).
  host.editorOpen = false;
  for (int k = 0; k < 6; ++k) tables.RequestOscSpaceTable(k);
  tables.FlushSpaceFallbackAlerts();
  host.editorOpen = true;
  // Set after the line was noted, so the mode that counts is the one at the time the box is put
  // together. This is "Osc 5", hence the gap in the expected list below.
  host.waveMode[4] = 0; // not in Space mode: never named

  // A preset whose first oscillator names another missing table, the others as before.
  SetPlanet(0, 5);
  tables.RequestOscSpaceTable(0);
  tables.FlushSpaceFallbackAlerts();
  ASSERT_EQ(host.alerts.size(), 1u);
  std::string expected = "Osc 1: Jupiter not found on disk, switching to: Sine mode";
  for (int osc : {2, 3, 4, 6}) expected += "\nOsc " + std::to_string(osc) + ": " + kVenusMissing;
  EXPECT_EQ(host.alerts[0], expected);

  // An editor that opens: the lines it has not shown, or with unshownOnly false all of them.
  EXPECT_EQ(tables.TakeFallbackLines(true), "");
  // With false the lines already shown come back as well. Only the length is compared, so the
  // order of the lines is not checked here.
  EXPECT_EQ(tables.TakeFallbackLines(false).size(), expected.size());
  // DiscardPendingSpaceAlerts forgets the unshown ones too.
  SetPlanet(1, 7);
  tables.RequestOscSpaceTable(1);
  tables.DiscardPendingSpaceAlerts();
  EXPECT_EQ(tables.TakeFallbackLines(true), "");
}

TEST_F(OscSpaceTablesTest, OnlyOscillatorsInSpaceModeRaiseAlerts)
{
  // Oscillators 1 and 2 are not in Space mode: their missing tables stay quiet.
  host.waveMode[0] = 0;
  host.waveMode[1] = 1;
  SetPlanet(1, 5);
  tables.RequestOscSpaceTable(0);
  tables.RequestOscSpaceTable(1);
  tables.RequestOscSpaceTable(2);
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(host.alerts, std::vector<std::string>{std::string("Osc 3: ") + kVenusMissing});

  // Switching to Space reports what is missing then.
  host.waveMode[0] = 3;
  // The request made in the other mode failed for the same reason but showed nothing, so it must
  // not use up the single report of this failure.
  tables.RequestOscSpaceTable(0);
  tables.FlushSpaceFallbackAlerts();
  ASSERT_EQ(host.alerts.size(), 2u);
  EXPECT_EQ(host.alerts[1], std::string("Osc 1: ") + kVenusMissing);

  // A line noted while the oscillator was in Space mode is dropped when it has left
  // that mode by the time the lines are shown (a preset load sets the mode later).
  SetPlanet(3, 7);
  tables.RequestOscSpaceTable(3);
  // The line is already pending here. The flush has to drop it and also rearm the message, or the
  // third alert below would never come.
  host.waveMode[3] = 2;
  tables.FlushSpaceFallbackAlerts();
  EXPECT_EQ(host.alerts.size(), 2u);
  host.waveMode[3] = 3;
  tables.RequestOscSpaceTable(3);
  tables.FlushSpaceFallbackAlerts();
  ASSERT_EQ(host.alerts.size(), 3u) << "dropped, then reported on the way back to Space";
  EXPECT_EQ(host.alerts[2], "Osc 4: Uranus not found on disk, switching to: Sine mode");
}

TEST_F(OscSpaceTablesTest, StacksPlayTheirAverageOrFallBack)
{
  // Mercury gets 3 frames and a period of 88, Mars 5 frames and 687, so the values of the average
  // show which table they follow. Jupiter gets no file.
  WriteBankTable(PlanetKey(1), Sized(3, 88.0));
  WriteBankTable(PlanetKey(4), Sized(5, 687.0));
  host.params[2].curve = 3;

  // Three keys, one missing: the average of the other two.
  tables.SetWaveStack(2, {PlanetKey(1), PlanetKey(5), PlanetKey(4)});
  tables.RequestOscSpaceTable(2);
  auto table = tables.OscSpaceTable(2);
  ASSERT_TRUE(table);
  // Mercury is first in the stack and has fewer frames than Mars; the average has its 3 frames and
  // its period.
  EXPECT_EQ(table->frames, 3);
  EXPECT_EQ(table->arr0.size(), 768u + 3);
  EXPECT_EQ(table->period, 88.0);
  // The average carries the key of the first stack entry, but with the oscillator's own curve.
  SpaceTableKey expectedKey = PlanetKey(1);
  expectedKey.curve = 3;
  EXPECT_EQ(table->key, expectedKey);
  // Were the average cached under this key, a plain request for Mercury would play the mix of two
  // planets.
  EXPECT_FALSE(registry.CachedTable(expectedKey) == table) << "the average is not a cache entry";
  EXPECT_EQ(tables.SpaceFallbackText(2), "Jupiter not found on disk, using average of: Mercury, Mars");
  EXPECT_EQ(host.published[2].load(), &table->view);
  EXPECT_EQ(host.published[2].load()->arr[0], table->arr0.data());
  EXPECT_EQ(host.published[2].load()->scale[0], table->scale0);

  // Another oscillator stacking the same tables plays the same average.
  host.params[3].curve = 3;
  tables.SetWaveStack(3, {PlanetKey(1), PlanetKey(5), PlanetKey(4)});
  tables.RequestOscSpaceTable(3);
  // Compares pointers: both oscillators share one table object, not two equal ones.
  EXPECT_EQ(tables.OscSpaceTable(3), table);

  // Two keys, one missing: no average; the parameter key plays when it exists.
  tables.SetWaveStack(2, {PlanetKey(1), PlanetKey(5)});
  WriteBankTable(PlanetKey(2));
  tables.RequestOscSpaceTable(2);
  EXPECT_EQ(tables.SpaceFallbackText(2), "Jupiter not found on disk, reverting to: Venus");
  ASSERT_TRUE(tables.OscSpaceTable(2));
  EXPECT_EQ(tables.OscSpaceTable(2)->key.planet, 2);
  // `table` still holds a reference, so the address stays valid for this lookup after oscillator 2
  // has let go of the average.
  EXPECT_TRUE(registry.IsRetired(table.get())) << "a replaced table leaves through the retire queue";

  // Planet 6 has no file either, so the last resort is the sine. The message still names Jupiter,
  // the missing stack entry, and not the parameter's planet.
  SetPlanet(2, 6);
  tables.RequestOscSpaceTable(2);
  EXPECT_EQ(tables.SpaceFallbackText(2), "Jupiter not found on disk, switching to: Sine mode");
  EXPECT_FALSE(tables.HasOscSpaceTable(2));

  // A stack of one is ignored: the parameter key plays.
  tables.SetWaveStack(2, {PlanetKey(1)});
  SetPlanet(2, 2);
  tables.RequestOscSpaceTable(2);
  EXPECT_EQ(tables.SpaceFallbackText(2), "");
  EXPECT_EQ(tables.OscSpaceTable(2)->key.planet, 2);
}

TEST_F(OscSpaceTablesTest, InstallKeepsTheOldTableForNothingAndIgnoresBadIndices)
{
  WriteBankTable(PlanetKey(2));
  tables.RequestOscSpaceTable(1);
  const auto before = tables.OscSpaceTable(1);
  ASSERT_TRUE(before);
  tables.InstallOscSpaceTable(1, nullptr);
  EXPECT_EQ(tables.OscSpaceTable(1), before);
  // 6 and -1 lie just outside the six oscillators, 0 to 5.
  tables.InstallOscSpaceTable(6, before);
  tables.InstallOscSpaceTable(-1, before);
  tables.RequestOscSpaceTable(6);
  // The one publish is that of the first request; the null install and the bad indices added none.
  EXPECT_EQ(host.publishCount, 1);
  EXPECT_TRUE(tables.PendingSpaceAlerts().empty());
}

TEST_F(OscSpaceTablesTest, ApplySpaceTableKeyWritesTheParametersWithoutARequest)
{
  SpaceTableKey earth;
  earth.mode = 1;
  earth.planet = 0;
  earth.planetExtra = 1000;
  earth.modBody = 5;
  earth.tune = 1;
  earth.year = 1965;
  earth.month = 5;
  earth.day = 10;
  earth.lonE2 = 1451;
  earth.latE2 = -4606;
  host.params[4].curve = 2;
  tables.SetWaveStack(4, {PlanetKey(1), PlanetKey(3)});

  // The host answers each write by calling OnSpaceParamChange, so nine changes are dispatched
  // inside this call, the first ones with the key only half written. The applying flag keeps them
  // from requesting tables and from emptying the stack.
  tables.ApplySpaceTableKey(4, earth);
  ASSERT_EQ(host.writes.size(), 9u);
  const SpaceKeyParam order[9] = {SpaceKeyParam::Mode, SpaceKeyParam::Planet, SpaceKeyParam::Mod,
                                  SpaceKeyParam::Tune, SpaceKeyParam::Year,   SpaceKeyParam::Month,
                                  SpaceKeyParam::Day,  SpaceKeyParam::Lon,    SpaceKeyParam::Lat};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(host.writes[size_t(i)].second.param, order[i]) << i;
  EXPECT_EQ(host.writesWhileApplying, std::vector<bool>(9, true));
  EXPECT_FALSE(tables.ApplyingSpaceKey(4));
  EXPECT_EQ(host.publishCount, 0) << "no request while a key is applied";
  EXPECT_EQ(tables.WaveStackCount(4), 2) << "nor is the stack emptied";

  // planetExtra is not among the nine writes, so getting 1000 back shows that the tables keep it
  // beside the parameters.
  SpaceTableKey expected = earth;
  expected.curve = 2; // applying keeps the oscillator's curve
  EXPECT_EQ(tables.OscSpaceKeyFromParams(4), expected);

  host.writes.clear();
  tables.ApplySpaceTableKey(4, PlanetKey(3, 6));
  EXPECT_EQ(host.writes.size(), 4u) << "a Cosmic key writes mode, planet, mod and tune";
  // Index 9 is no oscillator: nothing is written and the count stays at 4.
  tables.ApplySpaceTableKey(9, earth);
  EXPECT_EQ(host.writes.size(), 4u);
}

TEST_F(OscSpaceTablesTest, DispatchClearsTheExtraBodiesItReplaces)
{
  SpaceTableKey key;
  key.planetExtra = 1000;
  key.modExtra = 77;
  key.modBody = 255;
  tables.ApplySpaceTableKey(0, key);

  // A curve change replaces no body, so both extras stay. The planet change that follows clears
  // planetExtra alone.
  tables.OnSpaceParamChange(0, Param::Curve);
  EXPECT_EQ(tables.OscSpaceKeyFromParams(0).planetExtra, 1000);
  EXPECT_EQ(tables.OscSpaceKeyFromParams(0).modExtra, 77);
  tables.OnSpaceParamChange(0, Param::Planet);
  EXPECT_EQ(tables.OscSpaceKeyFromParams(0).planetExtra, 0);
  EXPECT_EQ(tables.OscSpaceKeyFromParams(0).modExtra, 77);

  key.modExtra = 0;
  key.modBody = 5;
  // Applying the key again brings planetExtra back to 1000, so the last check can show that a Mod
  // change leaves it alone. modBody returns to 255, its value when no body is set.
  tables.ApplySpaceTableKey(0, key);
  tables.OnSpaceParamChange(0, Param::Mod);
  const SpaceTableKey after = tables.OscSpaceKeyFromParams(0);
  EXPECT_EQ(after.modBody, 255);
  EXPECT_EQ(after.modExtra, 0);
  EXPECT_EQ(after.planetExtra, 1000);
}

TEST_F(OscSpaceTablesTest, DispatchEmptiesTheStackOnEveryKeyChangeButTheCurveWhileSlotsAreLive)
{
  struct Case
  {
    Param param;
    bool slotsLive;
    bool cleared;
  };
  // While slots are live the curve is the only change that keeps the stack; with slots not live
  // none of the listed changes empties it.
  const Case cases[] = {{Param::Mode, true, true},     {Param::Planet, true, true},      {Param::Tune, true, true},
                        {Param::Mod, true, true},      {Param::DateOrPlace, true, true}, {Param::Curve, true, false},
                        {Param::Planet, false, false}, {Param::Mod, false, false},       {Param::Mode, false, false}};
  int planet = 10;
  for (const Case& c : cases)
  {
    // New missing tables, so each change has a message of its own.
    tables.SetWaveStack(5, {PlanetKey(1), PlanetKey(planet)});
    host.slotsLive = c.slotsLive;
    // The stack above and the parameter use the same number in one pass, 10 in the first and 11 in
    // the second, so a message never equals that of an earlier pass.
    SetPlanet(5, planet++);
    const int publishes = host.publishCount;
    const int syncs = host.syncs;
    tables.OnSpaceParamChange(5, c.param);
    EXPECT_EQ(tables.WaveStackCount(5), c.cleared ? 0 : 2) << int(c.param) << " live " << c.slotsLive;
    // Emptying the stack changes state that is no parameter, so the active slot is synced once,
    // and only then.
    EXPECT_EQ(host.syncs - syncs, c.cleared ? 1 : 0);
    EXPECT_EQ(host.publishCount, publishes + 1) << "every key change requests the table";
    EXPECT_EQ(tables.PendingSpaceAlerts().empty(), c.slotsLive) << "flushed only while slots are live";
    // Shows the line that a pass without live slots left pending, so the next pass starts with
    // none.
    tables.FlushSpaceFallbackAlerts();
  }
  tables.SetWaveStack(5, {PlanetKey(1), PlanetKey(3)});
  tables.OnWaveModeSpace(5);
  EXPECT_EQ(tables.WaveStackCount(5), 2) << "switching to Space keeps the stack";
}

TEST_F(OscSpaceTablesTest, AudioThreadChangesWaitForTheIdleTick)
{
  WriteBankTable(PlanetKey(2));
  tables.SetWaveStack(1, {PlanetKey(1), PlanetKey(3)});
  host.waveMode[1] = 0;
  // The test's own thread now counts as the audio thread, so the two calls below may only leave a
  // note for later.
  host.audioThread = std::this_thread::get_id();
  tables.OnSpaceParamChange(1, Param::Planet);
  tables.OnWaveModeSpace(2);
  EXPECT_EQ(host.publishCount, 0);
  EXPECT_EQ(tables.WaveStackCount(1), 2);

  host.audioThread = {};
  // Leaves only oscillator 2 in Space mode, so the tick has no other missing tables to retry and
  // the two publishes belong to the two noted changes.
  for (int k = 0; k < 6; ++k) host.waveMode[k] = k == 2 ? 3 : 0;
  tables.IdleTick();
  EXPECT_EQ(tables.WaveStackCount(1), 0);
  EXPECT_TRUE(tables.HasOscSpaceTable(1)) << "requested although in Sine mode";
  EXPECT_TRUE(tables.HasOscSpaceTable(2));
  EXPECT_EQ(host.publishCount, 2);
  tables.IdleTick();
  EXPECT_EQ(host.publishCount, 2) << "oscillators with a table are not asked again";
}

TEST_F(OscSpaceTablesTest, IdleTickRetriesSpaceOscillatorsAndKeepsTheirStatusLines)
{
  for (int k = 0; k < 6; ++k) host.waveMode[k] = k == 0 ? 3 : 0;
  host.statusShown[0] = true;
  tables.IdleTick();
  EXPECT_EQ(host.status[0], "\u2026");
  ASSERT_EQ(host.alerts.size(), 1u);
  // The first tick above already searched. With N retry ticks this loop runs N - 1 more, none of
  // which search; the tick after it does.
  for (int tick = 1; tick < OscSpaceTables::kMissingRetryTicks; ++tick) tables.IdleTick();
  EXPECT_EQ(host.publishCount, 1) << "a missing table is not searched for at every tick";
  tables.IdleTick();
  EXPECT_EQ(host.publishCount, 2) << "a missing table is asked for again";
  EXPECT_EQ(host.statusSets, 1) << "an unchanged line is not set again";
  EXPECT_EQ(host.alerts.size(), 1u);

  WriteBankTable(PlanetKey(2), Sized(4, 9.99));
  // A full retry interval is sure to contain one search, wherever the counter stands when the file
  // appears.
  for (int tick = 0; tick < OscSpaceTables::kMissingRetryTicks; ++tick) tables.IdleTick();
  // A period of 9.99 is shown with four decimals; the status test below has the case of 10, which
  // gets two.
  EXPECT_EQ(host.status[0], "4 p \u00B7 a 9.9900 d \u00B7 x 1.50  \u00B7 d 0.75");
  EXPECT_TRUE(host.status[1].empty()) << "oscillators in other modes are left alone";

  host.statusShown[0] = false;
  // Mars is missing, so a refresh of a visible line would set the ellipsis. The hidden line keeps
  // the text of the old table.
  host.params[0].planet = 4;
  tables.RequestOscSpaceTable(0);
  tables.RefreshSpaceStatus(0);
  EXPECT_EQ(host.status[0], "4 p \u00B7 a 9.9900 d \u00B7 x 1.50  \u00B7 d 0.75") << "a hidden line is not touched";
}

// 10.0 is the first value tried with two decimals, where 9.99 gets four. The deviations always
// have two: 2.345 becomes 2.35. Without a table the line is an ellipsis.
TEST(OscSpaceStatus, PeriodDecidesTheDecimals)
{
  SpaceTable table;
  table.frames = 12;
  table.maxDev = 2.345;
  table.avgDev = 0.5;
  table.period = 10.0;
  EXPECT_EQ(OscSpaceTables::SpaceStatusLine(&table), "12 p \u00B7 a 10.00 d \u00B7 x 2.35  \u00B7 d 0.50");
  EXPECT_EQ(OscSpaceTables::SpaceStatusLine(nullptr), "\u2026");
}

TEST_F(OscSpaceTablesTest, SlotStacksRestoreAndCapture)
{
  OscSpaceTables::StackImages images{};
  uint8_t counts[6] = {0, 3, 9, 0, 0, 1};
  // The planet is the place in the stack and the mod is the oscillator, so a key that ends up in
  // the wrong row or column is noticed.
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 8; ++i) PlanetKey(i, k).ToBytes(images[k][i]);
  // Oscillator 0 has a count of zero in the slot, so the restore must empty this stack and not
  // merely skip it.
  tables.SetWaveStack(0, {PlanetKey(9), PlanetKey(10)});
  tables.RestoreSpaceStackFromSlot(images, counts);

  EXPECT_EQ(tables.WaveStackCount(0), 0);
  EXPECT_EQ(tables.WaveStack(1), (std::vector<SpaceTableKey>{PlanetKey(0, 1), PlanetKey(1, 1), PlanetKey(2, 1)}));
  EXPECT_EQ(tables.WaveStackCount(2), 8) << "counts above 8 take 8";
  // A stack of one is restored as it is, although a request ignores it when choosing what to play.
  EXPECT_EQ(tables.WaveStack(5), std::vector<SpaceTableKey>{PlanetKey(0, 5)});

  OscSpaceTables::StackImages captured{};
  uint8_t capturedCounts[6] = {};
  tables.CaptureSpaceStackToSlot(captured, capturedCounts);
  EXPECT_EQ(capturedCounts[1], 3);
  EXPECT_EQ(capturedCounts[2], 8);
  EXPECT_EQ(SpaceTableKey::FromBytes(captured[1][2]), PlanetKey(2, 1));
  // The slot image had planet 3 in this place, beyond the count of 3. It was not taken over, so
  // the capture writes a default key there.
  EXPECT_EQ(SpaceTableKey::FromBytes(captured[1][3]), SpaceTableKey{}) << "unused entries hold the default key";
}

TEST_F(OscSpaceTablesTest, RebuildingAStackWritesItsFirstKeyThenPlaysTheAverage)
{
  WriteBankTable(PlanetKey(1, 0));
  WriteBankTable(PlanetKey(5, 0));
  tables.RebuildOscSpaceStackTable(0);
  EXPECT_TRUE(host.writes.empty()) << "no stack, nothing";

  tables.SetWaveStack(0, {PlanetKey(5), PlanetKey(1), PlanetKey(8)});
  tables.RebuildOscSpaceStackTable(0);
  // The first key is written as mode, planet, mod and tune. These writes run the dispatch, yet the
  // stack keeps its three keys because a key is being applied.
  ASSERT_EQ(host.writes.size(), 4u);
  EXPECT_EQ(host.params[0].planet, 5.0);
  EXPECT_EQ(tables.WaveStackCount(0), 3);
  ASSERT_TRUE(tables.HasOscSpaceTable(0));
  EXPECT_EQ(tables.OscSpaceTable(0)->key.planet, 5);
  ASSERT_EQ(host.alerts.size(), 1u) << "flushed at once";
  // The averaged planets are named in stack order, Jupiter before Mercury, not by number.
  EXPECT_EQ(host.alerts[0], "Osc 1: Neptune not found on disk, using average of: Jupiter, Mercury");
}

TEST_F(OscSpaceTablesTest, AlertLinesAreCutWithoutSplittingACharacter)
{
  std::string text(300, 'x');
  // The prefix "Osc 1: " takes 7 bytes, so byte 247 of the text is byte 254 of the line. The
  // degree sign has two bytes in UTF-8; keeping 255 bytes would leave half of it, so the line has
  // to end at 254.
  text.replace(247, 2, "\u00B0"); // the line's bytes 254-255
  tables.NoteSpaceFallback(0, text);
  const std::string line = tables.PendingSpaceAlerts().at(0);
  EXPECT_EQ(line.size(), 254u);
  EXPECT_EQ(line.substr(0, 7), "Osc 1: ");
}

// Space automation on the audio thread while the task thread ticks and loads.
TEST_F(OscSpaceTablesTest, AudioThreadAutomationRacesNothing)
{
  WriteBankTable(PlanetKey(2));
  WriteBankTable(PlanetKey(1));
  std::atomic<bool> go{false}, done{false};
  std::thread audio([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
    {
      // Odd steps change the planet of oscillators 1, 3 and 5, even steps the curve of 0, 2 and 4,
      // so all six get changes while the other thread works.
      tables.OnSpaceParamChange(i % 6, i % 2 ? Param::Planet : Param::Curve);
      for (auto& view : host.published)
      {
        if (const SpaceTableView* v = view.load())
        {
          // Reads through a view that the task thread may be replacing at this moment, so a
          // replaced table has to outlive the read.
          EXPECT_GE(v->frames, 1);
        }
      }
    }
    done = true;
  });
  // Must be stored before `go` is set. The thread waits for that atomic, so it reads the finished
  // id and its first change is already treated as audio thread work.
  host.audioThread = audio.get_id();
  go = true;
  while (!done)
  {
    tables.IdleTick();
    // Both planets have files, so the request plays their average. Clearing the stack afterwards
    // makes tables and stacks change all the time the audio thread runs.
    tables.SetWaveStack(0, {PlanetKey(1), PlanetKey(2)});
    tables.RequestOscSpaceTable(0);
    tables.ClearWaveStack(0);
  }
  audio.join();
  // Takes up changes the audio thread noted after the last tick of the loop.
  tables.IdleTick();
  EXPECT_TRUE(tables.HasOscSpaceTable(0));
}

} // namespace
