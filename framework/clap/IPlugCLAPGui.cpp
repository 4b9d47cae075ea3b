/*
 * Connects the host's gui calls to the plug-in's editor and offers only windows embedded in X11.
 * Each table function finds the IPlugCLAPGui behind the clap_plugin and returns early when there
 * is none. The ClapGuiState kept in that object carries the order of calls: create must come
 * first, set_parent records the host's window and opens the editor in it, hide closes it, show
 * opens it again in the same parent, and destroy clears the state. The last functions go the other
 * way and ask the host for a new window size.
 */
#include "framework/clap/IPlugCLAPGui.h"

#include <cmath>
#include <cstring>

#include "framework/clap/ClapGuard.h"
#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_ext_gui.h"

namespace iplug
{
namespace
{
// IPlugCLAP and IPlugCLAPGui are unrelated types, so only a dynamic_cast can cross from one to the
// other, and it gives null when the instance has no editor.
IPlugCLAPGui* Gui(const clap_plugin_t* plugin)
{
  return dynamic_cast<IPlugCLAPGui*>(IPlugCLAP::FromClapPlugin(plugin));
}

bool IsX11Embedded(const char* api, bool isFloating)
{
  return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !isFloating;
}

bool GuiIsApiSupported(const clap_plugin_t* plugin, const char* api, bool isFloating)
{
  return Gui(plugin) && IsX11Embedded(api, isFloating);
}

bool GuiGetPreferredApi(const clap_plugin_t* plugin, const char** api, bool* isFloating)
{
  if (!Gui(plugin) || !api || !isFloating) return false;
  *api = CLAP_WINDOW_API_X11;
  *isFloating = false;
  return true;
}

bool GuiCreate(const clap_plugin_t* plugin, const char* api, bool isFloating)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || !IsX11Embedded(api, isFloating)) return false;
  auto& state = gui->GetClapGuiState();
  // A second create succeeds but leaves the state alone, so a parent and an open window survive
  // it.
  if (state.created) return true;
  // Asked before created is set: after a refusal, set_parent, show and hide still fail.
  if (!gui->GuiCanCreate()) return false;
  state = {};
  state.created = true;
  // Edits the editor makes reach hosts that ignore request_callback.
  IPlugCLAP::FromClapPlugin(plugin)->StartCallbackTimer();
  return true;
}

void GuiDestroy(const clap_plugin_t* plugin)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui) return;
  auto& state = gui->GetClapGuiState();
  // Runs even after a hide or before any set_parent, so GuiCloseWindow must cope with having no
  // window open.
  if (state.created) gui->GuiCloseWindow();
  // After the editor is gone: its last edits are delivered, then the timer goes.
  IPlugCLAP::FromClapPlugin(plugin)->StopCallbackTimer();
  state = {};
}

bool GuiSetScale(const clap_plugin_t* plugin, double scale)
{
  IPlugCLAPGui* gui = Gui(plugin);
  // NaN <= 0.0 is false, so the sign test alone would let NaN through; isfinite stops it and the
  // infinities.
  if (!gui || !std::isfinite(scale) || scale <= 0.0) return false;
  gui->GuiSetScreenScale(static_cast<float>(scale));
  return true;
}

bool GuiGetSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || !width || !height) return false;
  gui->GuiGetSize(*width, *height);
  return *width > 0 && *height > 0;
}

bool GuiCanResize(const clap_plugin_t* plugin)
{
  IPlugCLAPGui* gui = Gui(plugin);
  return gui && gui->GuiCanResize();
}

bool GuiGetResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || !hints) return false;
  uint32_t width = 0, height = 0;
  gui->GuiGetSize(width, height);
  const bool resizable = gui->GuiCanResize();
  hints->can_resize_horizontally = resizable;
  hints->can_resize_vertically = resizable;
  // The ratio fields just repeat the current size, for example 800 and 600; with this flag false
  // they do not bind the host.
  hints->preserve_aspect_ratio = false;
  hints->aspect_ratio_width = width;
  hints->aspect_ratio_height = height;
  return true;
}

