#pragma once
#include "framework/graphics/IColor.h"
#include "framework/graphics/IRECT.h"

namespace iplug::igraphics
{
class IGraphics;
}
class Zentaril;
struct HouseStyles;

// The two matrix pages: page "A" edits how much each oscillator modulates the
// amplitude of each other, page "P" the phase modulation. Each is a 6 x 7 grid of cell
// knobs (destination rows 1..6, source columns 1..6 and the master source 7) under a
// heading and the matrix's master and Dyn readouts.
namespace matrixpages
{
inline constexpr int kRows = 6;
inline constexpr int kCols = 7;
inline constexpr int kMasterCol = 6;
inline constexpr const char* kAmpGroup = "A";
inline constexpr const char* kPhaseGroup = "P";

// The amount parameter of a cell of either grid.
int CellParam(bool amplitude, int row, int col);
// 63 x 63, left edges 112 apart from 32.5, top edges 63 apart from 105.
iplug::igraphics::IRECT CellRect(int row, int col);
// Self-modulation, the second kind (a lower-numbered source or the master column) or
// the first kind, in the grid's own tint.
iplug::igraphics::IColor CellColor(bool amplitude, int row, int col);
} // namespace matrixpages

// Attaches page "A" (amplitude true) or "P" to g, each control to the page's group in
// drawing order: heading, master readout, Dyn readout, then the cells row by row.
void AttachMatrixPage(iplug::igraphics::IGraphics& g, Zentaril* plug, const HouseStyles& styles, bool amplitude);

// Disables every cell of both pages whose destination oscillator is off, or whose
// source oscillator is off (the master column follows its row alone). on[k] is
// oscillator k's "On" state. Headings and readouts stay enabled.
void SetMatrixCellsDisabled(iplug::igraphics::IGraphics& g, const bool (&on)[matrixpages::kRows]);
