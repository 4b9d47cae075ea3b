#pragma once
#include <cstddef>
#include <cstdint>

// The window layer's own event record. Kind numbers follow the SDL 3 numbering so the
// graphics host reads familiar values, but no SDL library is involved: records are
// produced by the X event translation and consumed by the graphics host only.

enum SDL_EventType : uint32_t
{
  SDL_EVENT_WINDOW_SHOWN = 0x202,
  SDL_EVENT_WINDOW_HIDDEN = 0x203,
  SDL_EVENT_WINDOW_EXPOSED = 0x204,
  SDL_EVENT_WINDOW_MOVED = 0x205,
  SDL_EVENT_WINDOW_RESIZED = 0x206,
  SDL_EVENT_WINDOW_MOUSE_ENTER = 0x20C,
  SDL_EVENT_WINDOW_MOUSE_LEAVE = 0x20D,
  SDL_EVENT_WINDOW_FOCUS_GAINED = 0x20E,
  SDL_EVENT_WINDOW_FOCUS_LOST = 0x20F,
  SDL_EVENT_WINDOW_DESTROYED = 0x219,
  SDL_EVENT_KEY_DOWN = 0x300,
  SDL_EVENT_KEY_UP = 0x301,
  SDL_EVENT_MOUSE_MOTION = 0x400,
  SDL_EVENT_MOUSE_BUTTON = 0x401,
  SDL_EVENT_MOUSE_WHEEL = 0x403,
};

// Key modifier bits; each pair (left and right) is set or cleared as a whole.
constexpr uint16_t SDL_KMOD_SHIFT = 0x0003;
constexpr uint16_t SDL_KMOD_CTRL = 0x00C0;
constexpr uint16_t SDL_KMOD_ALT = 0x0300;

// Button mask bits of motion records.
constexpr uint32_t SDL_BUTTON_LMASK = 1u << 0;
constexpr uint32_t SDL_BUTTON_MMASK = 1u << 1;
constexpr uint32_t SDL_BUTTON_RMASK = 1u << 2;

constexpr uint8_t SDL_BUTTON_LEFT = 1;
constexpr uint8_t SDL_BUTTON_MIDDLE = 2;
constexpr uint8_t SDL_BUTTON_RIGHT = 3;

struct SDL_CommonEvent
{
  uint32_t type;
  uint32_t reserved;
  uint64_t timestamp; // not filled in
  uint32_t windowID;
  uint32_t padding;
};

struct SDL_WindowEvent
{
  SDL_CommonEvent common;
  int32_t data1; // x or width
  int32_t data2; // y or height
};

struct SDL_KeyboardEvent
{
  SDL_CommonEvent common;
  uint32_t which;
  uint32_t scancode;
  uint32_t key; // virtual-key code
  uint16_t mod;
  uint8_t down;
  uint8_t repeat;
  char text[5];
};

struct SDL_MouseMotionEvent
{
  SDL_CommonEvent common;
  uint32_t which;
  uint32_t state; // SDL_BUTTON_*MASK
  float x, y;
  float xrel, yrel;
};

struct SDL_MouseButtonEvent
{
  SDL_CommonEvent common;
  uint32_t which;
  uint8_t button;
  uint8_t down;
  uint8_t clicks;
  uint8_t padding;
  float x, y;
};

struct SDL_MouseWheelEvent
{
  SDL_CommonEvent common;
  uint32_t which;
  uint32_t reserved;
  float amount; // +1 away from the user, -1 towards
  uint32_t direction;
  float x, y;
};

union SDL_Event
{
  uint32_t type;
  SDL_CommonEvent common;
  SDL_WindowEvent window;
  SDL_KeyboardEvent key;
  SDL_MouseMotionEvent motion;
  SDL_MouseButtonEvent button;
  SDL_MouseWheelEvent wheel;
  uint8_t bytes[128];
};

static_assert(sizeof(SDL_Event) == 128);
static_assert(sizeof(SDL_CommonEvent) == 24);
static_assert(offsetof(SDL_KeyboardEvent, key) == 32);
static_assert(offsetof(SDL_KeyboardEvent, mod) == 36);
static_assert(offsetof(SDL_KeyboardEvent, text) == 40);
static_assert(offsetof(SDL_MouseMotionEvent, x) == 32);
static_assert(offsetof(SDL_MouseButtonEvent, x) == 32);
static_assert(offsetof(SDL_MouseWheelEvent, amount) == 32);
static_assert(offsetof(SDL_MouseWheelEvent, x) == 40);
