/*
 * Hosts one plug-in instance for a bench, from loading the file to running audio. The constructor
 * creates the instance, applies the parameters, optionally sends the state through an edit, then
 * activates and starts processing; the destructor undoes this. A failing step leaves ok false, so
 * callers check it before playing.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"

namespace benchsession
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 128;

// Edits a saved state before it is loaded back, as a host restores a project.
using StateEdit = std::function<bool(std::vector<uint8_t>& chunk)>;

// One loaded, created and activated instance with these parameters.
struct Session
{
  // Members are destroyed in reverse order: the instance goes before the library it came from and
  // the thread it was built on.
  AudioThread audio;
  ClapLoader loader;
  PluginInstance plugin{audio};
  bool ok = false;

  Session(const std::string& path, const std::vector<std::pair<int, double>>& params, const StateEdit& edit = nullptr)
  {
    HostCallbacks::SetMainThread();
    std::string error;
    if (!loader.Load(path, error) || !plugin.Create(loader.Factory(), loader.Descriptor("")->id, error))
    {
      std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
      return;
    }
    InputEventList settings(params.size());
    for (const auto& [id, value] : params) settings.Push(MakeParamEvent(clap_id(id), value));
    // Parameters go in before the state is saved, so the edited chunk already holds them and
    // loading it back keeps them.
    ok = plugin.FlushOnMainThread(settings);
    if (ok && edit)
    {
      std::vector<uint8_t> state;
      ok = plugin.SaveState(state) && edit(state) && plugin.LoadState(state);
      if (!ok) std::fprintf(stderr, "cannot restore the edited state\n");
    }
    ok = ok && plugin.Activate(kRate, 1, kBlock);
    // CLAP wants processing started and stopped on the audio thread.
    if (ok) plugin.OnAudioThread([this] { ok = plugin.StartProcessing(); });
  }
  ~Session()
  {
    // After a failed constructor there may be nothing to stop.
    if (plugin.IsProcessing()) plugin.OnAudioThread([this] { plugin.StopProcessing(); });
    plugin.Destroy();
  }
  // Lets the plug-in's timers run (frame-set bakes) for a while.
  void Wait(double seconds)
  {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < until;)
    {
      plugin.ServeMainThread();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};
} // namespace benchsession
