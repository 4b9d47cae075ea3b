/*
 * Attaches the amplitude and phase matrix pages to a bare off-screen editor and checks their
 * layout, colours and parameters, and what drags and menu choices on a cell change. Each page is a
 * group whose attach order is heading, master readout, Dyn readout and then 42 cells row by row,
 * so the tests find a cell at index 3 + 7 * row + column. Both pages occupy the same places, so
 * tests that press by coordinates attach just one of them.
 */
#include <string>

#include "editor/controls/CompactValueControl.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/layout/MatrixPages.h"
#include "editor/style/ZentarilColors.h"
#include "presets/ZentarilParamIds.h"
#include "framework/graphics/controls/ITextControl.h"
#include "tests/editor/controls/matrix/PageFixture.h"

using namespace iplug::igraphics;

namespace
{
// Colour classes by destination row and source column: S self, L second kind, N first.
constexpr const char* kClassGrid[6] = {"SNNNNNL", "LSNNNNL", "LLSNNNL", "LLLSNNL", "LLLLSNL", "LLLLLSL"};

// The diagonal has one colour on both pages, while the other two classes differ by page. Any
// letter besides S and L falls through to the N colour.
IColor ClassColor(bool amplitude, char cls)
{
  using namespace ZentarilColors;
  if (cls == 'S') return kClrSelf;
  if (cls == 'L') return amplitude ? kClrAmpLat : kClrPhaseLat;
  return amplitude ? kClrAmpNoLat : kClrPhaseNoLat;
}

class MatrixPageTest : public PageTest
{
protected:
  void AttachBoth()
  {
    AttachMatrixPage(g, &*plug, styles, true);
    AttachMatrixPage(g, &*plug, styles, false);
  }
  // Row 4, column 2 is control 3 + 28 + 2 = 33. The page must be attached first, because at()
  // throws on a missing index; a control of another type gives null.
  MatrixKnobControl* Cell(bool amplitude, int row, int col)
  {
    const auto page = Group(amplitude ? "A" : "P");
    return dynamic_cast<MatrixKnobControl*>(page.at(static_cast<size_t>(3 + 7 * row + col)));
  }
};

TEST_F(MatrixPageTest, EachPageIsHeadingReadoutsAndFortyTwoCellsInPlace)
{
  AttachBoth();
  struct Page
  {
    bool amplitude;
    const char* group;
    const char* heading;
    const char* master;
    int masterParam;
    const char* dyn;
    int dynParam;
    // Parameter of the cell at row 0, column 0. The 42 amplitude cells take 291 to 332, so the
    // phase grid follows directly at 333.
    int gridBase;
  };
  const Page pages[] = {{true, "A", "Amplitude", "AM", kAMMaster, "AM Dyn", kAMDyn, 291},
                        {false, "P", "Phase", "FM", kFMMaster, "FM Dyn", kFMDyn, 333}};
  for (const Page& p : pages)
  {
    SCOPED_TRACE(p.group);
    const auto page = Group(p.group);
    // Three header controls plus 6 * 7 cells; fatal because the indexing below depends on it.
    ASSERT_EQ(page.size(), 45u);

    const auto* heading = dynamic_cast<ITextControl*>(page[0]);
    ASSERT_NE(heading, nullptr);
    EXPECT_STREQ(heading->GetStr(), p.heading);
    EXPECT_TRUE(SameRect(heading->GetRECT(), IRECT(232.f, 58.5f, 568.f, 79.5f)));

    const auto* master = dynamic_cast<CompactControl*>(page[1]);
    const auto* dyn = dynamic_cast<CompactControl*>(page[2]);
    ASSERT_TRUE(master && dyn);
    EXPECT_STREQ(master->GetLabel(), p.master);
    EXPECT_EQ(master->GetParamIdx(), p.masterParam);
    EXPECT_TRUE(SameRect(master->GetRECT(), IRECT(568.f, 58.5f, 680.f, 79.5f)));
    EXPECT_STREQ(dyn->GetLabel(), p.dyn);
    EXPECT_EQ(dyn->GetParamIdx(), p.dynParam);
    EXPECT_TRUE(SameRect(dyn->GetRECT(), IRECT(120.f, 58.5f, 232.f, 79.5f)));

    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
      {
        SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(c));
        const auto* cell = dynamic_cast<MatrixKnobControl*>(page[static_cast<size_t>(3 + 7 * r + c)]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetParamIdx(), p.gridBase + 7 * r + c);
        EXPECT_EQ(cell->GetRow(), r);
        EXPECT_EQ(cell->GetCol(), c);
        EXPECT_EQ(cell->GetIsAmp(), p.amplitude);
        // Cells are 63 square and step by 112 across and 63 down, so rows touch while columns
        // leave a gap of 49.
        const IRECT expected(32.5f + 112.f * c, 105.f + 63.f * r, 95.5f + 112.f * c, 168.f + 63.f * r);
        EXPECT_TRUE(SameRect(cell->GetRECT(), expected));
        const IColor tint = ClassColor(p.amplitude, kClassGrid[r][c]);
        EXPECT_TRUE(SameColor(cell->GetColor(kFG), tint));
        EXPECT_TRUE(SameColor(cell->GetColor(kFR), tint));
        EXPECT_STREQ(cell->GetLabelStr(), "");
      }
  }
}

