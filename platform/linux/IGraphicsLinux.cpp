/*
 * Runs an editor inside an X11 window: it turns queued window events into control callbacks and
 * shows the cairo image through GL or as plain pixels. OpenWindow starts a task whose body,
 * UpdateUI, pulls events, dispatches them, paints when a frame is due and then picks its own next
 * wake-up. A paint goes from dirty rectangles through merged regions to Draw, then either to
 * PaintByPut or to Present and ShowUploads, which share the region list in mStats.uploads. A
 * handler may close the editor during dispatch, so the task tests mWindow again afterwards. The
 * remaining methods hand text entry, dialogs, clipboard and links to desktop programs.
 */
#include "platform/linux/IGraphicsLinux.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "framework/graphics/DirtyRegions.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/CommandRunner.h"
#include "platform/linux/DesktopServices.h"
#include "platform/linux/DesktopTextEntry.h"
#include "platform/linux/FontsLinux.h"
#include "platform/linux/GLImagePresenter.h"
#include "platform/linux/IGEditorDelegate.h"
#include "platform/linux/IPlugPaths.h"
#include "platform/linux/PlatformX11.h"

namespace iplug::igraphics
{
namespace
{
// Milliseconds on a clock that does not follow changes of the wall time, so a paint deadline can't
// jump when the system date is set.
uint64_t NowMs()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The resource type a file name asks for, from its extension.
const char* ResourceType(const std::string& name)
{
  // The last dot decides, so "knob.big.png" gives "png". The comparison is case-sensitive: "PNG"
  // gives the empty type, as does a name without a dot.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  const std::string ext = name.substr(dot + 1);
  if (ext == "png") return "png";
  if (ext == "ttf") return "ttf";
  if (ext == "svg") return "svg";
  return "";
}

// Removes a whole run of line breaks at the end, so "0.5\r\n" becomes "0.5"; breaks inside the
// text stay.
std::string WithoutTrailingLineBreaks(std::string text)
{
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
} // namespace

IGraphicsLinux::IGraphicsLinux(IEditorDelegate* delegate, int width, int height, int fps, float scale)
  : IGraphicsCairo(delegate, width, height, fps, scale)
{
  {
    // The inner block limits the lock to this call; the resource and font setup below runs after
    // this scope has released it.
    IPlugTaskThread::ScopeLock lock;
    PlatformX11::Shared();
  }
  SetResourceLocator([](const char* name) -> std::string {
    std::string path;
    // Only a resource found as an absolute path is usable here; any other kind of location is
    // reported as not found, by an empty string.
    if (iplug::LocateResource(name, ResourceType(name), path) == iplug::kAbsolutePath) return path;
    return {};
  });
  // Glyphs the editor's fonts lack come from an installed sans face.
  if (auto fallback = LoadPlatformFontFromSystem("", "DejaVu Sans", kTextStyleNormal))
    GetFonts().SetFallbackFont(fallback->GetPath().c_str());
}

// Also right for an editor that was never opened: CloseWindow skips the task when its id is 0 and
// the window when it is null.
IGraphicsLinux::~IGraphicsLinux() { CloseWindow(); }

void* IGraphicsLinux::GetWindow() const
{
  // The X id itself travels in the pointer's bits, so the result must not be dereferenced.
  // OpenWindow reads its parent argument the same way.
  return mWindow ? reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow->GetHandle())) : nullptr;
}

