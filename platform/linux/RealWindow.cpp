/*
 * Runs one editor window from creation to teardown on the platform's shared X connection.
 * CreateXWindow builds the window and registers it; Destroy undoes this in reverse dependency
 * order. Painting goes either through GL, between DrawBegin and DrawEnd, or as plain pixels
 * through PutImageRect, which needs no bracket. Translated events enter by Queue and leave by
 * PollEvent in the same order. Methods take the platform mutex themselves and also call each other
 * while holding it, so it has to be recursive.
 */
#include "platform/linux/RealWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <xcb/xfixes.h>

#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/GLFunctions.h"
#include "platform/linux/XcbPlatform.h"

namespace
{
constexpr uint32_t kWindowEventMask =
  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
  XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE |
  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
// Pins the sum: 0x7F for keys, buttons, crossing and motion, 0x8000 for exposure, 0x20000 for
// structure and 0x400000 for property changes.
static_assert(kWindowEventMask == 0x42807F);

constexpr uint16_t kGrabEventMask =
  XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION;
static_assert(kGrabEventMask == 0x200C);

// Depth of a visual on a screen; 0 when the screen does not offer it.
uint8_t VisualDepth(const xcb_screen_t* screen, uint32_t visualId)
{
  // X groups visuals under the depth they belong to, so the depth is found by searching each group
  // for the ID.
  for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
    for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
         xcb_visualtype_next(&visual))
      if (visual.data->visual_id == visualId) return depth.data->depth;
  return 0;
}
} // namespace

bool RealWindow::CreateXWindow(const WindowOptions& options, uint32_t visualId)
{
  xcb_connection_t* connection = mPlatform.GetConnection();
  std::lock_guard lock(mPlatform.Mutex());
  const auto parent = static_cast<uint32_t>(options.parent);
  const int screenIndex = mPlatform.WindowToScreen(parent);
  if (screenIndex < 0) return false; // no such parent
  const xcb_screen_t* screen = mPlatform.Screens()[static_cast<size_t>(screenIndex)];

  // The ID is picked on the client side and names nothing on the server until the create request
  // succeeds. The failure paths therefore set mWindow back to 0, or Destroy would act on a window
  // that never existed.
  mWindow = xcb_generate_id(connection);

  // The default colormap belongs to the screen and is only borrowed; the cleanup code must not
  // free it. One created here is owned by this window.
  if (options.flags & kWindowFlagDefaultColormap)
    mColormap = mPlatform.Screens()[0]->default_colormap;
  else
  {
    const uint32_t colormap = xcb_generate_id(connection);
    if (mPlatform.CheckCookie(
          xcb_create_colormap_checked(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visualId),
          "colormap"))
    {
      mWindow = 0;
      return false;
    }
    mColormap = colormap;
  }

  // The visual's own depth rather than the parent's: a GL visual may differ from the host's.
  uint8_t depth = VisualDepth(screen, visualId);
  // PutImageRect later sends its pixels with this depth. When the screen does not list the visual,
  // the root window's depth stands in.
  mDepth = depth != 0 ? depth : screen->root_depth;
  if (depth == 0) depth = XCB_COPY_FROM_PARENT;
  // The values must follow the order of the mask bits, lowest first. Border pixel and colormap are
  // given explicitly because X refuses a window whose depth or visual differs from its parent's if
  // they are left to be inherited.
  const uint32_t values[] = {0, kWindowEventMask, mColormap}; // border pixel, event mask, colormap
  if (mPlatform.CheckCookie(
        xcb_create_window_checked(connection, depth, mWindow, parent, static_cast<int16_t>(options.x),
                                  static_cast<int16_t>(options.y), static_cast<uint16_t>(options.width),
                                  static_cast<uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visualId,
                                  XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values),
        "window"))
  {
    mWindow = 0;
    // Only a colormap made above is freed; mColormap is cleared in both cases so that Destroy does
    // not free it again.
    if (!(options.flags & kWindowFlagDefaultColormap)) xcb_free_colormap(connection, mColormap);
    mColormap = 0;
    return false;
  }

  const AtomSet& atoms = mPlatform.Atoms();
  if (options.flags & kWindowFlagDeleteProtocol)
    SetWmAtom(atoms[AtomSet::WM_PROTOCOLS], atoms[AtomSet::WM_DELETE_WINDOW]);
  if (options.flags & kWindowFlagSplashType)
    SetWmAtom(atoms[AtomSet::NET_WM_WINDOW_TYPE], atoms[AtomSet::NET_WM_WINDOW_TYPE_SPLASH]);

  // A new window is not shown yet, so the mapped flag goes out as 0. Registration comes last,
  // which spares the failure paths above from having to undo it.
  EnableEmbed(true);
  mPlatform.AddWindow(this);
  return true;
}