// Checks two mirrored cells with written-out numbers, so that swapping rows and columns, in the
// grid or in the tests' own formula, is caught.
TEST_F(MatrixPageTest, SourceThreeToFiveAndFiveToThreeSitWhereTheGridSays)
{
  AttachBoth();
  const MatrixKnobControl* lowToHigh = Cell(true, 4, 2);
  // 291 + 7 * 4 + 2 = 321, at left 32.5 + 2 * 112 = 256.5 and top 105 + 4 * 63 = 357.
  EXPECT_EQ(lowToHigh->GetParamIdx(), 321);
  EXPECT_TRUE(SameRect(lowToHigh->GetRECT(), IRECT(256.5f, 357.f, 319.5f, 420.f)));
  EXPECT_TRUE(SameColor(lowToHigh->GetColor(kFG), ZentarilColors::kClrAmpLat));
  const MatrixKnobControl* highToLow = Cell(true, 2, 4);
  // 291 + 7 * 2 + 4 = 309, above the diagonal and so in the other colour.
  EXPECT_EQ(highToLow->GetParamIdx(), 309);
  EXPECT_TRUE(SameRect(highToLow->GetRECT(), IRECT(480.5f, 231.f, 543.5f, 294.f)));
  EXPECT_TRUE(SameColor(highToLow->GetColor(kFG), ZentarilColors::kClrAmpNoLat));
  // The parameter helpers take the destination first and count from 1: (5, 3) is row 4, column 2.
  // The two grids also spell their names differently, with and without spaces.
  EXPECT_STREQ(plug->GetParam(AmpMatrixParam(5, 3))->GetName(), "3->5");
  EXPECT_STREQ(plug->GetParam(PhaseMatrixParam(5, 3))->GetName(), "3 -> 5");
}

// What the user does on one page reaches the cell it pressed, on its own grid.
TEST_F(MatrixPageTest, PressingACellEditsThatCellOfItsOwnGrid)
{
  AttachMatrixPage(g, &*plug, styles, true);
  const IRECT amp = matrixpages::CellRect(4, 2);
  Drag(amp.MW(), amp.MH(), amp.MW(), amp.MH() - 40.f);
  EXPECT_GT(Value(AmpMatrixParam(5, 3)), 0.0);
  // The mirrored cell must not move, which would betray swapped indices; the next check does the
  // same for the other grid.
  EXPECT_EQ(Value(AmpMatrixParam(3, 5)), 0.0);
  EXPECT_EQ(Value(PhaseMatrixParam(5, 3)), 0.0);

  Click(amp.MW(), amp.MH(), kRight);
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  ChooseMenuItem(2);
  // The menu entry's index becomes the cell's mode. The mirrored cell keeps mode 0 and the phase
  // grid its scale of 1, the values of untouched cells.
  EXPECT_EQ(plug->GetAmpMode(4, 2), 2);
  EXPECT_EQ(plug->GetAmpMode(2, 4), 0);
  EXPECT_EQ(plug->GetPhaseScale(4, 2), 1);
}

TEST_F(MatrixPageTest, PhasePageCellsSetTheScaleOfTheirCell)
{
  AttachMatrixPage(g, &*plug, styles, false);
  // Column 6 is the last one and has no oscillator row to match it.
  const IRECT master = matrixpages::CellRect(0, 6);
  Click(master.MW(), master.MH(), kRight);
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  ChooseMenuItem(3);
  EXPECT_EQ(plug->GetPhaseScale(0, 6), 3);
  EXPECT_EQ(plug->GetAmpMode(0, 6), 0);
  EXPECT_EQ(plug->MatrixCellLabel(false, 0, 6), "sqrt");
}

TEST_F(MatrixPageTest, SwitchedOffOscillatorDisablesItsRowAndColumnOnBothPages)
{
  AttachBoth();
  // Oscillator 3 going off disables 12 cells per page: seven in its row and six in its column, one
  // of them shared. Column 6 has no entry here, so its cells depend on their row alone.
  bool on[6] = {true, true, true, false, true, true};
  SetMatrixCellsDisabled(g, on);
  for (const char* group : {"A", "P"})
  {
    const auto page = Group(group);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(page[i]->IsDisabled()) << group << " control " << i;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
        EXPECT_EQ(page[static_cast<size_t>(3 + 7 * r + c)]->IsDisabled(), r == 3 || c == 3)
          << group << " row " << r << " col " << c;
  }

  // Back on: everything enabled again.
  on[3] = true;
  SetMatrixCellsDisabled(g, on);
  for (const char* group : {"A", "P"})
    for (IControl* control : Group(group)) EXPECT_FALSE(control->IsDisabled());
}

TEST_F(MatrixPageTest, DynValueIsDrawnLargerOnTheAmplitudePage)
{
  // Only the hovered readout is shown, so the ink measured is its value text.
  g.EnableMouseOver(true);
  AttachBoth();
  const IRECT dyn(120.f, 58.5f, 232.f, 79.5f);
  // Both pages are hidden because their readouts share one box and would add to each other's ink.
  for (const char* hidden : {"A", "P"})
    for (IControl* control : Group(hidden)) control->Hide(true);
  int rows[2] = {};
  for (int page = 0; page < 2; ++page)
  {
    IControl* readout = Group(page == 0 ? "A" : "P")[2];
    readout->Hide(false);
    g.OnMouseOver(dyn.MW(), dyn.MH(), IMouseMod());
    // Counts pixel rows that hold ink, so a longer text does not score higher, just a taller one.
    rows[page] = InkRows(dyn);
    g.OnMouseOut();
    readout->Hide(true);
  }
  // Rules out a readout that drew nothing, which would make the comparison below meaningless.
  EXPECT_GT(rows[0], 0);
  EXPECT_GT(rows[1], 0);
  EXPECT_GT(rows[0], rows[1]) << "AM Dyn at 18 against FM Dyn at 12";
}
} // namespace
