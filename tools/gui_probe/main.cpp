// zen-gui-probe: opens a CLAP plug-in's editor the way a host does, inside a window of
// its own on the X display in DISPLAY, and saves a screenshot of it; then hides, shows,
// destroys and reopens it and checks that one editor window at the remembered size
// comes back each time.
//
//   zen-gui-probe <plugin.clap> <screenshot.png> [--cycles N] [--parent-first] [--hold FILE]
//                 [--clicks "x,y;x,y"] [--settle MS] [--ignore-callbacks]
//
// --hold FILE keeps the editor open after the first screenshot, for clicks from outside:
// the probe writes the parent window's X id to FILE.ready, then waits until FILE exists
// (at most two minutes) before it goes on. Meanwhile it serves the plug-in's main-thread
// requests and keeps FILE.calls at "mark_dirty N timers M": how often the plug-in marked
// the host's project modified, and how many timers it holds registered.
// --ignore-callbacks plays a host that drops request_callback; its timers still run.
// --clicks clicks each point with real X events (xdotool) after the first screenshot and
// checks that each click shows a screen of its own (the last may return to the first).
// --settle waits MS milliseconds after the editor opened before the screenshot, for
// what the plug-in shows on its first idle ticks.
// --parent-first destroys the parent window while the editor is open before the editor,
// as a careless host does. Exit codes: 0 passed, 1 a check failed, 2 usage or loading,
// 3 the plug-in has no X11 editor.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "framework/clap/clap_abi.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/gui_probe/PageClicks.h"
#include "tools/gui_probe/ProbeWindow.h"

namespace
{
struct Options
{
  std::string plugin;
  std::string screenshot;
  int cycles = 3;
  bool parentFirst = false;
  std::string hold;
  std::vector<ProbeClick> clicks;
  int settleMs = 0;
  bool ignoreCallbacks = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
  int positional = 0;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--cycles" && i + 1 < argc)
      options.cycles = std::atoi(argv[++i]);
    else if (arg == "--parent-first")
      options.parentFirst = true;
    else if (arg == "--hold" && i + 1 < argc)
      options.hold = argv[++i];
    else if (arg == "--clicks" && i + 1 < argc)
    {
      if (!ParseProbeClicks(argv[++i], options.clicks)) return false;
    }
    else if (arg == "--ignore-callbacks")
      options.ignoreCallbacks = true;
    else if (arg == "--settle" && i + 1 < argc)
      options.settleMs = std::atoi(argv[++i]);
    else if (positional == 0)
    {
      options.plugin = arg;
      ++positional;
    }
    else if (positional == 1)
    {
      options.screenshot = arg;
      ++positional;
    }
    else
      return false;
  }
  return positional == 2 && options.cycles >= 0;
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool FileExists(const std::string& path)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

// Replaces path's content whole, so that a reader never sees half of it.
bool WriteWhole(const std::string& path, const std::string& text)
{
  const std::string partial = path + ".part";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (!file) return false;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

// Tells the one clicking where the editor is, and waits for it to finish, serving the
// plug-in's main-thread requests as a host's event loop does.
bool HoldOpen(const std::string& hold, uint32_t window, PluginInstance& instance)
{
  const auto calls = [&instance] {
    return "mark_dirty " + std::to_string(instance.Callbacks().MarkDirtyCount()) + " timers " +
           std::to_string(instance.Callbacks().TimerCount()) + "\n";
  };
  std::string written = calls();
  if (!WriteWhole(hold + ".calls", written)) return false;
  if (!WriteWhole(hold + ".ready", std::to_string(window) + "\n")) return false;
  for (int i = 0; i < 12000 && !FileExists(hold); ++i)
  {
    Wait(10);
    instance.ServeMainThread();
    const std::string now = calls();
    if (now != written && WriteWhole(hold + ".calls", now)) written = now;
  }
  return FileExists(hold);
}

// The editor talks to the X server over its own connection: what it asked for shows up
// on ours a little later. Polls `done` for up to three seconds.
template <typename F>
bool Eventually(F&& done)
{
  for (int i = 0; i < 300; ++i)
  {
    if (done()) return true;
    Wait(10);
  }
  return done();
}

class Probe
{
public:
  Probe(const clap_plugin_t* plugin, const clap_plugin_gui_t* gui) : mPlugin(plugin), mGui(gui) {}

  int Failures() const { return mFailures; }

  void Check(bool ok, const char* what)
  {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++mFailures;
  }

  bool Open(const ProbeWindow& parent)
  {
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.Window();
    return mGui->set_parent(mPlugin, &window) && mGui->show(mPlugin);
  }

  bool Size(uint32_t& width, uint32_t& height) { return mGui->get_size(mPlugin, &width, &height); }

  const clap_plugin_t* mPlugin;
  const clap_plugin_gui_t* mGui;

private:
  int mFailures = 0;
};

// Pixels inside the editor's area that differ from the parent's background.
size_t DrawnPixels(const std::vector<uint32_t>& pixels, int width, int editorWidth, int editorHeight)
{
  size_t drawn = 0;
  for (int y = 0; y < editorHeight; ++y)
    for (int x = 0; x < editorWidth && x < width; ++x)
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] !=
          ProbeWindow::kBackground)
        ++drawn;
  return drawn;
}