void RealWindow::Destroy()
{
  std::lock_guard lock(mPlatform.Mutex());
  Display* display = mPlatform.GetDisplay();
  xcb_connection_t* connection = mPlatform.GetConnection();
  // Each handle is cleared once released, which is what makes a second call harmless. The GL
  // context goes before the window it draws to.
  if (mContext)
  {
    // GLX puts off destroying a context while it is current, so it is unbound first if this thread
    // has it bound.
    if (gGlx.glXGetCurrentContext() == mContext) gGlx.glXMakeContextCurrent(display, None, None, nullptr);
    gGlx.glXDestroyContext(display, mContext);
    mContext = nullptr;
  }
  mShm.Release(connection);
  if (mWindow)
  {
    mPlatform.RemoveWindow(this);
    xcb_destroy_window(connection, mWindow);
    mWindow = 0;
  }
  if (mColormap)
  {
    // The borrowed default colormap is recognised by its ID, as the creation flags are not kept.
    if (mPlatform.Screens().empty() || mColormap != mPlatform.Screens()[0]->default_colormap)
      xcb_free_colormap(connection, mColormap);
    mColormap = 0;
  }
  if (mGraphicsContext)
  {
    xcb_free_gc(connection, mGraphicsContext);
    mGraphicsContext = 0;
  }
  // The requests above only sit in the client's buffer until they are flushed.
  if (connection) xcb_flush(connection);
  mQueue.clear();
  mDrawDepth = 0;
}

void RealWindow::SetWmAtom(uint32_t property, uint32_t value)
{
  std::lock_guard lock(mPlatform.Mutex());
  // Replaces the whole property with a list of one atom, so a second call for the same property
  // drops the first value.
  xcb_change_property(mPlatform.GetConnection(), XCB_PROP_MODE_REPLACE, mWindow, property, XCB_ATOM_ATOM, 32, 1,
                      &value);
}

void RealWindow::EnableEmbed(bool on)
{
  std::lock_guard lock(mPlatform.Mutex());
  const uint32_t xembedInfo = mPlatform.Atoms()[AtomSet::XEMBED_INFO];
  if (on)
  {
    // The flag is a snapshot of mShown; a later change reaches the property only through another
    // call.
    const uint32_t info[2] = {0, mShown ? 1u : 0u}; // protocol version, XEMBED_MAPPED
    xcb_change_property(mPlatform.GetConnection(), XCB_PROP_MODE_REPLACE, mWindow, xembedInfo, xembedInfo, 32, 2, info);
  }
  else
    xcb_delete_property(mPlatform.GetConnection(), mWindow, xembedInfo);
}

uint32_t RealWindow::GetScreenPosition()
{
  std::lock_guard lock(mPlatform.Mutex());
  const int screen = mPlatform.WindowToScreen(mWindow);
  if (screen < 0) return 0xFFFFFFFFu;
  xcb_connection_t* connection = mPlatform.GetConnection();
  // Waits for the server's reply, so each call costs a round trip. The reply is allocated by XCB
  // and must be freed here.
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
    connection,
    xcb_translate_coordinates(connection, mWindow, mPlatform.Screens()[static_cast<size_t>(screen)]->root, mX, mY),
    nullptr);
  if (!reply) return 0xFFFFFFFFu;
  // The casts to 16 bits stop a negative coordinate from spreading its sign into the other half: x
  // = -5, y = 10 packs to 0x000AFFFB.
  const uint32_t packed =
    static_cast<uint16_t>(reply->dst_x) | (static_cast<uint32_t>(static_cast<uint16_t>(reply->dst_y)) << 16);
  std::free(reply);
  return packed;
}

