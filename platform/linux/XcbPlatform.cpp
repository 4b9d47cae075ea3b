/*
 * Holds the connection to the X server, creates windows on it, moves and queries the pointer, and
 * routes events to windows. Connect has to run first; without a connection, window creation and
 * the pointer calls fail. Xlib opens the display because GLX and the key lookup need it, while
 * events and pointer requests go through the XCB connection beneath it. ProcessEventQueue reads
 * events, and ProcessXEvent hands each to the RealWindow whose id matches, found in the list that
 * AddWindow and RemoveWindow keep. mMutex is held while events are handled, windows are created or
 * that list changes.
 */
#include "platform/linux/XcbPlatform.h"

#include <X11/Xlib-xcb.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <xcb/xfixes.h>

#include "platform/linux/CommandRunner.h"
#include "platform/linux/DesktopServices.h"
#include "platform/linux/GLFunctions.h"
#include "platform/linux/X11Window.h"
#include "platform/linux/XlibErrorHandler.h"

namespace
{
// Pairs of attribute and wanted value, ended by None. The colour, depth and stencil sizes are
// minimums, so a chosen configuration may have more bits.
const int fbcAttr[] = {
  GLX_X_RENDERABLE,
  True,
  GLX_DRAWABLE_TYPE,
  GLX_WINDOW_BIT,
  GLX_RENDER_TYPE,
  GLX_RGBA_BIT,
  GLX_X_VISUAL_TYPE,
  GLX_TRUE_COLOR,
  GLX_RED_SIZE,
  8,
  GLX_GREEN_SIZE,
  8,
  GLX_BLUE_SIZE,
  8,
  GLX_ALPHA_SIZE,
  8,
  GLX_DEPTH_SIZE,
  24,
  GLX_STENCIL_SIZE,
  8,
  GLX_DOUBLEBUFFER,
  True,
  None,
};

#ifndef GLX_CONTEXT_MAJOR_VERSION_ARB
#define GLX_CONTEXT_MAJOR_VERSION_ARB 0x2091
#define GLX_CONTEXT_MINOR_VERSION_ARB 0x2092
#define GLX_CONTEXT_FLAGS_ARB 0x2094
#define GLX_CONTEXT_DEBUG_BIT_ARB 0x0001
#endif

// Before `event` come type, detail and sequence (4 bytes together), time (4) and root (4), which
// makes 12.
constexpr uint32_t kEventWindowOffset = 12; // key, button, motion, enter, leave: `event`
} // namespace

// XInitThreads has to come before other Xlib calls for Xlib's locking to work, hence here and not
// in Connect.
XcbPlatform::XcbPlatform() { XInitThreads(); }

// Xlib owns the XCB connection and closes it with the display, so mConnection is only cleared. The
// entries of mScreens point into that connection's setup data and are of no use afterwards.
XcbPlatform::~XcbPlatform()
{
  if (mDisplay)
  {
    XCloseDisplay(mDisplay);
    XlibErrorHandlerForget(mDisplay);
  }
  mDisplay = nullptr;
  mConnection = nullptr;
  mScreens.clear();
  mWindows.clear();
}

// Tries once: the state leaves kNotTried at the start, so a failed attempt is not repeated. It is
// set to kUnusable in advance, which lets each early return stand for failure; only a reply to the
// XFixes version query turns it into kConnected.
void XcbPlatform::Connect()
{
  if (mConnectionState != kNotTried) return;
  mConnectionState = kUnusable;
  mGlxState = kGlxMissing;

  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return;

  mPreviousErrorHandler = XlibErrorHandlerInstall(mDisplay);

  mDefaultScreen = DefaultScreen(mDisplay);
  mConnection = XGetXCBConnection(mDisplay);
  if (!mConnection) return;
  // Without this Xlib would own the event queue, and the xcb_poll calls in ProcessEventQueue could
  // miss events. It must happen before events are read.
  XSetEventQueueOwner(mDisplay, XCBOwnsEventQueue);

  if (GlxLoadFunctions(mDisplay, mDefaultScreen)) mGlxState = kGlxLoaded;

  mAtoms.load(mConnection);

  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(mConnection)); it.rem; xcb_screen_next(&it))
    mScreens.push_back(it.data);

  // Asking a server that lacks the extension would close the connection, so its presence is
  // checked first; the opcodes printed then are the ones the query would have used.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(mConnection, &xcb_xfixes_id);
  if (!extension || !extension->present)
  {
    std::printf("Unable to load xfixes extension: codes %d,%d\n", extension ? extension->major_opcode : 0,
                XCB_XFIXES_QUERY_VERSION);
    std::fflush(stdout);
    return;
  }
  // A client has to announce its XFixes version before using the extension. Version 4 is the first
  // that can hide and show the cursor.
  xcb_generic_error_t* error = nullptr;
  xcb_xfixes_query_version_reply_t* reply =
    xcb_xfixes_query_version_reply(mConnection, xcb_xfixes_query_version(mConnection, 4, 0), &error);
  if (reply)
  {
    mConnectionState = kConnected;
    TestMoveCursor();
  }
  else
  {
    std::printf("Unable to load xfixes extension: codes %d,%d\n", error ? error->major_code : 0,
                error ? error->minor_code : 0);
    std::fflush(stdout);
  }
  std::free(reply);
  std::free(error);
}

