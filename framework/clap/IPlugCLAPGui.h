#pragma once
#include <cstdint>

struct clap_host;

namespace iplug
{
class IPlugCLAP;

// The editor side that the host's gui extension drives, implemented by a plug-in that
// has an editor (the editor delegate). Every call comes on the host's main thread; the
// implementation takes the task lock. Only embedded X11 editors are offered.
class IPlugCLAPGui
{
public:
  virtual ~IPlugCLAPGui() = default;

  // Opens the editor inside the X window `parent`; the editor's X window id, 0 on failure.
  virtual uintptr_t GuiOpenWindow(uintptr_t parent) = 0;
  virtual void GuiCloseWindow() = 0;
  // False when no editor can be made here at all (no display, no GL).
  virtual bool GuiCanCreate() = 0;
  // 1.0 is 100 %.
  virtual void GuiSetScreenScale(float scale) = 0;
  // The editor's size in physical pixels, open or not.
  virtual void GuiGetSize(uint32_t& width, uint32_t& height) = 0;
  // The host resized its window to this many physical pixels.
  virtual void GuiSetSize(uint32_t width, uint32_t height) = 0;
  virtual bool GuiCanResize() const = 0;
  // Limits in physical pixels at the current scale.
  virtual void GuiSizeLimits(uint32_t& minWidth, uint32_t& minHeight, uint32_t& maxWidth, uint32_t& maxHeight) = 0;

  // The wrapper's own bookkeeping for one instance.
  struct ClapGuiState
  {
    bool created = false;
    bool open = false;    // an editor window is up
    uintptr_t parent = 0; // the host's window, remembered for show after hide
  };
  ClapGuiState& GetClapGuiState() { return mClapGuiState; }

private:
  ClapGuiState mClapGuiState;
};

// The "clap.gui" table for plug-ins with an editor, null for the others.
const void* ClapGuiExtension(IPlugCLAP* plug);

// The host's side of the gui extension: whether it takes resize requests, and one
// request for a window of width x height physical pixels (host's main thread only);
// false when the host refuses or has no such call.
bool ClapHostCanRequestResize(const clap_host* host);
bool ClapHostRequestResize(const clap_host* host, uint32_t width, uint32_t height);
} // namespace iplug
