/*
 * Checks the two rows of twelve tuning cells: where they stand, what they show, how typed text
 * becomes a pitch and how Scala files are loaded and saved. Tables hold semitones while cells show
 * cents, so most checks compare a table value with its text a hundred times larger. The fixture
 * attaches both rows, fills them by a refresh and replaces the file dialog by a recorder that
 * returns a prepared answer. The rows start hidden, so tests that click or paint call ShowAll
 * first.
 */
#include "tests/editor/controls/presetui/PresetUiFixture.h"

#include <filesystem>
#include <fstream>

#include "editor/controls/UserTuningEditor.h"
#include "editor/style/LayoutGrid.h"
#include "presets/ScalaFile.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
class TuningRows : public PresetUiEditor
{
protected:
  TuningRows()
  {
    AttachUserTuningRow(*ui, &*plug, styles, 0, zgrid::yr5 + 21.f);
    AttachUserTuningRow(*ui, &*plug, styles, 1, zgrid::yr7 + 21.f);
    // The cells take their text from the plug-in's tables here; without this refresh the first
    // checks would not see the "(unsaved)" names.
    RefreshUserTuningRow(*plug, 0);
    RefreshUserTuningRow(*plug, 1);
    // Stands in for the system's file dialog: it notes what was asked and hands back the prepared
    // path. It returns true even for an empty answer, so a cancelled dialog is told by the empty
    // name alone.
    ZentarilTestAccess::FileDialog(*plug) = [this](std::string& name, const std::string& folder,
                                                   PresetFileAction action, const char* extension) {
      dialogs.push_back({folder, action, extension ? extension : ""});
      name = answer;
      return true;
    };
  }

  TuningField* Cell(int row, int degree)
  {
    // Cell tags run from 44 for row 0 and from 56 for row 1, one per degree, so row 1, degree 11
    // is tag 67. The cast is unchecked and holds only for rows 0 and 1 and degrees 0 to 11.
    return static_cast<TuningField*>(ui->GetControlWithTag(TuningCellTag(row, degree)));
  }
  std::string Text(int tag) { return static_cast<ITextControl*>(ui->GetControlWithTag(tag))->GetStr(); }
  void ShowAll()
  {
    // Tags 38 to 67 cover the load and save buttons, the two captions and all 24 cells.
    for (int tag = 38; tag <= 67; ++tag) ui->GetControlWithTag(tag)->Hide(false);
  }
  std::string TablesDir() const { return (home.Path() / "Music/Audio Music Apps/Tuning Tables/").string(); }

  struct Dialog
  {
    std::string folder;
    PresetFileAction action;
    std::string extension;
  };
  std::vector<Dialog> dialogs;
  std::string answer;
};
} // namespace

TEST_F(TuningRows, RowsStandLikePianoKeysAndStartHidden)
{
  struct Case
  {
    int tag;
    IRECT rect;
  };
  // Keys stand in steps of 56 from the root's left edge at 22. No black key lies between degrees 4
  // and 5, so degree 5 is at 22 + 6 * 56 = 358 and degree 11 at 22 + 12 * 56 = 694.
  const Case cases[] = {
    {44, {22.f, 248.55f, 106.f, 269.55f}},  // row 0, root: white key
    {45, {78.f, 227.55f, 162.f, 248.55f}},  // black key, half a key right
    {49, {358.f, 248.55f, 442.f, 269.55f}}, // degree 5: the middle white key
    {55, {694.f, 248.55f, 778.f, 269.55f}}, // degree 11
    {42, {232.f, 205.5f, 568.f, 226.5f}},   // caption
    {38, {736.f, 271.65f, 792.f, 292.65f}}, // "Load"
    {39, {680.f, 271.65f, 736.f, 292.65f}}, // "Save"
    {57, {78.f, 326.55f, 162.f, 347.55f}},  // row 1: 99 lower
    {43, {232.f, 304.5f, 568.f, 325.5f}},   {40, {736.f, 370.65f, 792.f, 391.65f}},
  };
  for (const Case& c : cases)
  {
    const IControl* control = ui->GetControlWithTag(c.tag);
    ASSERT_NE(control, nullptr) << c.tag;
    const IRECT& r = control->GetRECT();
    EXPECT_NEAR(r.L, c.rect.L, 1e-3) << c.tag;
    EXPECT_NEAR(r.T, c.rect.T, 1e-3) << c.tag;
    EXPECT_NEAR(r.R, c.rect.R, 1e-3) << c.tag;
    EXPECT_NEAR(r.B, c.rect.B, 1e-3) << c.tag;
  }
  for (int tag = 38; tag <= 67; ++tag)
  {
    const IControl* control = ui->GetControlWithTag(tag);
    ASSERT_NE(control, nullptr) << tag;
    EXPECT_TRUE(control->IsHidden()) << tag;
    EXPECT_STREQ(control->GetGroup(), "ST") << tag;
  }
  EXPECT_STREQ(Cell(0, 0)->GetTooltip(), "Root (1/1, fixed)");
  EXPECT_STREQ(Cell(1, 4)->GetTooltip(), "Click to enter cents (20..1299.99), ratio n/d, or 1.0..2.0");
}