int RunProbe(const Options& options, PluginInstance& instance)
{
  const clap_plugin_t* plugin = instance.Plugin();
  const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
  if (!gui)
  {
    std::printf("no gui extension\n");
    return 3;
  }
  if (!gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false))
  {
    std::printf("x11 embedded not supported\n");
    return 3;
  }
  Probe probe(plugin, gui);
  probe.Check(!gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true), "floating windows are refused");
  probe.Check(!gui->create(plugin, CLAP_WINDOW_API_WAYLAND, false), "other window systems are refused");
  if (!gui->create(plugin, CLAP_WINDOW_API_X11, false))
  {
    probe.Check(false, "create");
    return 1;
  }
  gui->set_scale(plugin, 1.0);
  uint32_t width = 0, height = 0;
  probe.Check(probe.Size(width, height) && width > 0 && height > 0, "get_size before the window exists");
  std::printf("editor size: %u x %u\n", width, height);

  ProbeWindow parent(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  if (!parent.IsOpen())
  {
    probe.Check(false, "parent window");
    gui->destroy(plugin);
    return 1;
  }
  probe.Check(probe.Open(parent), "set_parent and show");
  probe.Check(Eventually([&] { return parent.ChildCount() == 1; }), "one editor window inside the parent");

  // The plug-in's idle ticks run on its own task thread.
  Wait(options.settleMs);
  int shotWidth = 0, shotHeight = 0;
  std::vector<uint32_t> pixels;
  size_t drawn = 0;
  const bool drew = Eventually([&] {
    pixels = parent.Capture(shotWidth, shotHeight);
    drawn = pixels.empty() ? 0 : DrawnPixels(pixels, shotWidth, static_cast<int>(width), static_cast<int>(height));
    return drawn > static_cast<size_t>(width) * height / 10;
  });
  probe.Check(!pixels.empty(), "screenshot taken");
  std::printf("drawn pixels: %zu of %u\n", drawn, width * height);
  probe.Check(drew, "the editor drew into its window");
  probe.Check(ProbeWindow::WritePNG(pixels, shotWidth, shotHeight, options.screenshot), "screenshot saved");
  if (!options.hold.empty())
    probe.Check(HoldOpen(options.hold, parent.Window(), instance), "held open until told to go on");
  if (!options.clicks.empty())
  {
    std::string stem = options.screenshot;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
    probe.Check(RunProbeClicks(parent, options.clicks, stem) == 0, "every click shows a screen of its own");
  }

  // The host's scale doubles the physical size; back to 100 % restores it.
  uint32_t scaledW = 0, scaledH = 0;
  gui->set_scale(plugin, 2.0);
  probe.Check(probe.Size(scaledW, scaledH) && scaledW == 2 * width && scaledH == 2 * height,
              "set_scale 2.0 doubles get_size");
  gui->set_scale(plugin, 1.0);
  uint32_t w = 0, h = 0;
  probe.Check(probe.Size(w, h) && w == width && h == height, "set_scale 1.0 restores get_size");

  if (options.parentFirst)
  {
    parent.Destroy();
    Wait(100);
    gui->hide(plugin);
    gui->destroy(plugin);
    probe.Check(instance.Callbacks().TimerCount() == 0, "parent destroyed before the editor, no timer left");
    return probe.Failures() == 0 ? 0 : 1;
  }

  for (int cycle = 0; cycle < options.cycles; ++cycle)
  {
    probe.Check(gui->hide(plugin), "hide");
    probe.Check(Eventually([&] { return parent.ChildCount() == 0; }), "hide removes the editor window");
    probe.Check(gui->show(plugin), "show after hide");
    probe.Check(Eventually([&] { return parent.ChildCount() == 1; }), "show brings back one editor window");
    // A second set_parent while open answers with the same window.
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.Window();
    probe.Check(gui->set_parent(plugin, &window), "set_parent while open");
    Wait(30);
    probe.Check(parent.ChildCount() == 1, "set_parent while open keeps one window");
  }

  gui->destroy(plugin);
  probe.Check(Eventually([&] { return parent.ChildCount() == 0; }), "destroy removes the editor window");
  probe.Check(gui->create(plugin, CLAP_WINDOW_API_X11, false) && probe.Open(parent), "reopen after destroy");
  int childW = 0, childH = 0;
  probe.Check(probe.Size(w, h) && w == width && h == height, "reopened get_size is the remembered size");
  probe.Check(Eventually([&] {
                return parent.ChildSize(childW, childH) && childW == static_cast<int>(width) &&
                       childH == static_cast<int>(height);
              }),
              "reopened window has the remembered size");
  Wait(100);
  gui->destroy(plugin);
  probe.Check(instance.Callbacks().TimerCount() == 0, "no timer left registered without an editor");
  return probe.Failures() == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!ParseOptions(argc, argv, options))
  {
    std::fprintf(stderr, "usage: zen-gui-probe <plugin.clap> <screenshot.png> [--cycles N] [--parent-first] "
                         "[--hold FILE] [--clicks x,y;...] [--ignore-callbacks]\n");
    std::fprintf(stderr,
                 "usage: zen-gui-probe <plugin.clap> <screenshot.png> [--cycles N] [--parent-first] [--settle MS]\n");
    return 2;
  }
  HostCallbacks::SetMainThread();
  ClapLoader loader;
  std::string error;
  if (!loader.Load(options.plugin, error))
  {
    std::fprintf(stderr, "cannot load %s: %s\n", options.plugin.c_str(), error.c_str());
    return 2;
  }
  const clap_plugin_descriptor_t* descriptor = loader.Descriptor("");
  int result = 2;
  {
    AudioThread audio;
    PluginInstance instance(audio, !options.ignoreCallbacks);
    if (descriptor && instance.Create(loader.Factory(), descriptor->id, error))
    {
      result = RunProbe(options, instance);
      instance.Destroy();
    }
    else
    {
      std::fprintf(stderr, "cannot create the plug-in: %s\n", error.c_str());
    }
  }
  loader.Unload();
  std::printf("%s\n", result == 0 ? "GUI probe passed" : "GUI probe failed");
  return result;
}
