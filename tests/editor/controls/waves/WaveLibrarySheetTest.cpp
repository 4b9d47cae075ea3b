/*
 * Checks the wave library sheet at two levels. The column functions are called directly on
 * hand-made entries, for cell texts and row order. The pane is driven with clicks, wheel turns and
 * paints over a bank of five small tables, and the tests then read back its rows, the browser's
 * stack and playing wave, or pixels. Catalogue indices come from the browser's scan, so files are
 * written before the scan that numbers them.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "editor/controls/WaveLibrarySheetColumns.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "tests/editor/controls/waves/WavesFixture.h"

using namespace wavetest;

namespace
{
std::string Cell(const WaveLibraryEntry& e, int column)
{
  char buf[wavesheet::kCellBufSize];
  wavesheet::FormatCell(e, column, buf, sizeof buf);
  return buf;
}

TEST(WaveSheetColumns, CellTexts)
{
  struct Case
  {
    const char* what;
    void (*set)(WaveLibraryEntry&);
    int column;
    const char* text;
  };
  // The modulator text comes from an asteroid number, a body or the law, and with none set it is
  // the fixed point. Body numbers out of range give the same text as body 0. Longer periods lose
  // decimals: 500 / 365.25 = 1.369 prints as 1.37 yr, 5000 / 365.25 = 13.69 as 14 yr.
  const Case cases[] = {
    {"Cosmic", [](WaveLibraryEntry&) {}, 0, "C"},
    {"Earth", [](WaveLibraryEntry& e) { e.key.mode = 1; }, 0, "E"},
    {"both files", [](WaveLibraryEntry& e) { e.hasAvg = e.hasTune = true; }, 1, "A T"},
    {"tune only", [](WaveLibraryEntry& e) { e.hasTune = true; }, 1, "T"},
    {"average only", [](WaveLibraryEntry& e) { e.hasAvg = true; }, 1, "A"},
    {"carrier asteroid", [](WaveLibraryEntry& e) { e.key.planetExtra = 433; }, 2, "se433"},
    {"carrier body", [](WaveLibraryEntry& e) { e.key.planet = 5; }, 2, "Jupiter"},
    {"carrier out of range", [](WaveLibraryEntry& e) { e.key.planet = 24; }, 2, "Moon"},
    {"modulator asteroid", [](WaveLibraryEntry& e) { e.key.modExtra = 7; }, 3, "se7"},
    {"modulator body", [](WaveLibraryEntry& e) { e.key.modBody = 3; }, 3, "Earth"},
    {"modulator body out of range", [](WaveLibraryEntry& e) { e.key.modBody = 30; }, 3, "Moon"},
    {"law", [](WaveLibraryEntry& e) { e.key.mod = 4; }, 3, "Sun"},
    {"fixed point", [](WaveLibraryEntry&) {}, 3, "0Ari"},
    {"no period", [](WaveLibraryEntry&) {}, 4, "?"},
    {"days", [](WaveLibraryEntry& e) { e.periodDays = 5.0; }, 4, "5.000 d"},
    {"tens of days", [](WaveLibraryEntry& e) { e.periodDays = 27.32; }, 4, "27.3 d"},
    {"500 days", [](WaveLibraryEntry& e) { e.periodDays = 500.0; }, 4, "1.37 yr"},
    {"5000 days", [](WaveLibraryEntry& e) { e.periodDays = 5000.0; }, 4, "14 yr"},
    {"MaxDev", [](WaveLibraryEntry& e) { e.maxDev = 1.234; }, 5, "1.23"},
    {"AvgDev", [](WaveLibraryEntry& e) { e.avgDev = 0.755; }, 6, "0.76"},
    {"Vel", [](WaveLibraryEntry& e) { e.vel = 3.25; }, 7, "3.25"},
    {"no Vel", [](WaveLibraryEntry&) {}, 7, "\u2014"},
    {"no Elli", [](WaveLibraryEntry& e) { e.elli = -1.0; }, 8, "\u2014"},
    {"Size", [](WaveLibraryEntry& e) { e.frames = 12; }, 9, "12 p"},
    {"unknown column", [](WaveLibraryEntry&) {}, 10, ""},
  };
  for (const Case& c : cases)
  {
    WaveLibraryEntry e;
    e.key.planet = 0;
    c.set(e);
    EXPECT_EQ(Cell(e, c.column), c.text) << c.what;
  }
}

// The row order of entries given by a statistic, for one column and direction.
std::vector<int> Sorted(const std::vector<WaveLibraryEntry>& rows, int column, bool ascending)
{
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) order.push_back(i);
  // std::sort is not stable, so equal rows can keep their order only through the indices handed to
  // RowBefore beside the entries. The comparison must stay a strict weak order, which a plain < on
  // NaN periods would break.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return wavesheet::RowBefore(rows[a], a, rows[b], b, column, ascending); });
  return order;
}

TEST(WaveSheetColumns, OrderKeepsCatalogueOrderForEqualValuesAndPutsNaNLast)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<WaveLibraryEntry> rows(5);
  const double periods[] = {30.0, nan, 10.0, 30.0, nan};
  const int planets[] = {6, 3, 5, 1, 0}; // Saturn, Earth, Jupiter, Mercury, Moon
  for (size_t i = 0; i < rows.size(); ++i)
  {
    rows[i].periodDays = periods[i];
    rows[i].key.planet = static_cast<uint8_t>(planets[i]);
  }
  EXPECT_EQ(Sorted(rows, 4, true), (std::vector<int>{2, 0, 3, 1, 4}));
  // Descending is not the ascending list reversed, which would be 4, 1, 3, 0, 2: the tie at 30
  // stays 0, 3 and the NaN rows stay last.
  EXPECT_EQ(Sorted(rows, 4, false), (std::vector<int>{0, 3, 2, 1, 4}));
  // The carrier column sorts by name: Earth, Jupiter, Mercury, Moon, Saturn. By body number the
  // Moon, row 4, would come first.
  EXPECT_EQ(Sorted(rows, 2, true), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(Sorted(rows, 2, false), (std::vector<int>{0, 4, 3, 2, 1}));
}

// Five waves; the scan orders them by period: 0 Mars - Sun (5 d, 4 frames), 1 Earth -
// Moon (27.3 d, 2), 2 Saturn - Moon (27.3 d, 3), 3 Mercury - Venus (100 d, 1), 4 Jupiter
// - Moon (400 d, 1).
class WaveSheet : public WavesFixture
{
protected:
  // The tables are on disk before a test makes the browser scan. The pane starts hidden on page M,
  // and host.sheet is what lets the host's visibility hook reach it.
  WaveSheet()
  {
    Write(Key(4, 4), 5.0, 4);
    Write(Key(3, 1), 27.3, 2);
    Write(Key(6, 1), 27.3, 3);
    Write(Key(1, 0, 0, 2), 100.0, 1);
    Write(Key(5, 1), 400.0, 1);
    sheet = new WaveSheetPane(zgrid::b, &browser);
    sheet->Hide(true);
    g.AttachControl(sheet, 70);
    host.sheet = sheet;
    host.page = "M";
  }

  // Row i of the sheet as it stands.
  IRECT Row(int i) const
  {
    // i counts displayed rows, not catalogue waves: with waves 1, 3, 4 listed, Row(1) is wave 3.
    // The rectangle is computed even when there is no such row, so a test can click the empty
    // space there.
    const IRECT body = sheet->BodyRect();
    const float h = sheet->RowHeight();
    return IRECT(body.L, body.T + h * i - sheet->ScrollY(), body.R, body.T + h * (i + 1) - sheet->ScrollY());
  }
  IRECT Header(int column) const { return sheet->ColumnRect(column, sheet->HeaderRect()); }
  void ShowCompact()
  {
    host.page = "1";
    browser.RefreshWaveSheetVisibility();
  }

  WaveSheetPane* sheet = nullptr;
};

TEST_F(WaveSheet, GeometryOfBothModes)
{
  ShowCompact();
  ASSERT_FALSE(sheet->BrowseMode());
  EXPECT_EQ(sheet->ActingOsc(), 0);
  const IRECT compact = sheet->Panel();
  // 189 pixels high: a header of 21 and eight rows of 21.
  EXPECT_EQ(compact, IRECT(16.f, 241.5f, 784.f, 430.5f));
  EXPECT_FLOAT_EQ(sheet->HeaderRect().H(), 21.f);
  EXPECT_FLOAT_EQ(sheet->BodyRect().H(), 8 * 21.f) << "eight rows exactly";
  EXPECT_FALSE(sheet->IsHit(5.f, 5.f)) << "compact: only the panel takes clicks";
  EXPECT_TRUE(sheet->IsHit(400.f, 300.f));

  browser.EnterWaveBrowse(0);
  ASSERT_TRUE(sheet->BrowseMode());
  EXPECT_EQ(sheet->Panel(), IRECT(16.f, 412.f, 784.f, 596.f)) << "below the wave browser's rows";
  // Rows are 24 high in this mode, so the body's 570 - 438 = 132 pixels hold 5.5 of them.
  EXPECT_FLOAT_EQ(sheet->BodyRect().T, 438.f);
  EXPECT_FLOAT_EQ(sheet->BodyRect().B, 570.f) << "five rows and a half";
  EXPECT_EQ(sheet->CloseBox(), IRECT(750.f, 571.f, 774.f, 595.f)) << "in the footer row";
  EXPECT_TRUE(sheet->IsHit(5.f, 5.f)) << "browse: modal over the page";
  // The wave browser's rows, from "Load" (y 184.5) to "<" and ">" (y 409.5), keep their clicks.
  for (float y : {185.f, 300.f, 409.f}) EXPECT_FALSE(sheet->IsHit(400.f, y)) << y;
  EXPECT_TRUE(sheet->IsHit(400.f, 183.f));
  // The columns share the width inside the 10-pixel insets.
  EXPECT_FLOAT_EQ(Header(0).L, 26.f);
  EXPECT_NEAR(Header(9).R, 774.f, 1e-3);
}

TEST_F(WaveSheet, HeaderClicksSort)
{
  browser.EnterWaveBrowse(0);
  // No frame is painted in this test, so it calls BuildView itself before reading the rows.
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(sheet->SortColumn(), 4);
  EXPECT_TRUE(sheet->SortAscending());

  Click(Header(4));
  EXPECT_EQ(sheet->SortColumn(), 4);
  EXPECT_FALSE(sheet->SortAscending());
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{4, 3, 1, 2, 0})) << "equal periods keep catalogue order";

  // A click on another column starts ascending, although the last order was descending. The frame
  // counts are 4, 2, 3, 1, 1, so waves 3 and 4 tie and stay in that order.
  Click(Header(9));
  EXPECT_EQ(sheet->SortColumn(), 9);
  EXPECT_TRUE(sheet->SortAscending());
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{3, 4, 1, 2, 0}));

  Click(Header(3));
  sheet->BuildView();
  // Column 3 sorts by the modulator's name: waves 1, 2 and 4 have the Moon, 0 the Sun, 3 Venus.
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{1, 2, 4, 0, 3})) << "Moon < Sun < Venus";

  // The header's inset before the first column belongs to no column.
  Click(sheet->Panel().L + 5.f, sheet->HeaderRect().MH());
  // Had the click counted for column 3, the column would be the same but the direction turned, so
  // both are checked.
  EXPECT_EQ(sheet->SortColumn(), 3);
  EXPECT_TRUE(sheet->SortAscending());
}

TEST_F(WaveSheet, BrowseModeClosesOnBackdropAndCloseBoxOnly)
{
  browser.EnterWaveBrowse(0);
  const IRECT panel = sheet->Panel();
  struct Case
  {
    const char* where;
    float x, y;
    bool closes;
  };
  const Case cases[] = {
    {"header", 100.f, panel.T + 10.f, false},
    {"footer title", 100.f, panel.B - 5.f, false},
    {"close box", sheet->CloseBox().MW(), sheet->CloseBox().MH(), true},
    {"backdrop", 5.f, 5.f, true},
    {"backdrop over the page's knobs", 400.f, 100.f, true},
  };
  for (const Case& c : cases)
  {
    // A closing case leaves the browser shut, so it is opened again before each click. The last
    // case has to be a closing one, because the check after the loop expects a hidden sheet.
    browser.EnterWaveBrowse(0);
    Click(c.x, c.y);
    EXPECT_EQ(browser.IsBrowsingWaves(0), !c.closes) << c.where;
  }
  // Closed on a page without a Space wave view, the sheet hides.
  EXPECT_TRUE(sheet->IsHidden());
}

TEST_F(WaveSheet, BrowseRowsLoadAndShiftClickStacks)
{
  browser.EnterWaveBrowse(2);
  EXPECT_EQ(sheet->ActingOsc(), 2);
  Click(Row(3));
  EXPECT_EQ(Playing(2), 3);
  EXPECT_EQ(host.params[2].planet, 1.0) << "Mercury plays";
  EXPECT_EQ(Playing(0), -1) << "other oscillators untouched";

  // Nothing is stacked yet, so the shift-click starts a stack from wave 3, which is playing, and
  // adds wave 4.
  Click(Row(4), kShift);
  EXPECT_EQ(browser.WaveStackCount(2), 2) << "the playing wave and the clicked one";
  EXPECT_TRUE(browser.IsWaveInStack(2, 3));
  EXPECT_TRUE(browser.IsWaveInStack(2, 4));

  Click(Row(0));
  EXPECT_EQ(browser.WaveStackCount(2), 0) << "a plain click loads one wave";
  EXPECT_EQ(Playing(2), 0);

  // Below the last row: nothing.
  Click(400.f, Row(5).MH());
  EXPECT_EQ(Playing(2), 0);
  EXPECT_TRUE(browser.IsBrowsingWaves(2));
}

TEST_F(WaveSheet, TheBrowserNamesTheWaveARowLoaded)
{
  const WaveListMenu laws(IRECT(0.f, 0.f, 100.f, 20.f), 2, true, &browser);
  const WaveListMenu waves(IRECT(0.f, 0.f, 100.f, 20.f), 2, false, &browser);
  const WaveTopMenu top(IRECT(0.f, 0.f, 100.f, 20.f), 2, &browser);
  browser.EnterWaveBrowse(2);
  // Rows of other laws than the browser's: it moves to each, naming what plays.
  struct Case
  {
    int row;
    const char* law;
    const char* wave;
  };
  // Mercury - Venus has law 0 plus a modulator body, so the law menu shows 0°Ari while the wave's
  // name shows Venus.
  const Case cases[] = {{0, "Sun", "Mars - Sun"}, {2, "Moon", "Saturn - Moon"}, {3, "0\u00B0Ari", "Mercury - Venus"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.wave);
    Click(Row(c.row));
    ASSERT_EQ(Playing(2), c.row);
    EXPECT_EQ(laws.Caption(), c.law);
    // rfind with position 0 tests for a prefix, so the caption may go on after the wave's name.
    EXPECT_EQ(waves.Caption().rfind(c.wave, 0), 0u) << waves.Caption();
    EXPECT_EQ(top.Caption(), "Cosmic");
  }
}

TEST_F(WaveSheet, CompactRowsFollowTheStack)
{
  // Loading by index needs a scanned catalogue; the tests that begin with EnterWaveBrowse do
  // without this call.
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(0, 1);
  ShowCompact();
  ASSERT_FALSE(sheet->IsHidden());
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{1})) << "the current wave alone";

  browser.ToggleWaveStackByCatalogIndex(0, 3);
  browser.ToggleWaveStackByCatalogIndex(0, 4);
  ASSERT_EQ(browser.WaveStackCount(0), 3);
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{1, 3, 4}));

  // Shift-clicking a stacked row takes it out; its row stays, dimmed.
  Click(Row(1), kShift);
  EXPECT_EQ(browser.WaveStackCount(0), 2);
  EXPECT_FALSE(browser.IsWaveInStack(0, 3));
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{1, 3, 4}));

  // Down to one: that wave plays alone and the rows stay while it is among them.
  Click(Row(2), kShift);
  // Row 2 is wave 4. Taking it out of the stack of 1 and 4 leaves one wave, and a single wave is
  // no stack, so the count drops from 2 to 0, not to 1.
  EXPECT_EQ(browser.WaveStackCount(0), 0);
  EXPECT_EQ(Playing(0), 1);
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{1, 3, 4}));

  // A row left over can be stacked again from the table.
  Click(Row(1), kShift);
  EXPECT_EQ(browser.WaveStackCount(0), 2);
  EXPECT_TRUE(browser.IsWaveInStack(0, 1));
  EXPECT_TRUE(browser.IsWaveInStack(0, 3));

  // A wave loaded elsewhere replaces the rows.
  browser.LoadWaveByCatalogIndex(0, 0);
  sheet->BuildView();
  EXPECT_EQ(sheet->Rows(), (std::vector<int>{0}));
}

TEST_F(WaveSheet, CompactClickOnTheCurrentWaveOpensTheBrowser)
{
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(0, 2);
  ShowCompact();
  sheet->BuildView();
  ASSERT_EQ(sheet->Rows(), (std::vector<int>{2}));
  Click(Row(0));
  EXPECT_TRUE(browser.IsBrowsingWaves(0));
  EXPECT_TRUE(sheet->BrowseMode());
  EXPECT_EQ(Playing(0), 2) << "opening loads nothing";
  // This index counts within the law's list: the Moon waves are 1, 2 and 4 of the catalogue, so
  // wave 2 is at position 1.
  EXPECT_EQ(browser.CurrentWaveIndex(0), 1) << "positioned on Saturn in the Moon list";
}

TEST_F(WaveSheet, StickyRowsOutsideAShrunkCatalogueAreRebuilt)
{
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(0, 4);
  ShowCompact();
  sheet->BuildView();
  ASSERT_EQ(sheet->Rows(), (std::vector<int>{4}));

  // Only Mars - Sun and Earth - Moon remain; Jupiter still plays but is gone from the bank.
  std::filesystem::remove_all(home.Bank());
  Write(Key(4, 4), 5.0, 4);
  Write(Key(3, 1), 27.3, 2);
  browser.RefreshWaveCatalog();
  // The kept row 4 now points past a catalogue of two entries, so the rows must be rebuilt before
  // they are used as indices.
  ASSERT_EQ(browser.WaveCatalogCount(), 2);
  sheet->BuildView();
  EXPECT_TRUE(sheet->Rows().empty());
  Click(Row(0)); // no row: nothing happens
  EXPECT_FALSE(browser.IsBrowsingWaves(0));
}

TEST_F(WaveSheet, WheelScrollsThreeRowsWithinTheList)
{
  // 26 waves in all: 26 x 24 = 624 pixels of rows in a 132-pixel body.
  for (int i = 0; i < 21; ++i) Write(Key(0, 2, 1000 + i), 1000.0 + i);
  // The files are written before the browser opens, so that its scan counts them; periods from
  // 1000 days up place them after the first five.
  browser.EnterWaveBrowse(0);
  sheet->BuildView();
  ASSERT_EQ(sheet->Rows().size(), 26u);
  struct Step
  {
    float d;
    float scroll;
  };
  // One notch is three rows of 24, or 72 pixels, and the largest offset is 624 - 132 = 492. So
  // five notches give 72 + 360 = 432, the next stops at 492 instead of 504, and ten notches back
  // from 420 stop at 0.
  const Step steps[] = {{1.f, 0.f}, {-1.f, 72.f}, {-5.f, 432.f}, {-1.f, 492.f}, {1.f, 420.f}, {10.f, 0.f}};
  const IRECT body = sheet->BodyRect();
  for (const Step& s : steps)
  {
    g.OnMouseWheel(body.MW(), body.MH(), IMouseMod(), s.d);
    EXPECT_FLOAT_EQ(sheet->ScrollY(), s.scroll) << "d " << s.d;
  }
  // Scrolled, a click lands on the row drawn under the pointer.
  g.OnMouseWheel(body.MW(), body.MH(), IMouseMod(), -1.f);
  // At an offset of 72, three whole rows are above the body, so one pixel below its top is row 3.
  Click(400.f, sheet->BodyRect().T + 1.f);
  EXPECT_EQ(Playing(0), sheet->Rows()[3]);

  // A list shorter than the body never scrolls.
  browser.ExitWaveBrowse(0);
  host.page = "1";
  browser.RefreshWaveSheetVisibility();
  g.PaintAll();
  g.OnMouseWheel(400.f, 300.f, IMouseMod(), -3.f);
  EXPECT_FLOAT_EQ(sheet->ScrollY(), 0.f);
}

TEST_F(WaveSheet, DrawsBackdropRowsAndStackHighlights)
{
  const IColor kBg(255, 20, 20, 22);
  browser.RefreshWaveCatalog();
  browser.LoadWaveByCatalogIndex(0, 0);
  browser.EnterWaveBrowse(0);
  g.PaintAll();
  const IRECT body = sheet->BodyRect();
  const int x = static_cast<int>(body.R) - 3; // right of every cell text
  // Dimmed, not black: the page under it shows through.
  EXPECT_NEAR(g.GetPixel(5, 5).A, 165, 3);
  EXPECT_EQ(g.GetPixel(5, 300).A, 0) << "the wave browser's rows stay uncovered";
  // The way out is written on the dimmed page, where a click closes the browser.
  const IRECT hint = sheet->ExitHintRect();
  EXPECT_LT(hint.B, sheet->BrowserBand().T);
  EXPECT_GT(g.GetPixel(static_cast<int>(hint.L) + 3, static_cast<int>(hint.MH())).A, 230);
  // Blended by Over, red becomes 20 + (200 - 20) * 95 / 255 = 87.
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(Row(0).MH()), Over(IColor(95, 200, 175, 110), kBg))) << "current wave";
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(Row(1).MH()), Over(IColor(28, 255, 255, 255), kBg))) << "odd row";
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(Row(2).MH()), kBg)) << "even row";

  browser.ToggleWaveStackByCatalogIndex(0, 2);
  g.PaintAll();
  const IColor stacked = Over(IColor(70, 120, 180, 255), kBg);
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(Row(2).MH()), stacked));
  // The current wave belongs to the stack too, and the stack tint goes over its own highlight: red
  // 87 becomes 87 + (120 - 87) * 70 / 255 = 96. Painted in the other order it would be 104,
  // outside PixelIs's tolerance of 3.
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(Row(0).MH()),
                      Over(IColor(70, 120, 180, 255), Over(IColor(95, 200, 175, 110), kBg))));

  // Compact: nothing outside the panel.
  browser.ExitWaveBrowse(0);
  ShowCompact();
  g.PaintAll();
  EXPECT_FALSE(sheet->IsHidden());
  // Alpha 0 here also shows that the repaint has removed the backdrop left by the browse frame.
  EXPECT_EQ(g.GetPixel(5, 5).A, 0);
  EXPECT_TRUE(PixelIs(g, x, static_cast<int>(sheet->Panel().T) + 10, IColor(255, 32, 32, 36))) << "header bar";
}

TEST(WaveSheetWithoutBrowser, DrawsNothingAndIgnoresClicks)
{
  TestDelegate delegate;
  IGraphicsCairo g(&delegate, 800, 600);
  auto* sheet = new WaveSheetPane(zgrid::b, static_cast<WaveBrowser*>(nullptr));
  g.AttachControl(sheet, 70);
  g.PaintAll();
  EXPECT_EQ(g.GetPixel(400, 300).A, 0);
  EXPECT_EQ(g.GetPixel(5, 5).A, 0);
  // Without a browser the pane still takes hits, even in a corner that compact mode leaves alone,
  // so the mouse calls below test the pane's own handling.
  EXPECT_TRUE(sheet->IsHit(5.f, 5.f));
  g.OnMouseDown(400.f, 300.f, kLeft);
  g.OnMouseWheel(400.f, 300.f, IMouseMod(), -1.f);
  EXPECT_FLOAT_EQ(sheet->ScrollY(), 0.f);
  EXPECT_EQ(sheet->SortColumn(), 4);
}
} // namespace
