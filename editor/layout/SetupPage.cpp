/*
 * Builds the setup page and decides which of its controls are visible. Attach gives the controls
 * that come and go fixed tags, and the refresh methods find them again by tag through the
 * plug-in's graphics object, so no control pointers are kept between editors. Visibility is worked
 * out afresh at each refresh from the page shown, the tuning and voice parameters and one stored
 * flag, mTuningEditOpen. A refresh is therefore needed after a change in any of these.
 */
#include "editor/layout/SetupPage.h"

#include <cstring>
#include <utility>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/HouseKnob.h"
#include "editor/controls/HouseTabSwitch.h"
#include "editor/controls/UserTuningEditor.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "framework/graphics/controls/IVTabSwitchControl.h"

using namespace iplug::igraphics;
using namespace setuppage;
using zgrid::GridBox;

namespace
{
constexpr float kKnobSide = 70.f;
constexpr float kCaptionW = 252.f;
constexpr float kRowH = 21.f;
constexpr const char* kMainPage = "M";

void SetShown(IGraphics& g, int tag, bool show)
{
  // A tag without a control is skipped.
  if (IControl* control = g.GetControlWithTag(tag))
  {
    control->Hide(!show);
    control->SetDirty(false);
  }
}

// The tuning editor's controls, in the order they show and hide.
template <class Func>
void ForTuningEditor(Func&& func)
{
  for (int tag = kFirstTuningCellTag; tag <= kLastTuningCellTag; ++tag) func(tag);
  for (int tag : kTuningRowTags) func(tag);
}

struct SetupAttacher
{
  IGraphics& g;

  IControl* Add(IControl* control, int tag = kNoTag, bool hidden = false) const
  {
    IControl* attached = g.AttachControl(control, tag, kGroup);
    if (hidden) attached->Hide(true);
    return attached;
  }
};
} // namespace

IActionFunction Momentary(std::function<void()> action)
{
  return [action = std::move(action)](IControl* caller) {
    if (action) action();
    // The button is still used after its action has run, so an action must not remove the control
    // that called it.
    caller->SetValue(0.0);
    caller->SetDirty(false);
  };
}

SetupPage::SetupPage(Zentaril& plug, CurrentPageFunc currentPage) : mPlug(plug), mCurrentPage(std::move(currentPage)) {}

void SetupPage::Attach(IGraphics& g, const HouseStyles& styles)
{
  const SetupAttacher page{g};
  const IVStyle knobStyle = ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrFM);
  const auto knob = [&](float dx, float row, int param, const char* label, float anchor, bool editable) {
    return new HouseSmall(GridBox(kKnobSide, kKnobSide, dx, row), param, label, knobStyle, -135.f, 135.f, anchor,
                          editable);
  };
  // A caption sits one row height, 21, above the control that shares its row.
  const auto caption = [&](float row, const char* text) {
    return new ITextControl(GridBox(kCaptionW, kRowH, 0.f, row - kRowH), text, styles.kText10, DEFAULT_BGCOLOR);
  };

  page.Add(new ITextControl(GridBox(336.f, kRowH, 0.f, zgrid::yr2), "Setup", styles.kText18, DEFAULT_BGCOLOR));
  // Concert pitch grows both ways from the middle of its range.
  page.Add(knob(-224.f, zgrid::yr3, kTuneA, "TuneA", 0.f, true));
  page.Add(new IVMenuButtonControl(GridBox(112.f, 42.f, 0.f, zgrid::yr3), kTuning, "Tuning", styles.kMenuStyle,
                                   EVShape::Rectangle));
  // The action holds a pointer to this page, which must outlive the button.
  page.Add(new IVButtonControl(GridBox(56.f, kRowH, 112.f, zgrid::yr3), Momentary([this] { ToggleTuningEdit(); }),
                               "Edit", styles.kButtonStyle, true, true, EVShape::Rectangle),
           kEditTag, true);
  page.Add(new IVMenuButtonControl(GridBox(56.f, 42.f, 224.f, zgrid::yr3), kRootOctave, "Silent", styles.kMenuStyle),
           kSilentTag);
  page.Add(new IVMenuButtonControl(GridBox(56.f, 42.f, 0.f, zgrid::yr4), kRootNote, "Root", styles.kMenuStyle),
           kRootTag);

  page.Add(knob(-112.f, zgrid::yr6, kPBLo, "PB Lo", -135.f, false), kStdTags[0]);
  page.Add(knob(0.f, zgrid::yr6, kPBHi, "PB Hi", -135.f, false), kStdTags[1]);
  page.Add(knob(112.f, zgrid::yr6, kTranspose, "Trans.", -135.f, false), kStdTags[2]);

  // Captions have tags of their own because they must vanish together with the switches they name.
  page.Add(caption(zgrid::yr8, "Oversample"), kStdTags[3]);
  page.Add(new HouseTabSwitch(GridBox(kCaptionW, kRowH, 0.f, zgrid::yr8), kOversample, {}, "", styles.kTabStyle,
                              EVShape::Rectangle, EDirection::Horizontal),
           kStdTags[4]);
  page.Add(caption(zgrid::yr9, "Max Voices"), kStdTags[5]);
  page.Add(new HouseTabSwitch(GridBox(kCaptionW, kRowH, 0.f, zgrid::yr9), kMaxVoices, {}, "", styles.kTabStyle,
                              EVShape::Rectangle, EDirection::Horizontal),
           kStdTags[6]);

  // Kept out of kStdTags: the loop that brings those controls back would show it whatever the
  // voice limit is.
  page.Add(knob(-168.f, zgrid::yr9, kGlide, "Glide", -135.f, true), kGlideTag, true);

  AttachUserTuningRow(g, &mPlug, styles, 0, zgrid::yr5 + kRowH);
  AttachUserTuningRow(g, &mPlug, styles, 1, zgrid::yr7 + kRowH);
}

