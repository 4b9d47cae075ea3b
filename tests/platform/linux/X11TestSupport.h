#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>
#include <xcb/xcb.h>

#include "platform/linux/PlatformX11.h"
#include "platform/linux/SDLEvent.h"

// The host's side in the tests: its own connection and a top-level window to embed into.
class TestHost
{
public:
  TestHost(uint16_t width = 1000, uint16_t height = 700);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  bool IsOpen() const { return mConnection != nullptr && mWindow != 0; }
  xcb_connection_t* Connection() const { return mConnection; }
  uint32_t Window() const { return mWindow; }
  void DestroyWindow();

  uint32_t InternAtom(const char* name) const;
  // Values of a 32-bit property and its type; empty when absent.
  std::vector<uint32_t> Property32(uint32_t window, uint32_t atom, uint32_t* type = nullptr) const;
  bool Geometry(uint32_t window, int* x, int* y, int* width, int* height) const;
  uint32_t ParentOf(uint32_t window) const;

private:
  xcb_connection_t* mConnection = nullptr;
  uint32_t mWindow = 0;
};

// Drains the platform until `done` holds or about two seconds passed.
bool PumpUntil(PlatformX11& platform, const std::function<bool()>& done);

// Takes every queued record of the window.
std::vector<SDL_Event> TakeEvents(X11Window& window);
std::vector<uint32_t> Kinds(const std::vector<SDL_Event>& events);

// Options of an editor window of that size inside `parent`.
WindowOptions EditorWindowOptions(uint32_t parent, int width = 800, int height = 600);

// This process's environment for a child probe, with the leak checker off: the plug-in
// keeps its display connection for the life of the process, as it should, and once the
// probe unloads the module the leak checker can no longer see that pointer.
std::vector<std::string> ProbeEnvironment();

// A left click at (x, y) of `window` through xdotool: press and release `gapMs` apart, as a
// hand makes them (the editor reads its events in passes). False when xdotool failed.
bool XdotoolClick(const std::string& window, int x, int y, int gapMs);

// xdotool with these arguments; false when it failed.
bool Xdotool(std::vector<std::string> args);
// A left-button drag through xdotool from (x0, y0) to (x1, y1) of `window`, in `steps`
// moves about 30 ms apart. False when xdotool failed.
bool XdotoolDrag(const std::string& window, int x0, int y0, int x1, int y1, int steps);

// zen-gui-probe holding the built plug-in's editor open (--hold) until Release. Its files
// sit beside `hold`: `hold`.ready names the window, `hold`.calls counts the host's calls.
struct HeldEditorProbe
{
  pid_t pid = -1;
  std::string hold;
  std::string window;
  // Starts `probePath` on `pluginPath` with its files in `dir` and the probe's `options`;
  // false when no editor came up.
  bool Open(const std::string& probePath, const std::string& pluginPath, const std::string& dir,
            const std::vector<std::string>& options = {});
  // Lets the probe close the editor and waits for it: true when it ended well or never ran.
  bool Release();
};
