/*
 * Ties the plug-in, its host and the graphics editor together: it opens and closes the editor,
 * converts between the host's physical pixels and the editor's logical size, and carries parameter
 * values, keys and messages between them. The size and draw scale outlive a closed editor, so the
 * next one opens as the last was left. Methods that create, destroy or resize the editor hold the
 * IPlugTaskThread lock. A scale change asked for by the editor crosses to the host's main thread
 * through one atomic value, stored by RequestEditorScale and taken by OnHostMainThread.
 */
#include "platform/linux/IGEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/PlatformX11.h"

namespace iplug
{
namespace
{
constexpr int kDefaultMinSize = 10;
constexpr int kDefaultMaxSize = 100000;

// Physical pixels of a logical length: whole window pixels first, then the screen scale.
uint32_t Physical(int logical, float drawScale, float screenScale)
{
  // Each step cuts off its fraction, so the order matters: 101 at draw scale 1.5 is 151, and at
  // screen scale 1.5 that gives 226, while multiplying by 2.25 at once would give 227.
  const int window = static_cast<int>(static_cast<float>(logical) * drawScale);
  return static_cast<uint32_t>(std::max(0, static_cast<int>(static_cast<float>(window) * screenScale)));
}
} // namespace

IGEditorDelegate::IGEditorDelegate(const InstanceInfo& info, const Config& config) : IPlugCLAP(info, config) {}

IGEditorDelegate::~IGEditorDelegate()
{
  // The editor's task must not run again once the object it refers to is going.
  IPlugTaskThread::ScopeLock lock;
  // Reset by hand because members are destroyed only after this body ends, when the lock has
  // already been released.
  mGraphics.reset();
}

// The four limits are logical sizes. A configured value of 0 or less means none was set, and the
// default stands in. std::clamp takes them in pairs, so a minimum must not exceed its maximum.
int IGEditorDelegate::MinWidth() const
{
  return GetConfig().plugMinWidth > 0 ? GetConfig().plugMinWidth : kDefaultMinSize;
}
int IGEditorDelegate::MaxWidth() const
{
  return GetConfig().plugMaxWidth > 0 ? GetConfig().plugMaxWidth : kDefaultMaxSize;
}
int IGEditorDelegate::MinHeight() const
{
  return GetConfig().plugMinHeight > 0 ? GetConfig().plugMinHeight : kDefaultMinSize;
}
int IGEditorDelegate::MaxHeight() const
{
  return GetConfig().plugMaxHeight > 0 ? GetConfig().plugMaxHeight : kDefaultMaxSize;
}

// Returns null when there is no factory, no graphics object or no window. If only the window
// fails, the graphics object is kept, and the next call tries again with it.
void* IGEditorDelegate::OpenWindow(void* parent)
{
  IPlugTaskThread::ScopeLock lock;
  if (mGraphics)
  {
    // Open already: the editor answers with its window. A window that failed before is
    // tried again on the same editor.
    const bool hadWindow = mGraphics->WindowIsOpen();
    void* window = mGraphics->OpenWindow(parent);
    if (window && !hadWindow && mHostScreenScale != 1.f) mGraphics->SetScreenScale(mHostScreenScale);
    return window;
  }
  if (!mMakeGraphicsFunc) return nullptr;
  mGraphics.reset(mMakeGraphicsFunc());
  if (!mGraphics) return nullptr;
  // A zero in any of the three means that no size is remembered. The values may come from a saved
  // state, so they are clamped to the current limits here.
  if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
    mGraphics->Resize(std::clamp(mLastWidth, MinWidth(), MaxWidth()), std::clamp(mLastHeight, MinHeight(), MaxHeight()),
                      mLastScale);
  void* window = mGraphics->OpenWindow(parent);
  // The editor starts each window at 100 %; the host's scale follows.
  if (window && mHostScreenScale != 1.f) mGraphics->SetScreenScale(mHostScreenScale);
  return window;
}

void IGEditorDelegate::CloseWindow()
{
  IPlugTaskThread::ScopeLock lock;
  // Makes a nested call, coming from the hook or from the closing window, return at once instead
  // of closing a second time.
  if (mClosing) return;
  mClosing = true;
  // A press still down when the editor goes never comes back up.
  HoldStateChanges(false);
  OnUIClose();
  if (mGraphics)
  {
    // Taken before the editor goes; OpenWindow, GuiGetSize and SerializeEditorSize use these while
    // none exists.
    mLastWidth = mGraphics->Width();
    mLastHeight = mGraphics->Height();
    mLastScale = mGraphics->GetDrawScale();
    mGraphics->CloseWindow();
    mGraphics.reset();
  }
  mClosing = false;
}

void IGEditorDelegate::SetScreenScale(float scale)
{
  IPlugTaskThread::ScopeLock lock;
  // The scale later serves as a divisor, so zero, negative and non-finite values are dropped and
  // the previous scale stays.
  if (!std::isfinite(scale) || scale <= 0.f) return;
  // Kept even without an editor, so that OpenWindow can apply it and the size queries can use it.
  mHostScreenScale = scale;
  if (mGraphics) mGraphics->SetScreenScale(scale);
}

// The host's size becomes the logical size and the draw scale returns to 1: 1200 physical pixels
// at screen scale 1.5 give a width of 800. The limits may then make the editor differ from what
// the host passed.
void IGEditorDelegate::OnParentWindowResize(int width, int height)
{
  IPlugTaskThread::ScopeLock lock;
  if (!mGraphics) return;
  const float s = mGraphics->GetScreenScale();
  const int w = static_cast<int>(static_cast<float>(width) / s);
  const int h = static_cast<int>(static_cast<float>(height) / s);
  mGraphics->Resize(std::clamp(w, MinWidth(), MaxWidth()), std::clamp(h, MinHeight(), MaxHeight()), 1.f);
}

bool IGEditorDelegate::RequestEditorScale(float scale)
{
  // The host's gui calls belong to its main thread; the editor's events run on the
  // task thread. Only the latest request is kept.
  if (!std::isfinite(scale) || scale <= 0.f) return true;
  // Zero marks that no request is waiting, which works because a scale of 0 was turned away above.
  // Only the change from zero asks for a callback: 1.25 followed by 1.5 before the main thread
  // runs leads to one callback, which applies 1.5.
  if (mRequestedScale.exchange(scale, std::memory_order_acq_rel) == 0.f) RequestHostCallback();
  return true;
}

void IGEditorDelegate::OnHostMainThread()
{
  // Taking the value also clears it, so a request arriving from now on asks for a callback of its
  // own.
  const float scale = mRequestedScale.exchange(0.f, std::memory_order_acq_rel);
  if (scale == 0.f) return;
  IPlugTaskThread::ScopeLock lock;
  if (!mGraphics || scale == mGraphics->GetDrawScale()) return;
  const float before = mGraphics->GetDrawScale();
  const int width = mGraphics->Width();
  const int height = mGraphics->Height();
  // Drawn at the new scale first, so that a host that sets the size from inside its
  // answer finds the editor at that size already; a refusal puts the old scale back.
  mGraphics->Resize(width, height, scale);
  // Both scales are read back from the editor after the resize, so the host is asked for the size
  // the editor really has. A width of 800 at draw scale 1.25 and screen scale 2 asks for 2000.
  const float s = mGraphics->GetScreenScale();
  const float applied = mGraphics->GetDrawScale();
  if (!ClapHostRequestResize(ClapHost(), Physical(width, applied, s), Physical(height, applied, s)))
    mGraphics->Resize(width, height, before);
}

// Without an editor, or with a tag that no control carries, the value is dropped.
void IGEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  IPlugTaskThread::ScopeLock lock;
  if (!mGraphics) return;
  if (igraphics::IControl* control = mGraphics->GetControlWithTag(ctrlTag))
    control->SetValueFromDelegate(normalizedValue, 0);
}

