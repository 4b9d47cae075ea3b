/*
 * Exercises a plug-in's parameters through events, flushes and text conversion. Each check makes
 * its own instance, reads the parameter list once and returns at the first failure; a plug-in
 * without parameters passes. The fuzz and bounds checks split the list: automatable parameters
 * change through scheduled events during playback, the others through a flush beforehand. The
 * remaining checks query or flush the plug-in directly, without playing audio.
 */
#include <cmath>
#include <cstring>

#include "tools/clap_host/Checks.h"

namespace
{

// The tolerance is relative to b but never below 1e-9: for b = 20000 it is 0.00002, for b = 0.5 it
// is 1e-9. A NaN on either side compares as different.
bool Same(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

bool IsAutomatable(const clap_param_info_t& info) { return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }

// Parameters the host may not automate get their random values the way a host's
// editor would set them: a flush on the main thread while inactive.
bool FlushRandomNonAutomatable(CheckContext& ctx, PluginInstance& plugin, const std::vector<clap_param_info_t>& infos)
{
  InputEventList events(infos.size());
  for (const clap_param_info_t& info : infos)
  {
    if (!IsAutomatable(info)) events.Push(MakeParamEvent(info.id, ctx.RandomValue(info)));
  }
  // The flush is made even when the list is empty, so a plug-in with only automatable parameters
  // still has to accept it.
  return plugin.FlushOnMainThread(events);
}

std::string Text(const clap_plugin_params_t* params, const clap_plugin_t* plugin, clap_id id, double value, bool& ok)
{
  char buf[256];
  // Zeroing first and terminating the last byte keep buf a valid string even if the plug-in writes
  // nothing or leaves out the terminator. The text means something only when ok is true.
  std::memset(buf, 0, sizeof buf);
  ok = params->value_to_text(plugin, id, value, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return buf;
}

// A plug-in may snap a value to its step; what it shows must then be the same.
bool SameOrShownSame(const clap_plugin_params_t* params, const clap_plugin_t* plugin, clap_id id, double a, double b)
{
  // Text is compared only when the numbers differ. If 0.503 was sent and 0.5 is stored, the two
  // still match when both are shown as "0.50".
  if (Same(a, b)) return true;
  bool okA = false, okB = false;
  const std::string ta = Text(params, plugin, id, a, okA);
  const std::string tb = Text(params, plugin, id, b, okB);
  return okA && okB && ta == tb;
}

} // namespace

CheckResult CheckParamFuzz(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const std::vector<clap_param_info_t> infos = ctx.ParamInfos(*plugin);
  if (infos.empty()) return CheckResult::Pass();
  std::mt19937& rng = ctx.Rng();
  // One instance serves all three rounds, so each round starts from the parameter values and state
  // the last one left behind.
  for (int round = 0; round < 3; ++round)
  {
    if (!FlushRandomNonAutomatable(ctx, *plugin, infos)) return CheckResult::Fail("params.flush refused");
    PlayPlan play;
    play.seconds = 0.25;
    const uint64_t frames = uint64_t(play.seconds * play.sampleRate);
    EventSchedule schedule;
    ctx.AddTestNotes(*plugin, frames, schedule);
    // Both ends are inclusive, so with 12000 frames the last possible time is 11999.
    std::uniform_int_distribution<uint64_t> when(0, frames - 1);
    // Relies on the early return for an empty list; size() - 1 would otherwise wrap around to a
    // huge index.
    std::uniform_int_distribution<size_t> which(0, infos.size() - 1);
    for (int i = 0; i < 4000; ++i)
    {
      const clap_param_info_t& info = infos[which(rng)];
      // Draws that land on a non-automatable parameter are dropped, so 4000 is an upper limit on
      // the events, not their exact number.
      if (IsAutomatable(info)) schedule.Add(when(rng), MakeParamEvent(info.id, ctx.RandomValue(info)));
    }
    // AddTestNotes sorted only its own events; the parameter changes were appended after them in
    // random time order.
    schedule.Sort();
    // The upper end matches PlayPlan's default maxBlock of 512, the size the plug-in is activated
    // with, so the two have to change together.
    std::uniform_int_distribution<uint32_t> blockSize(1, 512);
    // Captures locals by reference, which works because Play finishes calling it before this round
    // ends.
    play.blockSize = [&] { return blockSize(rng); };
    if (std::string e = ctx.Play(*plugin, play, schedule); !e.empty()) return CheckResult::Fail(e);
  }
  return CheckResult::Pass();
}

CheckResult CheckParamBounds(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const std::vector<clap_param_info_t> infos = ctx.ParamInfos(*plugin);
  // Every automatable parameter at its minimum, then its maximum, while notes play;
  // the rest at the same bounds through a flush before each pass.
  for (bool atMax : {false, true})
  {
    InputEventList flushed(infos.size());
    for (const clap_param_info_t& info : infos)
    {
      if (!IsAutomatable(info)) flushed.Push(MakeParamEvent(info.id, atMax ? info.max_value : info.min_value));
    }
    if (!plugin->FlushOnMainThread(flushed)) return CheckResult::Fail("params.flush refused");
    PlayPlan play;
    const uint64_t frames = uint64_t(play.seconds * play.sampleRate);
    EventSchedule schedule;
    ctx.AddTestNotes(*plugin, frames, schedule);
    for (const clap_param_info_t& info : infos)
    {
      if (!IsAutomatable(info)) continue;
      schedule.Add(0, MakeParamEvent(info.id, atMax ? info.max_value : info.min_value));
      // With 12000 frames, the pass at minimum jumps to the maximum at frame 6000 and back at
      // 6001. That is the full range twice within one sample, while the chord is still held.
      schedule.Add(frames / 2, MakeParamEvent(info.id, atMax ? info.min_value : info.max_value));
      schedule.Add(frames / 2 + 1, MakeParamEvent(info.id, atMax ? info.max_value : info.min_value));
    }
    schedule.Sort();
    if (std::string e = ctx.Play(*plugin, play, schedule); !e.empty())
      return CheckResult::Fail(e + " with parameters jumping between their bounds");
  }
  return CheckResult::Pass();
}

CheckResult CheckParamTextRoundTrip(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const clap_plugin_params_t* params = plugin->Params();
  if (!params) return CheckResult::Pass();
  const clap_plugin_t* p = plugin->Plugin();
  for (const clap_param_info_t& info : ctx.ParamInfos(*plugin))
  {
    // The default and both bounds are where formatting tends to have special cases; the random
    // value covers the range between them.
    for (double value : {info.default_value, info.min_value, info.max_value, ctx.RandomValue(info)})
    {
      bool ok = false;
      const std::string first = Text(params, p, info.id, value, ok);
      if (!ok) return CheckResult::Fail(ParamLabel(info) + ": value_to_text(" + std::to_string(value) + ") failed");
      double parsed = 0.0;
      if (!params->text_to_value(p, info.id, first.c_str(), &parsed))
        return CheckResult::Fail(ParamLabel(info) + ": text_to_value(\"" + first + "\") failed");
      // Compares texts rather than numbers, since display may round: 0.1234 shown as "0.12" parses
      // to 0.12, which passes because it is shown as "0.12" again.
      const std::string second = Text(params, p, info.id, parsed, ok);
      if (!ok || second != first)
        return CheckResult::Fail(ParamLabel(info) + ": \"" + first + "\" came back as \"" + second + "\"");
    }
  }
  return CheckResult::Pass();
}

CheckResult CheckParamDefaults(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const clap_plugin_params_t* params = plugin->Params();
  if (!params) return CheckResult::Pass();
  for (const clap_param_info_t& info : ctx.ParamInfos(*plugin))
  {
    double value = 0.0;
    if (!params->get_value(plugin->Plugin(), info.id, &value))
      return CheckResult::Fail(ParamLabel(info) + ": get_value failed");
    // Nothing has been flushed or played on this new instance, so the value it reports has to be
    // its declared default.
    if (!Same(value, info.default_value))
      return CheckResult::Fail(ParamLabel(info) + ": value " + std::to_string(value) + ", default " +
                               std::to_string(info.default_value));
    // Checked separately, because a plug-in can report its default faithfully while that default
    // lies outside the declared range.
    if (info.default_value < info.min_value || info.default_value > info.max_value)
      return CheckResult::Fail(ParamLabel(info) + ": default outside its range");
  }
  return CheckResult::Pass();
}

CheckResult CheckParamFlush(CheckContext& ctx)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  const clap_plugin_params_t* params = plugin->Params();
  if (!params) return CheckResult::Pass();
  const std::vector<clap_param_info_t> infos = ctx.ParamInfos(*plugin);
  // Inactive: flush on the main thread. Active: flush on the audio thread.
  for (bool active : {false, true})
  {
    std::vector<double> wanted;
    InputEventList events(infos.size());
    for (const clap_param_info_t& info : infos)
    {
      // wanted stays parallel to infos, so index i below pairs a parameter with the value sent to
      // it. The active pass draws new values, so leftovers from the inactive pass would normally
      // show up as a mismatch.
      wanted.push_back(ctx.RandomValue(info));
      events.Push(MakeParamEvent(info.id, wanted.back()));
    }
    bool flushed = false;
    if (active)
    {
      if (!plugin->Activate(48000.0, 1, 512)) return CheckResult::Fail("activate failed");
      // The plug-in is active, but processing has not been started, so the flush alone has to
      // deliver the events.
      plugin->OnAudioThread([&] { flushed = plugin->FlushOnAudioThread(events); });
    }
    else
    {
      flushed = plugin->FlushOnMainThread(events);
    }
    if (!flushed) return CheckResult::Fail("params.flush refused");
    for (size_t i = 0; i < infos.size(); ++i)
    {
      double value = 0.0;
      // Read back straight after the flush with no audio processed in between, so new values must
      // already be visible to get_value. A stepped or rounded value passes if it is displayed the
      // same as the one sent.
      if (!params->get_value(plugin->Plugin(), infos[i].id, &value) ||
          !SameOrShownSame(params, plugin->Plugin(), infos[i].id, value, wanted[i]))
        return CheckResult::Fail(ParamLabel(infos[i]) + ": flush " + (active ? "while active" : "while inactive") +
                                 " set " + std::to_string(wanted[i]) + ", get_value gave " + std::to_string(value));
    }
    plugin->Deactivate();
  }
  return CheckResult::Pass();
}
