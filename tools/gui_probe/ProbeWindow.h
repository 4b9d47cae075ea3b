// The host's side of the GUI probe: its own X connection, a top-level parent window for
// the editor, and screenshots of what the screen shows inside that window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class ProbeWindow
{
public:
  // The window's background, so that a blank editor is told apart from a drawn one.
  static constexpr uint32_t kBackground = 0x00203040;

  ProbeWindow(uint16_t width, uint16_t height);
  ~ProbeWindow();
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  bool IsOpen() const { return mConnection && mWindow; }
  uint32_t Window() const { return mWindow; }
  void Destroy();
  // Child windows of the parent (the editor's window while it is open).
  int ChildCount() const;
  // The first child's size; false when there is none.
  bool ChildSize(int& width, int& height) const;

  // The window's area as the screen shows it, 0x00RRGGBB per pixel; empty on failure.
  std::vector<uint32_t> Capture(int& width, int& height) const;
  static bool WritePNG(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path);

private:
  xcb_connection_t* mConnection = nullptr;
  xcb_screen_t* mScreen = nullptr;
  uint32_t mWindow = 0;
  uint16_t mWidth = 0;
  uint16_t mHeight = 0;
};