uint32_t RealWindow::GraphicsContext()
{
  // Returns the cached context, or 0 while there is no window to make one for.
  if (mGraphicsContext || !mWindow) return mGraphicsContext;
  if (mScreenIndex < 0 || static_cast<size_t>(mScreenIndex) >= mPlatform.Screens().size()) return 0;
  xcb_connection_t* connection = mPlatform.GetConnection();
  const xcb_screen_t* screen = mPlatform.Screens()[static_cast<size_t>(mScreenIndex)];
  const uint32_t gc = xcb_generate_id(connection);
  const uint32_t values[] = {screen->white_pixel, screen->black_pixel, 0}; // no exposures from puts
  // A failure is not remembered: mGraphicsContext stays 0 and the next call tries again with a new
  // ID.
  if (mPlatform.CheckCookie(xcb_create_gc_checked(connection, gc, mWindow,
                                                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                                                  values),
                            "gc"))
    return 0;
  mGraphicsContext = gc;
  return gc;
}

bool RealWindow::PutPixels(int x, int y, int width, int height, int depth, uint32_t byteCount, const void* pixels)
{
  std::lock_guard lock(mPlatform.Mutex());
  // Accepted only inside a DrawBegin bracket, which works without a GL context too. Nothing is
  // flushed here, unlike in PutImageRect.
  if (mDrawDepth <= 0 || !mWindow) return false;
  const uint32_t gc = GraphicsContext();
  if (!gc) return false;
  xcb_put_image(mPlatform.GetConnection(), XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, gc, static_cast<uint16_t>(width),
                static_cast<uint16_t>(height), static_cast<int16_t>(x), static_cast<int16_t>(y), 0,
                static_cast<uint8_t>(depth), byteCount, static_cast<const uint8_t*>(pixels));
  return true;
}

bool RealWindow::PutImageRect(const uint8_t* image, int stride, int x, int y, int width, int height, bool shared,
                              size_t bandBytes)
{
  std::lock_guard lock(mPlatform.Mutex());
  // 32 bits per pixel in Z format is what a depth 24 or 32 window takes on this target.
  if (!mWindow || !image || width <= 0 || height <= 0 || (mDepth != 24 && mDepth != 32)) return false;
  const uint32_t gc = GraphicsContext();
  if (!gc) return false;
  xcb_connection_t* connection = mPlatform.GetConnection();
  // A window with an alpha channel shows the image opaque, as the GL quad does.
  const bool opaque = mDepth == 32;
  // When the shared-memory path declines, the same rectangle goes through the socket below.
  if (shared && mShm.Put(connection, mWindow, gc, mDepth, image, stride, x, y, width, height, opaque)) return true;
  // The server's limit counts 4-byte units and includes the request's header.
  const size_t serverBytes = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4u;
  // Keeps 64 bytes free for the request header. A limit of 65535 units is 262140 bytes, leaving
  // 262076; at 1000 pixels a row takes 4000 bytes, so a band holds 65 rows and a height of 200
  // goes out as 65, 65, 65 and 5.
  const size_t maxBytes = std::min(bandBytes, serverBytes > 64u ? serverBytes - 64u : serverBytes);
  const size_t rowBytes = static_cast<size_t>(width) * 4u;
  // At least one row, since a step of 0 would keep the loop from ending.
  const int bandRows = std::max(1, static_cast<int>(maxBytes / rowBytes));
  for (int top = 0; top < height; top += bandRows)
  {
    const int rows = std::min(bandRows, height - top);
    // Sized to exactly this band because size() is sent as the byte count below. The vector keeps
    // its capacity between bands and frames, and XCB is done with the bytes when the put returns,
    // so the buffer can be refilled.
    mPutRows.resize(rowBytes * static_cast<size_t>(rows));
    CopyImageRows(mPutRows.data(), image, stride, x, y + top, width, rows, opaque);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0, mDepth,
                  static_cast<uint32_t>(mPutRows.size()), mPutRows.data());
  }
  xcb_flush(connection);
  return true;
}

