// The state chunk through the built plug-in's CLAP entry, as a host saves and restores a
// project: restored data survives activation, a refused load changes nothing, and a
// damaged but accepted chunk still plays finite audio.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "presets/ZentarilPreset.h"
#include "tests/render/InProcessPlayer.h"
#include "tests/render/RenderHarness.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/clap_host/ProcessDriver.h"

namespace
{

constexpr int kEmptyNamesSize = 28547;
constexpr int kMonoEnvHandlesPos = 4097;
constexpr int kOscKlsHandlesPos = 5225;
constexpr int kOscAttackHiVelPos = 5777;
constexpr int kSlotsPos = 5809;
constexpr int kSlotSize = 7424;
constexpr int kNameALengthPos = 28273;
constexpr int kResoFeedback = 25;
constexpr int kOscWaveModeOsc4 = 27 + 44 * 4 + 30;

template <class T>
void PutAt(std::vector<uint8_t>& bytes, size_t pos, T value)
{
  std::memcpy(bytes.data() + pos, &value, sizeof value);
}

size_t SlotField(int slot, size_t offset) { return size_t(kSlotsPos + slot * kSlotSize) + offset; }

class StateRestore : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RenderDir(); // HOME for the plug-in
    HostCallbacks::SetMainThread();
    std::string error;
    ASSERT_TRUE(mLoader.Load(ZEN_PLUGIN_PATH, error)) << error;
    mPlugin = std::make_unique<PluginInstance>(mAudio);
    ASSERT_TRUE(mPlugin->Create(mLoader.Factory(), mLoader.Descriptor("")->id, error)) << error;
    // The saved states are compared across activation, which adopts the shared root and tuning.
    ASSERT_TRUE(ShareOwnRootAndTuning(*mPlugin));
  }
  void TearDown() override
  {
    if (mPlugin) mPlugin->Destroy();
  }

  std::vector<uint8_t> Save()
  {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(mPlugin->SaveState(bytes));
    return bytes;
  }

  // Plays a loud chord for half a second; returns the driver's figures. The notes come
  // after the first blocks, which take any settings a state load posted.
  DriveStats Play()
  {
    EventSchedule schedule;
    for (int key : {36, 60, 67, 84}) schedule.Add(1024, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(key), 1.0));
    schedule.Sort();
    ProcessDriver driver(*mPlugin, schedule);
    bool started = false;
    mPlugin->OnAudioThread([&] { started = mPlugin->StartProcessing(); });
    EXPECT_TRUE(started);
    mPlugin->OnAudioThread([&] { driver.Run(24000, [] { return 256u; }); });
    mPlugin->OnAudioThread([&] { mPlugin->StopProcessing(); });
    return driver.Stats();
  }

  AudioThread mAudio;
  ClapLoader mLoader;
  std::unique_ptr<PluginInstance> mPlugin;
};

TEST_F(StateRestore, ActivationKeepsStacksCurvesAndSlotsByteForByte)
{
  std::vector<uint8_t> chunk = Save();
  ASSERT_EQ(chunk.size(), size_t(kEmptyNamesSize));
  // Slot A (active) holds stacks of three and two keys; a drawn key-scaling curve; and
  // oscillator 5 plays its space wave.
  chunk[SlotField(0, offsetof(ZentarilPreset, spaceStackCount))] = 3;
  chunk[SlotField(0, offsetof(ZentarilPreset, spaceStackCount)) + 1] = 2;
  chunk[SlotField(0, offsetof(ZentarilPreset, spaceStack)) + 2] = 7;
  PutAt(chunk, kOscKlsHandlesPos + 4 * 3, 0.7019f);
  PutAt(chunk, SlotField(0, offsetof(ZentarilPreset, oscKlsHandles)) + 4 * 3, 0.7019f);
  PutAt(chunk, 8 + 8 * kOscWaveModeOsc4, 3.0);
  ASSERT_TRUE(mPlugin->LoadState(chunk));
  const std::vector<uint8_t> restored = Save();

  ASSERT_TRUE(mPlugin->Activate(48000.0, 1, 256));
  mPlugin->Deactivate();
  ASSERT_TRUE(mPlugin->Activate(44100.0, 1, 512));
  const std::vector<uint8_t> saved = Save();
  ASSERT_EQ(saved.size(), restored.size());
  size_t at = 0;
  while (at < saved.size() && saved[at] == restored[at]) ++at;
  EXPECT_EQ(at, saved.size()) << "first difference at byte " << at;
  float handle = 0.0f;
  std::memcpy(&handle, saved.data() + kOscKlsHandlesPos + 12, 4);
  EXPECT_EQ(handle, 0.7019f);
  EXPECT_EQ(saved[SlotField(0, offsetof(ZentarilPreset, spaceStackCount))], 3);
}

