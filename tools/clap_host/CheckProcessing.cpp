/*
 * Plays a plug-in under varied host conditions: no transport, 64-bit buffers, changing rates and
 * block sizes, repeated activation, unusual note events, and a main thread that is busy while
 * audio runs. Each check makes its own instance, builds an event schedule, plays it and turns the
 * outcome into a CheckResult; an empty string from a play means success. Most checks go through
 * PlayNotes or call ctx.Play with a schedule of their own. The concurrency check instead
 * activates, starts, drives and stops the instance itself, because it needs work on two threads at
 * once.
 */
#include <chrono>
#include <cmath>
#include <thread>

#include "tools/clap_host/Checks.h"

namespace
{

// The concurrency check plays at a block per ~10 ms: about half a second of wall time.
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
// 48 blocks of 512 frames make 24576 frames, or 0.512 s at 48 kHz; one block lasts about 10.7 ms.
constexpr int kBlocks = 48;

// A fresh instance played once with the test notes.
std::string PlayNotes(CheckContext& ctx, PluginInstance& plugin, const PlayPlan& play)
{
  EventSchedule schedule;
  // The length goes over in frames, with any fraction cut off: 0.15 s at 22050 Hz is 3307.5, so
  // 3307 frames.
  ctx.AddTestNotes(plugin, uint64_t(play.seconds * play.sampleRate), schedule);
  return ctx.Play(plugin, play, schedule);
}

} // namespace

CheckResult CheckNullTransport(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  PlayPlan play;
  play.transport = false;
  return CheckResult::FailIf(PlayNotes(ctx, *plugin, play));
}

CheckResult CheckProcess64(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  // Asked before playing, so a plug-in limited to 32-bit output is skipped and counts neither as
  // passed nor as failed.
  if (!plugin->Supports64BitOutput()) return CheckResult::Skip("the output ports take no 64-bit buffers");
  PlayPlan play;
  play.outputs64 = true;
  return CheckResult::FailIf(PlayNotes(ctx, *plugin, play));
}

CheckResult CheckSampleRates(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  // One instance takes all the rates in turn, so whatever it keeps from one rate meets the next.
  // 44100.5 is not a whole number, so a plug-in that stores the rate as an integer would run at a
  // different one.
  for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 44100.5})
  {
    PlayPlan play;
    play.sampleRate = rate;
    if (std::string e = PlayNotes(ctx, *plugin, play); !e.empty()) return CheckResult::Fail(e);
  }
  return CheckResult::Pass();
}

CheckResult CheckBlockSizes(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  // A block of 1 leaves no room for an event in mid-block, and 7 is no multiple of the usual
  // vector widths.
  for (uint32_t block : {1u, 7u, 64u, 512u, 4096u})
  {
    PlayPlan play;
    play.maxBlock = block;
    if (std::string e = PlayNotes(ctx, *plugin, play); !e.empty()) return CheckResult::Fail(e);
  }
  return CheckResult::Pass();
}

CheckResult CheckRandomBlockSizes(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  // Held by reference so that draws advance the context's generator; a copy would leave it where
  // it was, and later draws from it would repeat the same numbers.
  std::mt19937& rng = ctx.Rng();
  for (uint32_t maxBlock : {64u, 1024u})
  {
    // Both bounds are inclusive: a size is never 0 and never above the maximum given in the plan.
    std::uniform_int_distribution<uint32_t> size(1, maxBlock);
    PlayPlan play;
    play.maxBlock = maxBlock;
    play.blockSize = [&] { return size(rng); };
    if (std::string e = PlayNotes(ctx, *plugin, play); !e.empty()) return CheckResult::Fail(e);
  }
  return CheckResult::Pass();
}

CheckResult CheckResetReactivate(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  // An activation that never processes, then cycles at changing rates with a reset mid-play.
  if (!plugin->Activate(48000.0, 1, 256)) return CheckResult::Fail("activate failed");
  // CLAP permits activate only on an inactive plug-in, so this activation is closed before the
  // plays begin.
  plugin->Deactivate();
  for (double rate : {44100.0, 96000.0, 22050.0, 48000.0})
  {
    PlayPlan play;
    play.sampleRate = rate;
    // Short plays keep four cycles quick: 0.15 s is 6615 frames at 44100 Hz and 14400 at 96000 Hz.
    play.seconds = 0.15;
    play.resetHalfway = true;
    if (std::string e = PlayNotes(ctx, *plugin, play); !e.empty()) return CheckResult::Fail(e);
  }
  return CheckResult::Pass();
}