// The order matters: the flag is settled first, since TuningEditorShown reads it. Then come the
// controls that depend on the tuning, the swap between editor and standard controls, and last the
// glide rule, which asks for the same flag. Example: going from "User" to "Equal" on this page
// clears the flag, hides "Edit", both root menus and the tuning cells, and brings the seven
// standard controls back.
void SetupPage::RefreshTuningEditVisibility()
{
  IGraphics* g = mPlug.GetUI();
  if (!g) return;
  const bool onSetup = OnSetupPage();
  const int tuning = ParamInt(kTuning);
  const bool user = tuning == ZentarilTuning::kTuningUser;
  const bool equal = tuning == ZentarilTuning::kTuningEqual;

  // Leaving the page or the "User" tuning closes the editor for good.
  if (!onSetup || !user) mTuningEditOpen = false;
  SetShown(*g, kEditTag, onSetup && user);

  // Equal temperament has no root to choose.
  if (onSetup)
  {
    // Touched only while the page is shown; showing them at other times would lay them over
    // another page.
    SetShown(*g, kRootTag, !equal);
    SetShown(*g, kSilentTag, !equal);
  }
  if (OnPage(kMainPage)) SetShown(*g, kMainRootTag, !equal);

  const bool editorOpen = TuningEditorShown();
  if (editorOpen)
  {
    for (int tag : kStdTags) SetShown(*g, tag, false);
    ForTuningEditor([g](int tag) { SetShown(*g, tag, true); });
  }
  else
  {
    // Off the page the standard controls follow their group alone.
    if (onSetup)
      for (int tag : kStdTags) SetShown(*g, tag, true);
    // Hiding is harmless on any page, so unlike the loop above this runs without a page test.
    ForTuningEditor([g](int tag) { SetShown(*g, tag, false); });
  }

  RefreshGlideKnobVisibility();
  g->SetAllControlsDirty();
}

// Also runs alone when only the voice limit changes. Value 0 of kMaxVoices is the one-voice
// choice, so a change from 0 to 1 hides the knob.
void SetupPage::RefreshGlideKnobVisibility()
{
  IGraphics* g = mPlug.GetUI();
  if (!g) return;
  // Glide only applies to a single voice; the open tuning editor covers its place.
  SetShown(*g, kGlideTag, OnSetupPage() && ParamInt(kMaxVoices) == 0 && !TuningEditorShown());
}

void SetupPage::ToggleTuningEdit()
{
  // With an editor open, the refresh clears the flag again if the page or the tuning does not
  // allow the tuning editor.
  mTuningEditOpen = !mTuningEditOpen;
  RefreshTuningEditVisibility();
}

bool SetupPage::OnSetupPage() const { return OnPage(kGroup); }

bool SetupPage::TuningEditorShown() const
{
  // The flag alone is not enough: the glide refresh can run by itself, before a full refresh has
  // cleared a flag left from another page or tuning.
  return mTuningEditOpen && OnSetupPage() && ParamInt(kTuning) == ZentarilTuning::kTuningUser;
}

bool SetupPage::OnPage(const char* page) const
{
  // An empty function and a null name both mean that no page is shown. Names are compared as
  // strings, since equal names may come from different constants.
  const char* shown = mCurrentPage ? mCurrentPage() : nullptr;
  return shown && std::strcmp(shown, page) == 0;
}

int SetupPage::ParamInt(int index) const
{
  const iplug::IParam* param = mPlug.GetParam(index);
  // A parameter that cannot be found reads as 0; a fraction is cut off.
  return param ? static_cast<int>(param->Value()) : 0;
}
