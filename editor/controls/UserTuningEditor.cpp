/*
 * Edits the user tuning rows: typed text becomes semitones, goes into the plug-in's user Scala
 * table and returns to the screen as cents. AttachUserTuningRow creates a row's controls under
 * fixed tags, and RefreshUserTuningRow finds them again by those tags, so both must use the same
 * numbering. The cells hold display text only and start out empty, which means a refresh has to
 * follow before a row shows its values.
 */
#include "editor/controls/UserTuningEditor.h"

#include <functional>

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/Zentaril.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "presets/PresetNumbers.h"

using namespace iplug::igraphics;

namespace
{
// Piano layout of the twelve degrees: key position in units of one white key (112
// pixels) from the centre, and whether the key is black.
constexpr float kKeyPos[kTuningDegrees] = {-3.f, -2.5f, -2.f, -1.5f, -1.f, 0.f, 0.5f, 1.f, 1.5f, 2.f, 2.5f, 3.f};
constexpr bool kIsBlack[kTuningDegrees] = {false, true,  false, true,  false, false,
                                           true,  false, true,  false, true,  false};

bool IsRow(int row) { return row == 0 || row == 1; }
bool IsBlackKey(int degree) { return degree >= 0 && degree < kTuningDegrees && kIsBlack[degree]; }

// An octave, ratio 2, gives 12; a ratio of 1.5 gives about 7.02.
double SemitonesOfRatio(double q) { return 12.0 * std::log2(q); }
} // namespace

// A slash marks a fraction; otherwise the size of the number decides, since ratios end at 2 and
// cents begin at 20. "3/2" and "1.5" both give about 7.02 semitones, and so does "702".
bool ParseUserTuningEntry(const char* text, double& semitones)
{
  if (!text || !*text) return false;
  std::string_view rest(text);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);

  const size_t slash = rest.find('/');
  if (slash != std::string_view::npos)
  {
    double numerator = 0.0, denominator = 0.0;
    // The numerator is read from the whole text, so the parser has to stop at the slash.
    if (!ZentarilParseDouble(rest, numerator) || !ZentarilParseDouble(rest.substr(slash + 1), denominator))
      return false;
    // Both parts must be positive; otherwise "-3/-2" would pass as 1.5, and a zero would reach the
    // division.
    if (denominator <= 0.0 || numerator <= 0.0) return false;
    const double q = numerator / denominator;
    // Written as a negation so that a quotient that is not a number is rejected as well.
    if (!(q >= 1.0 && q <= 2.0)) return false;
    semitones = SemitonesOfRatio(q);
    return true;
  }

  double v = 0.0;
  if (!ZentarilParseDouble(rest, v)) return false;
  if (v >= 1.0 && v <= 2.0)
  {
    semitones = SemitonesOfRatio(v);
    return true;
  }
  if (v >= 20.0 && v <= 1299.99)
  {
    semitones = v / 100.0;
    return true;
  }
  // Numbers between the two ranges, such as 5, end here.
  return false;
}

// --- TuningField ---

TuningField::TuningField(const IRECT& bounds, Zentaril* plug, int row, int degree)
  : ITextControl(
      bounds, "",
      IText(10.f, IsBlackKey(degree) ? COLOR_WHITE : COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Middle),
      IsBlackKey(degree) ? COLOR_BLACK : IColor(140, 255, 255, 255)),
    mPlug(plug), mRow(row), mDegree(degree)
{
  // The root is the reference for the other degrees, so its cell takes no mouse input.
  mIgnoreMouse = degree == 0;
  SetTooltip(degree == 0 ? "Root (1/1, fixed)" : "Click to enter cents (20..1299.99), ratio n/d, or 1.0..2.0");
}

void TuningField::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  if (mDegree == 0 || !ui) return;
  // The entry opens with the text shown in the cell, so a value can be corrected instead of
  // retyped.
  ui->CreateTextEntry(*this, mText, mRECT, mStr.c_str(), 0);
}

void TuningField::OnTextEntryCompletion(const char* str, int)
{
  double semitones = 0.0;
  // A rejected entry changes nothing, and the cell keeps its former text.
  if (!mPlug || !ParseUserTuningEntry(str, semitones)) return;
  mPlug->UserScala().SetUserTableValue(mRow, mDegree, semitones);
  // Rewrites the cells from the stored row, so an entry of "3/2" comes back as 701.955.
  RefreshUserTuningRow(*mPlug, mRow);
}

