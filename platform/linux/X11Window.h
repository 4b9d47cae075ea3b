#pragma once
#include "platform/linux/RealWindow.h"

// The editor's handle on its window. Made by PlatformX11::CreateWindow and owned by the
// editor until Close, which destroys the window and frees this object.
class X11Window
{
public:
  explicit X11Window(XcbPlatform& platform) : mWindow(platform) {}
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  void Close() { delete this; }
  bool DrawBegin() { return mWindow.DrawBegin(); }
  void DrawEnd(bool swap = true) { mWindow.DrawEnd(swap); }
  // Inside a bracket: shows that region of the back buffer (window pixels).
  void CopyToWindow(int x, int y, int width, int height, int windowHeight)
  {
    mWindow.CopyToWindow(x, y, width, height, windowHeight);
  }
  static bool CanShowRegion() { return RealWindow::CanShowRegion(); }
  // Puts that rectangle of a 32-bit image into the window without GL (window pixels).
  bool PutImageRect(const uint8_t* image, int stride, int x, int y, int width, int height, bool shared = true,
                    size_t bandBytes = RealWindow::kPutBandBytes)
  {
    return mWindow.PutImageRect(image, stride, x, y, width, height, shared, bandBytes);
  }
  void SetVisible(bool shown) { mWindow.SetVisible(shown); }
  bool IsVisible() const { return mWindow.IsVisible(); }
  void Resize(unsigned width, unsigned height) { mWindow.Resize(width, height); }
  void Move(int x, int y) { mWindow.Move(x, y); }
  void RequestFocus() { mWindow.RequestFocus(); }
  void SetCursorVisible(bool shown) { mWindow.SetCursorVisible(shown); }
  bool IsCursorVisible() const { return mWindow.IsCursorVisible(); }
  void SetCursorGrabbed(bool grab) { mWindow.SetCursorGrabbed(grab, false); }
  bool IsCursorGrabbed() const { return mWindow.IsCursorGrabbed(); }
  bool MoveMouse(EMouseMoveMode mode, int x, int y) { return mWindow.MoveMouse(mode, x, y); }
  uint32_t GetHandle() const { return mWindow.GetHandle(); }
  bool PollEvent(SDL_Event* event) { return mWindow.PollEvent(event); }
  void SetTitle(const char* text) { mWindow.SetTitle(text); }
  // Only format 2 (32-bit pixels) is drawn.
  bool DrawImage(int x, int y, int width, int height, int format, const void* pixels)
  {
    return mWindow.DrawImage(x, y, width, height, format, pixels);
  }

  RealWindow& Real() { return mWindow; }

private:
  ~X11Window() = default; // Close is the one way out

  RealWindow mWindow;
};
