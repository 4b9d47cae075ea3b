/*
 * Feeds blocks and events through process and checks the audio, the MIDI the plug-in receives, its
 * parameters and the events it returns. Blocks longer than the activated maximum are split, and
 * each event goes to its own chunk with a time relative to that chunk. Notes, expressions and raw
 * MIDI all reach the plug-in as MIDI messages, after ids, ports, spaces and ranges are checked.
 * Changes by the plug-in travel the other way as whole gestures, even when made on another thread
 * during processing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

namespace
{
// Holds an active, processing plug-in for one test. The host comes first among the members, so it
// outlives the plug-in, and the destructor shuts down in the order stop, then deactivate.
struct ActiveInstance
{
  explicit ActiveInstance(uint32_t maxFrames = 64) : plug(host)
  {
    if (!plug->activate(plug.Get(), 48000.0, 1, maxFrames) || !plug->start_processing(plug.Get()))
      throw std::runtime_error("activation failed");
  }
  ~ActiveInstance()
  {
    plug->stop_processing(plug.Get());
    plug->deactivate(plug.Get());
  }
  // Leaving out a list passes null to the plug-in, which is itself one of the cases under test.
  clap_process_status Run(Block& block, const EventList* in = nullptr, const OutputList* out = nullptr)
  {
    const clap_process_t process = block.Process(in ? in->In() : nullptr, out ? out->Out() : nullptr);
    return plug->process(plug.Get(), &process);
  }
  FakePlug& fake() { return Fake(plug); }
  TestHost host;
  Instance plug;
};
} // namespace

TEST(ClapProcess, NullTransportAndBothSampleWidths)
{
  for (const bool use64 : {false, true})
  {
    ActiveInstance a;
    Block block(48, use64);
    ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);
    // Without a transport the tempo falls back to 120 and the transport counts as stopped.
    EXPECT_EQ(a.fake().GetTimeInfo().mTempo, 120.0);
    EXPECT_FALSE(a.fake().GetTimeInfo().mTransportIsRunning);
    for (uint32_t i = 0; i < block.frames; ++i)
    {
      const double left = use64 ? block.f64[0][i] : block.f32[0][i];
      const double right = use64 ? block.f64[1][i] : block.f32[1][i];
      // Gain is at its default of 50 percent, so the left channel carries 0.5 and the right its
      // negative.
      ASSERT_FLOAT_EQ(left, 0.5) << i;
      ASSERT_FLOAT_EQ(right, -0.5) << i;
    }
    // The other width is left alone.
    EXPECT_EQ(use64 ? block.f32[0][0] : block.f64[0][0], 99.0);
  }
}

TEST(ClapProcess, FloatSilenceIsPositiveZero)
{
  // At gain 0 the right channel is -0: a float output carries it as +0, so
  // silence has the same bits whatever the plug-in's arithmetic left.
  ActiveInstance a;
  a.fake().GetParam(FakePlug::kGain)->Set(0.0);
  Block block(16, false);
  ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);
  for (uint32_t i = 0; i < block.frames; ++i)
  {
    ASSERT_EQ(block.f32[1][i], 0.0f) << i;
    // -0 compares equal to 0, so the check above cannot tell them apart; only the sign bit does.
    ASSERT_FALSE(std::signbit(block.f32[1][i])) << i;
  }
}

TEST(ClapProcess, TransportIsRead)
{
  ActiveInstance a;
  Block block(16, false);
  clap_event_transport_t transport{};
  transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING |
                    CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
  transport.tempo = 93.0;
  // Song positions are fixed-point numbers scaled by CLAP_BEATTIME_FACTOR: six and a half times
  // the factor is beat 6.5.
  transport.song_pos_beats = 6 * CLAP_BEATTIME_FACTOR + CLAP_BEATTIME_FACTOR / 2;
  transport.tsig_num = 7;
  transport.tsig_denom = 8;
  clap_process_t process = block.Process(nullptr, nullptr);
  process.transport = &transport;
  ASSERT_EQ(a.plug->process(a.plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  const iplug::ITimeInfo& info = a.fake().GetTimeInfo();
  EXPECT_EQ(info.mTempo, 93.0);
  EXPECT_EQ(info.mPPQPos, 6.5);
  EXPECT_TRUE(info.mHasPPQPos);
  EXPECT_TRUE(info.mTransportIsRunning);
  EXPECT_EQ(info.mNumerator, 7);
  EXPECT_EQ(info.mDenominator, 8);

  // A count-in position is negative and still the host's.
  transport.song_pos_beats = -CLAP_BEATTIME_FACTOR * 3 / 2;
  ASSERT_EQ(a.plug->process(a.plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  // -3/2 of the factor gives -1.5. A negative position must not be taken for a missing one.
  EXPECT_EQ(a.fake().GetTimeInfo().mPPQPos, -1.5);
  EXPECT_TRUE(a.fake().GetTimeInfo().mHasPPQPos);

  // A tempo of zero keeps the default.
  transport.tempo = 0.0;
  ASSERT_EQ(a.plug->process(a.plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  // The tempo flag is still set, so the value itself has to be checked. The result is the default
  // of 120, not the 93 of the earlier block.
  EXPECT_EQ(a.fake().GetTimeInfo().mTempo, 120.0);
}

TEST(ClapProcess, OddOutputBuffersAreSafe)
{
  ActiveInstance a;
  Block block(8, false);

  // With a single channel only the left one is written; the second keeps its 99.
  block.buffer.channel_count = 1;
  ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);
  EXPECT_FLOAT_EQ(block.f32[0][0], 0.5f);
  EXPECT_EQ(block.f32[1][0], 99.0f);

  block.buffer.channel_count = 2;
  // Two channels are announced but one has no buffer.
  block.p32[1] = nullptr;
  ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);

  // Now the whole channel array is missing.
  block.buffer.data32 = nullptr;
  ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);

  clap_process_t process = block.Process(nullptr, nullptr);
  process.audio_outputs = nullptr;
  process.audio_outputs_count = 0;
  EXPECT_EQ(a.plug->process(a.plug.Get(), &process), CLAP_PROCESS_CONTINUE);
  // All four calls ran the plug-in, so a missing buffer does not skip the block.
  EXPECT_EQ(a.fake().blockSizes.size(), 4u);
}

TEST(ClapProcess, LongBlocksAreSplitAndEventsFollowTheirChunk)
{
  ActiveInstance a(64);
  Block block(200, true);
  EventList in;
  in.Add(Note(CLAP_EVENT_NOTE_ON, 60, 0, 1.0, 10));
  in.Add(ParamValue(FakePlug::kGain, 25.0, 100));
  in.Add(Note(CLAP_EVENT_NOTE_OFF, 60, 0, 0.0, 150));
  in.Add(Note(CLAP_EVENT_NOTE_ON, 62, 0, 0.5, 5000)); // beyond the block: last frame
  ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);

  // 200 frames at a maximum of 64 make three full chunks and a rest of 8.
  EXPECT_EQ(a.fake().blockSizes, (std::vector<int>{64, 64, 64, 8}));
  // The gain changed at the start of the second chunk's delivery (frame 64 on).
  EXPECT_DOUBLE_EQ(block.f64[0][63], 0.5);
  // The event at frame 100 falls into the chunk of frames 64 to 127 and applies from its first
  // frame, so frame 64 already has the new gain.
  EXPECT_DOUBLE_EQ(block.f64[0][64], 0.25);
  EXPECT_DOUBLE_EQ(block.f64[1][199], -0.25);

  const auto& midi = a.fake().midi;
  ASSERT_EQ(midi.size(), 3u);
  EXPECT_EQ(midi[0].mOffset, 10);
  EXPECT_EQ(midi[0].StatusMsg(), iplug::IMidiMsg::kNoteOn);
  // Velocity 1.0 maps to 127. At 0.5 it would be 63.5, and the last note shows 64, so the result
  // is rounded.
  EXPECT_EQ(midi[0].Velocity(), 127);
  // Frame 150 lies in the third chunk, which starts at 128, so the offset is 22.
  EXPECT_EQ(midi[1].mOffset, 150 - 128);
  EXPECT_EQ(midi[1].StatusMsg(), iplug::IMidiMsg::kNoteOff);
  // Time 5000 is pulled back to frame 199; the last chunk starts at 192, which leaves 7.
  EXPECT_EQ(midi[2].mOffset, 7);
  EXPECT_EQ(midi[2].NoteNumber(), 62);
  EXPECT_EQ(midi[2].Velocity(), 64);
}

TEST(ClapProcess, NoteEventsBecomeMidi)
{
  struct Case
  {
    const char* what;
    std::vector<clap_event_note_t> notes;
    size_t expectedMessages;
  };
  // A wildcard is -1. A note-on needs a definite key, while an off or choke fans out into one
  // message per key and channel: 128 keys times 16 channels make 2048.
  const std::vector<Case> cases = {
    {"note-on with wildcard key is ignored", {Note(CLAP_EVENT_NOTE_ON, -1, 0, 1.0, 0)}, 0},
    {"note-on with wildcard channel plays on channel 0", {Note(CLAP_EVENT_NOTE_ON, 64, -1, 0.0, 0)}, 1},
    {"note-on with key out of range is ignored", {Note(CLAP_EVENT_NOTE_ON, 128, 0, 1.0, 0)}, 0},
    {"unmatched note-off is passed on", {Note(CLAP_EVENT_NOTE_OFF, 40, 2, 0.0, 0)}, 1},
    {"note-off with wildcard key covers every key", {Note(CLAP_EVENT_NOTE_OFF, -1, 3, 0.0, 0)}, 128},
    {"note-off with wildcard channel covers every channel", {Note(CLAP_EVENT_NOTE_OFF, 40, -1, 0.0, 0)}, 16},
    {"choke with both wildcards covers everything", {Note(CLAP_EVENT_NOTE_CHOKE, -1, -1, 0.0, 0)}, 2048},
    {"note-off with channel out of range is ignored", {Note(CLAP_EVENT_NOTE_OFF, 40, 16, 0.0, 0)}, 0},
  };
  for (const Case& c : cases)
  {
    // A new plug-in per case, so the recorded MIDI starts empty and no note is held over.
    ActiveInstance a;
    Block block(32, false);
    EventList in;
    for (const auto& note : c.notes) in.Add(note);
    ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(a.fake().midi.size(), c.expectedMessages) << c.what;
  }

  ActiveInstance a;
  Block block(32, false);
  EventList in;
  in.Add(Note(CLAP_EVENT_NOTE_ON, 64, -1, 0.0, 3));
  in.Add(Note(CLAP_EVENT_NOTE_OFF, -1, 5, 0.0, 4));
  ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);
  const auto& midi = a.fake().midi;
  // One note-on and 128 note-offs, in the order in which the events were added.
  ASSERT_EQ(midi.size(), 129u);
  EXPECT_EQ(midi[0].Channel(), 0);
  EXPECT_EQ(midi[0].Velocity(), 1) << "a velocity of 0 must not turn the note-on into a note-off";
  EXPECT_EQ(midi[0].mOffset, 3);
  // The wildcard fans out in ascending key order, on the named channel only and at the time of its
  // event.
  for (int k = 0; k < 128; ++k)
  {
    EXPECT_EQ(midi[1 + k].NoteNumber(), k);
    EXPECT_EQ(midi[1 + k].Channel(), 5);
    EXPECT_EQ(midi[1 + k].mOffset, 4);
  }
}

// An event naming a note id reaches only the note started with it, whatever its key and
// channel wildcards; an id no held note has, or another note port, reaches nothing.
TEST(ClapProcess, NoteIdsAddressTheirOwnNote)
{
  // Velocity is fixed at 0, since only key, channel and id matter here.
  auto withId = [](uint16_t type, int16_t key, int16_t channel, int32_t id, uint32_t time) {
    clap_event_note_t note = Note(type, key, channel, 0.0, time);
    note.note_id = id;
    return note;
  };
  ActiveInstance a;
  Block block(32, false);
  EventList in;
  in.Add(withId(CLAP_EVENT_NOTE_ON, 57, 0, 1, 0));
  in.Add(withId(CLAP_EVENT_NOTE_ON, 64, 3, 2, 0));
  // Held without an id, so an event that names an id nobody holds could wrongly hit this one.
  in.Add(withId(CLAP_EVENT_NOTE_ON, 67, 0, -1, 0));
  in.Add(withId(CLAP_EVENT_NOTE_OFF, -1, -1, 2, 1));
  in.Add(withId(CLAP_EVENT_NOTE_OFF, -1, -1, 2, 2)); // ended already
  in.Add(withId(CLAP_EVENT_NOTE_OFF, -1, -1, 9, 2)); // never started
  // Wildcards throughout and no id: only the port number keeps this choke from ending every note.
  clap_event_note_t otherPort = withId(CLAP_EVENT_NOTE_CHOKE, -1, -1, -1, 2);
  otherPort.port_index = 3;
  in.Add(otherPort);
  clap_event_note_expression_t pressure{};
  pressure.header = {sizeof pressure, 3, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION, 0};
  pressure.expression_id = CLAP_NOTE_EXPRESSION_PRESSURE;
  // Key and channel are wildcards, so the id alone must lead to key 57 on channel 0.
  pressure.note_id = 1;
  pressure.port_index = -1;
  pressure.channel = -1;
  pressure.key = -1;
  pressure.value = 1.0;
  in.Add(pressure);
  // A choke reaches the plug-in as an ordinary note-off for the note with id 1.
  in.Add(withId(CLAP_EVENT_NOTE_CHOKE, -1, 0, 1, 4));
  in.Add(withId(CLAP_EVENT_NOTE_OFF, 67, 0, 5, 5)); // started without an id: key and channel name it
  ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);

  const auto& midi = a.fake().midi;
  // Ten events go in and three reach nothing: the repeated off, the unknown id and the other port.
  ASSERT_EQ(midi.size(), 7u);
  const struct
  {
    iplug::IMidiMsg::EStatusMsg status;
    int key, channel;
  } expected[] = {{iplug::IMidiMsg::kNoteOn, 57, 0},         {iplug::IMidiMsg::kNoteOn, 64, 3},
                  {iplug::IMidiMsg::kNoteOn, 67, 0},         {iplug::IMidiMsg::kNoteOff, 64, 3},
                  {iplug::IMidiMsg::kPolyAftertouch, 57, 0}, {iplug::IMidiMsg::kNoteOff, 57, 0},
                  {iplug::IMidiMsg::kNoteOff, 67, 0}};
  for (size_t i = 0; i < midi.size(); ++i)
  {
    // Adds the index to each failure message, since the same three checks repeat per message.
    SCOPED_TRACE(i);
    EXPECT_EQ(midi[i].StatusMsg(), expected[i].status);
    EXPECT_EQ(midi[i].NoteNumber(), expected[i].key);
    EXPECT_EQ(midi[i].Channel(), expected[i].channel);
  }
}

TEST(ClapProcess, MidiAndExpressionEvents)
{
  ActiveInstance a;
  Block block(32, false);
  EventList in;
  // Status 0xB1 is a control change on the second channel, which counts as channel 1 from zero.
  in.Add(Midi(0xB1, 74, 100, 2));
  in.Add(Midi(0xF8, 0, 0, 3)); // clock: ignored
  clap_event_note_expression_t pressure{};
  pressure.header = {sizeof pressure, 4, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION, 0};
  pressure.expression_id = CLAP_NOTE_EXPRESSION_PRESSURE;
  pressure.note_id = -1;
  pressure.channel = 2;
  pressure.key = 60;
  pressure.value = 1.0;
  in.Add(pressure);
  // Pressure without a key applies to the whole channel and becomes channel aftertouch instead of
  // the per-key kind.
  pressure.key = -1;
  pressure.value = 0.5;
  in.Add(pressure);
  // Tuning is sent along as well but yields no message.
  pressure.expression_id = CLAP_NOTE_EXPRESSION_TUNING;
  in.Add(pressure);
  ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);

  const auto& midi = a.fake().midi;
  // Five events go in; the clock and the tuning expression leave no trace.
  ASSERT_EQ(midi.size(), 3u);
  EXPECT_EQ(midi[0].StatusMsg(), iplug::IMidiMsg::kControlChange);
  EXPECT_EQ(midi[0].Channel(), 1);
  EXPECT_EQ(midi[0].mOffset, 2);
  EXPECT_EQ(midi[1].StatusMsg(), iplug::IMidiMsg::kPolyAftertouch);
  // Pressure is scaled to 127 and rounded: 1.0 gives 127, and 0.5 gives 64 further down.
  EXPECT_EQ(midi[1].PolyAfterTouch(), 127);
  EXPECT_EQ(midi[2].StatusMsg(), iplug::IMidiMsg::kChannelAftertouch);
  EXPECT_EQ(midi[2].ChannelAfterTouch(), 64);
}

TEST(ClapProcess, ParamEventsAreCheckedBeforeUse)
{
  ActiveInstance a;
  Block block(16, false);
  EventList in;
  in.Add(ParamValue(FakePlug::kGain, 10.0, 0, /*space=*/7)); // foreign space
  in.Add(ParamValue(FakePlug::kNumParams, 10.0, 0));         // unknown id
  in.Add(ParamValue(FakePlug::kMode, std::nan(""), 0));      // not a number
  in.Add(ParamValue(FakePlug::kMode, 7.0, 0));               // clamped to 2
  auto shortEvent = ParamValue(FakePlug::kLock, 1.0, 0);
  // The struct is complete in memory, but its header claims only the header's length, so the value
  // must not be read.
  shortEvent.header.size = sizeof(clap_event_header_t); // truncated
  in.Add(shortEvent);
  auto note = Note(CLAP_EVENT_NOTE_ON, 60, 0, 1.0, 0);
  note.header.space_id = 3;
  in.Add(note); // foreign note
  ASSERT_EQ(a.Run(block, &in), CLAP_PROCESS_CONTINUE);

  // A single entry: the NaN for the same parameter was dropped without even a change notice, and
  // only the 7 came through.
  EXPECT_EQ(a.fake().paramChanges, std::vector<int>{FakePlug::kMode});
  EXPECT_EQ(a.fake().GetParam(FakePlug::kMode)->Value(), 2.0);
  EXPECT_EQ(a.fake().GetParam(FakePlug::kGain)->Value(), 50.0);
  EXPECT_EQ(a.fake().GetParam(FakePlug::kLock)->Value(), 0.0);
  EXPECT_TRUE(a.fake().midi.empty());
}

