#include <chrono>
#include <thread>

#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

class ZentarilMidi : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetSharedTuning();
    plug.ActivateAndSettle();
  }
  int Root() const { return static_cast<int>(plug.Value(kRootNote)); }
  ZentarilInstance plug;
};

TEST_F(ZentarilMidi, RootKeysInJustTuningCountHeldKeys)
{
  plug.Set(kRootOctave, 3.0);
  plug.Set(kTuning, 1.0);
  plug.NoteOn(40);
  EXPECT_EQ(Root(), 4); // E
  plug.NoteOn(36);
  EXPECT_EQ(Root(), 16); // E min: the minor root of the current root
  plug.NoteOn(47);
  EXPECT_EQ(Root(), 24); // Equal
  // None of them sounds or reaches the mono envelope.
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).monoKeys.HeldTotal(), 0);
  EXPECT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 3);
  plug.NoteOff(40);
  plug.NoteOff(36);
  plug.NoteOn(43, 0); // velocity 0 releases too
  EXPECT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 0);
  plug.NoteOff(47); // never below 0
  EXPECT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 0);
  plug.NoteOn(45);
  EXPECT_EQ(Root(), 9);
  // The dispatch ran: the tuning follows and the host heard of it.
  EXPECT_EQ(plug->CurrentTuning().rootPitchClass, 9);
  EXPECT_EQ(plug->CurrentTuning().activeTuning, ZentarilTuning::JustTable(false));
}

TEST_F(ZentarilMidi, RootKeysInEqualTuningPickTheMajorRoot)
{
  plug.Set(kTuning, 0.0);
  plug.Set(kRootOctave, 0.0);
  const int64_t before = plug.Generation();
  plug.NoteOn(0); // the current root class: nothing
  EXPECT_EQ(plug.Generation(), before);
  plug.NoteOn(7);
  EXPECT_EQ(Root(), 7);
  plug.NoteOn(2);
  EXPECT_EQ(Root(), 2);
  EXPECT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 0);
  // Keys outside the octave play.
  plug.NoteOn(12);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 1);
}

TEST_F(ZentarilMidi, DynReshapesVelocities)
{
  struct Case
  {
    double dyn;
    int in, out;
  };
  const Case cases[] = {{50, 1, 64}, {50, 127, 127}, {-50, 127, 64}, {-50, 1, 1}, {0, 77, 77}};
  int key = 60;
  for (const Case& c : cases)
  {
    plug.Set(kDyn, c.dyn);
    plug.NoteOn(key, c.in);
    EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).lastVelocity.Get(), c.out / 127.0) << c.dyn << " " << c.in;
    plug.Run(8);
    const int voice = plug.VoiceOf(key);
    ASSERT_GE(voice, 0);
    EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).GetVoice(voice)->GetInputs().velocity, c.out / 127.0);
    ++key;
  }
}

TEST_F(ZentarilMidi, LearnCompletesOnTheAudioThreadAndReachesTheIdleTick)
{
  plug->StartUserCCLearn(1);
  plug.Controller(7, 64);
  // The engine hears the controller at once.
  EXPECT_EQ(plug.Shared().userCCs[1].Get(), 7);
  EXPECT_DOUBLE_EQ(plug.Shared().ccValues[7].Get(), 64 / 127.0);
  EXPECT_EQ(plug->UserCCLearnSlot(), -1);
  // The 20 ms idle timer takes the completion into the live state.
  for (int i = 0; i < 200 && plug->LearnCompletionPending(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(plug->LearnCompletionPending());
  {
    IPlugTaskThread::ScopeLock lock;
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[0], -1);
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 7);
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[2], -1);
  }
  // A later controller is only a value.
  plug.Controller(9, 127);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[1], 7);
  EXPECT_DOUBLE_EQ(plug.Shared().ccValues[9].Get(), 1.0);
}

TEST_F(ZentarilMidi, PressureAndStrayBytes)
{
  plug->ProcessMidiMsg(iplug::IMidiMsg(0, 0xD3, 127, 0));
  EXPECT_DOUBLE_EQ(plug.Shared().ccValues[kPressureCCIndex].Get(), 1.0);
  plug->ProcessMidiMsg(iplug::IMidiMsg(0, 0xF8, 0, 0));
  plug->ProcessMidiMsg(iplug::IMidiMsg(0, 0x40, 60, 100));
  plug->ProcessMidiMsg(iplug::IMidiMsg(0, 0x90, 200, 100));
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 1); // the pressure only
}

TEST_F(ZentarilMidi, NotesDriveMonoEnvelopeAndResonator)
{
  plug.NoteOn(60, 127);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).noteHeld.Get(), 1);
  const ResoNote& first = ZentarilTestAccess::Dsp(*plug).master.resoNotes[0];
  EXPECT_EQ(first.key, 60);
  EXPECT_DOUBLE_EQ(first.target, 1.0);
  EXPECT_EQ(first.seq, 1u);
  EXPECT_GE(first.delay, 1.0);
  plug.NoteOn(60, 0); // a velocity-0 note-on is a note-off
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).noteHeld.Get(), 0);
  EXPECT_EQ(first.released, 1);
  EXPECT_EQ(first.target, 0.0);

  // 33 notes: the 33rd takes over the record that started first among the held ones.
  for (int k = 0; k < 33; ++k) plug.NoteOn(30 + k);
  int found = 0;
  for (const ResoNote& r : ZentarilTestAccess::Dsp(*plug).master.resoNotes) found += r.key == 62 ? 1 : 0;
  EXPECT_EQ(found, 1);
  for (const ResoNote& r : ZentarilTestAccess::Dsp(*plug).master.resoNotes) EXPECT_NE(r.key, 30);
}

TEST_F(ZentarilMidi, OffsetsScaleWithTheOversampling)
{
  plug.Set(kOversample, 2.0); // 4x
  plug.Run(8);
  ASSERT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleFactor, 4);
  // 8 host frames are 32 frames for the voice synth: offset 10 -> 40 waits, 7 -> 28 plays.
  plug.NoteOn(60, 100, 10);
  plug.Run(8);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 1);
  plug.Run(8);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 0);
  plug.NoteOn(62, 100, 7);
  plug.Run(8);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.NumQueuedMessages(), 0);
  EXPECT_GE(plug.VoiceOf(62), 0);
}

TEST_F(ZentarilMidi, EditorNotesPlayAtTheNextBlock)
{
  plug->UISendNote(128, true, 100);
  plug->UISendNote(64, true, 90);
  plug->ProcessQueuedMidiFromUI();
  plug.Run(8);
  const int voice = plug.VoiceOf(64);
  ASSERT_GE(voice, 0);
  EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).GetVoice(voice)->GetInputs().velocity, 90 / 127.0);
  plug->UISendNote(64, false, 0);
  plug->ProcessQueuedMidiFromUI();
  plug.Run(8);
  EXPECT_EQ(plug.VoiceOf(64), -1);
}