// The host's key event has no position, so the editor gets the key at its last known mouse
// location. False tells the caller that the key was not used; OnKeyUp works the same way.
bool IGEditorDelegate::OnKeyDown(const igraphics::IKeyPress& key)
{
  IPlugTaskThread::ScopeLock lock;
  if (!mGraphics) return false;
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyDown(x, y, key);
}

bool IGEditorDelegate::OnKeyUp(const igraphics::IKeyPress& key)
{
  IPlugTaskThread::ScopeLock lock;
  if (!mGraphics) return false;
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyUp(x, y, key);
}

void IGEditorDelegate::SetIntegration(void* integration)
{
  // The Linux editor has no use for it; it is only kept.
  IPlugTaskThread::ScopeLock lock;
  mIntegration = integration;
}

void IGEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  // No control of this toolkit listens to MIDI; the plug-in's hook still hears it.
  IPlugTaskThread::ScopeLock lock;
  OnMidiMsgUI(msg);
}

bool IGEditorDelegate::SerializeEditorSize(IByteChunk& chunk) const
{
  IPlugTaskThread::ScopeLock lock;
  int32_t width = mLastWidth;
  int32_t height = mLastHeight;
  float scale = mLastScale;
  // An open editor knows the current size; the remembered values count only while there is none.
  if (mGraphics)
  {
    width = mGraphics->Width();
    height = mGraphics->Height();
    scale = mGraphics->GetDrawScale();
  }
  // UnserializeEditorSize reads the same three fields in the same order and with the same types,
  // so a change here has to be made there too.
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return true;
}

// Returns the position after the last field, or a negative value when the start is negative or the
// data ends early.
int IGEditorDelegate::UnserializeEditorSize(const IByteChunk& chunk, int startPos)
{
  IPlugTaskThread::ScopeLock lock;
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.f;
  // A field past the end, and every field after it, stays 0.
  int pos = startPos < 0 ? -1 : chunk.Get(&width, startPos);
  if (pos >= 0) pos = chunk.Get(&height, pos);
  if (pos >= 0) pos = chunk.Get(&scale, pos);
  if (mGraphics)
  {
    // An incomplete or zero size leaves an open editor as it is.
    if (width != 0 && height != 0 && scale != 0.f)
      mGraphics->Resize(std::clamp(static_cast<int>(width), MinWidth(), MaxWidth()),
                        std::clamp(static_cast<int>(height), MinHeight(), MaxHeight()), scale);
  }
  else
  {
    // Stored without clamping, zeros included; OpenWindow applies the limits and takes a zero as
    // no remembered size.
    mLastWidth = width;
    mLastHeight = height;
    mLastScale = scale;
  }
  return pos;
}

