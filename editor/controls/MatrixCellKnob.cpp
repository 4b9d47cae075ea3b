/*
 * Ties a small knob to one matrix cell: the knob edits the amount, while the cell's mode is read
 * from and written to the plug-in by row and column. The menu position is the mode number in both
 * directions, so the item lists must keep the order of the plug-in's modes.
 */
#include "editor/controls/MatrixCellKnob.h"

#include <string>

#include "core/Zentaril.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

MatrixKnobControl::MatrixKnobControl(const IRECT& bounds, int paramIdx, const IVStyle& style, int row, int col,
                                     bool isAmp, Zentaril* plug)
  : HouseSmall(bounds, paramIdx, "", style, -135.f, 135.f, 0.f), mRow(row), mCol(col), mIsAmp(isAmp), mPlug(plug)
{
}

void MatrixKnobControl::CreateContextMenu(IPopupMenu& menu)
{
  if (!mPlug) return;
  const int current = mIsAmp ? mPlug->GetAmpMode(mRow, mCol) : mPlug->GetPhaseScale(mRow, mCol);
  int i = 0;
  if (mIsAmp)
    for (const char* item : kAmpItems) menu.AddItem(item)->SetChecked(i++ == current);
  else
    for (const char* item : kPhaseItems) menu.AddItem(item)->SetChecked(i++ == current);
}

void MatrixKnobControl::OnContextSelection(int itemSelected)
{
  if (!mPlug || itemSelected < 0) return;
  // The plug-in ignores modes outside the grid's range.
  if (mIsAmp)
    mPlug->SetAmpMode(mRow, mCol, itemSelected);
  else
    mPlug->SetPhaseScale(mRow, mCol, itemSelected);
  SetDirty(false);
}

IRECT MatrixKnobControl::GetTextBox() const
{
  const Geometry geo = GetGeometry();
  const float half = 0.5f * geo.bodySide;
  // The base class derives the value entry from this box too, so both move together. With a body
  // side of 40, half is 20 and the box runs from 17 to 3 pixels above the centre.
  return IRECT(geo.cx - half, geo.cy - 0.85f * half, geo.cx + half, geo.cy - 0.15f * half);
}

void MatrixKnobControl::Draw(IGraphics& g)
{
  HouseSmall::Draw(g);
  if (!mPlug) return;
  const std::string label = mPlug->MatrixCellLabel(mIsAmp, mRow, mCol);
  if (label.empty()) return;
  static const IText kCellText(9.f, COLOR_LIGHT_GRAY, "Roboto-Regular", EAlign::Center, EVAlign::Bottom);
  g.DrawText(kCellText, label.c_str(), IRECT(mRECT.L, mRECT.T, mRECT.R, mRECT.B + 3.f));
}
