#pragma once
#include <mutex>
#include <vector>

#include "platform/linux/WindowOptions.h"
#include "platform/linux/X11Window.h"
#include "platform/linux/XcbPlatform.h"

// The process-wide X11 platform shared by every editor of every instance. A thin facade:
// all state and work live in the XcbPlatform it consists of.
class PlatformX11
{
public:
  // Connects a new platform; null without a display, an XCB connection or XFixes 4.0.
  static PlatformX11* Create();
  // gPlatform, created under gPlatformLock when still null (a failed creation is retried
  // by the next call). Callers hold the task lock: task lock, then gPlatformLock.
  static PlatformX11* Shared();

  // Null when the options refuse a window or any step of creation fails.
  X11Window* CreateWindow(const WindowOptions& options) { return mPlatform.CreateWindow(options); }
  // Dispatches the pending X events into the windows' queues without waiting.
  void ProcessEvents() { mPlatform.ProcessEventQueue(-1); }
  void Flush();
  // The connection's descriptor, readable when X events or replies arrive; -1 without one.
  int ConnectionFd() const { return mPlatform.ConnectionFd(); }

  bool SetClipboard(EPlatformClipboardFormat format, const void* data, unsigned int size)
  {
    return mPlatform.SetClipboard(format, data, size);
  }
  bool GetClipboard(EPlatformClipboardFormat* format, std::vector<unsigned char>* buffer)
  {
    return mPlatform.GetClipboard(format, buffer);
  }

  bool IsShiftDown() const { return mPlatform.IsShiftDown(); }
  bool IsAltDown() const { return mPlatform.IsAltDown(); }
  bool IsCtrlDown() const { return mPlatform.IsCtrlDown(); }

  XcbPlatform& Xcb() { return mPlatform; }

private:
  XcbPlatform mPlatform;
};

// Null until a creation succeeds; never freed.
extern PlatformX11* gPlatform;
// Guards the creation of gPlatform only.
extern std::recursive_mutex gPlatformLock;