CheckResult CheckNoteWildcards(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  EventSchedule s;
  // The arguments after the type are note id, port, channel, key and velocity. In CLAP, -1 in one
  // of the first four matches anything.
  auto note = [](uint16_t type, int32_t id, int16_t port, int16_t channel, int16_t key, double vel) {
    return MakeNoteEvent(type, id, port, channel, key, vel);
  };
  // Unmatched releases before anything plays, by key, by id and by MIDI.
  s.Add(0, note(CLAP_EVENT_NOTE_OFF, -1, 0, 0, 61, 0.5));
  // No note in this schedule carries id 4242, so the release finds nothing even with the other
  // fields left open.
  s.Add(0, note(CLAP_EVENT_NOTE_OFF, 4242, -1, -1, -1, 0.0));
  s.Add(0, MakeMidiEvent(0, 0x80, 62, 0));
  s.Add(100, note(CLAP_EVENT_NOTE_ON, -1, 0, 0, 60, 0.8));
  // A CLAP note-on with velocity 0 is still a note-on, unlike the MIDI one at frame 8000.
  s.Add(100, note(CLAP_EVENT_NOTE_ON, 7, 0, 1, 64, 0.0));
  s.Add(200, note(CLAP_EVENT_NOTE_ON, 8, 0, 2, 67, 1.0));
  s.Add(300, MakeMidiEvent(0, 0x90, 72, 100));
  // The lambda is called on the spot to build one event. All four address fields are wildcards, so
  // the half-semitone tuning goes to every note sounding at frame 2000.
  s.Add(2000, [] {
    HostEvent e{};
    e.expression.header = {sizeof(clap_event_note_expression_t), 0, CLAP_CORE_EVENT_SPACE_ID,
                           CLAP_EVENT_NOTE_EXPRESSION, 0};
    e.expression.expression_id = CLAP_NOTE_EXPRESSION_TUNING;
    e.expression.note_id = -1;
    e.expression.port_index = -1;
    e.expression.channel = -1;
    e.expression.key = -1;
    e.expression.value = 0.5;
    return e;
  }());
  s.Add(4000, note(CLAP_EVENT_NOTE_OFF, 7, -1, -1, -1, 0.0)); // by note id alone
  s.Add(4000, note(CLAP_EVENT_NOTE_OFF, -1, -1, 2, -1, 0.0)); // every key of channel 2
  s.Add(5000, note(CLAP_EVENT_NOTE_ON, -1, 0, 0, 48, 0.7));
  s.Add(6000, note(CLAP_EVENT_NOTE_OFF, -1, -1, -1, -1, 0.0)); // everything
  s.Add(6000, note(CLAP_EVENT_NOTE_OFF, -1, 0, 0, 60, 0.0));   // already released
  // Keys 127 and 0 are the ends of the key range, and channel 15 is the last one; the choke at
  // 8000 then cuts both notes.
  s.Add(7000, note(CLAP_EVENT_NOTE_ON, -1, 0, 15, 127, 1.0));
  s.Add(7000, note(CLAP_EVENT_NOTE_ON, -1, 0, 0, 0, 0.3));
  s.Add(8000, note(CLAP_EVENT_NOTE_CHOKE, -1, -1, -1, -1, 0.0));
  s.Add(8000, MakeMidiEvent(0, 0x90, 72, 0)); // note-on with velocity 0 releases
  s.Add(8100, MakeMidiEvent(0, 0x80, 72, 0)); // and a second release is unmatched
  s.Sort();
  PlayPlan play;
  return CheckResult::FailIf(ctx.Play(*plugin, play, s));
}

CheckResult CheckIdleTimerConcurrency(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const uint64_t frames = uint64_t(kBlocks) * kBlock;

  EventSchedule schedule;
  ctx.AddTestNotes(*plugin, frames, schedule);
  std::vector<clap_param_info_t> infos = ctx.ParamInfos(*plugin);
  // The upper bound is inclusive, so the last possible time is frame 24575, still inside the final
  // block.
  std::uniform_int_distribution<uint64_t> when(0, frames - 1);
  for (const clap_param_info_t& info : infos)
  {
    if (info.flags & CLAP_PARAM_IS_AUTOMATABLE)
      schedule.Add(when(ctx.Rng()), MakeParamEvent(info.id, ctx.RandomValue(info)));
  }
  // The parameter events were appended at random times after the notes; sorting puts the whole
  // schedule in time order.
  schedule.Sort();

  if (!plugin->Activate(kRate, 1, kBlock)) return CheckResult::Fail("activate failed");
  ProcessDriver driver(*plugin, schedule);
  bool started = false;
  // CLAP requires start_processing on the audio thread. The result comes back through the captured
  // flag, which is read right after the call.
  plugin->OnAudioThread([&] { started = plugin->StartProcessing(); });
  if (!started) return CheckResult::Fail("start_processing failed");
  // The audio thread plays in real time while the main thread reads values and the
  // state, as a host's UI would, and the plug-in's own timers run beside both.
  const clap_plugin_params_t* params = plugin->Params();
  size_t next = 0;
  std::vector<uint8_t> state;
  bool savedWhileProcessing = false;
  ctx.Audio().Run(
    [&] {
      for (int b = 0; b < kBlocks; ++b)
      {
        driver.Run(kBlock, [] { return kBlock; });
        // The pause spreads the 48 blocks over at least 480 ms, which leaves the main thread time
        // to overlap with processing.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    },
    [&] {
      plugin->ServeMainThread();
      if (params && !infos.empty())
      {
        double v;
        // Reads one parameter per pass and wraps at the end of the list: with 3 parameters the
        // indices run 0, 1, 2, 0.
        params->get_value(plugin->Plugin(), infos[next++ % infos.size()].id, &v);
      }
      // Saves on the first pass only; later passes go on reading values.
      if (!savedWhileProcessing)
      {
        plugin->SaveState(state);
        savedWhileProcessing = true;
      }
    });
  // The reverse of the start: stop_processing on the audio thread first, then deactivate on this
  // one.
  plugin->OnAudioThread([&] { plugin->StopProcessing(); });
  plugin->Deactivate();
  const DriveStats& stats = driver.Stats();
  if (stats.nonFinite) return CheckResult::Fail(std::to_string(stats.nonFinite) + " non-finite output samples");
  if (stats.processErrors) return CheckResult::Fail(std::to_string(stats.processErrors) + " process errors");
  return CheckResult::Pass();
}
