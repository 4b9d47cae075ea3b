/*
 * Owns the editor's controls, passes values between them and the plug-in, and redraws the parts
 * that changed. Attaching a control gives it its graphics object, delegate and parameter values
 * before its hooks run. A tick goes through PaintDirty: IsDirty steps animations and collects
 * rectangles, Draw clears their union and draws the controls clipped to it, and then everything is
 * marked clean. The flag mMaybeDirty, raised by controls through NoteDirty, lets idle ticks skip
 * that walk. Size and scale changes go through Resize or SetScreenScale, which mark every control
 * dirty.
 */
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/ImageDecoder.h"
#include "framework/graphics/controls/IBitmapControl.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "framework/graphics/controls/IPanelControl.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
namespace
{
// The limits hold for the draw scale and the screen scale separately, so their product lies
// between 0.0625 and 64.
constexpr float kMinDrawScale = 0.25f;
constexpr float kMaxDrawScale = 8.f;
} // namespace

// Sizes are at least 1, which keeps the divisions in OnDragResize valid. A scale of 0 or less
// becomes 1, while 0.1 is raised to 0.25 and 20 is lowered to 8.
IGraphics::IGraphics(IEditorDelegate* delegate, int width, int height, int fps, float scale)
  : mDelegate(delegate), mWidth(std::max(width, 1)), mHeight(std::max(height, 1)), mFPS(fps > 0 ? fps : 60),
    mDrawScale(std::clamp(scale > 0.f ? scale : 1.f, kMinDrawScale, kMaxDrawScale))
{
}

// Controls may call back into the graphics object while they die, so they go first.
IGraphics::~IGraphics() { RemoveAllControls(); }

void IGraphics::OnControlAttached(IControl& control)
{
  control.SetGraphics(this);
  // GetParam needs the delegate, so both pointers are set before the parameter values are read and
  // before the hooks run.
  control.SetDelegate(mDelegate);
  // PollsDirty is asked only here, so its answer must not change later. The list does not own its
  // controls.
  if (control.PollsDirty()) mPolledControls.push_back(&control);
  for (int i = 0; i < control.NVals(); ++i)
    if (const IParam* param = control.GetParam(i)) control.SetValue(param->GetNormalized(), i);
  control.OnInit();
  control.OnAttached();
  control.SetDirty(false);
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  if (!control) return nullptr;
  control->SetTag(tag);
  control->SetGroup(group);
  // Tag, group and ownership are in place before the hooks run, so OnInit can already find the
  // control by its tag.
  mControls.emplace_back(control);
  OnControlAttached(*control);
  return control;
}

void IGraphics::AttachBackground(const char* fileName)
{
  // A failed load gives an invalid bitmap, and the background control is attached all the same.
  IBitmap bitmap = LoadBitmap(fileName, 1, false);
  mBackground = std::make_unique<IBitmapControl>(GetBounds(), bitmap);
  mBackground->SetIgnoreMouse(true);
  OnControlAttached(*mBackground);
}

void IGraphics::AttachPanelBackground(const IColor& color)
{
  mBackground = std::make_unique<IPanelControl>(GetBounds(), color);
  mBackground->SetIgnoreMouse(true);
  OnControlAttached(*mBackground);
}

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  mLayoutOnResize = layoutOnResize;
  mCornerResizer = std::make_unique<ICornerResizerControl>(GetBounds(), size, color, mouseOverColor, dragColor, mode);
  OnControlAttached(*mCornerResizer);
}

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT& bounds)
{
  mPopupControl = std::make_unique<IPopupMenuControl>(text, bounds.Empty() ? GetBounds() : bounds);
  OnControlAttached(*mPopupControl);
}

void IGraphics::AttachTextEntryControl()
{
  mTextEntryControl = std::make_unique<ITextEntryControl>();
  OnControlAttached(*mTextEntryControl);
}

