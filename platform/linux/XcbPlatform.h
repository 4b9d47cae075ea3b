#pragma once
#include <X11/Xlib.h>
#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

#include "platform/linux/AtomSet.h"
#include "platform/linux/PlatformMutex.h"
#include "platform/linux/WindowOptions.h"

class RealWindow;
class X11Window;

// The process's one X11 connection with everything the editor windows share: the Xlib display
// and its XCB connection, screens, atoms, the live windows, the platform mutex, the modifier
// state of the last input event and the clipboard exchange with the desktop.
// Lock order: the task lock, then the platform mutex.
class XcbPlatform
{
public:
  enum EConnectionState : uint8_t
  {
    kNotTried = 0,
    kUnusable = 1,
    kConnected = 2
  };
  enum EProbe : uint8_t
  {
    kNotProbed = 0,
    kProbeNo = 1,
    kProbeYes = 2
  };
  enum EGlxState : uint8_t
  {
    kGlxMissing = 1,
    kGlxLoaded = 2
  };
  enum EGLFunctionsState : uint8_t
  {
    kGLNotLoaded = 0,
    kGLLoadFailed = 1,
    kGLLoaded = 2
  };

  XcbPlatform();
  ~XcbPlatform();
  XcbPlatform(const XcbPlatform&) = delete;
  XcbPlatform& operator=(const XcbPlatform&) = delete;

  // Attempted once per object; IsConnected tells whether it reached a display with XFixes.
  void Connect();
  bool IsConnected() const { return mConnectionState == kConnected; }

  X11Window* CreateWindow(const WindowOptions& options);

  // Index in Screens() of the screen whose root is the window's root; -1 when unknown.
  int WindowToScreen(uint32_t window);
  bool CheckScreenIsTrueColor(int screenIndex);
  bool TestMoveCursor() { return true; }
  // Whether "lsusb -d 0e0f:" lists a virtual mouse; probed once.
  bool TestInVM();
  bool MoveCursor(RealWindow& window, EMouseMoveMode mode, int x, int y);
  bool GetCursorPosition(int* x, int* y);

  bool SetClipboard(EPlatformClipboardFormat format, const void* data, unsigned int size);
  bool GetClipboard(EPlatformClipboardFormat* format, std::vector<unsigned char>* buffer);

  // True when the request reported an X error.
  bool CheckCookie(xcb_void_cookie_t cookie, const char* label);

  // Flushes, waits up to `timeoutMs` for input when positive, then dispatches every queued event.
  void ProcessEventQueue(int timeoutMs);
  // Routes one event to the window it names; the caller holds the platform mutex.
  void ProcessXEvent(const xcb_generic_event_t* event);

  Display* GetDisplay() const { return mDisplay; }
  xcb_connection_t* GetConnection() const { return mConnection; }
  int ConnectionFd() const { return mConnection ? xcb_get_file_descriptor(mConnection) : -1; }
  int GetDefaultScreen() const { return mDefaultScreen; }
  const std::vector<xcb_screen_t*>& Screens() const { return mScreens; }
  const AtomSet& Atoms() const { return mAtoms; }
  PlatformMutex& Mutex() { return mMutex; }
  EGlxState GlxState() const { return mGlxState; }
  EGLFunctionsState& GLFunctionsState() { return mGLFunctionsState; }

  bool IsShiftDown() const { return mShift; }
  bool IsCtrlDown() const { return mControl; }
  bool IsAltDown() const { return mAlt; }
  // Modifier state from an X event's state field.
  void SetModifiers(uint16_t state);

  uint32_t DoubleClickTime() const { return mDoubleClickTime; }
  uint32_t DoubleClickDistance() const { return mDoubleClickDistance; }

  // The window list, in creation order; RealWindow registers and removes itself.
  void AddWindow(RealWindow* window);
  void RemoveWindow(RealWindow* window);
  RealWindow* FindWindow(uint32_t id) const;
  size_t WindowCount() const { return mWindows.size(); }

private:
  X11Window* CreateGlxWindow(const WindowOptions& options);
  X11Window* CreateBasicWindow(const WindowOptions& options);
  bool LoadGLFunctionsWith(RealWindow& window);

  XErrorHandler mPreviousErrorHandler = nullptr;
  Display* mDisplay = nullptr;
  xcb_connection_t* mConnection = nullptr;
  int mDefaultScreen = 0;
  EConnectionState mConnectionState = kNotTried;
  EProbe mInVM = kNotProbed;
  EGlxState mGlxState = kGlxMissing;
  EGLFunctionsState mGLFunctionsState = kGLNotLoaded;
  std::vector<xcb_screen_t*> mScreens;
  std::vector<RealWindow*> mWindows;
  AtomSet mAtoms;
  PlatformMutex mMutex;
  bool mControl = false, mAlt = false, mShift = false;
  uint32_t mDoubleClickTime = 300;
  uint32_t mDoubleClickDistance = 15;
};
