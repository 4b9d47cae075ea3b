#pragma once
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/graphics/IBlend.h"
#include "framework/graphics/IGraphicsConstants.h"
#include "framework/graphics/IKeyPress.h"
#include "framework/graphics/IMouse.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{
class IGraphics;
class IEditorDelegate;
class IControl;

using IActionFunction = std::function<void(IControl* caller)>;
// Called while an animation runs; progress 0..1 through GetAnimationProgress.
using IAnimationFunction = std::function<void(IControl* caller)>;

// Action functions the standard controls use.
void DefaultClickActionFunc(IControl* caller);
// Starts a short press animation; the animation end function runs when it is over.
void SplashClickActionFunc(IControl* caller);
void EmptyClickActionFunc(IControl* caller);

// The base of every control: bounds, tag and group, visibility and enabled state,
// value slots bound to parameters, an action function and the event handlers.
class IControl
{
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, const std::initializer_list<int>& params, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, IActionFunction actionFunc);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Events -----------------------------------------------------------------
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  // Fill the menu shown on a right click; an empty menu shows nothing and the click
  // goes to OnMouseDown.
  virtual void CreateContextMenu(IPopupMenu& contextMenu);
  virtual void OnContextSelection(int itemSelected);
  // The menu the choice was made in, or null when the menu was dismissed.
  virtual void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx);
  virtual void OnTextEntryCompletion(const char* str, int valIdx);
  virtual void OnMsgFromDelegate(int msgTag, int dataSize, const void* data);
  virtual void OnResize();
  virtual void OnRescale();
  // Once attached: the graphics object and the delegate are known.
  virtual void OnInit();
  virtual void OnAttached();
  virtual void OnEndAnimation();

  virtual void Draw(IGraphics& g) = 0;
  virtual bool IsHit(float x, float y) const;

  // ---- State ------------------------------------------------------------------
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  // Marks the control for redraw; with triggerAction the value also goes to the
  // bound parameter, the peers and the action function.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  virtual void SetClean();
  virtual bool IsDirty();
  // True for a control whose IsDirty looks at state that changes without SetDirty: the
  // editor asks it at every tick, and every other control only after a SetDirty somewhere.
  virtual bool PollsDirty() const { return false; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetMouseEventsWhenDisabled(bool on) { mMouseEventsWhenDisabled = on; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetMouseOverWhenDisabled(bool on) { mMouseOverWhenDisabled = on; }
  bool GetMouseOverWhenDisabled() const { return mMouseOverWhenDisabled; }
  void SetDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetWantsMidi(bool) {}

  // ---- Values and parameters --------------------------------------------------
  int NVals() const { return static_cast<int>(mVals.size()); }
  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);
  // Every slot when valIdx is kNoValIdx.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  // A value from the plug-in: stored and redrawn, no action.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // A value from the user: stored, sent to the parameter, action run.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The slot bound to paramIdx, or kNoValIdx.
  int LinkedToParam(int paramIdx) const;
  const IParam* GetParam(int valIdx = 0) const;
  // The slot under the pointer for controls with several; slot 0 otherwise.
  virtual int GetValIdxForPos(float x, float y) const;
  // Asks the user for a value: a menu of the parameter's values or a text entry.
  void PromptUserInput(int valIdx = 0);
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);

  // ---- Identity and geometry ----------------------------------------------------
  int GetTag() const { return mTag; }
  void SetTag(int tag) { mTag = tag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  void SetGroup(const char* group) { mGroup = group ? group : ""; }
  const IRECT& GetRECT() const { return mRECT; }
  // Where the control's pixels were last drawn; empty before its first draw. A control
  // moved since then is redrawn at both places.
  const IRECT& GetDrawnRECT() const { return mDrawnRECT; }
  void SetDrawnRECT(const IRECT& r) { mDrawnRECT = r; }
  void SetRECT(const IRECT& r) { mRECT = r; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r) { mRECT = mTargetRECT = r; }
  void SetPosition(float x, float y);
  void SetSize(float w, float h);
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  void SetTooltip(const char* tooltip) { mTooltip = tooltip ? tooltip : ""; }
  const IText& GetText() const { return mText; }
  virtual void SetText(const IText& text) { mText = text; }

  // ---- Actions and animation ----------------------------------------------------
  IActionFunction GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }
  IActionFunction GetAnimationEndActionFunction() const { return mAnimationEndActionFunc; }
  void SetAnimationEndActionFunction(IActionFunction func) { mAnimationEndActionFunc = std::move(func); }
  void SetAnimation(IAnimationFunction func, int durationMs);
  bool GetAnimationRunning() const { return static_cast<bool>(mAnimationFunc); }
  double GetAnimationProgress() const;
  // Runs the animation function; ends the animation once its time is up.
  void Animate();

  // ---- Owners -----------------------------------------------------------------
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetGraphics(IGraphics* g) { mGraphics = g; }
  void SetDelegate(IEditorDelegate* delegate) { mDelegate = delegate; }

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  IRECT mDrawnRECT;
  IText mText;
  IBlend mBlend;
  bool mMouseIsOver = false;
  bool mIgnoreMouse = false;
  bool mDblAsSingleClick = false;
  bool mMouseEventsWhenDisabled = false;
  bool mMouseOverWhenDisabled = false;

private:
  struct ValSlot
  {
    int paramIdx = kNoParameter;
    double value = 0.0;
  };

  std::vector<ValSlot> mVals;
  int mTag = kNoTag;
  std::string mGroup;
  bool mHide = false;
  bool mDisabled = false;
  bool mDirty = true;
  std::string mTooltip;
  IActionFunction mActionFunc;
  IActionFunction mAnimationEndActionFunc;
  IAnimationFunction mAnimationFunc;
  std::chrono::steady_clock::time_point mAnimationStart;
  int mAnimationDurationMs = 0;
  IGraphics* mGraphics = nullptr;
  IEditorDelegate* mDelegate = nullptr;
};
} // namespace iplug::igraphics