void TuningField::Draw(IGraphics& g)
{
  g.FillRoundRect(mBGColor, mRECT, 2.f, &mBlend);
  g.DrawRoundRect(COLOR_GRAY, mRECT, 2.f, &mBlend, 1.f);
  // The text is left out while this cell's entry is open, so that it does not show behind it.
  if (!mStr.empty() && g.GetControlInTextEntry() != this) g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
}

// --- the row ---

void AttachUserTuningRow(IGraphics& g, Zentaril* plug, const HouseStyles& styles, int row, float y)
{
  if (!IsRow(row)) return;
  const float cx = zgrid::cx;
  const float cy = zgrid::cy;
  // The graphics context takes ownership of each control it attaches.
  const auto attachHidden = [&g](IControl* control, int tag) { g.AttachControl(control, tag, "ST")->Hide(true); };

  for (int i = 0; i < kTuningDegrees; ++i)
  {
    // Cells are 84 pixels wide on a pitch of 112. Black keys sit 43.05 - 22.05 = 21 pixels higher,
    // exactly one cell height, so they form a row directly above the white ones.
    const float left = cx - 42.f + 112.f * kKeyPos[i];
    const float top = cy - 10.5f + y + (IsBlackKey(i) ? 22.05f : 43.05f);
    attachHidden(new TuningField(IRECT(left, top, left + 84.f, top + 21.f), plug, row, i), TuningCellTag(row, i));
  }
  attachHidden(new ITextControl(IRECT(cx - 168.f, cy - 10.5f + y, cx + 168.f, cy + 10.5f + y), "", styles.kText10,
                                DEFAULT_BGCOLOR),
               kCtrlTagTuningCaptionFirst + row);

  // Each button runs its action once and springs back.
  const auto momentary = [plug, row](std::function<void(Zentaril&)> action) {
    // This function outlives the call that creates it, so it captures the pointer, the row and the
    // action by copy.
    return [plug, row, action](IControl* caller) {
      if (plug)
      {
        action(*plug);
        RefreshUserTuningRow(*plug, row);
      }
      // Reset even without a plug-in, so that the button never stays pressed.
      caller->SetValue(0.0);
      caller->SetDirty(false);
    };
  };
  const auto load = [row](Zentaril& p) { p.UserScala().LoadUserScl(row); };
  const auto save = [row](Zentaril& p) {
    // Only a failed write raises a notice; other results pass silently, and the caption is
    // refreshed either way.
    if (p.UserScala().SaveUserScl(row) == FileSaveResult::writeFailed && p.Hooks().showNotice)
      p.Hooks().showNotice("Tuning not saved", "The Scala file could not be written there.\n"
                                               "Choose a folder you may write to.");
  };
  // The buttons start about 2 pixels below the white cells, which end at 43.05 + 21 = 64.05.
  const float top = cy - 10.5f + y + 66.15f;
  const float bottom = cy + 10.5f + y + 66.15f;
  attachHidden(new IVButtonControl(IRECT(cx + 336.f, top, cx + 392.f, bottom), momentary(load), "Load",
                                   styles.kButtonStyle, true, true, EVShape::Rectangle),
               row == 0 ? kCtrlTagTuningLoadRow0 : kCtrlTagTuningLoadRow1);
  attachHidden(new IVButtonControl(IRECT(cx + 280.f, top, cx + 336.f, bottom), momentary(save), "Save",
                                   styles.kButtonStyle, true, true, EVShape::Rectangle),
               row == 0 ? kCtrlTagTuningSaveRow0 : kCtrlTagTuningSaveRow1);
}

void RefreshUserTuningRow(const Zentaril& plug, int row)
{
  IGraphics* ui = plug.GetUI();
  if (!ui || !IsRow(row)) return;
  const ZentarilTuningRow& values = plug.UserTuningRow(row);
  for (int i = 0; i < kTuningDegrees; ++i)
  {
    // The cast gives null both for a missing control and for one of another type, so such a cell
    // is skipped.
    if (auto* cell = dynamic_cast<TuningField*>(ui->GetControlWithTag(TuningCellTag(row, i))))
    {
      if (cell->Degree() == 0)
        cell->SetStr("1/1");
      else
        cell->SetStrFmt(32, "%.3f", values[i] * 100.0);
      // Redraws the cell without running an action.
      cell->SetDirty(false);
    }
  }
  if (auto* caption = dynamic_cast<ITextControl*>(ui->GetControlWithTag(kCtrlTagTuningCaptionFirst + row)))
  {
    const std::string& name = plug.UserScala().RowName(row);
    caption->SetStr(name.empty() ? "(unsaved)" : name.c_str());
    caption->SetDirty(false);
  }
}
