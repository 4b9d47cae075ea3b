#pragma once
#include <algorithm>
#include <cstring>

#include "framework/graphics/IGraphicsConstants.h"

namespace iplug::igraphics
{
// A key event: the typed text (UTF-8, up to 4 bytes), the virtual key and modifiers.
struct IKeyPress
{
  char utf8[5] = {0};
  int VK = kVK_NONE;
  bool S = false, C = false, A = false;

  IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool s = false, bool c = false, bool a = false) : VK(vk), S(s), C(c), A(a)
  {
    if (text) std::memcpy(utf8, text, std::min<size_t>(std::strlen(text), 4)); // at most one UTF-8 character
  }
};
} // namespace iplug::igraphics