void IGraphics::RemoveAllControls()
{
  // These pointers do not own anything; they are cleared first so that a control calling back
  // while it dies finds no pointer to a destroyed one.
  mMouseCapture = nullptr;
  mMouseOver = nullptr;
  mInPopupMenu = nullptr;
  mInTextEntry = nullptr;
  mTextEntryControl.reset();
  mPopupControl.reset();
  mCornerResizer.reset();
  // Emptied before the attached controls are destroyed, since it points into them.
  mPolledControls.clear();
  mControls.clear();
  mBackground.reset();
  mMaybeDirty = true;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

int IGraphics::GetControlIdx(const IControl* control) const
{
  for (int i = 0; i < NControls(); ++i)
    if (mControls[static_cast<size_t>(i)].get() == control) return i;
  return -1;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  // Untagged controls all hold kNoTag, so searching for it would return an arbitrary one of them.
  if (tag == kNoTag) return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == tag) return c.get();
  return nullptr;
}

void IGraphics::ForStandardControlsFunc(const IControlFunction& func)
{
  for (const auto& c : mControls) func(c.get());
}

// The order is the stacking order: what comes later is painted over what came before, with the
// text entry on top. A callback must not attach or remove controls, since that would invalidate
// the loop over the vector.
void IGraphics::ForEachDrawn(const IControlFunction& func)
{
  if (mBackground) func(mBackground.get());
  for (const auto& c : mControls) func(c.get());
  if (mCornerResizer) func(mCornerResizer.get());
  if (mPopupControl) func(mPopupControl.get());
  if (mTextEntryControl) func(mTextEntryControl.get());
}

void IGraphics::ForAllControlsFunc(const IControlFunction& func) { ForEachDrawn(func); }

void IGraphics::ForControlInGroup(const char* group, const IControlFunction& func)
{
  // A null group means the empty name, which is also the group of controls attached without one.
  const char* g = group ? group : "";
  for (const auto& c : mControls)
    if (std::strcmp(c->GetGroup(), g) == 0) func(c.get());
}

void IGraphics::ForControlWithParam(int paramIdx, const IControlFunction& func)
{
  // Unbound slots hold kNoParameter, so without this test a search for it would match them.
  if (paramIdx <= kNoParameter) return;
  for (const auto& c : mControls)
    if (c->LinkedToParam(paramIdx) != kNoValIdx) func(c.get());
}

void IGraphics::HideControl(int tag, bool hide)
{
  if (IControl* c = GetControlWithTag(tag)) c->Hide(hide);
}

void IGraphics::DisableControl(int tag, bool disable)
{
  if (IControl* c = GetControlWithTag(tag)) c->SetDisabled(disable);
}

void IGraphics::ShowGroup(const char* group, bool show)
{
  ForControlInGroup(group, [show](IControl* c) { c->Hide(!show); });
}

void IGraphics::SetAllControlsDirty()
{
  ForEachDrawn([](IControl* c) { c->SetDirty(false); });
}

void IGraphics::SetAllControlsClean()
{
  ForEachDrawn([](IControl* c) { c->SetClean(); });
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue)
{
  ForControlWithParam(paramIdx, [paramIdx, normalizedValue](IControl* c) {
    c->SetValueFromDelegate(normalizedValue, c->LinkedToParam(paramIdx));
  });
}

void IGraphics::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (IControl* c = GetControlWithTag(ctrlTag)) c->OnMsgFromDelegate(msgTag, dataSize, data);
}

void IGraphics::UpdatePeers(IControl* caller, int valIdx)
{
  if (!caller) return;
  const int paramIdx = caller->GetParamIdx(valIdx);
  if (paramIdx <= kNoParameter) return;
  const double value = caller->GetValue(valIdx);
  ForControlWithParam(paramIdx, [caller, paramIdx, value](IControl* c) {
    // SetValueFromDelegate stores and redraws without an action in the base class, so a peer does
    // not send the value on and the update cannot bounce back to the caller.
    if (c != caller) c->SetValueFromDelegate(value, c->LinkedToParam(paramIdx));
  });
}