// Activation at another rate and the posted settings change engine values only: a
// restored active slot that differs from the live sound comes back as it was.
TEST_F(StateRestore, ActivationAndPostedSettingsLeaveTheActiveSlotAlone)
{
  constexpr int kActiveSlotPos = 5805;
  constexpr int kSpeed = 4, kOsc1Attack = 35, kSpdAttack = 388, kOversample = 410, kMaxVoices = 411;
  std::vector<uint8_t> chunk = Save();
  PutAt(chunk, kActiveSlotPos, int32_t{1});
  const size_t params = offsetof(ZentarilPreset, params);
  PutAt(chunk, SlotField(1, params + 8 * kSpeed), -12.0);
  PutAt(chunk, SlotField(1, params + 8 * kOsc1Attack), 1234.0);
  PutAt(chunk, SlotField(1, params + 8 * kSpdAttack), 77.0);
  ASSERT_TRUE(mPlugin->LoadState(chunk));
  const std::vector<uint8_t> restored = Save();
  auto firstDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from, size_t to) {
    size_t at = from;
    while (at < to && a[at] == b[at]) ++at;
    return at;
  };

  ASSERT_TRUE(mPlugin->Activate(96000.0, 1, 512));
  Play();
  const std::vector<uint8_t> activated = Save();
  ASSERT_EQ(activated.size(), restored.size());
  EXPECT_EQ(firstDifference(activated, restored, 0, restored.size()), restored.size());

  // Oversample and Max Voices are posted to the audio thread, which applies them.
  InputEventList settings(2);
  settings.Push(MakeParamEvent(kOversample, 3));
  settings.Push(MakeParamEvent(kMaxVoices, 2));
  bool flushed = false;
  mPlugin->OnAudioThread([&] { flushed = mPlugin->FlushOnAudioThread(settings); });
  ASSERT_TRUE(flushed);
  Play();
  const std::vector<uint8_t> posted = Save();
  const size_t slotsEnd = kSlotsPos + 3 * kSlotSize;
  EXPECT_EQ(firstDifference(posted, restored, kSlotsPos, slotsEnd), slotsEnd);
  mPlugin->Deactivate();
}

TEST_F(StateRestore, RefusedChunksLeaveTheLoadedStateAlone)
{
  // A state of its own first: loud reso, a drawn curve.
  std::vector<uint8_t> mine = Save();
  PutAt(mine, 8 + 8 * kResoFeedback, 40.0);
  PutAt(mine, kOscKlsHandlesPos + 8, 0.25f);
  ASSERT_TRUE(mPlugin->LoadState(mine));
  const std::vector<uint8_t> before = Save();

  std::vector<std::vector<uint8_t>> refused;
  for (size_t keep = 0; keep < before.size(); keep += 509) refused.emplace_back(before.begin(), before.begin() + keep);
  for (size_t missing : {1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 6 + 56})
    refused.emplace_back(before.begin(), before.end() - long(missing));
  struct Damage
  {
    size_t pos;
    int32_t value;
  };
  for (const Damage d :
       {Damage{0, 0x5A454E32}, Damage{4, 28}, Damage{4, 30}, Damage{kNameALengthPos, -1},
        Damage{kNameALengthPos, 1 << 30}, Damage{kNameALengthPos, std::numeric_limits<int32_t>::max()}})
  {
    refused.push_back(before);
    PutAt(refused.back(), d.pos, d.value);
  }
  for (const std::vector<uint8_t>& bytes : refused)
  {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(mPlugin->LoadState(bytes));
    EXPECT_EQ(Save(), before);
  }
}

TEST_F(StateRestore, NonFiniteFieldsLoadAndStillPlayFinite)
{
  std::vector<uint8_t> chunk = Save();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PutAt(chunk, 8 + 8 * kResoFeedback, 50.0);
  for (int i = 0; i < 24; ++i)
    PutAt(chunk, kMonoEnvHandlesPos + 4 * i, i % 3 ? nan : std::numeric_limits<float>::infinity());
  for (int osc = 0; osc < 6; ++osc) PutAt(chunk, kOscAttackHiVelPos + 4 * osc, nan);
  PutAt(chunk, SlotField(0, offsetof(ZentarilPreset, monoEnvHandles)), nan);
  PutAt(chunk, 8 + 8 * 2, std::numeric_limits<double>::quiet_NaN()); // "AM Master"
  ASSERT_TRUE(mPlugin->LoadState(chunk));
  ASSERT_TRUE(mPlugin->Activate(48000.0, 1, 256));
  const DriveStats stats = Play();
  EXPECT_EQ(stats.nonFinite, 0u);
  EXPECT_GT(stats.peak, 0.01);
  EXPECT_EQ(stats.processErrors, 0u);
}

} // namespace
