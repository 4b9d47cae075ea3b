#pragma once
#include "editor/controls/HouseKnob.h"

class Zentaril;

// One cell of the amplitude or phase modulation matrix: edits the cell's amount,
// prints the cell's mode under the knob and offers the mode menu on a right click.
class MatrixKnobControl : public HouseSmall
{
public:
  static constexpr const char* kAmpItems[] = {"AM", "Ring", "Pong"};
  static constexpr const char* kPhaseItems[] = {"x0.1", "x1.0", "x10.0", "sqrt", "isqrt"};

  // Built like a HouseSmall with an empty label, angles -135..135 and anchor 0.
  MatrixKnobControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& style,
                    int row, int col, bool isAmp, Zentaril* plug);

  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  void OnContextSelection(int itemSelected) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  // The cells touch their neighbours above: the amount shows inside the ring, above its
  // centre, instead of on the ring's top edge.
  iplug::igraphics::IRECT GetTextBox() const override;

  int GetRow() const { return mRow; }
  int GetCol() const { return mCol; }
  bool GetIsAmp() const { return mIsAmp; }

private:
  int mRow = 0;
  int mCol = 0;
  bool mIsAmp = true;
  Zentaril* mPlug = nullptr;
};
