// The idle cost of the editor of the .clap file: the host process's CPU time over wall
// time, the editor closed and open, with no audio and with a chord playing (once more with
// the main page's Dyn arcs open, so that the knobs show their levels moving).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "bench/gui/GuiBench.h"
#include "framework/clap/clap_abi.h"
#include "framework/clap/clap_ext_gui.h"
#include "framework/clap/clap_ext_params.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/gui_probe/ProbeWindow.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlock = 256;

double ProcessCpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

class CostRun
{
public:
  CostRun(PluginInstance& instance) : mInstance(instance) {}

  // CPU seconds per wall second while the host only serves its main thread.
  double Idle(double seconds)
  {
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
      mInstance.ServeMainThread();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return (ProcessCpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - start).count();
  }

  // The same while the audio thread plays a chord in real time, retriggered each second
  // so that the meters keep moving. `shown` sets these parameters (id, value) as playing
  // starts and puts them back to 0 with the last block.
  double Playing(double seconds, const std::vector<std::pair<clap_id, double>>& shown = {})
  {
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    mInstance.OnAudioThread([&] {
      InputEventList events(16);
      const auto end = start + std::chrono::duration<double>(seconds);
      auto next = Clock::now();
      const auto period = std::chrono::duration<double>(kBlock / kSampleRate);
      const int16_t chord[] = {48, 55, 60, 64};
      for (uint64_t block = 0; Clock::now() < end; ++block)
      {
        events.Clear();
        if (block == 0)
          for (const auto& [id, value] : shown) events.Push(MakeParamEvent(id, value));
        const uint64_t inSecond = block % static_cast<uint64_t>(kSampleRate / kBlock);
        for (int16_t key : chord)
        {
          const bool on = inSecond == 0;
          if (!on && inSecond != 150) continue;
          if (mInstance.TakesClapNotes())
            events.Push(MakeNoteEvent(on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, -1, 0, 0, key, on ? 0.8 : 0.0));
          else
            events.Push(MakeMidiEvent(0, on ? 0x90 : 0x80, static_cast<uint8_t>(key), on ? 100 : 0));
        }
        mInstance.Process(kBlock, events, nullptr);
        next += std::chrono::duration_cast<Clock::duration>(period);
        std::this_thread::sleep_until(next);
      }
      // Every key up again, so that the idle figures after playing hold no key.
      events.Clear();
      for (const auto& entry : shown) events.Push(MakeParamEvent(entry.first, 0.0));
      for (int16_t key : chord)
      {
        if (mInstance.TakesClapNotes())
          events.Push(MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, 0, 0, key, 0.0));
        else
          events.Push(MakeMidiEvent(0, 0x80, static_cast<uint8_t>(key), 0));
      }
      mInstance.Process(kBlock, events, nullptr);
    });
    return (ProcessCpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - start).count();
  }

private:
  PluginInstance& mInstance;
};

// The Dyn amounts of the main page's knobs at half their range: the default sound leaves
// them at 0, where the knobs draw no level arc at all and a playing editor has nothing to show.
std::vector<std::pair<clap_id, double>> MainPageDynAmounts(const clap_plugin_t* plugin)
{
  std::vector<std::pair<clap_id, double>> amounts;
  const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  if (!params) return amounts;
  for (uint32_t i = 0; i < params->count(plugin); ++i)
  {
    clap_param_info_t info{};
    if (!params->get_info(plugin, i, &info)) continue;
    for (const char* name : {"AM Dyn", "FM Dyn", "Speed Dyn", "Time Dyn"})
      if (std::strcmp(info.name, name) == 0) amounts.emplace_back(info.id, 0.5 * info.max_value);
  }
  return amounts;
}

void PrintRow(const char* what, double closed, double open)
{
  std::printf("%-30s %8.2f %% %8.2f %% %8.2f %%\n", what, 100.0 * closed, 100.0 * open, 100.0 * (open - closed));
}
} // namespace

int RunCostBench(const std::string& pluginPath, double seconds)
{
  HostCallbacks::SetMainThread();
  ClapLoader loader;
  std::string error;
  if (!loader.Load(pluginPath, error))
  {
    std::fprintf(stderr, "cannot load %s: %s\n", pluginPath.c_str(), error.c_str());
    return 1;
  }
  int result = 1;
  {
    AudioThread audio;
    PluginInstance instance(audio);
    const clap_plugin_descriptor_t* descriptor = loader.Descriptor("");
    if (descriptor && instance.Create(loader.Factory(), descriptor->id, error) &&
        instance.Activate(kSampleRate, 1, kBlock))
    {
      const clap_plugin_t* plugin = instance.Plugin();
      const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
      instance.OnAudioThread([&] { instance.StartProcessing(); });
      CostRun run(instance);
      const double closedIdle = run.Idle(seconds);
      const double closedPlaying = run.Playing(seconds);
      const auto dynAmounts = MainPageDynAmounts(plugin);
      const double closedPlayingShown = run.Playing(seconds, dynAmounts);

      uint32_t width = 800, height = 600;
      bool opened = false;
      if (gui && gui->create(plugin, CLAP_WINDOW_API_X11, false))
      {
        gui->set_scale(plugin, 1.0);
        gui->get_size(plugin, &width, &height);
        ProbeWindow parent(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.Window();
        opened = parent.IsOpen() && gui->set_parent(plugin, &window) && gui->show(plugin);
        if (opened)
        {
          run.Idle(1.0); // the first frames and the fonts are not what this measures
          const double openIdle = run.Idle(seconds);
          const double openPlaying = run.Playing(seconds);
          const double openPlayingShown = run.Playing(seconds, dynAmounts);
          const double openIdleAfter = run.Idle(seconds);
          std::printf("\nhost process CPU per wall second, %.0f s each (%s)\n", seconds, pluginPath.c_str());
          std::printf("%-30s %10s %10s %10s\n", "", "closed", "open", "editor");
          PrintRow("idle, nothing changing", closedIdle, openIdle);
          PrintRow("playing, meters moving", closedPlaying, openPlaying);
          if (!dynAmounts.empty()) PrintRow("playing, Dyn arcs at half", closedPlayingShown, openPlayingShown);
          PrintRow("idle again after playing", closedIdle, openIdleAfter);
          result = 0;
        }
        gui->destroy(plugin);
      }
      if (!opened) std::fprintf(stderr, "the editor did not open\n");
      instance.OnAudioThread([&] { instance.StopProcessing(); });
    }
    else
    {
      std::fprintf(stderr, "cannot create or activate the plug-in: %s\n", error.c_str());
    }
    instance.Destroy();
  }
  loader.Unload();
  return result;
}
