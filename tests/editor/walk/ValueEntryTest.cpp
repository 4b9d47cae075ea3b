// Knobs of the whole editor as a user meets them: the value shows where the label is,
// and a click on that line types a value.
#include <gtest/gtest.h>

#include <string>

#include "presets/ZentarilParamIds.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/MatrixCellKnob.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "tests/support/WholeEditor.h"

using namespace iplug::igraphics;

namespace
{
class ValueEntry : public edtest::WholeEditor
{
protected:
  // Returns the first knob in the page's group bound to param, or null if there is none. The cast
  // comes first, so controls that are not HouseSmall are skipped whatever their parameter; matrix
  // cells are found this way too.
  HouseSmall* KnobFor(const char* page, int param)
  {
    for (IControl* c : Group(page))
      if (auto* knob = dynamic_cast<HouseSmall*>(c); knob && c->GetParamIdx() == param) return knob;
    return nullptr;
  }
  bool Typing() const { return ui->GetTextEntryControl()->IsActive(); }
  // Pixels of r that change when the pointer rests on the knob.
  int InkChangedByHover(HouseSmall* knob, const IRECT& r)
  {
    // Parks the pointer in the bottom left corner and repaints, so the baseline holds the knob
    // without its hover look.
    in.Hover(5.f, 595.f);
    in.Paint();
    std::vector<IColor> before;
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x) before.push_back(ui->GetPixel(x, y));
    in.Hover(knob->GetRECT().MW(), knob->GetRECT().MH());
    in.Paint();
    int changed = 0, i = 0;
    // Must visit the pixels in the same order as the first pass, row by row, because i simply
    // steps through the saved colours.
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
      {
        const IColor now = ui->GetPixel(x, y), was = before[static_cast<size_t>(i++)];
        // The conditional applies to the whole chain of comparisons, so a pixel adds 1 however
        // many of its channels differ. Alpha is ignored.
        changed += now.R != was.R || now.G != was.G || now.B != was.B ? 1 : 0;
      }
    return changed;
  }
};
} // namespace

TEST_F(ValueEntry, AClickOnTheValueLineTypesAValueAndTheRestOfTheKnobTurnsIt)
{
  struct Case
  {
    const char* page;
    int param;
  };
  // One knob from each of four pages, including an oscillator parameter and a matrix cell, so the
  // click rule is tried on differently placed knobs.
  const Case cases[] = {{"M", kDyn}, {"1", OscParam(0, kOscCoarse)}, {"A", kAmpMatrixBase + 1}, {"S", kSpdPower}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.page);
    ShowPage(c.page);
    HouseSmall* knob = KnobFor(c.page, c.param);
    ASSERT_NE(knob, nullptr);
    const IRECT r = knob->GetRECT();
    const IRECT line = knob->GetTextBox();
    ASSERT_GE(line.T, r.T) << "the value line lies inside the knob";

    // Hovered, the value is drawn on that line, inside the knob.
    EXPECT_GT(InkChangedByHover(knob, IRECT(r.L, line.T, r.R, line.B)), 10);

    in.Click(r.MW(), line.MH());
    EXPECT_TRUE(Typing());
    // Closes the entry before the next click, which would otherwise land while typing is still
    // active.
    in.Key(kVK_ESCAPE);
    EXPECT_FALSE(Typing());

    // Below the knob's face nothing invisible opens an entry.
    in.Click(r.MW(), r.B - 3.f);
    EXPECT_FALSE(Typing());
    // Runs even though no entry is expected: should the check above fail, the test carries on, and
    // this keeps a stray entry from spilling into the next page.
    in.Key(kVK_ESCAPE);
  }
}

TEST_F(ValueEntry, ARightClickTypesOnTheValueLineNotOverTheKnob)
{
  // No page is chosen here, so the test relies on M already being shown when the fixture is ready.
  for (int param : {kDyn, kOctave})
  {
    SCOPED_TRACE(param);
    HouseSmall* knob = KnobFor("M", param);
    ASSERT_NE(knob, nullptr);
    const IRECT r = knob->GetRECT();
    in.RightClick(r.MW(), r.MH());
    // Stops the test if no entry opened, since the rectangle read next describes the entry only
    // while it is active.
    ASSERT_TRUE(Typing());
    const IRECT entry = ui->GetTextEntryControl()->GetEditRECT();
    const IRECT line = knob->GetTextBox();
    EXPECT_LE(entry.H(), line.H()) << "one line high";
    EXPECT_GE(entry.T, line.T);
    EXPECT_LE(entry.B, line.B);
    EXPECT_LT(entry.W(), r.W() + 12.f);
    in.WritePNG(param == kDyn ? "right-click-dyn" : "right-click-octave");
    in.Key(kVK_ESCAPE);
    EXPECT_FALSE(Typing());
  }
}

TEST_F(ValueEntry, MatrixCellsShowTheirAmountWhileHoveredAndDragged)
{
  ShowPage("A");
  // Cells are numbered row by row, seven to a row: 7 * 5 + 2 is offset 37, row index 5 and column
  // index 2, both counted from zero.
  HouseSmall* cell = KnobFor("A", kAmpMatrixBase + 7 * 5 + 2); // row 6, the bottom one
  ASSERT_NE(cell, nullptr);
  const IRECT r = cell->GetRECT();
  in.Hover(r.MW(), r.MH());
  EXPECT_TRUE(cell->ShowsValueText());
  ui->OnMouseDown(r.MW(), r.MH(), edtest::kLeft);
  // The pointer ends 80 pixels above the cell's centre, so the amount must stay visible because of
  // the held button, not because of hovering.
  ui->OnMouseDrag(r.MW(), r.MH() - 80.f, 0.f, -80.f, edtest::kLeft);
  EXPECT_TRUE(cell->ShowsValueText()) << "while dragged, even off the cell";
  ui->OnMouseUp(r.MW(), r.MH() - 80.f, edtest::kLeft);
  EXPECT_GT(plug.Value(kAmpMatrixBase + 7 * 5 + 2), 0.0) << "the drag turned it";
  in.WritePNG("matrix-cell-hovered");
}