bool GuiAdjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || !width || !height || !gui->GuiCanResize()) return false;
  uint32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
  // Each axis is clamped by itself, so the proportions may change: with widths limited to
  // 400..1600, 200 becomes 400 and 2000 becomes 1600.
  gui->GuiSizeLimits(minW, minH, maxW, maxH);
  *width = *width < minW ? minW : (*width > maxW ? maxW : *width);
  *height = *height < minH ? minH : (*height > maxH ? maxH : *height);
  return true;
}

bool GuiSetSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || width == 0 || height == 0) return false;
  if (!gui->GuiCanResize())
  {
    // A fixed editor accepts only the size it already has.
    uint32_t current[2] = {0, 0};
    gui->GuiGetSize(current[0], current[1]);
    return current[0] == width && current[1] == height;
  }
  gui->GuiSetSize(width, height);
  return true;
}

bool GuiSetParent(const clap_plugin_t* plugin, const clap_window_t* window)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui || !window || !window->api || std::strcmp(window->api, CLAP_WINDOW_API_X11) != 0 || window->x11 == 0)
    return false;
  auto& state = gui->GetClapGuiState();
  if (!state.created) return false;
  // Stored before the open is tried, so that a later show can try again with the same parent if it
  // fails.
  state.parent = static_cast<uintptr_t>(window->x11);
  state.open = gui->GuiOpenWindow(state.parent) != 0;
  return state.open;
}

// Transient windows are for floating editors, which IsX11Embedded turns down.
bool GuiSetTransient(const clap_plugin_t*, const clap_window_t*) { return false; }

void GuiSuggestTitle(const clap_plugin_t*, const char*) {}

bool GuiShow(const clap_plugin_t* plugin)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui) return false;
  auto& state = gui->GetClapGuiState();
  if (!state.created || state.parent == 0) return false;
  // An editor that is already up is left as it is; no second window is opened.
  if (!state.open) state.open = gui->GuiOpenWindow(state.parent) != 0;
  return state.open;
}

bool GuiHide(const clap_plugin_t* plugin)
{
  IPlugCLAPGui* gui = Gui(plugin);
  if (!gui) return false;
  auto& state = gui->GetClapGuiState();
  if (!state.created) return false;
  gui->GuiCloseWindow();
  state.open = false;
  return true;
}

// The entries are positional and must follow the field order of clap_plugin_gui_t. GuiShow and
// GuiHide have the same signature, so the compiler would not notice them swapped.
const clap_plugin_gui_t kGui = {kGuarded<GuiIsApiSupported>,
                                kGuarded<GuiGetPreferredApi>,
                                kGuarded<GuiCreate>,
                                kGuarded<GuiDestroy>,
                                kGuarded<GuiSetScale>,
                                kGuarded<GuiGetSize>,
                                kGuarded<GuiCanResize>,
                                kGuarded<GuiGetResizeHints>,
                                kGuarded<GuiAdjustSize>,
                                kGuarded<GuiSetSize>,
                                kGuarded<GuiSetParent>,
                                kGuarded<GuiSetTransient>,
                                kGuarded<GuiSuggestTitle>,
                                kGuarded<GuiShow>,
                                kGuarded<GuiHide>};
} // namespace

const void* ClapGuiExtension(IPlugCLAP* plug) { return dynamic_cast<IPlugCLAPGui*>(plug) ? &kGui : nullptr; }

namespace
{
// Looks the table up afresh for each question, and treats one without request_resize as no table
// at all.
const clap_host_gui_t* HostGui(const clap_host* host)
{
  if (!host || !host->get_extension) return nullptr;
  const auto* gui = static_cast<const clap_host_gui_t*>(host->get_extension(host, CLAP_EXT_GUI));
  return gui && gui->request_resize ? gui : nullptr;
}
} // namespace

bool ClapHostCanRequestResize(const clap_host* host) { return HostGui(host) != nullptr; }

bool ClapHostRequestResize(const clap_host* host, uint32_t width, uint32_t height)
{
  const clap_host_gui_t* gui = HostGui(host);
  // A zero width or height fails here and never reaches the host.
  return gui && width > 0 && height > 0 && gui->request_resize(host, width, height);
}
} // namespace iplug