X11Window* XcbPlatform::CreateWindow(const WindowOptions& options)
{
  if (!IsConnected() || (options.flags & kWindowFlagRefuse)) return nullptr;
  return options.glMajor != 0 ? CreateGlxWindow(options) : CreateBasicWindow(options);
}

// Picks a framebuffer configuration, takes its visual, makes a context and then the window, which
// needs that same visual for the context to be bound to it. Until the window object exists a
// failure just returns null; later ones go through Close, since X11Window's destructor is private.
X11Window* XcbPlatform::CreateGlxWindow(const WindowOptions& options)
{
  std::lock_guard lock(mMutex);

  // The list must end in None. The debug option fills the first two of the three spare places and
  // leaves the last as terminator.
  int contextAttributes[7] = {
    GLX_CONTEXT_MAJOR_VERSION_ARB, options.glMajor, GLX_CONTEXT_MINOR_VERSION_ARB, options.glMinor, None, None, None};
  if (options.flags & kWindowFlagDebugContext)
  {
    contextAttributes[4] = GLX_CONTEXT_FLAGS_ARB;
    contextAttributes[5] = GLX_CONTEXT_DEBUG_BIT_ARB;
  }

  // After a failed function load no GL window is made: its drawing would call null pointers.
  if (mGlxState != kGlxLoaded || mGLFunctionsState == kGLLoadFailed) return nullptr;

  int configCount = 0;
  GLXFBConfig* configs = gGlx.glXChooseFBConfig(mDisplay, mDefaultScreen, fbcAttr, &configCount);
  if (!configs || configCount < 1)
  {
    if (configs) XFree(configs);
    return nullptr;
  }
  // GLX sorts the matches with the best first. XFree releases only the array; the configuration
  // handle stays usable.
  GLXFBConfig config = configs[0];
  XFree(configs);

  int visualId = 0;
  if (gGlx.glXGetFBConfigAttrib(mDisplay, config, GLX_VISUAL_ID, &visualId) != Success || visualId == 0) return nullptr;

  GLXContext context = nullptr;
  // The first attempt asks for the requested GL version. If the function is absent or yields
  // nothing, the older call makes a context without naming a version.
  if (gGlx.glXCreateContextAttribsARB)
    context = gGlx.glXCreateContextAttribsARB(mDisplay, config, nullptr, True, contextAttributes);
  if (!context) context = gGlx.glXCreateNewContext(mDisplay, config, GLX_RGBA_TYPE, nullptr, True);
  if (!context) return nullptr;

  auto* window = new X11Window(*this);
  window->Real().AdoptContext(context);
  if (!window->Real().CreateXWindow(options, static_cast<uint32_t>(visualId)))
  {
    window->Close();
    return nullptr;
  }
  xcb_flush(mConnection);

  if (mGLFunctionsState == kGLNotLoaded && !LoadGLFunctionsWith(window->Real()))
  {
    window->Close();
    return nullptr;
  }
  return window;
}

// Binds the window's context only for the length of the load. The state is set to kGLLoadFailed
// beforehand and corrected on success, so a failed load is final: CreateGlxWindow refuses from
// then on.
bool XcbPlatform::LoadGLFunctionsWith(RealWindow& window)
{
  const GLXDrawable drawable = window.GetHandle();
  if (!gGlx.glXMakeContextCurrent(mDisplay, drawable, drawable, window.Context()))
    return false; // the context could not be bound; the next window tries again
  mGLFunctionsState = kGLLoadFailed;
  const bool loaded = GLLoadFunctions();
  gGlx.glXMakeContextCurrent(mDisplay, None, None, nullptr);
  if (loaded) mGLFunctionsState = kGLLoaded;
  return loaded;
}

