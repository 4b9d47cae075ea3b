// Event routing of IGraphics: mouse capture, hover, right-click menus, keys, and the
// flows of the in-window menu and text entry.
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
namespace
{
// Hidden or ignoring controls refuse first. A disabled control then answers by one of two separate
// settings, one for hovering and one for the other mouse events.
bool WantsMouse(const IControl& c, bool mouseOver)
{
  if (c.IsHidden() || c.GetIgnoreMouse()) return false;
  if (c.IsDisabled()) return mouseOver ? c.GetMouseOverWhenDisabled() : c.GetMouseEventsWhenDisabled();
  return true;
}
} // namespace

// Hit test with a fixed priority: text entry, popup menu, corner resizer, then the ordinary
// controls from the back of mControls, so the later of two overlapping controls wins. Returns null
// when nothing accepts the point.
IControl* IGraphics::GetMouseControl(float x, float y, bool mouseOver) const
{
  auto hit = [&](IControl* c) { return c && WantsMouse(*c, mouseOver) && c->IsHit(x, y); };
  if (hit(mTextEntryControl.get())) return mTextEntryControl.get();
  if (hit(mPopupControl.get())) return mPopupControl.get();
  if (hit(mCornerResizer.get())) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (hit(it->get())) return it->get();
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  // Begun before the hit test, so a press on empty space also opens a gesture; OnMouseUp ends it
  // whether or not a control was captured.
  if (mDelegate) mDelegate->BeginEditorGesture();
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  const bool isFrameworkControl = c == mTextEntryControl.get() || c == mPopupControl.get() || c == mCornerResizer.get();
  // A right press on a framework control skips the context menu and is delivered as an ordinary
  // press.
  if (mod.R && !isFrameworkControl)
  {
    ReleaseMouseCapture();
    // PromptUserInput fills this same menu, so its old items and callback are dropped before the
    // control adds its own.
    mPromptPopupMenu.Clear();
    mPromptPopupMenu.SetFunction(nullptr);
    c->CreateContextMenu(mPromptPopupMenu);
    if (mPromptPopupMenu.NItems() > 0)
    {
      // The zero-size rectangle anchors the menu at the pointer. If the control added no items,
      // this is skipped and the right press reaches the control's OnMouseDown.
      DoCreatePopupMenu(*c, mPromptPopupMenu, IRECT(x, y, x, y), 0, true);
      return;
    }
  }
  // Set before the call because the handler may give the capture up, for example by opening a
  // menu. Setting it afterwards would undo that release.
  mMouseCapture = c;
  c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  // The release goes to the control that took the press, wherever the pointer is now. The capture
  // is cleared first, so it is already gone while the handler runs.
  IControl* c = mMouseCapture;
  mMouseCapture = nullptr;
  if (c) c->OnMouseUp(x, y, mod);
  if (mCursorHidden) HideMouseCursor(false, false);
  // Comes after the control's handler, so edits made on release still belong to the gesture.
  if (mDelegate) mDelegate->EndEditorGesture();
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  // Drags without movement are dropped, as are drags when no control holds the capture.
  if (mMouseCapture && (dX != 0.f || dY != 0.f)) mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDown(const std::vector<IMouseInfo>& points)
{
  for (const IMouseInfo& p : points) OnMouseDown(p.x, p.y, p.ms);
}

void IGraphics::OnMouseUp(const std::vector<IMouseInfo>& points)
{
  for (const IMouseInfo& p : points) OnMouseUp(p.x, p.y, p.ms);
}

void IGraphics::OnMouseDrag(const std::vector<IMouseInfo>& points)
{
  for (const IMouseInfo& p : points) OnMouseDrag(p.x, p.y, p.dX, p.dY, p.ms);
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  IControl* c = GetMouseControl(x, y);
  if (!c) return false;
  if (mDelegate) mDelegate->BeginEditorGesture();
  if (c->GetMouseDblAsSingleClick())
  {
    // Taking the normal press path also captures the mouse, so the control can be dragged from the
    // second click.
    OnMouseDown(x, y, mod);
  }
  else
  {
    c->OnMouseDblClick(x, y, mod);
    // A real double click leaves no capture, so movement before the release does not drag the
    // control.
    ReleaseMouseCapture();
  }
  return true;
}

// Moves the hover from one control to another, sending OnMouseOut to the old one before
// OnMouseOver to the new. The result tells whether a control lies under the pointer, even when
// hover tracking is off.
bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  IControl* c = GetMouseControl(x, y, true);
  // The menu and the text entry always follow the pointer, whatever the setting.
  const bool tracked = mEnableMouseOver || c == mPopupControl.get() || c == mTextEntryControl.get();
  if (mMouseOver && mMouseOver != c)
  {
    IControl* old = mMouseOver;
    // Cleared before the callback, so code run from OnMouseOut does not find the old control still
    // marked as hovered.
    mMouseOver = nullptr;
    old->OnMouseOut();
  }
  if (c && tracked)
  {
    mMouseOver = c;
    c->OnMouseOver(x, y, mod);
  }
  return c != nullptr;
}

