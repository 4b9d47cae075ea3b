/*
 * Checks two kinds of knob that change more than their own parameter: matrix cells, whose menu
 * picks a mode or scale, and a mix knob, whose right click toggles a flip. A plug-in instance
 * backs the editor, so a choice made by mouse or by direct call is confirmed by asking the
 * plug-in. What the knob shows is checked by counting glyphs of one colour in a small area after a
 * repaint.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "editor/controls/FlipKnob.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/knobs/KnobTestKit.h"

using namespace knobtest;

namespace
{
// A matrix page cell: 63 x 63 at left 32.5 + 112c, top 105 + 63r.
IRECT CellRect(int row, int col)
{
  // Row 5, column 6 gives left 704.5, top 420, right 767.5 and bottom 483.
  return IRECT(32.5f + 112.f * col, 105.f + 63.f * row, 95.5f + 112.f * col, 168.f + 63.f * row);
}
const IRECT kMixRect(701.f, 86.5f, 771.f, 156.5f);

class MatrixAndFlipKnobTest : public ::testing::Test
{
protected:
  MatrixAndFlipKnobTest() : g(&*plug, 800, 600)
  {
    styles = MakeHouseStyles();
    g.AttachPopupMenuControl();
    g.AttachTextEntryControl();
  }

  // Rows above 5 are capped for the parameter and the rectangle but reach the control as they are.
  // Row 7, column 0 thus uses parameter base + 35 and the place of row 5, while the control itself
  // is told row 7.
  MatrixKnobControl* AttachCell(int row, int col, bool isAmp)
  {
    const int param = (isAmp ? kAmpMatrixBase : kPhaseMatrixBase) + 7 * std::min(row, 5) + col;
    const IColor tint = isAmp ? ZentarilColors::kClrAmpNoLat : ZentarilColors::kClrPhaseNoLat;
    return static_cast<MatrixKnobControl*>(g.AttachControl(
      new MatrixKnobControl(CellRect(std::min(row, 5), col), param, ZentarilColors::Tinted(styles.kHouseStyle, tint),
                            row, col, isAmp, &*plug)));
  }
  MixFlipKnob* AttachMix()
  {
    return static_cast<MixFlipKnob*>(g.AttachControl(
      new MixFlipKnob(kMixRect, kSpdMix, "Mix", ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrSpeed),
                      -135.f, 135.f, -135.f, &*plug)));
  }
  void Click(float x, float y, const IMouseMod& mod)
  {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  // The menu's items, with a "*" after the checked one.
  static std::string Items(IPopupMenu& menu)
  {
    // A space follows every item, the last one too, so the expected strings end in one.
    std::string out;
    for (int i = 0; i < menu.NItems(); ++i)
      out += std::string(menu.GetItemText(i)) + (menu.IsItemChecked(i) ? "* " : " ");
    return out;
  }
  // Light grey glyphs on the cell's bottom edge: the mode caption.
  int CaptionGlyphs(const IRECT& r) const
  {
    // Glyphs count by pen position, so the strip reaches from 12 pixels above the edge to 3 below
    // it.
    return g.GlyphsIn(IRECT(r.L, r.B - 12.f, r.R, r.B + 3.f), COLOR_LIGHT_GRAY);
  }

  ZentarilInstance plug;
  RecordingGraphics g;
  HouseStyles styles;
};
} // namespace

// The mode is stored in the plug-in before the cell is built. The caption is checked by its
// length: isqrt must give five glyphs.
TEST_F(MatrixAndFlipKnobTest, CellMenuListsTheModesWithTheCurrentOneChecked)
{
  struct Case
  {
    bool isAmp;
    int row, col, stored;
    const char* items;
    const char* caption;
  };
  const Case cases[] = {
    {true, 0, 0, 0, "AM* Ring Pong ", "AM"},
    {true, 5, 6, 2, "AM Ring Pong* ", "Pong"},
    {false, 1, 3, 1, "x0.1 x1.0* x10.0 sqrt isqrt ", "x1"},
    {false, 5, 6, 4, "x0.1 x1.0 x10.0 sqrt isqrt* ", "isqrt"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.caption);
    g.RemoveAllControls();
    if (c.isAmp)
      plug->SetAmpMode(c.row, c.col, c.stored);
    else
      plug->SetPhaseScale(c.row, c.col, c.stored);
    MatrixKnobControl* cell = AttachCell(c.row, c.col, c.isAmp);
    IPopupMenu menu;
    cell->CreateContextMenu(menu);
    EXPECT_EQ(Items(menu), c.items);

    g.Repaint();
    EXPECT_EQ(CaptionGlyphs(cell->GetRECT()), static_cast<int>(std::string(c.caption).size()));
  }
}

TEST_F(MatrixAndFlipKnobTest, ChoosingAModeStoresItDismissingChangesNothing)
{
  MatrixKnobControl* amp = AttachCell(2, 4, true);
  const IRECT r = amp->GetRECT();
  Click(r.MW(), r.MH(), kRight);
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  // The item's rectangle is asked for while the menu is open; index 1 is Ring, the mode expected
  // below.
  const IRECT ring = g.GetPopupMenuControl()->GetItemRect(0, 1);
  Click(ring.MW(), ring.MH(), kLeft);
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_EQ(plug->GetAmpMode(2, 4), 1);
  EXPECT_EQ(plug->MatrixCellLabel(true, 2, 4), "Ring");

  Click(r.MW(), r.MH(), kRight);
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  g.GetPopupMenuControl()->Dismiss();
  EXPECT_EQ(plug->GetAmpMode(2, 4), 1);

  MatrixKnobControl* phase = AttachCell(0, 6, false);
  phase->OnContextSelection(3);
  EXPECT_EQ(plug->GetPhaseScale(0, 6), 3);
  // The five scales have indices 0 to 4, so -1 and 9 fall outside on either side and leave the 3
  // in place.
  phase->OnContextSelection(-1);
  phase->OnContextSelection(9);
  EXPECT_EQ(plug->GetPhaseScale(0, 6), 3);
}

// Each row used here is the first one past the end of its table. The menu and the getters then
// fall back to AM, index 0, and x1.0, index 1.
TEST_F(MatrixAndFlipKnobTest, CellOutsideTheTablesHasNoCaptionAndIgnoresChoices)
{
  struct Case
  {
    bool isAmp;
    int row;
    const char* items;
  };
  // The amplitude table has 7 rows, the phase table 6.
  const Case cases[] = {{true, 7, "AM* Ring Pong "}, {false, 6, "x0.1 x1.0* x10.0 sqrt isqrt "}};
  for (const Case& c : cases)
  {
    g.RemoveAllControls();
    MatrixKnobControl* cell = AttachCell(c.row, 0, c.isAmp);
    IPopupMenu menu;
    cell->CreateContextMenu(menu);
    EXPECT_EQ(Items(menu), c.items);
    // 2 is a valid choice for a cell inside the tables, so it is the row that makes this one
    // ignore it.
    cell->OnContextSelection(2);
    EXPECT_EQ(c.isAmp ? plug->GetAmpMode(c.row, 0) : plug->GetPhaseScale(c.row, 0), c.isAmp ? 0 : 1);
    g.Repaint();
    EXPECT_EQ(g.GlyphsOf(COLOR_LIGHT_GRAY), 0);
  }
}

TEST_F(MatrixAndFlipKnobTest, RightClickOnMixTogglesTheFlipAndItsSign)
{
  MixFlipKnob* knob = AttachMix();
  const IRECT w = knob->GetWidgetBounds();
  // A box of 12 by 16 pixels at the widget's top right corner, where the flip sign is drawn.
  const IRECT signBox(w.R - 12.f, w.T - 2.f, w.R, w.T + 14.f);
  const double mixBefore = plug.Value(kSpdMix);

  // The flip is a parameter of its own, apart from the kSpdMix that the knob turns. Starting it at
  // 1 means the first click has to clear it and the second to set it again.
  plug.Set(kSpdMixFlip, 1.0);
  g.Repaint();
  EXPECT_EQ(g.GlyphsIn(signBox, COLOR_WHITE), 1);

  Click(w.MW(), w.MH(), kRight);
  EXPECT_DOUBLE_EQ(plug.Value(kSpdMixFlip), 0.0);
  EXPECT_FALSE(knob->IsFlipped());
  g.Repaint();
  EXPECT_EQ(g.GlyphsIn(signBox, COLOR_WHITE), 0);

  Click(w.MW(), w.MH(), kRight);
  EXPECT_DOUBLE_EQ(plug.Value(kSpdMixFlip), 1.0);
  g.Repaint();
  EXPECT_EQ(g.GlyphsIn(signBox, COLOR_WHITE), 1);

  // The toggle shows no menu, asks for no value and leaves the mix alone.
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());
  EXPECT_FALSE(g.GetTextEntryControl()->IsActive());
  EXPECT_DOUBLE_EQ(plug.Value(kSpdMix), mixBefore);
}
