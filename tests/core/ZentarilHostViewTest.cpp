/*
 * Drives the plug-in through its CLAP entry in a small test host and compares what the two sides
 * hold: parameter values, rescan requests, dirty marks, tail reports and process requests. The
 * fixture takes one instance from entry init to running processing, and takes it down in reverse.
 * Tests change the plug-in directly, run blocks with Play where audio has to pass, then call
 * ServeMainThread before reading what the host was told. Counts in the host callbacks add up, so
 * most checks compare with a baseline read earlier in the same test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"

// The plug-in in the test host: what the host believes the parameters hold after the
// plug-in changed them itself.
extern "C" const clap_plugin_entry_t clap_entry;

namespace
{
struct HostedZentaril : ::testing::Test
{
  // Declared before the plug-in instance, which is built with a reference to it; members go in
  // reverse order, so it also outlives that instance.
  AudioThread audio;
  PluginInstance plugin{audio};

  void SetUp() override
  {
    HostCallbacks::SetMainThread();
    ASSERT_TRUE(clap_entry.init("/zentaril-under-test.clap"));
    const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    std::string error;
    ASSERT_TRUE(plugin.Create(factory, factory->get_plugin_descriptor(factory, 0)->id, error)) << error;
    ASSERT_TRUE(plugin.Activate(48000.0, 1, 256));
    bool started = false;
    // The result is carried out and asserted outside, because a fatal assertion inside the lambda
    // would leave only the lambda and let SetUp go on.
    plugin.OnAudioThread([&] { started = plugin.StartProcessing(); });
    ASSERT_TRUE(started);
    Play(2);
  }
  void TearDown() override
  {
    // The member's destructor runs only after TearDown, so the instance is destroyed by hand here:
    // CLAP wants plug-ins gone before the entry's deinit.
    plugin.Destroy();
    clap_entry.deinit();
  }

  // Reaches past the CLAP interface to the object itself, so a test can make changes the host did
  // not ask for.
  Zentaril& Plug() const { return *static_cast<Zentaril*>(iplug::IPlugCLAP::FromClapPlugin(plugin.Plugin())); }

  void Play(int blocks, const InputEventList* events = nullptr)
  {
    InputEventList none;
    plugin.OnAudioThread([&] {
      // Events go with the first block only. Repeating them would start the same note again in
      // each block; a null list plays none at all.
      for (int b = 0; b < blocks; ++b) plugin.Process(256, b == 0 && events ? *events : none, nullptr);
    });
  }

  // A sound whose every recalled parameter differs from the live one.
  ZentarilPreset ChangedSound()
  {
    // Starting from the live state keeps whatever the loop below leaves alone, setup parameters
    // included.
    ZentarilPreset record;
    Plug().Slots().CaptureLiveState(record);
    const PresetParamRange* ranges = Plug().ParamRanges();
    for (int i = 0; i < kPresetNumParams; ++i)
    {
      if (IsPresetSetupParam(i)) continue;
      // Two points within the range, so that one of them must differ from the live value. For a
      // range of 0 to 100 they are 37 and 71: a parameter that already holds 37 takes 71, any
      // other value gives 37.
      const double a = ranges[i].minValue + 0.37 * (ranges[i].maxValue - ranges[i].minValue);
      const double b = ranges[i].minValue + 0.71 * (ranges[i].maxValue - ranges[i].minValue);
      record.params[i] = Plug().ParamValue(i) == a ? b : a;
    }
    return record;
  }

  // The host has been told: after its main thread ran, its view is the plug-in's.
  void ExpectHostInStep(const std::vector<double>& before, const char* what)
  {
    plugin.ServeMainThread();
    const std::vector<double> now = plugin.PluginParamValues();
    // Guards the comparison below, which would also hold if the operation had changed nothing.
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
    EXPECT_GT(changed, 100) << what << " changed too little to tell";
    EXPECT_EQ(plugin.HostParamValues(), now) << what;
    const std::vector<uint32_t> rescans = plugin.Callbacks().Rescans();
    ASSERT_FALSE(rescans.empty()) << what;
    // Exact equality: a request that adds another flag, such as one for changed parameter info,
    // fails too.
    for (uint32_t flags : rescans) EXPECT_EQ(flags, uint32_t(CLAP_PARAM_RESCAN_VALUES)) << what;
  }
};

TEST_F(HostedZentaril, SlotRecallAndPresetLoadReachTheHostsView)
{
  // Slot B holds another sound; choosing it recalls it.
  std::vector<double> before = plugin.PluginParamValues();
  ASSERT_EQ(plugin.HostParamValues(), before);
  Plug().Slots().StoreSlot(1, ChangedSound());
  Plug().Slots().SetActiveSlot(1);
  Play(1);
  ExpectHostInStep(before, "slot recall");
  const size_t rescansAfterRecall = plugin.Callbacks().RescanCount();
  EXPECT_LE(rescansAfterRecall, 2u) << "a recall asks for a rescan, not one per value";

  // A preset file loaded through the plug-in's preset files.
  before = plugin.PluginParamValues();
  const std::string path = ZentarilPresetDir() + "host-view.zenp";
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), ChangedSound(), "host-view"));
  ASSERT_TRUE(Plug().PresetFileStore().ApplyPresetFromFile(path));
  ExpectHostInStep(before, "preset load");
  EXPECT_GT(plugin.Callbacks().RescanCount(), rescansAfterRecall);
  std::filesystem::remove(path);

  // Nothing changed: nothing more asked.
  const size_t settled = plugin.Callbacks().RescanCount();
  Play(2);
  plugin.ServeMainThread();
  EXPECT_EQ(plugin.Callbacks().RescanCount(), settled);
}

TEST_F(HostedZentaril, AnEditOfItsOwnIsOneGesture)
{
  // A key of the root-selection octave sets "Root Note" from the audio thread.
  const double octave = plugin.PluginParamValues()[kRootOctave];
  // In equal tuning the key's place in the octave becomes the root: with octave 3 the key is 43,
  // and the root becomes 7.
  const int16_t key = int16_t(12 * octave + 7);
  InputEventList notes(1);
  notes.Push(MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, key, 0.8));
  Play(1, &notes);
  plugin.ServeMainThread();
  ASSERT_EQ(plugin.PluginParamValues()[kRootNote], 7.0);

  std::vector<uint16_t> kinds;
  for (const OutputEventList::ParamEvent& e : plugin.ParamEventLog())
    if (e.paramId == kRootNote) kinds.push_back(e.type);
  // Comparing the whole list fixes the order as well as the number: a second value or a missing
  // gesture end fails.
  EXPECT_EQ(kinds, (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                          CLAP_EVENT_PARAM_GESTURE_END}));
  EXPECT_EQ(plugin.HostParamValues()[kRootNote], 7.0);
}

TEST_F(HostedZentaril, EditsOutsideTheParametersMarkTheProjectOnceEach)
{
  const HostCallbacks& host = plugin.Callbacks();
  const auto marksAfterService = [&] {
    plugin.ServeMainThread();
    return host.MarkDirtyCount();
  };
  ASSERT_EQ(marksAfterService(), 0) << "nothing was edited yet";

  // A route edit outside any press: one mark; the same route again changes nothing.
  ModRoute route = Plug().Live().modRouting[3];
  // Flipping one bit makes the route differ from the stored one whatever its mask holds.
  route.sourceMask ^= 1;
  Plug().SetModRoute(3, route);
  EXPECT_EQ(marksAfterService(), 1);
  Plug().SetModRoute(3, route);
  EXPECT_EQ(marksAfterService(), 1);

  // A curve dragged through twenty moves within one press: one mark, at its release.
  Plug().BeginEditorGesture();
  for (int move = 1; move <= 20; ++move)
  {
    float handles[ZentarilLiveState::kDecayHandles];
    // The handles run from -0.46 at move 1 to 0.3 at move 20, so no two moves are alike and the
    // missing marks can't come from repeated values.
    for (float& h : handles) h = -0.5f + 0.04f * static_cast<float>(move);
    Plug().SetOscDecayHandles(0, handles);
    // Still the one mark left by the route edit; the drag adds its own only once the gesture ends.
    EXPECT_EQ(marksAfterService(), 1) << "move " << move;
  }
  Plug().EndEditorGesture();
  EXPECT_EQ(marksAfterService(), 2);

  // A parameter edited from the editor goes to the host as a parameter.
  Plug().BeginInformHostOfParamChangeFromUI(kDyn);
  Plug().SendParameterValueFromUI(kDyn, 0.3);
  Plug().EndInformHostOfParamChangeFromUI(kDyn);
  Play(1);
  // No mark is added, since the value reaches the host as a parameter change.
  EXPECT_EQ(marksAfterService(), 2);

  // A preset loaded and a slot recalled: one each.
  const std::string path = ZentarilPresetDir() + "marked.zenp";
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), ChangedSound(), "marked"));
  ASSERT_TRUE(Plug().PresetFileStore().ApplyPresetFromFile(path));
  EXPECT_EQ(marksAfterService(), 3);
  std::filesystem::remove(path);
  Plug().Slots().SetActiveSlot(2);
  EXPECT_EQ(marksAfterService(), 4);
  EXPECT_EQ(host.TimerCount(), 0u) << "without an editor the host's timers stay free";
  EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
}

TEST_F(HostedZentaril, AStateTheHostLoadsLeavesItsProjectUnmodified)
{
  Plug().Slots().StoreSlot(1, ChangedSound());
  Plug().Slots().SetActiveSlot(1);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(plugin.SaveState(saved));
  // Moves the live sound away from the saved one, so that loading has something to restore.
  Plug().Slots().SetActiveSlot(0);
  // Delivers what the slot changes above still have pending; otherwise it would be counted against
  // the load.
  plugin.ServeMainThread();
  const int marks = plugin.Callbacks().MarkDirtyCount();
  const size_t rescans = plugin.Callbacks().RescanCount();

  ASSERT_TRUE(plugin.LoadState(saved));
  Play(2);
  plugin.ServeMainThread();
  EXPECT_EQ(plugin.Callbacks().MarkDirtyCount(), marks);
  EXPECT_EQ(plugin.Callbacks().RescanCount(), rescans) << "the host that loaded the state asked for no rescan";
  // The host read the values it loaded back itself.
  EXPECT_EQ(plugin.HostParamValues(), plugin.PluginParamValues());
}

TEST_F(HostedZentaril, TheTailIsReportedWhenItStartsAndWhenItEnds)
{
  const HostCallbacks& host = plugin.Callbacks();
  const auto playUntilSilent = [&] {
    // At most 8000 blocks of 256 frames, about 43 seconds at 48 kHz, with the tail checked every
    // 50 blocks. The limit turns a tail that never ends into a failed assertion instead of a hang.
    for (int blocks = 0; blocks < 8000 && Plug().TailSamples() > 0; blocks += 50) Play(50);
    return Plug().TailSamples() == 0;
  };
  // A fresh instance may still be settling after its activation.
  ASSERT_TRUE(playUntilSilent());
  // Taken only once silent, so the end of any settling tail is not counted as part of the note.
  const int silent = host.TailChangedCount();
  InputEventList on(1);
  on.Push(MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, 60, 0.8));
  Play(1, &on);
  EXPECT_EQ(host.TailChangedCount(), silent + 1);
  Play(20);
  EXPECT_EQ(host.TailChangedCount(), silent + 1) << "a ringing tail is reported once, not per block";

  InputEventList off(1);
  off.Push(MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, 0, 0, 60, 0.0));
  Play(1, &off);
  ASSERT_TRUE(playUntilSilent()) << "the release never ended";
  // One report for the start and one for the end, however many blocks the release took.
  EXPECT_EQ(host.TailChangedCount(), silent + 2);
  Play(20);
  EXPECT_EQ(host.TailChangedCount(), silent + 2);
  EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
}

TEST_F(HostedZentaril, AKeyPlayedInTheEditorWakesAHostThatLetItSleep)
{
  // The instance has to be silent first, or the tail seen at the end could be left over from
  // activation.
  for (int blocks = 0; blocks < 8000 && Plug().TailSamples() > 0; blocks += 50) Play(50);
  ASSERT_EQ(Plug().TailSamples(), 0u);
  const int requests = plugin.Callbacks().ProcessRequestCount();
  // A host honouring sleep calls process again only when asked.
  Plug().UISendNote(60, true, 100);
  EXPECT_EQ(plugin.Callbacks().ProcessRequestCount(), requests + 1);
  Play(1);
  EXPECT_GT(Plug().TailSamples(), 0u) << "the editor's note did not sound in the block that followed";
  Plug().UISendNote(60, false, 0);
}
} // namespace
