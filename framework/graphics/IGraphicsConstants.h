/*
 * Shared vocabulary for drawing, text layout and input: alignments, blend operators, cursors,
 * style slots, key codes and the sentinels for absent indices. Most of the enums are scoped, so
 * their values need explicit qualification. EVColor and EVirtualKey are unscoped instead, so their
 * values convert implicitly to integers, for use as array indices or raw key codes.
 */
#pragma once

namespace iplug::igraphics
{
enum class EAlign
{
  Near,
  Center,
  Far
};
enum class EVAlign
{
  Top,
  Middle,
  Bottom
};
enum class EDirection
{
  Vertical,
  Horizontal
};

// Compositing operators of a blend; kDefault is source-over.
enum class EBlend
{
  Default,
  Clobber,
  SrcIn,
  SrcOut,
  SrcAtop,
  DstOver,
  DstIn,
  DstOut,
  DstAtop,
  Add,
  XOR
};

enum class ECursor
{
  ARROW,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP
};

// Colour slots of a vector style.
enum EVColor
{
  kBG,
  kFG,
  kPR,
  kFR,
  kHL,
  kSH,
  kX1,
  kX2,
  kX3,
  // Must stay last: its value is the number of slots before it, 9 here, so a slot added above it
  // raises the count.
  kNumVColors
};

enum class EVShape
{
  Rectangle,
  Ellipse,
  Triangle,
  EndsRounded,
  AllRounded
};

// How a corner resizer changes the editor.
enum class EUIResizerMode
{
  Scale,
  Size
};

constexpr int kNoParameter = -1;
// IGraphics::CreateTextEntry maps a negative value index to value 0 when it looks up the
// parameter.
constexpr int kNoValIdx = -1;
constexpr int kNoTag = -1;

// Virtual key codes, with the values of the desktop key tables.
enum EVirtualKey
{
  kVK_NONE = 0x00,
  kVK_BACK = 0x08,
  kVK_TAB = 0x09,
  kVK_CLEAR = 0x0C,
  kVK_RETURN = 0x0D,
  kVK_SHIFT = 0x10,
  kVK_CONTROL = 0x11,
  kVK_MENU = 0x12,
  kVK_PAUSE = 0x13,
  kVK_CAPITAL = 0x14,
  kVK_ESCAPE = 0x1B,
  kVK_SPACE = 0x20,
  kVK_PRIOR = 0x21,
  kVK_NEXT = 0x22,
  kVK_END = 0x23,
  kVK_HOME = 0x24,
  kVK_LEFT = 0x25,
  kVK_UP = 0x26,
  kVK_RIGHT = 0x27,
  kVK_DOWN = 0x28,
  kVK_SELECT = 0x29,
  kVK_PRINT = 0x2A,
  kVK_SNAPSHOT = 0x2C,
  kVK_INSERT = 0x2D,
  kVK_DELETE = 0x2E,
  kVK_HELP = 0x2F,
  kVK_0 = 0x30,
  // Values without an initializer count up, so kVK_9 is 0x39, the ASCII code of '9'.
  kVK_1,
  kVK_2,
  kVK_3,
  kVK_4,
  kVK_5,
  kVK_6,
  kVK_7,
  kVK_8,
  kVK_9,
  // Runs up to kVK_Z = 0x5A, matching the ASCII capitals.
  kVK_A = 0x41,
  kVK_B,
  kVK_C,
  kVK_D,
  kVK_E,
  kVK_F,
  kVK_G,
  kVK_H,
  kVK_I,
  kVK_J,
  kVK_K,
  kVK_L,
  kVK_M,
  kVK_N,
  kVK_O,
  kVK_P,
  kVK_Q,
  kVK_R,
  kVK_S,
  kVK_T,
  kVK_U,
  kVK_V,
  kVK_W,
  kVK_X,
  kVK_Y,
  kVK_Z,
  kVK_NUMPAD0 = 0x60,
  kVK_NUMPAD1,
  kVK_NUMPAD2,
  kVK_NUMPAD3,
  kVK_NUMPAD4,
  kVK_NUMPAD5,
  kVK_NUMPAD6,
  kVK_NUMPAD7,
  kVK_NUMPAD8,
  kVK_NUMPAD9,
  kVK_MULTIPLY = 0x6A,
  kVK_ADD = 0x6B,
  kVK_SEPARATOR = 0x6C,
  kVK_SUBTRACT = 0x6D,
  kVK_DECIMAL = 0x6E,
  kVK_DIVIDE = 0x6F,
  kVK_F1 = 0x70,
  kVK_F2,
  kVK_F3,
  kVK_F4,
  kVK_F5,
  kVK_F6,
  kVK_F7,
  kVK_F8,
  kVK_F9,
  kVK_F10,
  kVK_F11,
  kVK_F12,
  kVK_NUMLOCK = 0x90,
  kVK_SCROLL = 0x91
};
} // namespace iplug::igraphics