void* IGraphicsLinux::OpenWindow(void* parent)
{
  IPlugTaskThread::ScopeLock lock;
  // A second open keeps the one window and its one task.
  if (mWindow) return GetWindow();

  WindowOptions options;
  options.parent = reinterpret_cast<uintptr_t>(parent);
  options.glMajor = 3;
  options.glMinor = 3;
  options.width = WindowWidth();
  options.height = WindowHeight();
  PlatformX11* platform = PlatformX11::Shared();
  // On failure mWindow stays null and neither the token nor the task exists yet, so there is
  // nothing to undo and a later call can try again.
  if (!platform || !(mWindow = platform->CreateWindow(options))) return nullptr;
  mWindow->SetVisible(true);
  mAliveToken = std::make_shared<IGraphicsLinux*>(this);

  if (mWindow->DrawBegin())
  {
    // Creating GL objects needs a current context, hence the place after DrawBegin. The software
    // check is made only once the presenter is ready.
    mPresenter.Init();
    mSoftwareGL = mPresenter.IsReady() && GLImagePresenter::RendersInSoftware();
    SetScreenScale(1.f);
    // A delegate of another type still gets its window and first frame, but no layout call and no
    // open notification.
    auto* editorDelegate = dynamic_cast<IGEditorDelegate*>(GetDelegate());
    if (editorDelegate) editorDelegate->LayoutUI(this);
    SetAllControlsDirty();
    if (editorDelegate) editorDelegate->OnUIOpen();
    Paint();
    SetAllControlsClean();
    mWindow->DrawEnd();
  }
  // The new window knows nothing of the cursor state kept by the editor, so it is applied again
  // here, without grabbing the pointer.
  HideMouseCursor(GetMouseCursorHidden(), false);
  // A deadline of 0 lies in the past, so the task's first run may paint at once if something is
  // dirty.
  mPaintDeadline = 0;
  mPaintRequested = false;
  mTaskId = IPlugTaskThread::AddRepeating(kFrameTaskMs, [this] { UpdateUI(); });
  // Input on the X connection wakes the task between its timed runs. Both this call and
  // SetWakeTask need the id that AddRepeating has just returned.
  IPlugTaskThread::WatchInput(mTaskId, platform->ConnectionFd());
  mWindow->Real().SetWakeTask(mTaskId);
  return GetWindow();
}

void IGraphicsLinux::CloseWindow()
{
  IPlugTaskThread::ScopeLock lock;
  // The task goes first, so that no further run is due for a window being torn down. Clearing the
  // id also turns OnMaybeDirty into a no-op.
  if (mTaskId != 0)
  {
    IPlugTaskThread::Stop(mTaskId);
    mTaskId = 0;
  }
  mAliveToken.reset();
  if (!mWindow) return;
  // GL objects can be deleted only while their context is current, so the presenter is released
  // before the window closes and is told whether the context could be had.
  const bool current = mWindow->DrawBegin();
  mPresenter.Release(current);
  if (current) mWindow->DrawEnd();
  mWindow->Close();
  mWindow = nullptr;
  mSoftwareGL = false;
}

// The cairo image goes up as one texture drawn over the window, only the part of it
// that `area` (logical pixels) covers; without a working GL program it is put into the
// window as plain pixels.
void IGraphicsLinux::Present(const IRECT& area)
{
  const uint8_t* pixels = GetImageData();
  const int width = GetImageWidth();
  const int height = GetImageHeight();
  if (!pixels || width <= 0 || height <= 0) return;
  // While the presenter is not ready, each present tries to set it up again before falling back to
  // the plain image.
  if (!mPresenter.IsReady() && !mPresenter.Init())
  {
    mWindow->DrawImage(0, 0, width, height, 2, pixels);
    // Recorded as the full image because all of it was sent, whatever `area` was.
    mStats.uploads.push_back({0, 0, width, height});
    return;
  }
  GLImagePresenter::Region region = ImageRegion(area);
  mPresenter.Present(pixels, width, height, GetImageStride(), WindowPixelWidth(), WindowPixelHeight(), region,
                     X11Window::CanShowRegion());
  mStats.uploads.push_back(region);
}

GLImagePresenter::Region IGraphicsLinux::ImageRegion(const IRECT& area) const
{
  // The drawn area lies on whole image pixels; rounding outwards only guards the edges.
  const float s = GetTotalScale();
  GLImagePresenter::Region region;
  // The width comes from the rounded edges, not from the rounded width. At scale 2, L = 10.2 and R
  // = 30.3 give x = 20 and a right edge of 61, so w = 41. The result is not clipped to the image.
  region.x = static_cast<int>(std::floor(area.L * s));
  region.y = static_cast<int>(std::floor(area.T * s));
  region.w = static_cast<int>(std::ceil(area.R * s)) - region.x;
  region.h = static_cast<int>(std::ceil(area.B * s)) - region.y;
  return region;
}

bool IGraphicsLinux::PutsFramesDirectly() const
{
  // Putting pixels does no scaling: a region's image coordinates are used unchanged as window
  // coordinates, so both sizes must match exactly.
  return mSoftwareGL && GetImageData() && GetImageWidth() == WindowPixelWidth() &&
         GetImageHeight() == WindowPixelHeight();
}

