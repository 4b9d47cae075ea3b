#pragma once
#include <GL/glx.h>
#include <cstdint>
#include <deque>
#include <vector>
#include <xcb/xcb.h>

#include "platform/linux/SDLEvent.h"
#include "platform/linux/ShmImagePutter.h"
#include "platform/linux/WindowOptions.h"

class XcbPlatform;

// One editor window: an X child window of the host's window, its colormap and GL context,
// the drawing bracket that keeps the context current only while a frame is drawn, and the
// queue of translated events. Every X request and queue access holds the platform mutex.
class RealWindow
{
public:
  explicit RealWindow(XcbPlatform& platform) : mPlatform(platform) {}
  ~RealWindow() { Destroy(); }
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;

  // Creates the X window with that visual, sets "_XEMBED_INFO" and registers the window.
  bool CreateXWindow(const WindowOptions& options, uint32_t visualId);
  // Takes ownership of a GL context made for this window's visual.
  void AdoptContext(GLXContext context) { mContext = context; }
  // Frees the context and the X resources and leaves the platform's list; safe to repeat.
  void Destroy();

  void SetWmAtom(uint32_t property, uint32_t value);
  void EnableEmbed(bool on);
  // The window's position on the root window: x in the low 16 bits, y in the high 16 bits;
  // all bits set when unknown.
  uint32_t GetScreenPosition();
  bool PutPixels(int x, int y, int width, int height, int depth, uint32_t byteCount, const void* pixels);
  bool DrawImage(int x, int y, int width, int height, int format, const void* pixels);
  // Puts the rectangle (x, y, width, height) of a 32-bit image (native-endian xRGB rows of
  // `stride` bytes, window pixels from the top left) into the window at the same place.
  // Through shared memory when the server can and `shared` allows; otherwise through the
  // socket, in requests of at most `bandBytes` of rows (less when the server takes less), so
  // that one frame never holds the server long. Needs no GL context; false when the window
  // cannot take it.
  static constexpr size_t kPutBandBytes = size_t{4} << 20;
  bool SharesImageMemory() const { return mShm.IsAttached(); }
  bool PutImageRect(const uint8_t* image, int stride, int x, int y, int width, int height, bool shared = true,
                    size_t bandBytes = kPutBandBytes);

  // Brackets may nest on one thread; only the outermost pair binds, swaps and releases.
  bool DrawBegin();
  // The outermost end swaps the buffers unless told not to, and releases the context.
  void DrawEnd(bool swap = true);
  // Inside a bracket: copies the region (x, y, width, height) of the back buffer, window
  // pixels from the top left of a window `windowHeight` pixels high, to the window; the
  // back buffer keeps its pixels.
  void CopyToWindow(int x, int y, int width, int height, int windowHeight);
  // Whether the server can copy a part of the back buffer (CopyToWindow works).
  static bool CanShowRegion();

  void SetVisible(bool shown);
  bool IsVisible() const { return mShown; }
  void Resize(unsigned width, unsigned height);
  void Move(int x, int y);
  void RequestFocus();
  void SetCursorVisible(bool shown);
  bool IsCursorVisible() const { return mCursorShown; }
  void SetCursorGrabbed(bool grab, bool force);
  bool IsCursorGrabbed() const { return mGrabbed; }
  bool MoveMouse(EMouseMoveMode mode, int x, int y);
  uint32_t GetHandle() const { return mWindow; }
  void SetTitle(const char* text);

  // Translates one X event into at most one record (two for a configure); always 0.
  int ProcessXEvent(const xcb_generic_event_t* event);
  bool PollEvent(SDL_Event* event);
  size_t QueuedEventCount() const { return mQueue.size(); }
  // The task-thread task that reads this window's events: another editor's task may
  // read them off the connection, and then wakes it.
  void SetWakeTask(uint32_t taskId) { mWakeTask = taskId; }

  bool HasContext() const { return mContext != nullptr; }
  GLXContext Context() const { return mContext; }
  int DrawDepth() const { return mDrawDepth; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

private:
  struct Point
  {
    int16_t x = -1, y = -1;
  };

  void Queue(const SDL_Event& event);
  SDL_Event MakeEvent(uint32_t type) const;
  void TranslateKey(const xcb_key_press_event_t& key, bool pressed);
  void TranslateButton(const xcb_button_press_event_t& button, bool pressed);
  void TranslateMotion(const xcb_motion_notify_event_t& motion);
  void TranslateConfigure(const xcb_configure_notify_event_t& configure, bool sentByClient);
  // The window's graphics context, made on first use; 0 when it cannot be made. Mutex held.
  uint32_t GraphicsContext();

  XcbPlatform& mPlatform;
  uint32_t mWindow = 0, mColormap = 0, mGraphicsContext = 0;
  GLXContext mContext = nullptr;
  int16_t mDrawDepth = 0;
  int16_t mScreenIndex = 0;
  bool mShown = false, mCursorShown = true, mGrabbed = false;
  Point mGrabAnchor{0, 0};
  Point mLastPointer;
  int16_t mX = 0, mY = 0;
  uint16_t mWidth = 0, mHeight = 0;
  uint32_t mLastClickTime = 0;
  Point mLastClick;
  std::deque<SDL_Event> mQueue;
  uint32_t mWakeTask = 0;
  uint8_t mDepth = 0;
  std::vector<uint8_t> mPutRows; // one band of rows on its way to the server
  ShmImagePutter mShm;
};
