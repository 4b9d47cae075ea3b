#pragma once
#include <cstdint>

// What the graphics host asks of a new editor window.
struct WindowOptions
{
  uintptr_t parent = 0; // low 32 bits: the host's X window id
  uint16_t glMajor = 0; // 0: a plain window without GL
  uint16_t glMinor = 0;
  uint32_t reserved = 0;
  int32_t x = 0, y = 0; // sent to the server as 16-bit values
  int32_t width = 0, height = 0;
  uint32_t flags = 0; // kWindowFlag*
};

constexpr uint32_t kWindowFlagRefuse = 0x001;
constexpr uint32_t kWindowFlagDebugContext = 0x002;
constexpr uint32_t kWindowFlagDefaultColormap = 0x100;
constexpr uint32_t kWindowFlagDeleteProtocol = 0x200;
constexpr uint32_t kWindowFlagSplashType = 0x400;

enum EMouseMoveMode : int
{
  kMouseMoveWindow = 0,   // window-relative; only while the pointer is inside the window
  kMouseMoveScreen = 1,   // on the root window of the window's screen
  kMouseMoveRelative = 2, // by an offset from where the pointer is
};

// Clipboard content kinds; text is the only one the desktop exchange carries.
enum EPlatformClipboardFormat : int
{
  kClipboardFormatNone = 0,
  kClipboardFormatText = 1,
};