// On a software rasteriser the texture, the quad and the buffer copy only move the same
// pixels again and wake its threads every frame; the server takes them from here as well.
bool IGraphicsLinux::PaintByPut(const std::vector<IRECT>& regions)
{
  mStats.uploads.clear();
  double drawMs = 0.0;
  const auto start = std::chrono::steady_clock::now();
  const int width = GetImageWidth();
  const int height = GetImageHeight();
  for (const IRECT& r : regions)
  {
    const auto before = std::chrono::steady_clock::now();
    const IRECT area = Draw({r});
    drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    if (area.IsDegenerate()) continue;
    GLImagePresenter::Region region = ImageRegion(area);
    // Both edges are clipped rather than the width, so an overhang on the left shortens the
    // region: x = -2 with w = 12 becomes x = 0 with w = 10. A region wholly outside ends with size
    // 0 and is skipped.
    const int x0 = std::clamp(region.x, 0, width);
    const int y0 = std::clamp(region.y, 0, height);
    region = {x0, y0, std::clamp(region.x + region.w, x0, width) - x0,
              std::clamp(region.y + region.h, y0, height) - y0};
    if (region.w <= 0 || region.h <= 0) continue;
    // Earlier regions may already be in the window when this fails; Paint then redraws the full
    // bounds through GL, which covers them.
    if (!mWindow->PutImageRect(GetImageData(), GetImageStride(), region.x, region.y, region.w, region.h)) return false;
    mStats.uploads.push_back(region);
  }
  // The texture no longer holds what the window shows.
  mPresenter.ForgetTexture();
  ++mStats.paints;
  mStats.drawMs = drawMs;
  mStats.presentMs =
    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - drawMs;
  return true;
}

int IGraphicsLinux::WindowPixelWidth() const
{
  // The fraction is cut off, so 333 logical pixels at scale 1.5 give 499. PlatformResize sizes the
  // window with the same formula; the two must stay in step or PutsFramesDirectly compares against
  // a wrong size.
  return static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale());
}

int IGraphicsLinux::WindowPixelHeight() const
{
  return static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale());
}

// The back buffer always holds the whole image, so only the parts that changed need to
// reach the window, where the server can copy parts; otherwise the buffers swap.
void IGraphicsLinux::ShowUploads()
{
  const int imageW = GetImageWidth();
  const int imageH = GetImageHeight();
  const int windowW = WindowPixelWidth();
  const int windowH = WindowPixelHeight();
  bool whole = !mPresenter.IsReady() || !X11Window::CanShowRegion() || imageW <= 0 || imageH <= 0;
  // One region as large as the image makes partial copies pointless, so the whole buffer is shown.
  for (const auto& r : mStats.uploads) whole = whole || (r.w >= imageW && r.h >= imageH);
  if (whole)
  {
    mWindow->DrawEnd();
    return;
  }
  const double sx = static_cast<double>(windowW) / imageW;
  const double sy = static_cast<double>(windowH) / imageH;
  for (const auto& r : mStats.uploads)
  {
    // Image pixels are mapped to window pixels, rounded outwards, widened by one pixel on each
    // side and clipped to the window. With an 800-pixel image in a 1200-pixel window, x = 11 and w
    // = 10 give 16.5 to 31.5, so columns 15 up to 33 are copied.
    const int x0 = std::max(0, static_cast<int>(std::floor(r.x * sx)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(r.y * sy)) - 1);
    const int x1 = std::min(windowW, static_cast<int>(std::ceil((r.x + r.w) * sx)) + 1);
    const int y1 = std::min(windowH, static_cast<int>(std::ceil((r.y + r.h) * sy)) + 1);
    mWindow->CopyToWindow(x0, y0, x1 - x0, y1 - y0, windowH);
  }
  // The parts are already in the window, so the draw ends without showing the whole buffer.
  mWindow->DrawEnd(false);
}

bool IGraphicsLinux::Paint() { return Paint({GetBounds()}); }

bool IGraphicsLinux::Paint(const std::vector<IRECT>& rects)
{
  if (!mWindow) return false;
  const std::vector<IRECT> regions = MergeDirtyRects(rects, GetBounds(), GetTotalScale(), kMaxPaintRegions);
  // Nothing to draw counts as success, so PaintIfDue goes on to mark the controls clean.
  if (regions.empty()) return true;
  if (PutsFramesDirectly())
  {
    if (PaintByPut(regions)) return true;
    // The window took no plain pixels: GL shows the whole image from now on.
    mSoftwareGL = false;
    // Recurses only once: with mSoftwareGL false, PutsFramesDirectly is false too. The flag is set
    // again only when a window opens.
    return Paint({GetBounds()});
  }
  if (!mWindow->DrawBegin()) return false;
  mStats.uploads.clear();
  double drawMs = 0.0;
  const auto start = std::chrono::steady_clock::now();
  for (const IRECT& region : regions)
  {
    const auto before = std::chrono::steady_clock::now();
    const IRECT area = Draw({region});
    drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    // Draw reports the area it really covered; an empty one has no pixels to upload.
    if (!area.IsDegenerate()) Present(area);
  }
  ShowUploads();
  const auto end = std::chrono::steady_clock::now();
  ++mStats.paints;
  mStats.drawMs = drawMs;
  mStats.presentMs = std::chrono::duration<double, std::milli>(end - start).count() - drawMs;
  return true;
}

