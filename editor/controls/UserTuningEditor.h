#pragma once
#include "framework/graphics/controls/ITextControl.h"

class Zentaril;
struct HouseStyles;

// Control tags of the two user tuning rows on the setup page.
inline constexpr int kCtrlTagTuningLoadRow0 = 38;
inline constexpr int kCtrlTagTuningSaveRow0 = 39;
inline constexpr int kCtrlTagTuningLoadRow1 = 40;
inline constexpr int kCtrlTagTuningSaveRow1 = 41;
inline constexpr int kCtrlTagTuningCaptionFirst = 42;
inline constexpr int kCtrlTagTuningCellFirst = 44;
inline constexpr int kTuningDegrees = 12;

constexpr int TuningCellTag(int row, int degree) { return kCtrlTagTuningCellFirst + kTuningDegrees * row + degree; }

// One degree of a user tuning row, shown in cents. A click opens the text entry; the
// entry is read as cents, as a ratio n/d or as a decimal ratio 1.0..2.0 and stored in
// the row. The root cell (degree 0) cannot be edited.
class TuningField : public iplug::igraphics::ITextControl
{
public:
  TuningField(const iplug::igraphics::IRECT& bounds, Zentaril* plug, int row, int degree);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  int Row() const { return mRow; }
  int Degree() const { return mDegree; }

private:
  Zentaril* mPlug = nullptr;
  int mRow = 0;
  int mDegree = 0;
};

// An entered degree in semitones: "n/d" with a quotient 1..2, a decimal ratio 1..2, or
// cents 20..1299.99; leading blanks and tabs and trailing text are allowed. False, with
// out untouched, for anything else.
bool ParseUserTuningEntry(const char* text, double& semitones);

// Attaches one row of the tuning editor to group "ST", every control hidden: the twelve
// cells laid out like piano keys, the caption with the row's Scala file name, "Load"
// and "Save". y is the row's vertical offset from the editor's centre.
void AttachUserTuningRow(iplug::igraphics::IGraphics& g, Zentaril* plug, const HouseStyles& styles, int row, float y);

// Writes the row's values (cents, "1/1" for the root) into its cells and the row's
// Scala name, or "(unsaved)", into its caption. Nothing while the editor is closed or
// for a row other than 0 or 1.
void RefreshUserTuningRow(const Zentaril& plug, int row);
