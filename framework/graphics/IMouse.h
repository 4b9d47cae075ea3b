#pragma once

namespace iplug::igraphics
{
// Mouse buttons and modifier keys held during a mouse event.
struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;

  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
    : L(l), R(r), S(s), C(c), A(a)
  {
  }
};

// One pointer record: position, movement since the last record, modifiers.
struct IMouseInfo
{
  float x = 0.f, y = 0.f;
  float dX = 0.f, dY = 0.f;
  IMouseMod ms;
};
} // namespace iplug::igraphics
