/*
 * Renders a whole file in one pass: it reads the notes, creates and configures the plug-in, then
 * alternates between processing a chunk on the audio thread and writing it out on the main thread.
 * Setup follows the plug-in's life cycle: parameters while inactive, then activation, then start
 * of processing, with teardown in reverse. Every failure prints to stderr and returns 1.
 */
#include "tools/clap_host/Renderer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/clap_host/DemoPhrase.h"
#include "tools/clap_host/MidiFileReader.h"
#include "tools/clap_host/MidiToClap.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/clap_host/ProcessDriver.h"
#include "tools/clap_host/WavWriter.h"

namespace
{

constexpr double kTailSeconds = 1.0;

// No settings count as success, so a plug-in without parameters still renders when none are asked
// for. Must run before Activate, because FlushOnMainThread is for an inactive plug-in.
bool ApplyParams(PluginInstance& plugin, const std::vector<ParamSetting>& settings)
{
  if (settings.empty()) return true;
  if (!plugin.Params())
  {
    std::fprintf(stderr, "the plug-in has no parameters to set\n");
    return false;
  }
  InputEventList events(settings.size());
  for (const ParamSetting& p : settings) events.Push(MakeParamEvent(p.id, p.value));
  return plugin.FlushOnMainThread(events);
}

} // namespace

int RunRender(const HostOptions& options, ClapLoader& loader, AudioThread& audio)
{
  MidiSequence seq;
  if (options.midiPath.empty())
  {
    seq = DemoPhrase();
  }
  else if (!MidiFileReader::Load(options.midiPath, seq))
  {
    std::fprintf(stderr, "cannot read MIDI file %s\n", options.midiPath.c_str());
    return 1;
  }

  const clap_plugin_descriptor_t* desc = loader.Descriptor(options.pluginId);
  if (!desc)
  {
    std::fprintf(stderr, "no such plug-in in %s\n", options.pluginPath.c_str());
    return 1;
  }
  PluginInstance plugin(audio);
  std::string error;
  if (!plugin.Create(loader.Factory(), desc->id, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!ApplyParams(plugin, options.params)) return 1;
  plugin.SetRenderOffline(true); // a file render runs as fast as it can

  const double rate = options.sampleRate;
  const uint32_t block = options.blockSize;
  if (!plugin.Activate(rate, 1, block))
  {
    std::fprintf(stderr, "activate failed at %g Hz, block %u\n", rate, block);
    return 1;
  }
  // A length given in the options wins and may cut the notes short. Otherwise the tail leaves time
  // for the last notes to fade: a sequence ending at 3.5 s renders 4.5 s.
  const double seconds = options.seconds > 0.0 ? options.seconds : MidiSequenceEnd(seq) + kTailSeconds;
  const uint64_t totalFrames = uint64_t(std::llround(seconds * rate));

  EventSchedule schedule;
  ScheduleMidi(seq, rate, plugin.TakesClapNotes(), schedule);
  ProcessDriver driver(plugin, schedule);

  WavWriter wav;
  if (!wav.Open(options.outPath, uint32_t(std::lround(rate)), 2))
  {
    std::fprintf(stderr, "cannot write %s\n", options.outPath.c_str());
    return 1;
  }
  bool started = false;
  // The result is read right after the call, which relies on OnAudioThread returning only once the
  // job is done.
  plugin.OnAudioThread([&] { started = plugin.StartProcessing(); });
  if (!started)
  {
    std::fprintf(stderr, "start_processing failed\n");
    return 1;
  }
  // About a second per hand-over keeps the buffer small and the main thread responsive.
  const uint64_t chunk = std::max<uint64_t>(block, uint64_t(rate) / block * block);
  std::vector<float> buffer(2 * chunk);
  bool written = true;
  for (uint64_t done = 0; done < totalFrames && written;)
  {
    const uint64_t n = std::min(chunk, totalFrames - done);
    plugin.OnAudioThread([&] {
      driver.Run(
        n, [block] { return block; }, buffer.data());
    });
    // File writing stays off the audio thread, and a failed write ends the loop early.
    written = wav.Append(buffer.data(), n);
    done += n;
  }
  // Processing stops on the audio thread before Destroy runs on the main one.
  plugin.OnAudioThread([&] { plugin.StopProcessing(); });
  plugin.Destroy();
  // Close comes first in the condition so that the file is closed even after a failed write.
  if (!wav.Close() || !written)
  {
    std::fprintf(stderr, "writing %s failed\n", options.outPath.c_str());
    return 1;
  }

  // The statistics belong to the driver, so they can still be read after Destroy.
  const DriveStats& stats = driver.Stats();
  std::printf("path: %s\n", options.outPath.c_str());
  std::printf("duration: %.3f s\n", double(totalFrames) / rate);
  // The logarithm of 0 has no finite value, so silence gets its own line. A peak of 0.5 prints as
  // -6.02 dBFS.
  if (stats.peak > 0.0)
    std::printf("peak: %.2f dBFS\n", 20.0 * std::log10(stats.peak));
  else
    std::printf("peak: -inf dBFS (silent)\n");
  // The finished WAV stays on disk; only the exit code reports the trouble.
  if (stats.nonFinite || stats.processErrors)
  {
    std::fprintf(stderr, "%llu non-finite samples, %u process errors\n", (unsigned long long)stats.nonFinite,
                 stats.processErrors);
    return 1;
  }
  return 0;
}