void IGraphics::OnMouseOut()
{
  if (IControl* old = mMouseOver)
  {
    mMouseOver = nullptr;
    old->OnMouseOut();
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  mMouseX = x;
  mMouseY = y;
  if (IControl* c = GetMouseControl(x, y)) c->OnMouseWheel(x, y, mod, delta);
}

// An active text entry or popup menu takes the key exclusively: its answer is returned even when
// false. Otherwise the control under the pointer is asked, and the key handler only if that
// control declines.
bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key)
{
  if (IsInTextEntry()) return mTextEntryControl->OnKeyDown(x, y, key);
  if (mPopupControl && mPopupControl->IsActive()) return mPopupControl->OnKeyDown(x, y, key);
  IControl* c = GetMouseControl(x, y);
  if (c && c->OnKeyDown(x, y, key)) return true;
  return mKeyHandler ? mKeyHandler(key, false) : false;
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key)
{
  if (IsInTextEntry()) return mTextEntryControl->OnKeyUp(x, y, key);
  IControl* c = GetMouseControl(x, y);
  if (c && c->OnKeyUp(x, y, key)) return true;
  return mKeyHandler ? mKeyHandler(key, true) : false;
}

void IGraphics::ReleaseMouseCapture()
{
  mMouseCapture = nullptr;
  if (mCursorHidden) HideMouseCursor(false, false);
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  DoCreatePopupMenu(control, menu, bounds, valIdx, false);
}

// Records which control asked and for which value, then shows the menu in the window if there is a
// popup control, or through the platform. The record stays until SetControlValueAfterPopupMenu
// consumes it.
void IGraphics::DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx, bool isContext)
{
  ReleaseMouseCapture();
  mInPopupMenu = &control;
  mPopupValIdx = valIdx;
  mPopupIsContextMenu = isContext;
  // Menus are reused, so an earlier choice is erased; a menu closed without a choice then reads as
  // -1.
  menu.SetChosenItemIdx(-1);
  if (mPopupControl)
  {
    mPopupControl->CreatePopupMenu(menu, bounds);
    return;
  }
  bool isAsync = false;
  IPopupMenu* result = CreatePlatformPopupMenu(menu, bounds, isAsync);
  // An asynchronous platform menu has no result yet, so the request is left pending.
  if (!isAsync) SetControlValueAfterPopupMenu(result);
}

void IGraphics::SetControlValueAfterPopupMenu(IPopupMenu* menu)
{
  IControl* c = mInPopupMenu;
  const bool isContext = mPopupIsContextMenu;
  // Cleared before the callbacks: IsInPopupMenu is then false while they run, and a menu opened
  // from one of them keeps its own mInPopupMenu.
  mInPopupMenu = nullptr;
  mPopupIsContextMenu = false;
  // The menu's own function runs before the control is told, and only when an item was chosen.
  if (menu && menu->GetChosenItemIdx() >= 0) menu->ExecFunction();
  if (!c) return;
  // A context menu reports just the chosen index, -1 for none; a value menu is passed whole and
  // may be null.
  if (isContext)
    c->OnContextSelection(menu ? menu->GetChosenItemIdx() : -1);
  else
    c->OnPopupMenuSelection(menu, mPopupValIdx);
}

bool IGraphics::IsInPopupMenu() const { return mInPopupMenu != nullptr; }

bool IGraphics::IsInTextEntry() const { return mTextEntryControl && mTextEntryControl->IsActive(); }

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx)
{
  ReleaseMouseCapture();
  mInTextEntry = &control;
  mTextEntryValIdx = valIdx;
  if (mTextEntryControl)
  {
    mTextEntryControl->CreateTextEntry(bounds, text, str ? str : "");
    return;
  }
  CreatePlatformTextEntry(control.GetParamIdx(valIdx < 0 ? 0 : valIdx), text, bounds, 0, str ? str : "");
}

void IGraphics::SetControlValueAfterTextEdit(const char* str)
{
  IControl* c = mInTextEntry;
  // Cleared first, so a new text entry opened from the completion handler is not forgotten.
  mInTextEntry = nullptr;
  if (c) c->OnTextEntryCompletion(str ? str : "", mTextEntryValIdx);
}

// Abandons the pending entry: a later SetControlValueAfterTextEdit finds no control and discards
// the text.
void IGraphics::ClearInTextEntryControl() { mInTextEntry = nullptr; }

// A parameter with display texts is edited through a menu of them, the rest through a text entry
// holding the current display string. Without a parameter nothing opens.
void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx)
{
  const IParam* param = control.GetParam(valIdx);
  if (!param) return;
  if (param->NDisplayTexts() > 0)
  {
    mPromptPopupMenu.Clear();
    mPromptPopupMenu.SetFunction(nullptr);
    const double current = param->Value();
    for (int i = 0; i < param->NDisplayTexts(); ++i)
    {
      double value = 0.0;
      const char* text = param->GetDisplayTextAtIdx(i, &value);
      // A null text still adds a blank row, so item indices stay equal to display text indices.
      IPopupMenu::Item* item = mPromptPopupMenu.AddItem(text ? text : "");
      // The comparison is exact, so a current value between two listed ones leaves the menu
      // without a check mark.
      item->SetChecked(value == current);
    }
    CreatePopupMenu(control, mPromptPopupMenu, bounds, valIdx);
    return;
  }
  std::string display;
  param->GetDisplay(display, false);
  CreateTextEntry(control, control.GetText(), bounds, display.c_str(), valIdx);
}
} // namespace iplug::igraphics
