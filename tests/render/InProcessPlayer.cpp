/*
 * Hosts the plug-in inside the test process and returns what it plays as separate left and right
 * channels. Notes and parameter changes are first turned into one list of timed events, and a
 * single function then takes an instance through its whole life: load, create, flush settings,
 * activate, wait, process, destroy. The calling thread acts as the host's main thread, while
 * starting, running and stopping the processing go through the AudioThread object. A failure at
 * any stage fills the error text and returns a result without samples.
 */
#include "tests/render/InProcessPlayer.h"

#include "presets/ZentarilParamIds.h"

#include <chrono>
#include <thread>

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/clap_host/ProcessDriver.h"

void PushSetting(InputEventList& settings, int id, double value)
{
  // A value the instance already holds is not published to the others: step away first.
  if (id == kRootNote || id == kTuning) settings.Push(MakeParamEvent(clap_id(id), value == 0.0 ? 1.0 : 0.0));
  // With the step above, a tuning of 0 is sent as 1 then 0, and a tuning of 3 as 0 then 3. The
  // wanted value must come last, since it is the one that has to remain.
  settings.Push(MakeParamEvent(clap_id(id), value));
}

bool ShareOwnRootAndTuning(PluginInstance& plugin)
{
  // The list is indexed by parameter id; at() throws if an id lies beyond it.
  const std::vector<double> values = plugin.PluginParamValues();
  InputEventList settings(4);
  for (int id : {kRootNote, kTuning}) PushSetting(settings, id, values.at(size_t(id)));
  return plugin.FlushOnMainThread(settings);
}

// A velocity of 0 selects a note-off, which is sent with release velocity 0.5 rather than 0. Notes
// carry id -1, so they are addressed by key on port 0, channel 0.
Rendered PlayInProcess(const ParamList& initial, const std::vector<TimedNote>& notes,
                       const std::vector<TimedParam>& changes, uint64_t frames, uint32_t block, std::string& error,
                       double settleSeconds)
{
  std::vector<TimedEvent> events;
  for (const TimedNote& n : notes)
    events.push_back({n.sample, MakeNoteEvent(n.velocity > 0.0 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, -1, 0, 0,
                                              int16_t(n.key), n.velocity > 0.0 ? n.velocity : 0.5)});
  for (const TimedParam& p : changes) events.push_back({p.sample, MakeParamEvent(clap_id(p.id), p.value)});
  return PlayEventsInProcess(initial, events, frames, block, error, settleSeconds);
}

Rendered PlayEventsInProcess(const ParamList& initial, const std::vector<TimedEvent>& events, uint64_t frames,
                             uint32_t block, std::string& error, double settleSeconds, const PlayOptions& options)
{
  constexpr double kRate = 48000.0;
  // Must precede the load, so that the plug-in finds the test folder when it looks up HOME.
  RenderDir(); // HOME for the plug-in
  HostCallbacks::SetMainThread();
  AudioThread audio;
  ClapLoader loader;
  Rendered out;
  if (!loader.Load(ZEN_PLUGIN_PATH, error)) return out;
  const clap_plugin_descriptor_t* desc = loader.Descriptor("");
  PluginInstance plugin(audio);
  if (!desc || !plugin.Create(loader.Factory(), desc->id, error))
  {
    error = "create failed: " + error;
    return out;
  }
  // PushSetting can push two events for one setting, hence twice the count.
  InputEventList settings(2 * initial.size());
  for (const auto& [id, value] : initial) PushSetting(settings, id, value);
  if (!plugin.FlushOnMainThread(settings) || !plugin.Activate(kRate, 1, block))
  {
    error = "flush or activate failed";
    plugin.Destroy();
    return out;
  }
  // Serves the plug-in's main-thread requests about every 5 ms while waiting. With settleSeconds
  // at 0 the deadline has already been reached and the body does not run.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(settleSeconds);
       std::chrono::steady_clock::now() < until;)
  {
    plugin.ServeMainThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EventSchedule schedule;
  for (const TimedEvent& e : events) schedule.Add(e.sample, e.event);
  schedule.Sort();
  ProcessDriver driver(plugin, schedule);
  driver.SetTransport(options.transport, 120.0, options.playing);
  driver.SetHonourSleep(options.honourSleep);
  // Interleaved stereo: frame i sits at 2i (left) and 2i + 1 (right).
  std::vector<float> buffer(2 * frames);
  bool started = false;
  plugin.OnAudioThread([&] { started = plugin.StartProcessing(); });
  if (started)
  {
    plugin.OnAudioThread([&] {
      driver.Run(
        frames, [block] { return block; }, buffer.data());
    });
    plugin.OnAudioThread([&] { plugin.StopProcessing(); });
  }
  plugin.Destroy();
  if (!started || driver.Stats().processErrors)
  {
    error = "processing failed";
    return out;
  }
  out.rate = kRate;
  out.sleepingBlocks = driver.Stats().sleepingBlocks;
  out.skippedBlocks = driver.Stats().skippedBlocks;
  for (uint64_t i = 0; i < frames; ++i)
  {
    out.left.push_back(buffer[2 * i]);
    out.right.push_back(buffer[2 * i + 1]);
  }
  return out;
}
