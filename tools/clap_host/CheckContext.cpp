/*
 * Gives the conformance checks their plug-in instances, test events, random parameter values and a
 * short playback run. A check typically creates an instance, fills an EventSchedule and passes
 * both to Play, which takes the plug-in from activation to deactivation and returns the first
 * problem as text. Instances report into one shared problem list, and random draws share one
 * generator, so a check's values depend on the draws made before it.
 */
#include "tools/clap_host/CheckContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Fixed, so the same sequence of draws repeats from run to run.
constexpr uint32_t kSeed = 20261214;
}

std::string ParamLabel(const clap_param_info_t& info)
{
  char name[CLAP_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", info.name);
  return "id " + std::to_string(info.id) + " \"" + name + "\"";
}

CheckContext::CheckContext(ClapLoader& loader, AudioThread& audio, const clap_plugin_descriptor_t* desc)
  : mLoader(loader), mAudio(audio), mDesc(desc), mRng(kSeed)
{
}

std::unique_ptr<PluginInstance> CheckContext::NewInstance(std::string& error)
{
  auto plugin = std::make_unique<PluginInstance>(mAudio);
  // Set before Create so that the sink is already in place while the plug-in is being created.
  plugin->SetProblemSink(&mHostProblems);
  if (!plugin->Create(mLoader.Factory(), mDesc->id, error)) return nullptr;
  return plugin;
}

std::vector<std::string> CheckContext::HostProblems() const
{
  // Keeps the order of first appearance, which a sorted set would lose.
  std::vector<std::string> unique;
  for (const std::string& p : mHostProblems)
  {
    if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
  }
  return unique;
}

std::string CheckContext::Play(PluginInstance& plugin, const PlayPlan& play, EventSchedule& schedule)
{
  char where[96];
  std::snprintf(where, sizeof where, " (rate %g, block %u)", play.sampleRate, play.maxBlock);
  if (!plugin.Activate(play.sampleRate, 1, play.maxBlock, play.outputs64))
    return std::string("activate failed") + where;
  // At least one frame, even for a tiny duration; 0.25 s at 48000 gives 12000.
  const uint64_t frames = std::max<uint64_t>(1, uint64_t(std::llround(play.seconds * play.sampleRate)));
  ProcessDriver driver(plugin, schedule);
  driver.SetTransport(play.transport);
  const uint32_t maxBlock = play.maxBlock;
  // A named function object, because blocks is a reference and needs something that lives until
  // the run ends.
  const std::function<uint32_t()> fixed = [maxBlock] { return maxBlock; };
  const std::function<uint32_t()>& blocks = play.blockSize ? play.blockSize : fixed;
  bool started = false;
  plugin.OnAudioThread([&] {
    started = plugin.StartProcessing();
    // Leaves only the lambda; Deactivate below still runs, and the failure is reported after it.
    if (!started) return;
    if (play.resetHalfway)
    {
      driver.Run(frames / 2, blocks);
      plugin.Reset();
      // The second half takes the odd frame: 11 frames split into 5 and 6.
      driver.Run(frames - frames / 2, blocks);
    }
    else
    {
      driver.Run(frames, blocks);
    }
    plugin.StopProcessing();
  });
  plugin.Deactivate();
  if (!started) return std::string("start_processing failed") + where;
  const DriveStats& stats = driver.Stats();
  if (stats.nonFinite) return std::to_string(stats.nonFinite) + " non-finite output samples" + where;
  if (stats.processErrors) return std::to_string(stats.processErrors) + " process calls returned an error" + where;
  return {};
}

void CheckContext::AddTestNotes(const PluginInstance& plugin, uint64_t frames, EventSchedule& schedule)
{
  const bool clap = plugin.TakesClapNotes();
  auto note = [&](uint64_t at, bool on, int16_t key, int32_t id) {
    if (clap)
      schedule.Add(at, MakeNoteEvent(on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, id, 0, 0, key, on ? 0.8 : 0.0));
    else
      schedule.Add(at, MakeMidiEvent(0, on ? 0x90 : 0x80, uint8_t(key), on ? 100 : 0));
  };
  // For 12000 frames q is 1500: the chord ends at 7500, leaving 4500 frames for release tails. The
  // floor of 1 keeps the steps apart in very short runs.
  const uint64_t q = std::max<uint64_t>(1, frames / 8);
  for (int16_t key : {48, 60, 64, 67}) note(0, true, key, key);
  note(q, true, 72, 100);
  // Controllers go out as MIDI even when the notes are CLAP events.
  schedule.Add(2 * q, MakeMidiEvent(0, 0xB0, 1, 90)); // mod wheel
  // The second data byte is the high seven bits: 96 * 128 = 12288, against a centre of 64 * 128 =
  // 8192.
  schedule.Add(3 * q, MakeMidiEvent(0, 0xE0, 0, 96)); // pitch bend up
  schedule.Add(3 * q, MakeMidiEvent(0, 0xD0, 70, 0)); // channel pressure
  note(4 * q, false, 72, 100);
  for (int16_t key : {48, 60, 64, 67}) note(5 * q, false, key, key);
  schedule.Add(5 * q, MakeMidiEvent(0, 0xE0, 0, 64)); // pitch bend back to centre
  schedule.Sort();
}

std::vector<clap_param_info_t> CheckContext::ParamInfos(const PluginInstance& plugin)
{
  std::vector<clap_param_info_t> infos;
  const clap_plugin_params_t* params = plugin.Params();
  if (!params) return infos;
  const uint32_t count = params->count(plugin.Plugin());
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_param_info_t info{};
    // Entries the plug-in fails to describe are skipped, so a position in the result need not
    // equal the plug-in's parameter index.
    if (params->get_info(plugin.Plugin(), i, &info)) infos.push_back(info);
  }
  return infos;
}

double CheckContext::RandomValue(const clap_param_info_t& info)
{
  std::uniform_real_distribution<double> dist(info.min_value, info.max_value);
  // Equal bounds return the minimum without using up a random number.
  double v = info.max_value > info.min_value ? dist(mRng) : info.min_value;
  if (info.flags & CLAP_PARAM_IS_STEPPED) v = std::clamp(std::round(v), info.min_value, info.max_value);
  return v;
}
