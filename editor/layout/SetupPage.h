#pragma once
#include <functional>

#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
class IGraphics;
}
class Zentaril;
struct HouseStyles;

// The setup page: concert pitch, tuning, root note and silent octave, pitch-bend range,
// transpose, oversampling, voice limit and glide. With the "User" tuning its "Edit"
// button opens the user tuning editor in place of the pitch-bend, transpose,
// oversampling and voice controls.
namespace setuppage
{
inline constexpr const char* kGroup = "ST";
inline constexpr int kMainRootTag = 0;
inline constexpr int kGlideTag = 27;
inline constexpr int kEditTag = 28;
inline constexpr int kRootTag = 29;
inline constexpr int kSilentTag = 30;
// The standard controls that give way to the tuning editor, in the order they go.
inline constexpr int kStdTags[] = {31, 32, 33, 34, 35, 36, 37};
// The tuning editor's controls in the order they show: the cells of both rows, the
// two captions, then "Load" and "Save" of row 0 and of row 1.
inline constexpr int kFirstTuningCellTag = 44;
inline constexpr int kLastTuningCellTag = 67;
inline constexpr int kTuningRowTags[] = {42, 43, 38, 39, 40, 41};
} // namespace setuppage

// Turns a plain action into a button action that never latches: the action runs, then
// the button's value goes back to 0 and the button is redrawn.
iplug::igraphics::IActionFunction Momentary(std::function<void()> action);

// The page's rules and the tuning-editor-open flag. The flag lives as long as this
// object, which outlives the editors it builds; every refresh made off the setup page
// or with another tuning than "User" clears it. All calls hold the task lock.
class SetupPage
{
public:
  // Names the page group shown, null when none is (or no editor is open).
  using CurrentPageFunc = std::function<const char*()>;

  SetupPage(Zentaril& plug, CurrentPageFunc currentPage);

  // Attaches the page's controls to group "ST" of g, then the two user tuning rows;
  // "Edit", "Glide" and the tuning rows start hidden.
  void Attach(iplug::igraphics::IGraphics& g, const HouseStyles& styles);

  // "Edit" only on the setup page with the "User" tuning; the root and silent-octave
  // menus (and the main page's root) only with a tuning other than "Equal"; the
  // tuning editor or the standard controls; then the glide rule. Nothing while the
  // plug-in has no editor.
  void RefreshTuningEditVisibility();
  // "Glide" only on the setup page with one voice, and not over the tuning editor.
  void RefreshGlideKnobVisibility();
  // Opens or closes the tuning editor ("Edit").
  void ToggleTuningEdit();

  bool TuningEditFlag() const { return mTuningEditOpen; }

private:
  bool OnSetupPage() const;
  // The flag is set, on the setup page, with the "User" tuning.
  bool TuningEditorShown() const;
  bool OnPage(const char* page) const;
  int ParamInt(int index) const;

  Zentaril& mPlug;
  CurrentPageFunc mCurrentPage;
  bool mTuningEditOpen = false;
};