void IGraphics::Resize(int width, int height, float scale)
{
  width = std::max(width, 1);
  height = std::max(height, 1);
  scale = std::clamp(scale > 0.f ? scale : 1.f, kMinDrawScale, kMaxDrawScale);
  const bool sizeChanged = width != mWidth || height != mHeight;
  // Compared after clamping, so a request that ends at the current size and scale does no work.
  if (!sizeChanged && scale == mDrawScale) return;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  // The new size and scale are already stored, so the hooks read them through the getters.
  OnBackingResize();
  PlatformResize();
  if (sizeChanged)
  {
    // The framework's own controls follow the editor; the layout keeps its geometry.
    if (mBackground) mBackground->SetTargetAndDrawRECTs(GetBounds());
    if (mCornerResizer) mCornerResizer->OnResize();
  }
  ForEachDrawn([](IControl* c) { c->OnRescale(); });
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale)
{
  // The window size in WindowWidth does not depend on this scale: 600 logical pixels at draw scale
  // 1.5 make a window of 900, and a screen scale of 2 gives 1800 device pixels.
  mScreenScale = std::clamp(scale > 0.f ? scale : 1.f, kMinDrawScale, kMaxDrawScale);
  OnBackingResize();
  PlatformResize();
  SetAllControlsDirty();
}

void IGraphics::OnDragResize(float x, float y)
{
  // x, y are logical: the window size they ask for is (x, y) times the current scale.
  const float sx = x * mDrawScale / static_cast<float>(mWidth);
  const float sy = y * mDrawScale / static_cast<float>(mHeight);
  // The larger ratio wins, so one scale serves both axes. In an 800 by 600 editor at scale 1.5,
  // dragging to (1000, 600) gives 1.875 and 1.5, and 1.875 is requested. The range here is
  // narrower than the one Resize accepts.
  RequestDrawScale(std::clamp(std::max(sx, sy), 0.5f, 4.f));
}

void IGraphics::RequestDrawScale(float scale)
{
  // True means the delegate takes over the change, so resizing here as well would apply it ahead
  // of the host's answer.
  if (mDelegate && mDelegate->RequestEditorScale(scale)) return;
  Resize(mWidth, mHeight, scale);
}

bool IGraphics::IsDirty(std::vector<IRECT>& rects)
{
  if (!mMaybeDirty)
  {
    bool polled = false;
    // The call stands before the "or", so each polled control is asked even after one has answered
    // true.
    for (IControl* c : mPolledControls) polled = c->IsDirty() || polled;
    if (!polled) return false;
  }
  bool dirty = false, animating = false;
  ForEachDrawn([&](IControl* c) {
    // Stepped before the dirty test, so a final step that ends the animation is still painted
    // through the SetDirty in OnEndAnimation.
    c->Animate();
    animating = animating || c->GetAnimationRunning();
    if (!c->IsDirty()) return;
    // A hidden control needs a frame only to clear what it left on screen.
    if (!c->IsHidden())
    {
      rects.push_back(c->GetRECT());
      dirty = true;
    }
    // A control drawn at (0, 0, 10, 10) and moved to (20, 0, 30, 10) adds both rectangles; one
    // that stayed in place adds its bounds once. A hidden control that was never drawn adds
    // nothing.
    if (!c->GetDrawnRECT().Empty() && (c->IsHidden() || c->GetDrawnRECT() != c->GetRECT()))
    {
      rects.push_back(c->GetDrawnRECT());
      dirty = true;
    }
  });
  // Dirty controls stay so until a paint cleans them; a running animation, even a hidden
  // one, is stepped at every tick.
  mMaybeDirty = dirty || animating;
  return dirty;
}

void IGraphics::DrawControl(IControl& control, const IRECT& area)
{
  if (control.IsHidden())
  {
    // Forgotten only when the area covers all of it; after a partial clear some of its pixels
    // would remain and still need a frame.
    if (area.Contains(control.GetDrawnRECT())) control.SetDrawnRECT(IRECT());
    return;
  }
  control.SetDrawnRECT(control.GetRECT());
  // Whole pixels, so that an outline on a half-pixel edge keeps both of its halves.
  const IRECT clip = control.GetRECT().GetPixelAligned(GetTotalScale()).Intersect(area);
  // Nothing was cleared outside the area, so a control that does not reach into it is left alone.
  if (clip.IsDegenerate()) return;
  const IRECT outer = mClipRECT;
  // Set before PathClipRegion, whose empty default rectangle means the whole of this region.
  mClipRECT = clip;
  PathTransformSave();
  PathClipRegion();
  // Clearing the path before and after, inside a saved transform, keeps one control's leftovers
  // out of the next one's drawing.
  PathClear();
  control.Draw(*this);
  PathClear();
  PathTransformRestore();
  mClipRECT = outer;
}

