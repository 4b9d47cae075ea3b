/*
 * Holds a control's value slots and geometry, and turns input, plug-in updates and animation into
 * redraws, parameter edits and action calls. Menu choices and text entries go through
 * SetValueFromUserInput, which stores the value and then calls SetDirty with its action on;
 * plug-in values go through SetValueFromDelegate, which only asks for a redraw. Both end in
 * SetDirty, which raises the dirty flag and wakes the graphics object. The graphics object and the
 * delegate are set after construction, so the methods here test those pointers before using them.
 */
#include "framework/graphics/IControl.h"

#include <algorithm>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
namespace
{
// Disabled controls draw faded.
constexpr float kGrayedAlpha = 0.25f;
constexpr int kSplashDurationMs = 100;
} // namespace

void DefaultClickActionFunc(IControl*) {}

void EmptyClickActionFunc(IControl*) {}

void SplashClickActionFunc(IControl* caller)
{
  if (!caller) return;
  // While the animation function is set, IsDirty stays true, so the control is redrawn at each
  // tick until Animate ends it.
  caller->SetAnimation(
    [](IControl* c) {
      if (c->GetAnimationProgress() >= 1.0) c->SetDirty(false);
    },
    kSplashDurationMs);
}

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  mVals.push_back({paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, const std::initializer_list<int>& params, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  for (int p : params) mVals.push_back({p, 0.0});
  // An empty list still gets one unbound slot, so slot 0 exists in every control; SetParamIdx can
  // only add slots.
  if (mVals.empty()) mVals.push_back({kNoParameter, 0.0});
}

IControl::IControl(const IRECT& bounds, IActionFunction actionFunc)
  : IControl(bounds, kNoParameter, std::move(actionFunc))
{
}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseUp(float, float, const IMouseMod&) {}

void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod&) { SetValueToDefault(GetValIdxForPos(x, y)); }

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  // Only the step from outside to inside asks for a redraw; further moves over the control cost
  // nothing.
  if (!was) SetDirty(false);
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver) SetDirty(false);
  mMouseIsOver = false;
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }

bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }

void IControl::CreateContextMenu(IPopupMenu&) {}

void IControl::OnContextSelection(int) {}

void IControl::OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx)
{
  // A negative slot index stands for slot 0, both here and when the value is stored.
  const IParam* param = GetParam(valIdx < 0 ? 0 : valIdx);
  if (!selectedMenu || !param) return;
  double value = 0.0;
  if (param->GetDisplayTextAtIdx(selectedMenu->GetChosenItemIdx(), &value))
    SetValueFromUserInput(param->ToNormalized(value), valIdx < 0 ? 0 : valIdx);
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  const IParam* param = GetParam(valIdx < 0 ? 0 : valIdx);
  double value = 0.0;
  // Text the parameter cannot parse leaves the value as it was, and no edit is sent.
  if (param && str && param->StringToValue(str, &value))
    SetValueFromUserInput(param->ToNormalized(value), valIdx < 0 ? 0 : valIdx);
}

void IControl::OnMsgFromDelegate(int, int, const void*) {}

void IControl::OnResize() {}

void IControl::OnRescale() {}

void IControl::OnInit() {}

void IControl::OnAttached() {}

void IControl::OnEndAnimation()
{
  // Cleared before the end function runs, so that function may start a new animation without
  // having it wiped here.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndActionFunc) mAnimationEndActionFunc(this);
}

bool IControl::IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  mDisabled = disable;
  // Enabling writes full weight and disabling writes the faded one, so the blend weight follows
  // this flag.
  mBlend.mWeight = disable ? kGrayedAlpha : 1.f;
  SetDirty(false);
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  mDirty = true;
  // Without this the next tick could skip the control, since an idle editor asks only the controls
  // that poll.
  if (mGraphics) mGraphics->NoteDirty();
  if (!triggerAction) return;
  // kNoValIdx covers all slots: with three slots the loop runs 0 to 2, while valIdx 1 runs slot 1
  // alone. An index past the end sends nothing, but the action function below still runs.
  const int first = valIdx == kNoValIdx ? 0 : valIdx;
  const int last = valIdx == kNoValIdx ? NVals() - 1 : valIdx;
  for (int i = std::max(first, 0); i <= last && i < NVals(); ++i)
  {
    const int paramIdx = mVals[static_cast<size_t>(i)].paramIdx;
    if (paramIdx > kNoParameter && mDelegate)
      mDelegate->SendParameterValueFromUI(paramIdx, mVals[static_cast<size_t>(i)].value);
    if (mGraphics) mGraphics->UpdatePeers(this, i);
  }
  // Runs once after all slots are sent, however many there were, so it sees the parameters and
  // peers already updated.
  if (mActionFunc) mActionFunc(this);
}

void IControl::SetClean() { mDirty = false; }

// A running animation counts as dirty even after SetClean, which keeps its frames coming.
bool IControl::IsDirty() { return mDirty || GetAnimationRunning(); }