TEST_F(TuningRows, RefreshShowsCentsRootAndName)
{
  EXPECT_EQ(Text(42), "(unsaved)");
  EXPECT_EQ(Text(43), "(unsaved)");

  // A restored row is pushed into the cells only by the refresh.
  ZentarilTuningRow row;
  // Degree 1 becomes 101.23456 cents, shown rounded as 101.235, and degree 11 becomes 1113.58016,
  // shown as 1113.580.
  for (int d = 0; d < 12; ++d) row[d] = d * 1.0123456;
  row[0] = 0.25; // the root cell shows 1/1 whatever the table holds
  const std::string before = Text(57);
  plug->UserScala().SetRow(1, row, "just.scl");
  EXPECT_EQ(Text(57), before);
  RefreshUserTuningRow(*plug, 1);
  EXPECT_EQ(Text(56), "1/1");
  EXPECT_EQ(Text(57), "101.235");
  EXPECT_EQ(Text(67), "1113.580");
  EXPECT_EQ(Text(43), "just.scl");
  EXPECT_EQ(Text(42), "(unsaved)");

  // A row that does not exist, or a closed editor: nothing.
  RefreshUserTuningRow(*plug, 2);
  RefreshUserTuningRow(*plug, -1);
  plug->CloseWindow();
  RefreshUserTuningRow(*plug, 1);
}

TEST_F(TuningRows, EntriesAreReadAsRatiosOrCents)
{
  struct Case
  {
    const char* text;
    double semitones; // < 0: ignored
  };
  // Plain numbers from 1 to 2 are ratios and those from 20 up to below 1300 are cents, so "2" is
  // an octave but "20" a fifth of a semitone. A ratio r gives 12 * log2(r), which makes 3/2 about
  // 7.01955. Anything between or outside those ranges, such as 2.5, 19 or 1300, is ignored, as is
  // a fraction above 2 or with a zero or negative part. Leading blanks and a trailing word after
  // the number are accepted.
  const Case cases[] = {
    {"3/2", 7.0195500086538754},
    {"1.5", 7.0195500086538754},
    {"700", 7.0},
    {"2", 12.0},
    {"2/1", 12.0},
    {"1", 0.0},
    {"1.0", 0.0},
    {"1299.99", 12.9999},
    {"20", 0.2},
    {"701.955 cents", 7.01955},
    {" 7/4", 9.6882590646020207},
    {"\t 650", 6.5},
    {"19", -1},
    {"1300", -1},
    {"0.5", -1},
    {"-3/2", -1},
    {"5/0", -1},
    {"3/-2", -1},
    {"5/2", -1},
    {"2.5", -1},
    {"700/x", -1},
    {"abc", -1},
    {"", -1},
  };
  const std::string rowZero = Text(TuningCellTag(0, 3));
  for (const Case& c : cases)
  {
    TuningField* cell = Cell(1, 3);
    // A known value first, so that an ignored entry shows as unchanged.
    cell->OnTextEntryCompletion("350", 0);
    ASSERT_DOUBLE_EQ(plug->UserTuningRow(1)[3], 3.5);
    cell->OnTextEntryCompletion(c.text, 0);
    const double expected = c.semitones < 0 ? 3.5 : c.semitones;
    EXPECT_NEAR(plug->UserTuningRow(1)[3], expected, 1e-9) << "'" << c.text << "'";
    char shown[32];
    // An ignored entry must also put the old value back on screen, here "350.000", and not leave
    // the rejected text standing.
    std::snprintf(shown, sizeof shown, "%.3f", expected * 100.0);
    EXPECT_EQ(Text(TuningCellTag(1, 3)), shown) << "'" << c.text << "'";
  }
  // A null text counts as an ignored entry as well, so the last 3.5 stays.
  Cell(1, 3)->OnTextEntryCompletion(nullptr, 0);
  EXPECT_DOUBLE_EQ(plug->UserTuningRow(1)[3], 3.5);
  EXPECT_EQ(Text(TuningCellTag(0, 3)), rowZero); // the other row is untouched
}

