/*
 * Drives MidiSynth with queued messages and checks where its voices start, stop and render. A test
 * calls Build first, then queues messages and calls Run, which processes one block into fresh
 * buffers. TestVoice logs its renders, triggers and releases, so the timing can be read back from
 * the voices afterwards. The sample clock and the queue persist between Run calls, and several
 * tests depend on that.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "framework/dsp/MidiSynth.h"
#include "tests/framework/dsp/TestVoice.h"

using iplug::IMidiMsg;
using iplug::MidiSynth;
using iplug::sample;

namespace
{
class SynthFixture : public ::testing::Test
{
protected:
  // Must come before any queueing or Run, since it creates the synth. The raw pointers in voices
  // stay valid only as long as that synth lives.
  void Build(int numVoices, int blockSize = 32)
  {
    synth = std::make_unique<MidiSynth>(iplug::VoiceAllocator::kPolyModePoly, blockSize);
    for (int i = 0; i < numVoices; ++i)
    {
      auto* voice = new TestVoice;
      voices.push_back(voice);
      synth->AddVoice(voice, 0);
    }
    synth->SetSampleRateAndBlockSize(48000.0, blockSize);
  }

  void Run(int nFrames)
  {
    // Voices add to the outputs, so the buffers have to be zeroed for each block or old samples
    // would be counted again.
    for (auto& channel : buffers) channel.assign(static_cast<size_t>(nFrames), 0.0);
    std::array<sample*, 2> outputs{buffers[0].data(), buffers[1].data()};
    synth->ProcessBlock(nullptr, outputs.data(), 0, 2, nFrames);
  }

  static IMidiMsg NoteOn(int key, int offset)
  {
    IMidiMsg msg;
    msg.MakeNoteOnMsg(key, 100, offset);
    return msg;
  }
  static IMidiMsg NoteOff(int key, int offset)
  {
    IMidiMsg msg;
    msg.MakeNoteOffMsg(key, offset);
    return msg;
  }

  std::unique_ptr<MidiSynth> synth;
  std::vector<TestVoice*> voices; // owned by the synth
  std::array<std::vector<sample>, 2> buffers;
};

struct Stretch
{
  int start;
  int frames;
  bool operator==(const Stretch&) const = default;
};

// Reduces each logged render to its start and length, so a whole run compares with one expected
// list.
std::vector<Stretch> Stretches(const TestVoice& voice)
{
  std::vector<Stretch> result;
  for (const auto& r : voice.renders) result.push_back({r.startIdx, r.nFrames});
  return result;
}

TEST_F(SynthFixture, SplitsAtMessagesAndControlBlocks)
{
  Build(2);
  synth->AddMidiMsgToQueue(NoteOn(60, 10));
  synth->AddMidiMsgToQueue(NoteOn(62, 50));
  synth->AddMidiMsgToQueue(NoteOff(60, 70));
  Run(100);

  // Cuts fall at the messages (10, 50, 70) and at multiples of the 32-sample control block (32,
  // 64, 96). The first voice starts at 10 and runs 22 samples to 32, then 18 to 50, and so on up
  // to 100.
  const std::vector<Stretch> first{{10, 22}, {32, 18}, {50, 14}, {64, 6}, {70, 26}, {96, 4}};
  const std::vector<Stretch> second{{50, 14}, {64, 6}, {70, 26}, {96, 4}};
  EXPECT_EQ(Stretches(*voices[0]), first);
  EXPECT_EQ(Stretches(*voices[1]), second);
  EXPECT_EQ(voices[0]->releases, 1);
  // Each voice accumulates into the outputs from its own start.
  EXPECT_DOUBLE_EQ(buffers[0][9], 0.0);
  EXPECT_DOUBLE_EQ(buffers[0][10], 1.0);
  // At 49 only the first voice sounds, adding 1; from 50 the second adds another 1.
  EXPECT_DOUBLE_EQ(buffers[1][49], 1.0);
  EXPECT_DOUBLE_EQ(buffers[1][50], 2.0);
}

TEST_F(SynthFixture, VoicesAreStampedWithTheRunningSampleClock)
{
  Build(2);
  Run(64);
  synth->AddMidiMsgToQueue(NoteOn(60, 5));
  Run(64);
  // The first block moved the clock to 64, and the note sits 5 samples into the second.
  EXPECT_EQ(voices[0]->GetTriggerStamp(), 64 + 5);
  EXPECT_EQ(synth->GetSampleTime(), 128);
}

TEST_F(SynthFixture, OutOfOrderMessagesPlayInOffsetOrder)
{
  Build(1);
  // Same offset: arrival order holds (on, then off). Earlier offset queued later still
  // plays first.
  synth->AddMidiMsgToQueue(NoteOn(64, 20));
  synth->AddMidiMsgToQueue(NoteOff(64, 20));
  synth->AddMidiMsgToQueue(NoteOn(60, 3));
  synth->AddMidiMsgToQueue(NoteOn(61, -4)); // a negative offset plays at 0
  Run(32);
  // The order played is key 61 at 0, key 60 at 3, then key 64 on and off at 20. That makes three
  // triggers on the single voice, the last with key 64, and one release.
  EXPECT_EQ(voices[0]->triggers, 3);
  EXPECT_EQ(voices[0]->Key(), 64);
  EXPECT_EQ(voices[0]->releases, 1);
  EXPECT_EQ(voices[0]->renders.front().startIdx, 0);
}

TEST_F(SynthFixture, MessagesBeyondTheBlockWaitForTheNextOne)
{
  Build(1);
  synth->AddMidiMsgToQueue(NoteOn(60, 40));
  Run(32);
  EXPECT_EQ(voices[0]->triggers, 0);
  EXPECT_EQ(synth->NumQueuedMessages(), 1);
  Run(32);
  EXPECT_EQ(voices[0]->triggers, 1);
  // Offset 40 lies 8 samples into the second 32-sample block, while the stamp stays at 40 on the
  // running clock.
  EXPECT_EQ(voices[0]->renders.front().startIdx, 8);
  EXPECT_EQ(voices[0]->GetTriggerStamp(), 40);
}

TEST_F(SynthFixture, FullQueueDropsMessages)
{
  Build(1);
  for (int i = 0; i < MidiSynth::kQueueCapacity; ++i) ASSERT_TRUE(synth->AddMidiMsgToQueue(NoteOff(60, 0)));
  // The queue holds only note-offs, so a trigger after Run would mean that this refused note had
  // got in.
  EXPECT_FALSE(synth->AddMidiMsgToQueue(NoteOn(60, 0)));
  Run(16);
  EXPECT_EQ(synth->NumQueuedMessages(), 0);
  EXPECT_EQ(voices[0]->triggers, 0);
}

TEST_F(SynthFixture, RateChangeTellsVoicesAndRestartsTheClock)
{
  Build(2);
  synth->AddMidiMsgToQueue(NoteOn(60, 0));
  Run(64);
  synth->AddMidiMsgToQueue(NoteOn(62, 3)); // queued for the block after the change
  synth->SetSampleRateAndBlockSize(96000.0, 64);
  for (auto* v : voices)
  {
    EXPECT_DOUBLE_EQ(v->rate, 96000.0);
    EXPECT_EQ(v->block, 64);
  }
  EXPECT_EQ(synth->GetSampleTime(), 0);
  EXPECT_FALSE(voices[0]->Gate()) << "the allocator forgot the held note";
  EXPECT_EQ(synth->NumQueuedMessages(), 1);

  // Drops the renders from before the rate change so that only the new block is compared. The cuts
  // are then the message at 3 and the control block edge at 64, leaving 100 - 64 = 36 samples.
  voices[0]->renders.clear();
  Run(100);
  EXPECT_EQ(voices[1]->GetTriggerStamp(), 3);
  // Control blocks are now 64 samples.
  const std::vector<Stretch> expected{{0, 3}, {3, 61}, {64, 36}};
  EXPECT_EQ(Stretches(*voices[0]), expected);

  synth->AddMidiMsgToQueue(NoteOn(64, 0));
  // Unlike the rate change above, which kept the queued note, Reset empties the queue.
  synth->Reset();
  EXPECT_EQ(synth->NumQueuedMessages(), 0);
}

TEST_F(SynthFixture, MonoModeThroughTheSynth)
{
  Build(4);
  synth->SetPolyMode(iplug::VoiceAllocator::kPolyModeMono);
  synth->AddMidiMsgToQueue(NoteOn(60, 0));
  synth->AddMidiMsgToQueue(NoteOn(67, 10));
  Run(32);
  // Both notes land on the first voice, so it triggers twice and the other three never render.
  EXPECT_EQ(voices[0]->triggers, 2);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(voices[i]->renders.empty());
}

TEST_F(SynthFixture, BendRangeFromAnotherThreadArrivesAtTheNextBlock)
{
  Build(1);
  synth->AddMidiMsgToQueue(NoteOn(60, 0));
  IMidiMsg wheel;
  wheel.MakePitchWheelMsg(-1.0);
  synth->AddMidiMsgToQueue(wheel);
  Run(32);
  // Pitch bend is in octaves: a full downward wheel times 2 semitones, over 12, is about -0.167.
  EXPECT_DOUBLE_EQ(voices[0]->GetInputs().pitchBend, -2.0 / 12.0) << "two semitones until told otherwise";

  std::atomic<bool> done{false};
  std::thread editor([&] {
    // Alternates between 3 and 1 semitones while the main thread keeps rendering, so changes
    // arrive in the middle of processing.
    for (int i = 0; i < 200; ++i) synth->SetPitchBendRange(i % 2 ? 1.0 : 3.0);
    synth->SetPitchBendRange(1.0);
    done = true;
  });
  while (!done) Run(32);
  editor.join();
  // The loop may end without a block having started after the last change, so one more is run to
  // pick it up.
  Run(32);
  // The wheel message was sent only once, so the new range must be applied to the held wheel
  // position.
  EXPECT_DOUBLE_EQ(voices[0]->GetInputs().pitchBend, -1.0 / 12.0);
}

TEST_F(SynthFixture, ZeroFramesDoNothing)
{
  Build(1);
  synth->AddMidiMsgToQueue(NoteOn(60, 0));
  Run(0);
  // The message is neither played nor lost, and the clock stands still.
  EXPECT_EQ(synth->NumQueuedMessages(), 1);
  EXPECT_EQ(synth->GetSampleTime(), 0);
}
} // namespace
