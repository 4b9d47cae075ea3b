// CLAP 1.2.10 GUI extension (plug-in and host sides).
#pragma once

#include "framework/clap/clap_core.h"

#ifdef __cplusplus
// Defines the function tables through which a host embeds or floats a plug-in's window and the
// plug-in asks the host for changes. The host first settles on a windowing API by name, then calls
// create, sizes and attaches the window, shows it, and finally calls destroy. Requests in the
// other direction go through the host table, whose bool results tell the plug-in whether they were
// accepted.
extern "C"
{
#endif

#define CLAP_EXT_GUI "clap.gui"

// API names are strings, so compare their contents with strcmp; equal names in two binaries can
// have different addresses.
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_COCOA "cocoa"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WAYLAND "wayland"

  // Native handles are declared as basic types, which keeps the platform's window headers out of
  // this one.
  typedef void* clap_hwnd;
  typedef void* clap_nsview;
  // The width follows the platform's unsigned long: 8 bytes on 64-bit Linux and 4 on 64-bit
  // Windows. The union stays 8 bytes wide because of its pointer members.
  typedef unsigned long clap_xwnd;

  // A tagged union: api says which member is in use, so check it before reading a handle.
  typedef struct clap_window
  {
    const char* api;
    union
    {
      clap_nsview cocoa;
      clap_xwnd x11;
      clap_hwnd win32;
      void* ptr;
    };
  } clap_window_t;

  typedef struct clap_gui_resize_hints
  {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    // The two ratio numbers matter only when this is true; 16 and 9 would keep a 16:9 shape.
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
  } clap_gui_resize_hints_t;

  typedef struct clap_plugin_gui
  {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    // Both the name and the floating choice come back through pointers. The name is returned as a
    // pointer and not copied into a caller's buffer.
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Takes the proposed size and overwrites it with one the plug-in can use, without applying it.
    // set_size takes its numbers by value, so it has no way to report a correction.
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
  } clap_plugin_gui_t;

  typedef struct clap_host_gui
  {
    void (*resize_hints_changed)(const clap_host_t* host);
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    // When was_destroyed is true, the host still calls the plug-in's destroy to acknowledge it.
    void (*closed)(const clap_host_t* host, bool was_destroyed);
  } clap_host_gui_t;

#ifdef __cplusplus
} // extern "C"

// The order of the function pointers is part of the binary interface. Swapping two entries would
// make a caller invoke the wrong function, which the offset checks below catch at build time.
static_assert(sizeof(clap_window_t) == 16 && offsetof(clap_window_t, x11) == 8);
static_assert(sizeof(clap_gui_resize_hints_t) == 12);
static_assert(offsetof(clap_gui_resize_hints_t, can_resize_vertically) == 1);
static_assert(offsetof(clap_gui_resize_hints_t, preserve_aspect_ratio) == 2);
static_assert(offsetof(clap_gui_resize_hints_t, aspect_ratio_width) == 4);
static_assert(offsetof(clap_gui_resize_hints_t, aspect_ratio_height) == 8);

static_assert(sizeof(clap_plugin_gui_t) == 120);
static_assert(offsetof(clap_plugin_gui_t, get_preferred_api) == 8);
static_assert(offsetof(clap_plugin_gui_t, create) == 16);
static_assert(offsetof(clap_plugin_gui_t, destroy) == 24);
static_assert(offsetof(clap_plugin_gui_t, set_scale) == 32);
static_assert(offsetof(clap_plugin_gui_t, get_size) == 40);
static_assert(offsetof(clap_plugin_gui_t, can_resize) == 48);
static_assert(offsetof(clap_plugin_gui_t, get_resize_hints) == 56);
static_assert(offsetof(clap_plugin_gui_t, adjust_size) == 64);
static_assert(offsetof(clap_plugin_gui_t, set_size) == 72);
static_assert(offsetof(clap_plugin_gui_t, set_parent) == 80);
static_assert(offsetof(clap_plugin_gui_t, set_transient) == 88);
static_assert(offsetof(clap_plugin_gui_t, suggest_title) == 96);
static_assert(offsetof(clap_plugin_gui_t, show) == 104);
static_assert(offsetof(clap_plugin_gui_t, hide) == 112);

static_assert(sizeof(clap_host_gui_t) == 40);
static_assert(offsetof(clap_host_gui_t, request_resize) == 8);
static_assert(offsetof(clap_host_gui_t, closed) == 32);
#endif