void IGraphicsLinux::UpdateUI()
{
  ++mStats.runs;
  // This moves X events into the window's queue; LoopEvents then takes them out and dispatches
  // them.
  if (gPlatform) gPlatform->ProcessEvents();
  if (!mWindow) return;
  LoopEvents();
  if (!mWindow) return;
  PaintIfDue();
  if (mWindow) ScheduleNextRun();
}

void IGraphicsLinux::PaintIfDue()
{
  const uint64_t now = NowMs();
  // The unsigned difference is read as signed, so a passed deadline is negative: deadline 1000 at
  // time 1010 gives -10, not a huge positive number. A requested paint, as after an expose, does
  // not wait for the deadline.
  const bool deadlineAhead = static_cast<int64_t>(mPaintDeadline - now) > 0;
  if (deadlineAhead && !mPaintRequested) return;
  if (!deadlineAhead) mPaintRequested = true;
  std::vector<IRECT> dirty;
  if (!IsDirty(dirty)) return;
  // Only what changed is drawn and uploaded. A frame the window could not draw stays
  // dirty, so the next run tries again.
  if (!Paint(dirty)) return;
  SetAllControlsClean();
  mPaintRequested = false;
  // The clock is read again, so the pause is counted from the end of the paint and a slow frame
  // still leaves time for events. At 60 fps the pause is 1000 / 60 = 16 ms; a rate of 0 is treated
  // as 1.
  mPaintDeadline = NowMs() + static_cast<uint64_t>(1000 / std::max(FPS(), 1));
}

int64_t IGraphicsLinux::MsToPaintDeadline() const
{
  // A passed deadline gives 0 rather than a negative delay: 16 ms ahead returns 16, 14 ms behind
  // returns 0.
  return std::max<int64_t>(0, static_cast<int64_t>(mPaintDeadline - NowMs()));
}

// An editor with nothing to show sleeps until input arrives or a control is marked dirty.
// A look every kIdleCheckMs still catches events another thread's X reply read into XCB's
// queue, which poll can't see.
void IGraphicsLinux::ScheduleNextRun()
{
  // Replies waited for while painting may have read events.
  if (gPlatform) gPlatform->ProcessEvents();
  // Waiting events run the task again at once. A dirty editor waits for its deadline but at least
  // kFrameTaskMs, so 3 ms left becomes 10, and a frame that can't be drawn is not retried in a
  // tight loop.
  if (mWindow->Real().QueuedEventCount() > 0)
    IPlugTaskThread::RunIn(mTaskId, 0);
  else if (MaybeDirty())
    IPlugTaskThread::RunIn(mTaskId, std::max<int64_t>(MsToPaintDeadline(), kFrameTaskMs));
  else
    IPlugTaskThread::RunIn(mTaskId, kIdleCheckMs);
}

void IGraphicsLinux::OnMaybeDirty()
{
  // Brings the next run forward from the idle delay, to right now if the deadline has passed.
  // Without a task, before opening or after closing, there is nothing to wake.
  if (mTaskId != 0) IPlugTaskThread::RunIn(mTaskId, MsToPaintDeadline());
}

void IGraphicsLinux::LoopEvents()
{
  // The event is copied out of the window before dispatch, and mWindow is tested before each poll
  // because a handler may have closed it.
  SDL_Event event;
  while (mWindow && mWindow->PollEvent(&event)) DispatchEvent(event);
}