X11Window* XcbPlatform::CreateBasicWindow(const WindowOptions& options)
{
  std::lock_guard lock(mMutex);
  const int screen = WindowToScreen(static_cast<uint32_t>(options.parent));
  // The window will use the root's visual, so the parent's screen must be known and that visual
  // must have the expected pixel layout.
  if (screen < 0 || !CheckScreenIsTrueColor(screen)) return nullptr;

  auto* window = new X11Window(*this);
  if (!window->Real().CreateXWindow(options, mScreens[static_cast<size_t>(screen)]->root_visual))
  {
    window->Close();
    return nullptr;
  }
  return window;
}

// Asks the server for the window's root and looks that up in mScreens; this waits for a reply. A
// window that no longer exists gives -1.
int XcbPlatform::WindowToScreen(uint32_t window)
{
  if (!mConnection) return -1;
  // CreateBasicWindow and MoveCursor already hold mMutex when they call this, so it has to stay a
  // recursive mutex.
  std::lock_guard lock(mMutex);
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
  if (!tree) return -1;
  const uint32_t root = tree->root;
  std::free(tree);
  for (size_t i = 0; i < mScreens.size(); ++i)
    if (mScreens[i]->root == root) return static_cast<int>(i);
  return -1;
}

// Finds the root window's visual among the screen's depths and requires TrueColor with red in bits
// 16 to 23, green in 8 to 15 and blue in 0 to 7. A pixel 0x336699 then means red 0x33, green 0x66,
// blue 0x99.
bool XcbPlatform::CheckScreenIsTrueColor(int screenIndex)
{
  if (screenIndex < 0 || static_cast<size_t>(screenIndex) >= mScreens.size()) return false;
  const xcb_screen_t* screen = mScreens[static_cast<size_t>(screenIndex)];
  for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
  {
    for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
         xcb_visualtype_next(&visual))
    {
      if (visual.data->visual_id != screen->root_visual) continue;
      return visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.data->red_mask == 0xff0000 &&
             visual.data->green_mask == 0x00ff00 && visual.data->blue_mask == 0x0000ff;
    }
  }
  return false;
}

bool XcbPlatform::TestInVM()
{
  // The probe starts a process, so its answer is kept and later calls only return it.
  if (mInVM == kNotProbed)
  {
    std::string output;
    const int result = RunSubprocess({{"lsusb", "-d", "0e0f:"}, {}, true, {}}, output, nullptr);
    const bool inVM = result != kRunOk || output.find("Virtual Mouse") != std::string::npos;
    mInVM = inVM ? kProbeYes : kProbeNo;
  }
  return mInVM == kProbeYes;
}

bool XcbPlatform::MoveCursor(RealWindow& window, EMouseMoveMode mode, int x, int y)
{
  if (!mConnection) return false;
  std::lock_guard lock(mMutex);
  if (!TestMoveCursor()) return false;
  // The warp request carries signed 16-bit coordinates, so callers must stay within that range:
  // 70000 would become 4464.
  const auto x16 = static_cast<int16_t>(x);
  const auto y16 = static_cast<int16_t>(y);
  switch (mode)
  {
    case kMouseMoveWindow:
      // Naming the window as source with its full size makes the server ignore the request while
      // the pointer is outside that area.
      xcb_warp_pointer(mConnection, window.GetHandle(), window.GetHandle(), 0, 0, static_cast<uint16_t>(window.Width()),
                       static_cast<uint16_t>(window.Height()), x16, y16);
      break;
    case kMouseMoveScreen:
    {
      const int screen = WindowToScreen(window.GetHandle());
      if (screen >= 0)
        xcb_warp_pointer(mConnection, XCB_NONE, mScreens[static_cast<size_t>(screen)]->root, 0, 0, 0, 0, x16, y16);
      break;
    }
    // Without a destination window the server takes x and y as an offset from the present
    // position.
    case kMouseMoveRelative: xcb_warp_pointer(mConnection, XCB_NONE, XCB_NONE, 0, 0, 0, 0, x16, y16); break;
    default: break;
  }
  // A warp has no reply to wait for, so unflushed it could linger in XCB's output buffer.
  xcb_flush(mConnection);
  return true;
}

bool XcbPlatform::GetCursorPosition(int* x, int* y)
{
  if (!mConnection || mScreens.empty()) return false;
  std::lock_guard lock(mMutex);
  xcb_query_pointer_reply_t* reply =
    xcb_query_pointer_reply(mConnection, xcb_query_pointer(mConnection, mScreens[0]->root), nullptr);
  if (!reply) return false;
  // These are relative to the root of the screen the pointer is on, even if that is not the first
  // screen. Either output may be null.
  if (x) *x = reply->root_x;
  if (y) *y = reply->root_y;
  std::free(reply);
  return true;
}

bool XcbPlatform::SetClipboard(EPlatformClipboardFormat format, const void* data, unsigned int size)
{
  if (format != kClipboardFormatText) return false;
  // Null data counts as empty text, whatever `size` says.
  return DesktopCopyToClipboard(std::string_view(static_cast<const char*>(data), data ? size : 0));
}