TEST(ClapProcess, EditorMidiIsPlayedAtTheStartOfTheBlock)
{
  ActiveInstance a;
  Block block(16, false);
  iplug::IMidiMsg msg;
  // The message carries offset 12, so the 0 expected below shows that it is replaced.
  msg.MakeNoteOnMsg(70, 90, 12);
  a.fake().SendMidiMsgFromUI(msg);
  ASSERT_EQ(a.Run(block), CLAP_PROCESS_CONTINUE);
  ASSERT_EQ(a.fake().midi.size(), 1u);
  EXPECT_EQ(a.fake().midi[0].NoteNumber(), 70);
  EXPECT_EQ(a.fake().midi[0].mOffset, 0);
}

TEST(ClapProcess, PlugInChangesReachTheHostAsGestures)
{
  ActiveInstance a;
  a.fake().SetParameterValue(FakePlug::kGain, 0.25);
  // The change takes effect in the plug-in at once; the host is only asked to fetch the news.
  EXPECT_EQ(a.host.flushRequests, 1);
  EXPECT_EQ(a.fake().GetParam(FakePlug::kGain)->Value(), 25.0);

  Block block(16, false);
  OutputList out;
  ASSERT_EQ(a.Run(block, nullptr, &out), CLAP_PROCESS_CONTINUE);
  ASSERT_EQ(out.events.Size(), 3u);
  EXPECT_EQ(out.events.Get(0)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(out.events.Get(1)->type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(out.events.Get(2)->type, CLAP_EVENT_PARAM_GESTURE_END);
  const auto* value = reinterpret_cast<const clap_event_param_value_t*>(out.events.Get(1));
  EXPECT_EQ(value->param_id, uint32_t(FakePlug::kGain));
  // Normalized 0.25 on the range 0 to 100 is sent as the plain value 25.
  EXPECT_DOUBLE_EQ(value->value, 25.0);
  EXPECT_EQ(reinterpret_cast<const clap_event_param_gesture_t*>(out.events.Get(2))->param_id,
            uint32_t(FakePlug::kGain));

  // A fresh list for a second block, which must stay empty because the gesture is sent only once.
  OutputList again;
  ASSERT_EQ(a.Run(block, nullptr, &again), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(again.events.Size(), 0u);
}

TEST(ClapProcess, GesturesFromAnotherThreadArriveWhole)
{
  ActiveInstance a;
  std::atomic<bool> done{false};
  // Alternates between two parameters, so gestures of different ids follow each other closely
  // while blocks are running.
  std::thread producer([&] {
    for (int i = 0; i < 3000; ++i)
      a.fake().SetParameterValue(i % 2 ? FakePlug::kGain : FakePlug::kMode, (i % 10) / 10.0);
    done.store(true);
  });
  OutputList out;
  Block block(16, false);
  while (!done.load()) ASSERT_EQ(a.Run(block, nullptr, &out), CLAP_PROCESS_CONTINUE);
  producer.join();
  // One more block after the join collects what was queued after the last one in the loop.
  ASSERT_EQ(a.Run(block, nullptr, &out), CLAP_PROCESS_CONTINUE);

  // Per parameter: begin, value, end, and again.
  std::map<uint32_t, int> step;
  int gestures = 0;
  for (uint32_t i = 0; i < out.events.Size(); ++i)
  {
    const clap_event_header_t* e = out.events.Get(i);
    // Value and gesture events both hold the parameter id right behind the header, so one cast
    // serves all three types.
    const uint32_t id = reinterpret_cast<const clap_event_param_gesture_t*>(e)->param_id;
    const uint16_t expected[] = {CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END};
    // The position is kept per parameter: step 0 expects a begin, 1 a value, 2 an end, then it
    // wraps to 0.
    ASSERT_EQ(e->type, expected[step[id]]) << "event " << i;
    step[id] = (step[id] + 1) % 3;
    gestures += e->type == CLAP_EVENT_PARAM_GESTURE_END;
  }
  // Back at 0 means the last gesture of this parameter was closed.
  EXPECT_EQ(step[FakePlug::kGain], 0);
  EXPECT_EQ(step[FakePlug::kMode], 0);
  // No exact count is expected, since a full queue may drop whole gestures.
  EXPECT_GT(gestures, 0);
}