double IControl::GetValue(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.0;
}

// Only stores: no redraw, no parameter edit and no range check on the value. An index out of range
// is ignored.
void IControl::SetValue(double value, int valIdx)
{
  if (valIdx == kNoValIdx)
  {
    for (ValSlot& slot : mVals) slot.value = value;
  }
  else if (valIdx >= 0 && valIdx < NVals())
  {
    mVals[static_cast<size_t>(valIdx)].value = value;
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  const int first = valIdx == kNoValIdx ? 0 : valIdx;
  const int last = valIdx == kNoValIdx ? NVals() - 1 : valIdx;
  for (int i = std::max(first, 0); i <= last && i < NVals(); ++i)
  {
    const IParam* param = GetParam(i);
    // Slots without a parameter have no default and keep their value.
    if (!param) continue;
    const int paramIdx = GetParamIdx(i);
    // Each slot gets its own begin and end pair, so the host sees one complete gesture per
    // parameter.
    if (mDelegate) mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
    SetValue(param->GetDefault(true), i);
    SetDirty(true, i);
    if (mDelegate) mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
  }
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // An unchanged value causes no redraw, so repeated updates from the plug-in are cheap.
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  const int paramIdx = GetParamIdx(valIdx < 0 ? 0 : valIdx);
  if (paramIdx > kNoParameter && mDelegate) mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  // The slot must be written before SetDirty, which reads the value to send from it.
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
  if (paramIdx > kNoParameter && mDelegate) mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx < 0) return;
  // Growing fills the gap with unbound slots at 0: binding slot 3 of a one-slot control leaves
  // slots 1 and 2 unbound.
  if (valIdx >= NVals()) mVals.resize(static_cast<size_t>(valIdx) + 1);
  mVals[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
  // Before attachment there is no delegate and GetParam gives null; the value is then read when
  // the control is attached.
  if (const IParam* param = GetParam(valIdx)) mVals[static_cast<size_t>(valIdx)].value = param->GetNormalized();
}

int IControl::LinkedToParam(int paramIdx) const
{
  // The lowest slot wins when several are bound to the same parameter.
  for (int i = 0; i < NVals(); ++i)
    if (mVals[static_cast<size_t>(i)].paramIdx == paramIdx) return i;
  return kNoValIdx;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int paramIdx = GetParamIdx(valIdx);
  if (paramIdx <= kNoParameter || !mDelegate) return nullptr;
  return mDelegate->GetParam(paramIdx);
}

int IControl::GetValIdxForPos(float, float) const { return NVals() > 1 ? kNoValIdx : 0; }

void IControl::PromptUserInput(int valIdx) { PromptUserInput(mRECT, valIdx); }

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  if (mHide || mDisabled || !mGraphics || valIdx < 0) return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
}

void IControl::SetPosition(float x, float y)
{
  const float dx = x - mRECT.L;
  const float dy = y - mRECT.T;
  mRECT = mRECT.GetTranslated(dx, dy);
  // The hit area moves by the same offset and keeps its place relative to the bounds: from left
  // edge 10 to x 25, both shift by 15. The last drawn rectangle stays, so the old place is cleared
  // too.
  mTargetRECT = mTargetRECT.GetTranslated(dx, dy);
  SetDirty(false);
}

void IControl::SetSize(float w, float h)
{
  mRECT = IRECT(mRECT.L, mRECT.T, mRECT.L + w, mRECT.T + h);
  mTargetRECT = mRECT;
  // Called once both rectangles are final, so an override can lay out its parts from the new
  // bounds.
  OnResize();
  SetDirty(false);
}

void IControl::SetAnimation(IAnimationFunction func, int durationMs)
{
  mAnimationFunc = std::move(func);
  // A negative duration becomes 0, which makes the progress 1 at once and ends the animation at
  // its first step.
  mAnimationDurationMs = std::max(durationMs, 0);
  mAnimationStart = std::chrono::steady_clock::now();
  SetDirty(false);
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc) return 0.0;
  // Keeps the division below from seeing a zero duration. Otherwise 25 ms into a 100 ms animation
  // gives 0.25, and late ticks stay at 1.
  if (mAnimationDurationMs <= 0) return 1.0;
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mAnimationStart);
  return std::min(1.0, elapsed.count() / static_cast<double>(mAnimationDurationMs));
}

void IControl::Animate()
{
  if (!mAnimationFunc) return;
  // Read before the call, so an animation that keeps its function ends only after that function
  // has run with the progress at 1.
  const double progress = GetAnimationProgress();
  IAnimationFunction func = mAnimationFunc; // the function may replace itself
  // Calling the copy keeps the running function alive if it calls SetAnimation, which overwrites
  // the member.
  func(this);
  if (progress >= 1.0 && mAnimationFunc) OnEndAnimation();
}
} // namespace iplug::igraphics