TEST_F(TuningRows, TypingIntoACellRetunesTheUserTable)
{
  plug.Set(kRootNote, 0); // C: a major root reads row 0
  plug.Set(kTuning, ZentarilTuning::kTuningUser);
  ShowAll();

  Click(Cell(0, 0)->GetRECT().MW(), Cell(0, 0)->GetRECT().MH()); // the root is fixed
  EXPECT_FALSE(ui->IsInTextEntry());

  Click(Cell(0, 7)->GetRECT().MW(), Cell(0, 7)->GetRECT().MH());
  ASSERT_TRUE(ui->IsInTextEntry());
  EXPECT_EQ(ui->GetControlInTextEntry(), Cell(0, 7));
  // Characters arrive one key press at a time, and the table changes once Return closes the entry.
  Type(kVK_NONE, "3");
  Type(kVK_NONE, "/");
  Type(kVK_NONE, "2");
  Type(kVK_RETURN);
  EXPECT_FALSE(ui->IsInTextEntry());
  EXPECT_NEAR(plug->UserTuningRow(0)[7], 7.01955, 1e-5);
  EXPECT_EQ(Text(TuningCellTag(0, 7)), "701.955");
  EXPECT_NEAR(plug->CurrentTuning().activeTuning[7], 7.01955, 1e-5);
  EXPECT_EQ(Text(42), "(unsaved)"); // an edit keeps the row's name
}

TEST_F(TuningRows, CellsDrawAsBlackAndWhiteKeys)
{
  ShowAll();
  ui->PaintAll();
  const auto probe = [this](int row, int degree) {
    const IRECT& r = Cell(row, degree)->GetRECT();
    return ui->GetPixel(static_cast<int>(r.L) + 4, static_cast<int>(r.T) + 4); // inside, clear of the text
  };
  const IColor black = probe(0, 1);
  EXPECT_EQ(black.A, 255);
  // The three channels are summed, so a black key may be slightly off pure black. White keys are
  // translucent, with an alpha near 140.
  EXPECT_LT(black.R + black.G + black.B, 30);
  const IColor white = probe(0, 2);
  EXPECT_NEAR(white.A, 140, 3);
  EXPECT_GT(white.R, 240);
}

TEST_F(TuningRows, LoadAndSaveGoThroughTheTuningTablesFolder)
{
  ShowAll();
  // A Scala file made from the format: description, count, eleven pitches, octave.
  std::filesystem::create_directories(TablesDir());
  const std::string scl = TablesDir() + "wide.scl";
  {
    // The inner block closes the stream, so the whole file is on disk before the load reads it.
    std::ofstream out(scl);
    out << "! wide.scl\nWide test scale\n 12\n!\n";
    // Degree d gets d * 101 cents, so degree 5 is 505.0 in the file, 5.05 in the table and
    // "505.000" in its cell.
    for (int d = 1; d <= 11; ++d) out << " " << d * 101 << ".0\n"; // cents carry a decimal point
    out << " 2/1\n";
  }
  answer = scl;
  ClickTag(kCtrlTagTuningLoadRow1);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].folder, TablesDir());
  EXPECT_EQ(dialogs[0].action, PresetFileAction::open);
  EXPECT_EQ(dialogs[0].extension, "scl");
  EXPECT_NEAR(plug->UserTuningRow(1)[5], 5.05, 1e-9);
  EXPECT_EQ(Text(TuningCellTag(1, 5)), "505.000");
  EXPECT_EQ(Text(43), "wide.scl");
  EXPECT_EQ(Text(42), "(unsaved)");
  EXPECT_EQ(ui->GetControlWithTag(kCtrlTagTuningLoadRow1)->GetValue(), 0.0);

  // The answer lacks an extension on purpose: saving has to add ".scl" and take the completed file
  // name as the row's caption.
  answer = TablesDir() + "mine";
  ClickTag(kCtrlTagTuningSaveRow0);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].action, PresetFileAction::save);
  EXPECT_TRUE(std::filesystem::exists(TablesDir() + "mine.scl"));
  EXPECT_EQ(Text(42), "mine.scl");

  // A cancelled dialog changes nothing.
  const std::string fifth = Text(TuningCellTag(0, 5));
  answer.clear();
  ClickTag(kCtrlTagTuningLoadRow0);
  // The third request proves that the button did ask, so the unchanged row comes from the empty
  // answer and not from a missed click.
  EXPECT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(Text(42), "mine.scl");
  EXPECT_EQ(Text(TuningCellTag(0, 5)), fifth);
}