void IGraphicsLinux::DispatchEvent(const SDL_Event& event)
{
  // Events carry physical pixels while controls work in logical ones: at a total scale of 2, x =
  // 300 reaches them as 150.
  const float s = GetTotalScale();
  // Mouse events take their modifiers from the platform's key state, and have none without a
  // platform; key events bring their own in `mod`.
  const bool shift = gPlatform && gPlatform->IsShiftDown();
  const bool ctrl = gPlatform && gPlatform->IsCtrlDown();
  const bool alt = gPlatform && gPlatform->IsAltDown();
  switch (event.type)
  {
    case SDL_EVENT_WINDOW_EXPOSED:
      // Frames show only what changed, so a window that lost its pixels gets a whole one.
      mPaintRequested = true;
      SetAllControlsDirty();
      break;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE: OnMouseOut(); break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
    {
      IKeyPress key;
      std::memcpy(key.utf8, event.key.text, 4);
      key.VK = static_cast<int>(event.key.key);
      key.S = (event.key.mod & SDL_KMOD_SHIFT) != 0;
      key.C = (event.key.mod & SDL_KMOD_CTRL) != 0;
      key.A = (event.key.mod & SDL_KMOD_ALT) != 0;
      if (event.type == SDL_EVENT_KEY_DOWN)
        OnKeyDown(0.f, 0.f, key);
      else
        OnKeyUp(0.f, 0.f, key);
      break;
    }
    case SDL_EVENT_MOUSE_MOTION:
    {
      const IMouseMod mod(event.motion.state == SDL_BUTTON_LMASK, event.motion.state == SDL_BUTTON_RMASK, shift, ctrl,
                          alt);
      const float x = event.motion.x / s;
      const float y = event.motion.y / s;
      // Kept in logical pixels for GetMouseLocation, which answers from here without asking the X
      // server.
      mLastPointerX = x;
      mLastPointerY = y;
      OnMouseOver(x, y, mod);
      if (mod.L || mod.R) OnMouseDrag({IMouseInfo{x, y, event.motion.xrel / s, event.motion.yrel / s, mod}});
      break;
    }
    case SDL_EVENT_MOUSE_BUTTON:
    {
      const IMouseMod mod(event.button.button == SDL_BUTTON_LEFT, event.button.button == SDL_BUTTON_RIGHT, shift, ctrl,
                          alt);
      const float x = event.button.x / s;
      const float y = event.button.y / s;
      // The second and later presses of a quick series go to OnMouseDblClick instead of
      // OnMouseDown, yet each release still ends in OnMouseUp.
      if (event.button.down && event.button.clicks > 1)
        OnMouseDblClick(x, y, mod);
      else if (event.button.down)
        OnMouseDown({IMouseInfo{x, y, 0.f, 0.f, mod}});
      else
        OnMouseUp({IMouseInfo{x, y, 0.f, 0.f, mod}});
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL:
      // Only the position is scaled; the wheel amount is not a distance in pixels.
      OnMouseWheel(event.wheel.x / s, event.wheel.y / s, IMouseMod(false, false, shift, ctrl, alt), event.wheel.amount);
      break;
    default: break;
  }
}

void IGraphicsLinux::RequestFocus()
{
  if (mWindow) mWindow->RequestFocus();
}

void IGraphicsLinux::GetMouseLocation(float& x, float& y) const
{
  x = mLastPointerX;
  y = mLastPointerY;
}

void IGraphicsLinux::HideMouseCursor(bool hide, bool lock)
{
  if (mWindow)
  {
    mWindow->SetCursorVisible(!hide);
    mWindow->SetCursorGrabbed(lock);
  }
  // The base class is told even with no window open, so OpenWindow can apply the hidden state
  // later.
  IGraphics::HideMouseCursor(hide, lock);
}

void IGraphicsLinux::MoveMouseCursor(float x, float y)
{
  if (mWindow) mWindow->MoveMouse(kMouseMoveWindow, static_cast<int>(x), static_cast<int>(y));
}

void IGraphicsLinux::PlatformResize()
{
  IPlugTaskThread::ScopeLock lock;
  if (!mWindow) return;
  const int width = static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale());
  const int height = static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale());
  // X11 refuses a window of zero width or height, so each side is kept at 1 or more; this also
  // keeps a negative value from turning into a huge unsigned one.
  mWindow->Resize(static_cast<unsigned>(std::max(width, 1)), static_cast<unsigned>(std::max(height, 1)));
}

void IGraphicsLinux::CreatePlatformTextEntry(int paramIdx, const IText&, const IRECT&, int, const char* str)
{
  const IParam* param = (paramIdx >= 0 && GetDelegate()) ? GetDelegate()->GetParam(paramIdx) : nullptr;
  std::vector<std::string> argv =
    DesktopTextEntryArgs(param ? param->GetName() : nullptr, mWindow ? mWindow->GetHandle() : 0u, str ? str : "");
  // The callback holds only a weak reference, so a pending dialog never keeps the token alive.
  // Reopening makes a new token, so an answer meant for the earlier window is still dropped.
  std::weak_ptr<IGraphicsLinux*> alive = mAliveToken;
  DesktopBeginTextEntry(std::move(argv), [alive, paramIdx](const std::string& answer) {
    // Runs under the task lock, as does the close that resets the token.
    if (std::shared_ptr<IGraphicsLinux*> editor = alive.lock()) (*editor)->ApplyTextEntryAnswer(paramIdx, answer);
  });
}

