#pragma once
#include <cstdint>
#include <xcb/xcb.h>

// The atoms the window layer interns once per connection, in this order.
struct AtomSet
{
  static constexpr int kCount = 27;
  static const char* const atom_names[kCount];

  enum Index
  {
    CLIPBOARD,
    UTF8_STRING,
    XSEL_DATA,
    STRING,
    TEXT,
    TARGETS,
    IMAGE_PNG,
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    XEMBED_INFO,
    XEMBED,
    NET_WM_WINDOW_TYPE,
    NET_WM_PID,
    NET_WM_WINDOW_TYPE_DESKTOP,
    NET_WM_WINDOW_TYPE_DOCK,
    NET_WM_WINDOW_TYPE_TOOLBAR,
    NET_WM_WINDOW_TYPE_MENU,
    NET_WM_WINDOW_TYPE_UTILITY,
    NET_WM_WINDOW_TYPE_SPLASH,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_WM_WINDOW_TYPE_TOOLTIP,
    NET_WM_WINDOW_TYPE_NOTIFICATION,
    NET_WM_WINDOW_TYPE_COMBO,
    NET_WM_WINDOW_TYPE_DND,
    NET_WM_WINDOW_TYPE_NORMAL,
  };

  uint32_t atoms[kCount] = {};

  uint32_t operator[](Index index) const { return atoms[index]; }

  // Sends every intern request before collecting the first reply; a failed reply leaves
  // that atom 0. Does nothing when the set is already loaded.
  void load(xcb_connection_t* connection);
};
