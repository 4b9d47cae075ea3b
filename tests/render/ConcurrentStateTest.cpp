// The host loads and saves state on its main thread while its audio thread plays: CLAP
// allows it, so nothing the voices read may be rewritten under them. Run under
// ThreadSanitizer (scripts/tsan-check.sh) this is the race check; in the normal suite it
// checks that the sound stays finite and every load and save succeeds.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "presets/ZentarilParamIds.h"
#include "tests/render/RenderHarness.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/clap_host/ProcessDriver.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
constexpr int kVoices = 32;
constexpr int kMaxVoicesChoice32 = 5;

// The settings of the second state: another tuning, key scaling on every oscillator and
// flipped cosine levels, so each load swaps tuning rows, key-scaling and envelope tables.
ParamList OtherSound()
{
  ParamList params = {{kRootNote, 4}, {kTuning, 1}, {kMaxVoices, kMaxVoicesChoice32}};
  for (int osc = 0; osc < 6; ++osc)
  {
    params.push_back({OscParam(osc, kOscKbdBreak), 40 + 8 * osc});
    params.push_back({OscParam(osc, kOscKbdLDepth), -60});
    params.push_back({OscParam(osc, kOscKbdRCurve), 50});
    params.push_back({OscParam(osc, kOscCosine), 40});
  }
  return params;
}

bool FlushOnMain(PluginInstance& plugin, const ParamList& params)
{
  InputEventList events(params.size());
  for (const auto& [id, value] : params) events.Push(MakeParamEvent(clap_id(id), value));
  return plugin.FlushOnMainThread(events);
}

TEST(ConcurrentState, LoadsAndSavesWhileThirtyTwoVoicesPlayStayRaceFreeAndFinite)
{
  RenderDir();
  HostCallbacks::SetMainThread();
  AudioThread audio;
  ClapLoader loader;
  std::string error;
  ASSERT_TRUE(loader.Load(ZEN_PLUGIN_PATH, error)) << error;
  PluginInstance plugin(audio);
  ASSERT_TRUE(plugin.Create(loader.Factory(), loader.Descriptor("")->id, error)) << error;

  // Two states made by the plug-in itself: the defaults (with room for 32 voices) and another sound.
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(FlushOnMain(plugin, {{kMaxVoices, kMaxVoicesChoice32}}));
  ASSERT_TRUE(plugin.SaveState(first));
  ASSERT_TRUE(FlushOnMain(plugin, OtherSound()));
  ASSERT_TRUE(plugin.SaveState(second));
  ASSERT_TRUE(plugin.LoadState(first));
  ASSERT_TRUE(plugin.Activate(kRate, 1, kBlock));

  // 32 notes struck again every 16 blocks (a load resets the voices), and Kbd and root
  // automation from the host on the audio thread.
  EventSchedule schedule;
  const uint64_t frames = uint64_t(3.0 * kRate);
  for (uint64_t at = 0; at < frames; at += 16 * kBlock)
    for (int v = 0; v < kVoices; ++v)
    {
      const int16_t key = int16_t(36 + 2 * v);
      schedule.Add(at + uint64_t(v), MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, key, 0.8));
      schedule.Add(at + 12 * kBlock, MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, 0, 0, key, 0.5));
    }
  for (uint64_t at = kBlock; at < frames; at += 4 * kBlock)
  {
    const int step = int(at / kBlock);
    schedule.Add(at, MakeParamEvent(OscParam(step % 6, kOscKbdBreak), 30 + step % 60));
    schedule.Add(at, MakeParamEvent(kRootNote, step % 25));
  }
  schedule.Sort();
  ProcessDriver driver(plugin, schedule);

  bool started = false;
  plugin.OnAudioThread([&] { started = plugin.StartProcessing(); });
  ASSERT_TRUE(started);
  // A load and a save every 8 blocks while the audio thread plays.
  std::atomic<int> blocks{0};
  int loads = 0, failedLoads = 0, failedSaves = 0;
  std::vector<uint8_t> saved;
  audio.Run(
    [&] {
      driver.Run(frames, [&] {
        blocks.fetch_add(1);
        return kBlock;
      });
    },
    [&] {
      plugin.ServeMainThread();
      if (blocks.load() < 8 * loads) return;
      saved.clear();
      if (!plugin.SaveState(saved)) ++failedSaves;
      if (!plugin.LoadState(loads % 2 ? first : second)) ++failedLoads;
      ++loads;
    });
  plugin.OnAudioThread([&] { plugin.StopProcessing(); });
  plugin.Destroy();

  EXPECT_GT(loads, 10);
  EXPECT_EQ(failedLoads, 0);
  EXPECT_EQ(failedSaves, 0);
  EXPECT_EQ(driver.Stats().processErrors, 0u);
  EXPECT_EQ(driver.Stats().nonFinite, 0u);
  EXPECT_GT(driver.Stats().peak, 0.0);
}
} // namespace