bool RealWindow::DrawImage(int x, int y, int width, int height, int format, const void* pixels)
{
  if (format != 2 || width <= 0 || height <= 0 || !pixels) return false;
  const xcb_screen_t* screen = mPlatform.Screens()[static_cast<size_t>(mPlatform.GetDefaultScreen())];
  // Four bytes per pixel are assumed: 10 by 20 pixels make 800 bytes. PutPixels still demands an
  // open bracket.
  return PutPixels(x, y, width, height, screen->root_depth,
                   static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u, pixels);
}

bool RealWindow::DrawBegin()
{
  std::lock_guard lock(mPlatform.Mutex());
  // Counted even without a GL context, because PutPixels checks the depth. Two nested brackets run
  // 0, 1, 2, 1, 0: the context is bound at the first step and released at the last.
  ++mDrawDepth;
  if (!mContext) return true;
  bool current;
  // A nested bracket does not bind again; it only checks that this thread still has the context
  // current. After a false result the caller must not call DrawEnd, which would close the outer
  // bracket instead.
  if (mDrawDepth == 1)
    current = gGlx.glXMakeContextCurrent(mPlatform.GetDisplay(), mWindow, mWindow, mContext);
  else
    current = gGlx.glXGetCurrentContext() == mContext;
  // A refused bracket leaves the depth as it was, so the next paint tries to bind again.
  if (!current) --mDrawDepth;
  return current;
}

bool RealWindow::CanShowRegion() { return gGlx.glXCopySubBufferMESA != nullptr; }

void RealWindow::CopyToWindow(int x, int y, int width, int height, int windowHeight)
{
  std::lock_guard lock(mPlatform.Mutex());
  // Window rows count from the top, so y is flipped for GL below: in a window 600 high, y = 10
  // with height 50 starts at 600 - 10 - 50 = 540.
  if (mDrawDepth <= 0 || !mContext || !CanShowRegion() || width <= 0 || height <= 0) return;
  // GL counts rows from the bottom.
  gGlx.glXCopySubBufferMESA(mPlatform.GetDisplay(), mWindow, x, windowHeight - y - height, width, height);
}

void RealWindow::DrawEnd(bool swap)
{
  std::lock_guard lock(mPlatform.Mutex());
  // An end without a matching begin is ignored, so the depth never drops below 0 here.
  if (mDrawDepth <= 0) return;
  if (--mDrawDepth == 0 && mContext)
  {
    Display* display = mPlatform.GetDisplay();
    // Swapping while the context is still current makes GLX flush its pending drawing first.
    if (swap) gGlx.glXSwapBuffers(display, mWindow);
    gGlx.glXMakeContextCurrent(display, None, None, nullptr);
  }
}

void RealWindow::SetVisible(bool shown)
{
  std::lock_guard lock(mPlatform.Mutex());
  // mShown is compared but not written here, so the request by itself does not change what
  // IsVisible() returns.
  if (shown == mShown || !mWindow) return;
  xcb_connection_t* connection = mPlatform.GetConnection();
  if (shown)
    xcb_map_window(connection, mWindow);
  else
    xcb_unmap_window(connection, mWindow);
  xcb_flush(connection);
}

void RealWindow::Resize(unsigned width, unsigned height)
{
  std::lock_guard lock(mPlatform.Mutex());
  // mWidth and mHeight are left alone: Width() and Height() do not change through this call
  // itself. X refuses a width or height of 0.
  const uint32_t values[] = {width, height};
  mPlatform.CheckCookie(xcb_configure_window_checked(mPlatform.GetConnection(), mWindow,
                                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values),
                        "resize");
}

