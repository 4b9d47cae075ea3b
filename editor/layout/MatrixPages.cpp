/*
 * Lays out the amplitude and phase modulation grids with one routine and switches their cells on
 * and off. A small constant record holds what differs between the pages, while cell position,
 * parameter and colour are computed from row and column. Disabling finds the cells again through
 * their page group and reads row and column back from each, so no list of cells is kept.
 */
#include "editor/layout/MatrixPages.h"

#include "presets/ZentarilParamIds.h"
#include "editor/controls/CompactValueControl.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/ITextControl.h"

using namespace iplug::igraphics;

namespace matrixpages
{
// Cells are numbered row by row: row 2, column 3 is the base + 7 * 2 + 3 = base + 17, and the last
// cell is the base + 41. Neither index is checked, so an outside one reaches another parameter.
int CellParam(bool amplitude, int row, int col)
{
  return (amplitude ? kAmpMatrixBase : kPhaseMatrixBase) + kCols * row + col;
}

// Column 3 of 0..6 and row 2.5 of 0..5 are the grid's middle. Column 0 lies 3 * 112 = 336 left of
// it, row 0 lies 2.5 * 63 = 157.5 above. Rows touch, columns leave a gap of 49.
IRECT CellRect(int row, int col)
{
  constexpr float kSide = 63.f;
  constexpr float kPitchX = 112.f;
  return zgrid::GridBox(kSide, kSide, kPitchX * static_cast<float>(col - 3),
                        zgrid::yr7 + kSide * (static_cast<float>(row) - 2.5f));
}

// In row 2, column 2 is self-modulation, columns 0, 1 and 6 are the second kind and columns 3 to 5
// the first.
IColor CellColor(bool amplitude, int row, int col)
{
  if (col == row) return ZentarilColors::kClrSelf;
  const bool secondKind = col == kMasterCol || col < row;
  if (amplitude) return secondKind ? ZentarilColors::kClrAmpLat : ZentarilColors::kClrAmpNoLat;
  return secondKind ? ZentarilColors::kClrPhaseLat : ZentarilColors::kClrPhaseNoLat;
}
} // namespace matrixpages

namespace
{
// What differs between the two pages.
struct MatrixPageLayout
{
  const char* group;
  const char* heading;
  const char* masterLabel;
  int masterParam;
  const char* dynLabel;
  int dynParam;
  float dynValueSize;
};

constexpr MatrixPageLayout kAmpPage{matrixpages::kAmpGroup, "Amplitude", "AM", kAMMaster, "AM Dyn", kAMDyn, 18.f};
constexpr MatrixPageLayout kPhasePage{matrixpages::kPhaseGroup, "Phase", "FM", kFMMaster, "FM Dyn", kFMDyn, 12.f};
} // namespace

void AttachMatrixPage(IGraphics& g, Zentaril* plug, const HouseStyles& styles, bool amplitude)
{
  using namespace matrixpages;
  const MatrixPageLayout& page = amplitude ? kAmpPage : kPhasePage;
  constexpr float kRowH = 21.f;

  g.AttachControl(
    new ITextControl(zgrid::GridBox(336.f, kRowH, 0.f, zgrid::yr2), page.heading, styles.kText18, COLOR_TRANSPARENT),
    kNoTag, page.group);
  g.AttachControl(new CompactControl(zgrid::GridBox(112.f, kRowH, 224.f, zgrid::yr2), page.masterParam,
                                     page.masterLabel, styles.kReadoutStyle18, 4.0),
                  kNoTag, page.group);
  const IVStyle& readout = styles.kReadoutStyle18;
  // The With calls return changed copies, so the master readout's style keeps its own text sizes.
  const IVStyle dynStyle = readout.WithLabelText(readout.labelText.WithSize(12.f))
                             .WithValueText(readout.valueText.WithSize(page.dynValueSize));
  g.AttachControl(
    new CompactControl(zgrid::GridBox(112.f, kRowH, -224.f, zgrid::yr2), page.dynParam, page.dynLabel, dynStyle, 4.0),
    kNoTag, page.group);

  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
    {
      const IVStyle style = ZentarilColors::Tinted(styles.kHouseStyle, CellColor(amplitude, row, col));
      g.AttachControl(
        new MatrixKnobControl(CellRect(row, col), CellParam(amplitude, row, col), style, row, col, amplitude, plug),
        kNoTag, page.group);
    }
}

void SetMatrixCellsDisabled(IGraphics& g, const bool (&on)[matrixpages::kRows])
{
  using namespace matrixpages;
  for (const bool amplitude : {true, false})
    g.ForControlInGroup(amplitude ? kAmpGroup : kPhaseGroup, [&on, amplitude](IControl* control) {
      // The group also holds the heading and the readouts; the cast passes them over.
      auto* cell = dynamic_cast<MatrixKnobControl*>(control);
      if (!cell || cell->GetIsAmp() != amplitude) return;
      const int row = cell->GetRow();
      const int col = cell->GetCol();
      // A row outside the grid counts as off, and the range test comes first so that `on` is not
      // read out of bounds.
      const bool rowOff = row < 0 || row >= kRows || !on[row];
      // The master column, 6, would be one past the end of `on`, so it is excluded before the
      // lookup. With only oscillator 2 off, each page disables the 7 cells of row 2 and 5 more in
      // column 2.
      const bool colOff = col >= 0 && col < kMasterCol && !on[col];
      // Set in both directions, so a cell is enabled again once its oscillators are on.
      cell->SetDisabled(rowOff || colOff);
    });
}