IRECT IGraphics::DrawArea(const std::vector<IRECT>& rects) const
{
  IRECT area;
  // One bounding box covers all rectangles: (0, 0, 10, 10) and (90, 90, 100, 100) redraw the full
  // 100 by 100 square between them.
  for (const IRECT& r : rects) area = area.Union(r);
  return area.GetPixelAligned(GetTotalScale()).Intersect(GetBounds());
}

IRECT IGraphics::Draw(const std::vector<IRECT>& rects)
{
  const IRECT area = DrawArea(rects);
  // An empty area returns before BeginFrame is called, and EndFrame runs only after a BeginFrame
  // that succeeded.
  if (area.IsDegenerate() || !BeginFrame()) return IRECT();
  mClipRECT = area;
  ClearRegion(area);
  // Clean controls are drawn too, because the clear removed their pixels in this area.
  ForEachDrawn([&](IControl* c) { DrawControl(*c, area); });
  EndFrame();
  return area;
}

bool IGraphics::PaintDirty()
{
  std::vector<IRECT> rects;
  if (!IsDirty(rects)) return false;
  Draw(rects);
  // mMaybeDirty is still true here, so the next tick walks all controls once more and turns idle
  // only when it finds nothing.
  SetAllControlsClean();
  return true;
}

void IGraphics::PaintAll()
{
  // Bypasses IsDirty, so this pass does not step animations.
  Draw({GetBounds()});
  SetAllControlsClean();
}

std::string IGraphics::LocateResource(const char* name) const
{
  if (!name) return {};
  // A name starting with a slash is taken as a path and never reaches the locator.
  if (mResourceLocator && name[0] != '/')
  {
    std::string found = mResourceLocator(name);
    if (!found.empty()) return found;
  }
  return name;
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name || !*name) return {};
  const float scale = targetScale > 0 ? static_cast<float>(targetScale) : 1.f;
  // The key holds the name and the target scale, as in "knob.png@2". The number of states and the
  // frame direction stay out of it: they go to the IBitmap made per call, while the decoded pixels
  // are shared.
  const std::string key = std::string(name) + "@" + std::to_string(targetScale);
  auto it = mBitmapCache.find(key);
  if (it != mBitmapCache.end()) return IBitmap(it->second, nStates, framesAreHorizontal, name);
  std::shared_ptr<const APIBitmap> bitmap = DecodeImageFile(LocateResource(name).c_str(), scale);
  // Failures are not cached, so a later call tries the file again.
  if (!bitmap) return {};
  mBitmapCache[key] = bitmap;
  return IBitmap(bitmap, nStates, framesAreHorizontal, name);
}

bool IGraphics::LoadFont(const char* fontId, const char* fileNameOrPath)
{
  if (!fontId || !fileNameOrPath) return false;
  return mFonts.LoadFont(fontId, LocateResource(fileNameOrPath).c_str());
}

void IGraphics::HideMouseCursor(bool hide, bool lock)
{
  mCursorHidden = hide;
  // A lock holds only while the cursor is hidden; showing it releases the lock whatever the second
  // argument says.
  mCursorLock = hide && lock;
}

IPopupMenu* IGraphics::CreatePlatformPopupMenu(IPopupMenu&, const IRECT&, bool& isAsync)
{
  // Written even though no menu is shown, so the caller never reads an unset flag.
  isAsync = false;
  return nullptr;
}

void IGraphics::CreatePlatformTextEntry(int, const IText&, const IRECT&, int, const char*) {}

bool IGraphics::OpenURL(const char*, const char*, const char*, const char*) { return false; }
} // namespace iplug::igraphics