void IGraphicsLinux::ApplyTextEntryAnswer(int paramIdx, const std::string& text)
{
  const IParam* param = (paramIdx >= 0 && GetDelegate()) ? GetDelegate()->GetParam(paramIdx) : nullptr;
  if (!param) return;
  double value = 0.0;
  // Text that does not parse as a value leaves the parameter as it was.
  if (!param->StringToValue(WithoutTrailingLineBreaks(text).c_str(), &value)) return;
  const double normalized = std::clamp(param->ToNormalized(param->Constrain(value)), 0.0, 1.0);
  // The value goes in through the first control linked to the parameter, as if the user had moved
  // it; with no such control it goes straight to the delegate.
  IControl* first = nullptr;
  ForControlWithParam(paramIdx, [&first](IControl* c) {
    if (!first) first = c;
  });
  if (first)
    first->SetValueFromUserInput(normalized, 0);
  else
    GetDelegate()->SendParameterValueFromUI(paramIdx, normalized);
}

bool IGraphicsLinux::Installed(const char* program, const char* package, const char* purpose)
{
  if (ProgramIsInstalled(program)) return true;
  // With "xclip", "xclip" and "Pasting" the notice reads "Pasting needs xclip, which is not
  // installed.", followed by the advice to install the package. The result is false with or
  // without a handler.
  if (mNotice)
    mNotice(std::string(purpose) + " needs " + program + ", which is not installed.\nInstall the " + package +
            " package and try again.");
  return false;
}

bool IGraphicsLinux::OpenURL(const char* url, const char*, const char*, const char*)
{
  // The tests run in this order so that a null address shows no notice about a missing program.
  return url && Installed("xdg-open", "xdg-utils", "Opening web links") && DesktopOpenURL(url);
}

bool IGraphicsLinux::PromptForFile(std::string& fileName, std::string& folder, bool save, const char* extension,
                                   const FileCompletion& completion)
{
  // A closed editor is tested first, so it fails without a notice. The name is cleared so the
  // caller can't mistake its old value for a choice.
  if (!mWindow || !Installed("zenity", "zenity", "Choosing a file"))
  {
    fileName.clear();
    return false;
  }
  if (DesktopPromptForFile(fileName, folder, save, extension) == EDesktopDialogOutcome::kFailed) return false;
  if (completion) completion(fileName, folder);
  return true;
}

void IGraphicsLinux::PromptForDirectory(std::string& folder, const FileCompletion& completion)
{
  if (DesktopPromptForDirectory(folder) == EDesktopDialogOutcome::kFailed) return;
  // The callback type is shared with the file dialog, so the chosen folder fills both of its
  // arguments.
  if (completion) completion(folder, folder);
}

bool IGraphicsLinux::PromptForColor(IColor& color, const char* title)
{
  // The dialog works on a copy, so `color` keeps its value when no colour is chosen.
  DesktopColor chosen{color.A, color.R, color.G, color.B};
  if (!DesktopPromptForColor(chosen, title)) return false;
  color = IColor(chosen.A, chosen.R, chosen.G, chosen.B);
  return true;
}

int IGraphicsLinux::ShowMessageBox(const char* text, const char* caption, int type)
{
  return DesktopShowMessageBox(text, caption, type);
}

bool IGraphicsLinux::GetTextFromClipboard(std::string& text)
{
  if (!Installed("xclip", "xclip", "Pasting")) return false;
  std::vector<unsigned char> buffer;
  if (!DesktopPasteFromClipboard(buffer)) return false;
  // Without a NUL the search returns the buffer's end and all of it is appended.
  const auto end = std::find(buffer.begin(), buffer.end(), static_cast<unsigned char>(0));
  text.append(buffer.begin(), end);
  return true;
}

bool IGraphicsLinux::SetTextInClipboard(const char* text)
{
  if (Installed("xclip", "xclip", "Copying")) DesktopCopyToClipboard(text ? text : "");
  return true;
}

bool IGraphicsLinux::RevealPathInExplorerOrFinder(const char* path) { return path && DesktopRevealPath(path); }
} // namespace iplug::igraphics
