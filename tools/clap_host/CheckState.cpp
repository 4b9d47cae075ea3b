/*
 * Tests saving and loading of plug-in state, with a new instance wherever a known starting point
 * is needed. Empty or random input must be refused and leave the saved bytes as they were, whereas
 * a truncated state may be taken as long as the plug-in still plays. A round trip gives one
 * instance random parameter values, carries its state into a second, and compares both the bytes
 * and the values the host reads.
 */
#include "tools/clap_host/Checks.h"

namespace
{

// An odd chunk splits wider fields: a 4-byte value at offset 4 has three bytes in the first chunk
// and one in the second.
constexpr size_t kChunk = 7;

// Loads `bytes` into a fresh instance, which must refuse them and stay as it was.
CheckResult ExpectRefused(CheckContext& ctx, const std::vector<uint8_t>& bytes, const char* what)
{
  std::string error;
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return CheckResult::Fail(error);
  if (!plugin->State()) return CheckResult::Skip("no state extension");
  std::vector<uint8_t> before, after;
  if (!plugin->SaveState(before)) return CheckResult::Fail("state.save failed");
  if (plugin->LoadState(bytes)) return CheckResult::Fail(std::string("state.load accepted ") + what);
  // Comparing whole saves assumes that two saves of an unchanged instance give identical bytes, so
  // a state holding a time stamp or counter would fail here.
  if (!plugin->SaveState(after) || after != before)
    return CheckResult::Fail(std::string("a refused load of ") + what + " changed the state");
  return CheckResult::Pass();
}

// An instance whose every parameter holds a random value, set by a main-thread flush.
std::unique_ptr<PluginInstance> RandomisedInstance(CheckContext& ctx, std::string& error)
{
  auto plugin = ctx.NewInstance(error);
  if (!plugin) return nullptr;
  const std::vector<clap_param_info_t> infos = ctx.ParamInfos(*plugin);
  InputEventList events(infos.size());
  for (const clap_param_info_t& info : infos) events.Push(MakeParamEvent(info.id, ctx.RandomValue(info)));
  // A plug-in without parameters needs no flush and is returned with its defaults.
  if (!infos.empty() && !plugin->FlushOnMainThread(events))
  {
    error = "params.flush refused";
    return nullptr;
  }
  return plugin;
}

CheckResult RoundTrip(CheckContext& ctx, size_t chunk)
{
  std::string error;
  auto first = RandomisedInstance(ctx, error);
  if (!first) return CheckResult::Fail(error);
  if (!first->State()) return CheckResult::Skip("no state extension");
  std::vector<uint8_t> saved, again;
  if (!first->SaveState(saved, chunk)) return CheckResult::Fail("state.save failed");
  auto second = ctx.NewInstance(error);
  if (!second) return CheckResult::Fail(error);
  if (!second->LoadState(saved, chunk)) return CheckResult::Fail("state.load refused its own state");
  if (!second->SaveState(again, chunk)) return CheckResult::Fail("state.save after load failed");
  if (again != saved)
  {
    // Counts the equal leading bytes and stops at the shorter save: if 100 bytes come back as
    // their first 96, the difference is reported at byte 96.
    size_t at = 0;
    while (at < saved.size() && at < again.size() && saved[at] == again[at]) ++at;
    return CheckResult::Fail("saved " + std::to_string(saved.size()) + " bytes, saved again " +
                             std::to_string(again.size()) + ", first difference at byte " + std::to_string(at));
  }
  // The values the host sees must have come across too.
  if (const clap_plugin_params_t* params = first->Params())
  {
    for (const clap_param_info_t& info : ctx.ParamInfos(*first))
    {
      double a = 0.0, b = 0.0;
      params->get_value(first->Plugin(), info.id, &a);
      second->Params()->get_value(second->Plugin(), info.id, &b);
      // Compared exactly, with no tolerance. A state that stores 0.1 in single precision can save
      // the same bytes twice yet load as 0.10000000149, which only this comparison notices; the
      // message may then show both as 0.100000.
      if (a != b)
        return CheckResult::Fail(ParamLabel(info) + ": " + std::to_string(a) + " loaded as " + std::to_string(b));
    }
  }
  return CheckResult::Pass();
}

} // namespace

CheckResult CheckStateEmpty(CheckContext& ctx) { return ExpectRefused(ctx, {}, "an empty stream"); }

CheckResult CheckStateRandom(CheckContext& ctx)
{
  std::vector<uint8_t> bytes(1 << 20);
  // Draws int because the standard does not allow uint8_t as the type of this distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  for (uint8_t& b : bytes) b = uint8_t(byte(ctx.Rng()));
  return ExpectRefused(ctx, bytes, "1 MB of random bytes");
}

CheckResult CheckStateTruncated(CheckContext& ctx)
{
  std::string error;
  auto source = RandomisedInstance(ctx, error);
  if (!source) return CheckResult::Fail(error);
  if (!source->State()) return CheckResult::Skip("no state extension");
  std::vector<uint8_t> full;
  if (!source->SaveState(full)) return CheckResult::Fail("state.save failed");
  auto target = ctx.NewInstance(error);
  if (!target) return CheckResult::Fail(error);
  // Whether a cut state is refused or partly taken is the plug-in's choice; it must
  // survive it and still play afterwards.
  for (size_t keep : {size_t(1), size_t(4), size_t(8), full.size() / 2, full.size() - 1})
  {
    // Leaves out lengths that would cut nothing: a 4-byte state is tried at 1, 2 and 3 bytes. For
    // an empty state, size() - 1 wraps to the largest size_t and is skipped as well.
    if (keep >= full.size()) continue;
    std::vector<uint8_t> cut(full.begin(), full.begin() + keep);
    // The results are ignored, and the same target takes each cut twice, so the effects of partial
    // loads can build up before the play.
    target->LoadState(cut);
    target->LoadState(cut, kChunk);
  }
  PlayPlan play;
  EventSchedule schedule;
  ctx.AddTestNotes(*target, uint64_t(play.seconds * play.sampleRate), schedule);
  return CheckResult::FailIf(ctx.Play(*target, play, schedule));
}

CheckResult CheckStateReproducible(CheckContext& ctx) { return RoundTrip(ctx, 0); }

CheckResult CheckStateReproducibleChunked(CheckContext& ctx) { return RoundTrip(ctx, kChunk); }