void IGEditorDelegate::LayoutUI(igraphics::IGraphics* ui)
{
  if (mLayoutFunc && ui) mLayoutFunc(ui);
}

void IGEditorDelegate::OnUIOpen()
{
  // Gives a new editor the current value of each parameter, since changes made while it was closed
  // did not reach it.
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

// The value is clamped and stored first, so the host and both hooks that follow see the parameter
// already changed. The host is sent what the parameter now holds, not the control's raw number:
// 1.2 is stored as 1.0. An index without a parameter is ignored.
void IGEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(std::clamp(normalizedValue, 0.0, 1.0));
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx);
  OnParamChangeUI(paramIdx, kUI);
}

void IGEditorDelegate::BeginInformHostOfParamChangeFromUI(int paramIdx) { BeginInformHostOfParamChange(paramIdx); }

void IGEditorDelegate::EndInformHostOfParamChangeFromUI(int paramIdx) { EndInformHostOfParamChange(paramIdx); }

// Pairs with EndEditorGesture; CloseWindow lifts the hold as well, for a gesture that is cut
// short.
void IGEditorDelegate::BeginEditorGesture() { HoldStateChanges(true); }

void IGEditorDelegate::EndEditorGesture() { HoldStateChanges(false); }

void IGEditorDelegate::SendParameterValueToEditor(int paramIdx, double normalizedValue)
{
  if (mGraphics) mGraphics->SetControlValueFromDelegate(paramIdx, normalizedValue);
}

void IGEditorDelegate::SendControlMsgToEditor(int controlTag, int messageTag, int dataSize, const void* data)
{
  if (mGraphics) mGraphics->SendControlMsgFromDelegate(controlTag, messageTag, dataSize, data);
}

// ---- gui extension ------------------------------------------------------------------

uintptr_t IGEditorDelegate::GuiOpenWindow(uintptr_t parent)
{
  return reinterpret_cast<uintptr_t>(OpenWindow(reinterpret_cast<void*>(parent)));
}

void IGEditorDelegate::GuiCloseWindow() { CloseWindow(); }

// Needs both a factory for the graphics and a shared X11 platform object; without either, the host
// is told that no editor can be made.
bool IGEditorDelegate::GuiCanCreate()
{
  IPlugTaskThread::ScopeLock lock;
  return mMakeGraphicsFunc && PlatformX11::Shared() != nullptr;
}

void IGEditorDelegate::GuiSetScreenScale(float scale) { SetScreenScale(scale); }

// The host may ask before an editor exists, so there are three sources in turn: the open editor,
// the remembered size, the configured size. A configured width of 600 at host scale 1.5 is
// reported as 900.
void IGEditorDelegate::GuiGetSize(uint32_t& width, uint32_t& height)
{
  IPlugTaskThread::ScopeLock lock;
  if (mGraphics)
  {
    width = Physical(mGraphics->Width(), mGraphics->GetDrawScale(), mGraphics->GetScreenScale());
    height = Physical(mGraphics->Height(), mGraphics->GetDrawScale(), mGraphics->GetScreenScale());
  }
  else if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
  {
    width = Physical(mLastWidth, mLastScale, mHostScreenScale);
    height = Physical(mLastHeight, mLastScale, mHostScreenScale);
  }
  else
  {
    width = Physical(GetConfig().plugWidth, 1.f, mHostScreenScale);
    height = Physical(GetConfig().plugHeight, 1.f, mHostScreenScale);
  }
}

// Capped before the cast, because a value above INT32_MAX would not fit the signed type.
void IGEditorDelegate::GuiSetSize(uint32_t width, uint32_t height)
{
  OnParentWindowResize(static_cast<int>(std::min<uint32_t>(width, INT32_MAX)),
                       static_cast<int>(std::min<uint32_t>(height, INT32_MAX)));
}

bool IGEditorDelegate::GuiCanResize() const { return GetConfig().plugHostResize; }

void IGEditorDelegate::GuiSizeLimits(uint32_t& minWidth, uint32_t& minHeight, uint32_t& maxWidth, uint32_t& maxHeight)
{
  IPlugTaskThread::ScopeLock lock;
  // The draw scale is left out because a resize by the host sets it to 1. A minimum of 10 at
  // screen scale 1.5 is reported as 15.
  const float s = mGraphics ? mGraphics->GetScreenScale() : mHostScreenScale;
  minWidth = Physical(MinWidth(), 1.f, s);
  minHeight = Physical(MinHeight(), 1.f, s);
  maxWidth = Physical(MaxWidth(), 1.f, s);
  maxHeight = Physical(MaxHeight(), 1.f, s);
}
} // namespace iplug