// `format` works both ways: kClipboardFormatNone accepts what is offered and comes back as text. A
// null `buffer` only asks whether the format is supported and does not touch the clipboard.
bool XcbPlatform::GetClipboard(EPlatformClipboardFormat* format, std::vector<unsigned char>* buffer)
{
  if (!format) return false;
  if (*format == kClipboardFormatNone) *format = kClipboardFormatText;
  if (*format != kClipboardFormatText) return false;
  if (!buffer) return true;
  return DesktopPasteFromClipboard(*buffer);
}

// True means that the request failed. The check waits for the server and needs a cookie from a
// checked request; errors of unchecked ones arrive in the event queue instead.
bool XcbPlatform::CheckCookie(xcb_void_cookie_t cookie, const char* /*label*/)
{
  xcb_generic_error_t* error = xcb_request_check(mConnection, cookie);
  std::free(error);
  return error != nullptr;
}

// Handles what is waiting and returns; a positive timeout allows one wait beforehand, which is
// skipped if an event was already queued.
void XcbPlatform::ProcessEventQueue(int timeoutMs)
{
  if (!mConnection) return;
  // Requests still buffered must go out first, or the wait could be for events they have yet to
  // cause.
  xcb_flush(mConnection);
  if (timeoutMs > 0)
  {
    // Events XCB has already read would not wake poll, so look at the queue first.
    xcb_generic_event_t* queued = nullptr;
    {
      std::lock_guard lock(mMutex);
      queued = xcb_poll_for_queued_event(mConnection);
      if (queued)
      {
        ProcessXEvent(queued);
        std::free(queued);
      }
    }
    if (!queued)
    {
      // The lock is not held here, so other threads can use the platform during the wait. Timeout
      // and interruption need no handling: the loop below takes whatever has arrived.
      pollfd watched{xcb_get_file_descriptor(mConnection), POLLIN, 0};
      poll(&watched, 1, timeoutMs);
    }
  }

  std::lock_guard lock(mMutex);
  while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
  {
    ProcessXEvent(event);
    std::free(event);
  }
}

void XcbPlatform::ProcessXEvent(const xcb_generic_event_t* event)
{
  if (!event) return;
  // Dropping the top bit routes sent events like real ones; RealWindow::ProcessXEvent reads that
  // bit again for itself.
  const uint8_t type = event->response_type & 0x7f;
  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  auto field = [bytes](size_t offset) { return *reinterpret_cast<const uint32_t*>(bytes + offset); };

  uint32_t target = 0;
  switch (type)
  {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: target = field(kEventWindowOffset); break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: target = reinterpret_cast<const xcb_focus_in_event_t*>(event)->event; break;
    case XCB_EXPOSE: target = reinterpret_cast<const xcb_expose_event_t*>(event)->window; break;
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
      // Each of these starts with `event` then `window`; only notifications about the
      // window itself count, not those of its children.
      if (field(4) != field(8)) return;
      target = field(8);
      break;
    case XCB_PROPERTY_NOTIFY: target = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window; break;
    default:
      // Errors, selections (the clipboard goes through xclip, we never own one) and the rest.
      return;
  }

  // An event may still arrive for a window that has left the list; it finds no target and is
  // dropped.
  if (RealWindow* window = FindWindow(target)) window->ProcessXEvent(event);
}

// Replaces all three flags from the state of the latest input event, so a modifier released
// elsewhere is cleared too. Mod1 is taken as Alt: state 0x0005 sets shift and control and clears
// alt.
void XcbPlatform::SetModifiers(uint16_t state)
{
  mShift = (state & XCB_MOD_MASK_SHIFT) != 0;
  mControl = (state & XCB_MOD_MASK_CONTROL) != 0;
  mAlt = (state & XCB_MOD_MASK_1) != 0;
}

// The list holds plain pointers and owns nothing, so a window must be removed before it is
// destroyed.
void XcbPlatform::AddWindow(RealWindow* window)
{
  std::lock_guard lock(mMutex);
  mWindows.push_back(window);
}

void XcbPlatform::RemoveWindow(RealWindow* window)
{
  std::lock_guard lock(mMutex);
  mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
}

// Takes no lock itself; ProcessEventQueue holds mMutex during the search. Id 0 is X's None and is
// turned away first, so it cannot match a window without a handle.
RealWindow* XcbPlatform::FindWindow(uint32_t id) const
{
  if (id == 0) return nullptr;
  for (RealWindow* window : mWindows)
    if (window->GetHandle() == id) return window;
  return nullptr;
}