void RealWindow::Move(int x, int y)
{
  std::lock_guard lock(mPlatform.Mutex());
  // Negative positions are clamped to the parent's edge: Move(-5, 20) goes to (0, 20).
  const uint32_t values[] = {static_cast<uint32_t>(x < 0 ? 0 : x), static_cast<uint32_t>(y < 0 ? 0 : y)};
  xcb_configure_window(mPlatform.GetConnection(), mWindow, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  xcb_flush(mPlatform.GetConnection());
}

void RealWindow::RequestFocus()
{
  std::lock_guard lock(mPlatform.Mutex());
  // If the window later stops being viewable, focus reverts to the pointer root. X answers with an
  // error when the window is not viewable now; the request is unchecked, so that error arrives
  // among the events.
  xcb_set_input_focus(mPlatform.GetConnection(), XCB_INPUT_FOCUS_POINTER_ROOT, mWindow, XCB_CURRENT_TIME);
  xcb_flush(mPlatform.GetConnection());
}

void RealWindow::SetCursorVisible(bool shown)
{
  // XFixes counts hide requests per client, so a repeated hide would need as many shows; dropping
  // repeats keeps them paired.
  if (shown == mCursorShown) return;
  mCursorShown = shown;
  std::lock_guard lock(mPlatform.Mutex());
  if (!mPlatform.TestMoveCursor()) return;
  if (shown)
    xcb_xfixes_show_cursor(mPlatform.GetConnection(), mWindow);
  else
    xcb_xfixes_hide_cursor(mPlatform.GetConnection(), mWindow);
  xcb_flush(mPlatform.GetConnection());
}

void RealWindow::SetCursorGrabbed(bool grab, bool /*force*/)
{
  if (grab == mGrabbed) return;
  std::lock_guard lock(mPlatform.Mutex());
  mGrabbed = grab;
  xcb_connection_t* connection = mPlatform.GetConnection();
  if (grab)
  {
    // Keeps the last known pointer position from before the grab; it is (-1, -1) if none has been
    // recorded.
    mGrabAnchor = mLastPointer;
    // The pointer is confined to this window, and events for the client's own windows are still
    // reported as usual. Waiting for the reply also sends the request, whereas the ungrab below
    // has no reply and needs a flush.
    std::free(xcb_grab_pointer_reply(connection,
                                     xcb_grab_pointer(connection, 1, mWindow, kGrabEventMask, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC, mWindow, XCB_NONE, XCB_CURRENT_TIME),
                                     nullptr));
  }
  else
  {
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
}

bool RealWindow::MoveMouse(EMouseMoveMode mode, int x, int y) { return mPlatform.MoveCursor(*this, mode, x, y); }

void RealWindow::SetTitle(const char* text)
{
  // Null leaves the title as it is, while an empty string clears it. The length leaves out the
  // terminator because X properties carry their own size.
  if (!text) return;
  std::lock_guard lock(mPlatform.Mutex());
  const auto length = static_cast<uint32_t>(std::strlen(text));
  xcb_connection_t* connection = mPlatform.GetConnection();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length, text);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, length,
                      text);
  xcb_flush(connection);
}

// Events are read off the connection on the task thread, task lock held.
void RealWindow::Queue(const SDL_Event& event)
{
  mQueue.push_back(event);
  // The event is stored before the wake-up, so the task finds it when it runs. A task ID of 0
  // means that none was set.
  if (mWakeTask != 0) IPlugTaskThread::RunIn(mWakeTask, 0);
}

bool RealWindow::PollEvent(SDL_Event* event)
{
  std::lock_guard lock(mPlatform.Mutex());
  // A null `event` returns false without removing anything from the queue.
  if (mQueue.empty() || !event) return false;
  *event = mQueue.front();
  mQueue.pop_front();
  return true;
}
