/*
 * Drives the voice allocator with notes, MIDI messages and note expressions, and reads the results
 * from the recording voices' counters and inputs. No audio is rendered; time exists only as the
 * stamp passed with each event, and glides move only when a test advances them. A table of
 * scenarios checks which voice a new note takes, and separate tests cover note-off matching, the
 * sustain pedal, mono mode, bend, pressure, MPE and note expressions. Voice indices in the checks
 * follow the order in which the fixture added the voices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/dsp/VoiceAllocator.h"
#include "tests/framework/dsp/TestVoice.h"

using iplug::IMidiMsg;
using iplug::INoteExpression;
using iplug::VoiceAllocator;
using iplug::VoiceInputs;

namespace
{
// Keeps plain pointers to the voices it hands over, in the order they were added, so voices[i] is
// the allocator's voice i. They are valid only as long as the allocator lives, and the fixture
// must not delete them.
class AllocatorFixture
{
public:
  explicit AllocatorFixture(int numVoices)
  {
    for (int i = 0; i < numVoices; ++i)
    {
      auto* voice = new TestVoice;
      voices.push_back(voice);
      allocator.AddVoice(voice, 0);
    }
  }

  // The voice whose last trigger was the most recent one (by stamp).
  int LastStarted() const
  {
    int best = -1;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i)
      if (voices[i]->triggers > 0 && voices[i]->Gate() &&
          (best < 0 || voices[i]->GetTriggerStamp() > voices[best]->GetTriggerStamp()))
        best = i;
    return best;
  }

  VoiceAllocator allocator;
  std::vector<TestVoice*> voices; // owned by the allocator
};

// One step of a stealing scenario.
struct Step
{
  enum Op
  {
    kOn,     // key, time; expect: the voice that must start
    kOff,    // key
    kFinish, // voice's release tail ends
    kPark    // voice is parked (busy, largest stamp)
  } op;
  // A key number for kOn and kOff, but a voice index for kFinish and kPark.
  int arg;
  int64_t time;
  // Read only for kOn steps; the tables put -1 in the others as a filler.
  int expect;
};

struct StealCase
{
  std::string name;
  int numVoices;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario name instead of the
// raw bytes of the struct.
void PrintTo(const StealCase& c, std::ostream* os) { *os << c.name; }

class StealingOrder : public ::testing::TestWithParam<StealCase>
{
};

TEST_P(StealingOrder, StartsTheExpectedVoice)
{
  const StealCase& c = GetParam();
  AllocatorFixture f(c.numVoices);
  for (size_t s = 0; s < c.steps.size(); ++s)
  {
    const Step& step = c.steps[s];
    switch (step.op)
    {
      case Step::kOn:
      {
        // The allocator is not asked which voice it chose. The trigger counts before and after the
        // note are compared, and the voice whose count changed is the one that started; -1 means
        // none did.
        std::vector<int> before;
        for (auto* v : f.voices) before.push_back(v->triggers);
        f.allocator.NoteOn(0, step.arg, 100, step.time);
        int started = -1;
        for (int i = 0; i < c.numVoices; ++i)
          if (f.voices[i]->triggers != before[i]) started = i;
        EXPECT_EQ(started, step.expect) << "step " << s;
        if (started >= 0)
        {
          // The note's time must become the voice's stamp, because later steps choose the voice to
          // steal by comparing these stamps.
          EXPECT_EQ(f.voices[started]->GetTriggerStamp(), step.time) << "step " << s;
          EXPECT_EQ(f.voices[started]->Key(), step.arg) << "step " << s;
        }
        break;
      }
      case Step::kOff: f.allocator.NoteOff(0, step.arg, step.time); break;
      case Step::kFinish: f.voices[step.arg]->Finish(); break;
      case Step::kPark: f.voices[step.arg]->Park(); break;
    }
  }
}

using S = Step;
// Release stamps count up from the lowest int64, so a released voice sorts before any held one. In
// EarliestReleaseFirst, voice 1 is released before voice 0 and gets the smaller stamp: key 70
// takes voice 1, whose stamp becomes 40, and key 71 then takes voice 0. In
// NoStampBelowNowTakesVoiceZero both stamps equal the new note's time of 10, so no voice is older
// and voice 0 is used. The scenario name becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Scenarios, StealingOrder,
  ::testing::Values(
    StealCase{"RotatesThroughFreeVoices",
              4,
              {{S::kOn, 60, 10, 0},
               {S::kOn, 61, 11, 1},
               {S::kOff, 60, 12, -1},
               {S::kOff, 61, 12, -1},
               {S::kFinish, 0, 0, -1},
               {S::kFinish, 1, 0, -1},
               // voice 0 is free again, but the search starts after the voice started last
               {S::kOn, 62, 13, 2},
               {S::kOn, 63, 14, 3},
               {S::kOn, 64, 15, 0}}},
    StealCase{
      "AllHeldTakesOldestStart",
      3,
      {{S::kOn, 60, 10, 0}, {S::kOn, 61, 20, 1}, {S::kOn, 62, 30, 2}, {S::kOn, 63, 40, 0}, {S::kOn, 64, 50, 1}}},
    StealCase{"ReleasedVoiceBeforeAnyHeldOne",
              3,
              {{S::kOn, 60, 10, 0},
               {S::kOn, 61, 20, 1},
               {S::kOn, 62, 30, 2},
               {S::kOff, 62, 35, -1},
               // voice 2 still sounds its release tail but goes first
               {S::kOn, 63, 40, 2}}},
    StealCase{"EarliestReleaseFirst",
              3,
              {{S::kOn, 60, 10, 0},
               {S::kOn, 61, 20, 1},
               {S::kOn, 62, 30, 2},
               {S::kOff, 61, 31, -1},
               {S::kOff, 60, 32, -1},
               {S::kOn, 70, 40, 1},
               {S::kOn, 71, 41, 0}}},
    StealCase{"ParkedVoicesNeverTaken",
              4,
              {{S::kPark, 2, 0, -1},
               {S::kPark, 3, 0, -1},
               {S::kOn, 60, 10, 0},
               {S::kOn, 61, 20, 1},
               {S::kOn, 62, 30, 0},
               {S::kOn, 63, 40, 1}}},
    StealCase{"NoStampBelowNowTakesVoiceZero", 2, {{S::kOn, 60, 10, 0}, {S::kOn, 61, 10, 1}, {S::kOn, 62, 10, 0}}},
    StealCase{"EqualStampsTakeLowestIndex",
              3,
              {{S::kOn, 60, 10, 0}, {S::kOn, 61, 10, 1}, {S::kOn, 62, 20, 2}, {S::kOn, 63, 30, 0}}},
    StealCase{"FreeVoiceFoundByWrapping",
              3,
              {{S::kOn, 60, 10, 0},
               {S::kOn, 61, 11, 1},
               {S::kOn, 62, 12, 2},
               {S::kOff, 60, 13, -1},
               {S::kFinish, 0, 0, -1},
               {S::kOn, 63, 14, 0}}}),
  [](const auto& info) { return info.param.name; });

TEST(VoiceAllocator, NoteOffMatchesKeyAndChannelOfHeldNotesOnly)
{
  AllocatorFixture f(4);
  // With free voices the notes land in order: channel 0 key 60 on voice 0, channel 1 key 60 on
  // voice 1, and channel 0 key 62 on voice 2.
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(1, 60, 100, 2);
  f.allocator.NoteOn(0, 62, 100, 3);

  f.allocator.NoteOff(0, 60, 4);
  EXPECT_EQ(f.voices[0]->releases, 1);
  EXPECT_FALSE(f.voices[0]->Gate());
  EXPECT_EQ(f.voices[1]->releases, 0) << "same key, other channel";
  EXPECT_EQ(f.voices[2]->releases, 0);

  // A second note-off of the same key does not release the voice again.
  f.allocator.NoteOff(0, 60, 5);
  EXPECT_EQ(f.voices[0]->releases, 1);

  // Velocity 0 is a note-off.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0x91, 60, 0), 6);
  // Status 0x91 is a note-on for channel index 1, so this reaches voice 1 and not voice 0, which
  // had the same key on channel 0.
  EXPECT_EQ(f.voices[1]->releases, 1);
}

TEST(VoiceAllocator, StolenVoiceIgnoresNoteOffOfItsOldKey)
{
  AllocatorFixture f(1);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 64, 100, 2); // steals voice 0
  f.allocator.NoteOff(0, 60, 3);
  // Stealing moves the voice straight to key 64 without a Release call, and key 60 no longer
  // matches anything.
  EXPECT_EQ(f.voices[0]->releases, 0);
  EXPECT_TRUE(f.voices[0]->Gate());
  f.allocator.NoteOff(0, 64, 4);
  EXPECT_EQ(f.voices[0]->releases, 1);
}

TEST(VoiceAllocator, SameKeyTwiceIsReleasedByOneNoteOff)
{
  AllocatorFixture f(4);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 60, 90, 2);
  // Note-off works by key and channel and does not pair up with single presses, so both voices
  // sounding key 60 are released.
  f.allocator.NoteOff(0, 60, 3);
  EXPECT_EQ(f.voices[0]->releases, 1);
  EXPECT_EQ(f.voices[1]->releases, 1);
}

TEST(VoiceAllocator, TriggerGetsVelocityPitchAndInputs)
{
  AllocatorFixture f(2);
  f.allocator.NoteOn(0, 81, 127, 1);
  EXPECT_DOUBLE_EQ(f.voices[0]->lastLevel, 1.0);
  EXPECT_FALSE(f.voices[0]->lastRetrigger);
  // Key 69 is pitch 0 and twelve keys make one octave, so key 81 gives (81 - 69) / 12 = 1.0.
  EXPECT_DOUBLE_EQ(f.voices[0]->pitchAtTrigger, 1.0) << "default: octaves from A440";
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().velocity, 1.0);

  f.allocator.mKeyToPitchFn = [](int key) { return static_cast<float>(key) * 0.5f; };
  f.allocator.NoteOn(3, 10, 0x40, 2);
  const auto& in = f.voices[1]->GetInputs();
  EXPECT_DOUBLE_EQ(f.voices[1]->pitchAtTrigger, 5.0) << "the installed function gives the pitch";
  EXPECT_EQ(in.key, 10);
  EXPECT_EQ(in.channel, 3);
  // Velocity is scaled by 127, so 0x40 gives 64 / 127, a little above one half.
  EXPECT_DOUBLE_EQ(in.velocity, 64 / 127.0);
  EXPECT_TRUE(in.gate);
}

TEST(VoiceAllocator, BadNotesAreIgnored)
{
  AllocatorFixture f(2);
  // Channels run from 0 to 15 and keys from 0 to 127. Each call breaks one limit, and none may
  // start a voice.
  f.allocator.NoteOn(16, 60, 100, 1);
  f.allocator.NoteOn(0, 128, 100, 1);
  f.allocator.NoteOn(-1, 60, 100, 1);
  f.allocator.NoteOff(0, -5, 1);
  EXPECT_EQ(f.voices[0]->triggers + f.voices[1]->triggers, 0);

  // Data bytes with the top bit set are read as 7-bit values.
  f.allocator.NoteOn(0, 60, 100, 2);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xD0, 0xFF, 0), 3);
  // 0xFF masked to seven bits is 127, which scales to 1.0. Without the mask the pressure would
  // come out above 1.
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().pressure, 1.0);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xE0, 0xFF, 0xFF), 3);
  // Two masked bytes give 16383, the top of the 14-bit wheel, so the bend may not pass 2
  // semitones, or 2/12 of an octave.
  EXPECT_LE(f.voices[0]->GetInputs().pitchBend, 2.0 / 12.0);

  VoiceAllocator empty;
  empty.NoteOn(0, 60, 100, 1); // no voices: nothing to do, no crash
  EXPECT_FALSE(empty.AddVoice(nullptr, 0));
  auto* voice = new TestVoice;
  // Zone indices end at kMaxZones - 1. A refused voice stays with the caller, which is why the
  // test deletes it.
  EXPECT_FALSE(empty.AddVoice(voice, VoiceAllocator::kMaxZones));
  delete voice;
}

TEST(VoiceAllocator, SustainPedalHoldsReleasedNotes)
{
  AllocatorFixture f(4);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 64, 127), 2);
  // Key 60 was struck before the pedal went down and key 62 after it, so both orders are covered.
  f.allocator.NoteOn(0, 62, 100, 3);
  f.allocator.NoteOff(0, 60, 4);
  f.allocator.NoteOff(0, 62, 5);
  EXPECT_EQ(f.voices[0]->releases, 0);
  EXPECT_EQ(f.voices[1]->releases, 0);
  // The gate follows the sounding note, not the finger: it stays open while the pedal holds the
  // note.
  EXPECT_TRUE(f.voices[0]->Gate());

  // Struck again under the pedal: the sustained note of that key makes way.
  f.allocator.NoteOn(0, 60, 100, 6);
  EXPECT_EQ(f.voices[0]->releases, 1);
  // The new strike goes to the next free voice, 2, because voice 0 is still busy with its release
  // tail.
  EXPECT_EQ(f.voices[2]->Key(), 60);

  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 64, 0), 7);
  // At this point key 62 is held only by the pedal, while key 60 is physically down again, so the
  // two must be treated differently.
  EXPECT_EQ(f.voices[1]->releases, 1) << "pedal up releases the sustained note";
  EXPECT_EQ(f.voices[2]->releases, 0) << "a key still held keeps sounding";
  f.allocator.NoteOff(0, 60, 8);
  EXPECT_EQ(f.voices[2]->releases, 1);
}

TEST(VoiceAllocator, AllNotesOffAndAllSoundOff)
{
  AllocatorFixture f(3);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 61, 100, 2);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 123, 0), 3);
  EXPECT_EQ(f.voices[0]->releases, 1);
  EXPECT_EQ(f.voices[1]->releases, 1);
  EXPECT_TRUE(f.voices[0]->GetBusy()) << "released voices finish their tails";

  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 120, 0), 4);
  // Controller 123 releases notes, but 120 must do a hard kill: the test voice clears its busy
  // flag only when Kill is called with isSoft false.
  EXPECT_EQ(f.voices[0]->kills, 1);
  EXPECT_EQ(f.voices[2]->kills, 0) << "idle voices are left alone";
  EXPECT_FALSE(f.voices[0]->GetBusy());
}

TEST(VoiceAllocator, ClearForgetsHeldAndSustainedKeys)
{
  AllocatorFixture f(2);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 64, 127), 1);
  f.allocator.NoteOn(0, 60, 100, 2);
  f.allocator.Clear();
  // Clear closes the gate without calling Release, so the release count is still 0 after the later
  // note-off.
  EXPECT_FALSE(f.voices[0]->Gate());
  EXPECT_FALSE(f.allocator.IsSustainDown());
  f.allocator.NoteOff(0, 60, 3);
  EXPECT_EQ(f.voices[0]->releases, 0) << "the note is forgotten";
}

TEST(VoiceAllocator, ProgramChangeAndOtherControllersReachEveryVoice)
{
  AllocatorFixture f(2);
  // No note is held here, so idle voices must be told as well. A controller value of 127 arrives
  // as 1.0.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xC0, 5, 0), 1);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 1, 127), 1);
  for (auto* v : f.voices)
  {
    EXPECT_EQ(v->lastProgram, 5);
    EXPECT_EQ(v->lastControl, 1);
    EXPECT_FLOAT_EQ(v->lastControlValue, 1.0f);
  }
}

// ---- mono mode ----

class MonoMode : public ::testing::Test
{
protected:
  MonoMode() : f(4) { f.allocator.SetPolyMode(VoiceAllocator::kPolyModeMono); }
  AllocatorFixture f;
  // In mono mode voice 0 does all the playing, so these tests look at it alone; the other three
  // are there to show they stay idle.
  TestVoice& V() { return *f.voices[0]; }
};

TEST_F(MonoMode, LegatoRetriggersVoiceZeroAndReturnsToHeldKey)
{
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 64, 90, 2);
  EXPECT_EQ(V().triggers, 2) << "the voice sees a trigger while its note is held";
  EXPECT_EQ(V().Key(), 64);
  // Key 64 lies five semitones below key 69, which gives -5/12. Trigger must already see the new
  // pitch.
  EXPECT_DOUBLE_EQ(V().pitchAtTrigger, (64 - 69) / 12.0);
  EXPECT_EQ(V().releases, 0);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(f.voices[i]->triggers, 0);

  f.allocator.NoteOff(0, 64, 3);
  // Triggers so far: key 60, key 64, and now the return to key 60. That return is a new trigger,
  // not a release.
  EXPECT_EQ(V().triggers, 3) << "back to the key still held";
  EXPECT_EQ(V().Key(), 60);
  EXPECT_EQ(V().releases, 0);

  f.allocator.NoteOff(0, 60, 4);
  EXPECT_EQ(V().releases, 1);
  EXPECT_FALSE(V().Gate());
}

TEST_F(MonoMode, ReleasingAKeyThatIsNotLastChangesNothing)
{
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 62, 100, 2);
  f.allocator.NoteOn(0, 64, 100, 3);
  f.allocator.NoteOff(0, 62, 4);
  // Three note-ons made three triggers, and letting go of key 62 adds none because key 64 is the
  // one sounding.
  EXPECT_EQ(V().triggers, 3);
  EXPECT_EQ(V().Key(), 64);
  f.allocator.NoteOff(0, 64, 5);
  EXPECT_EQ(V().Key(), 60) << "skips the key let go meanwhile";
}

TEST_F(MonoMode, SustainHoldsTheLastNote)
{
  f.allocator.SetSustain(true);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOff(0, 60, 2);
  // With no other key held, the note-off would normally release the voice. The pedal delays that
  // until it goes up.
  EXPECT_EQ(V().releases, 0);
  f.allocator.SetSustain(false);
  EXPECT_EQ(V().releases, 1);
}

TEST_F(MonoMode, NoteGlideMovesThePitchInputLinearly)
{
  f.allocator.SetSampleRate(48000.0);
  f.allocator.SetNoteGlideTime(0.001); // 48 samples
  f.allocator.NoteOn(0, 69, 100, 1);
  EXPECT_DOUBLE_EQ(V().GetInputs().pitch, 0.0) << "a fresh note never glides";
  f.allocator.NoteOn(0, 81, 100, 2);
  // The glide starts from the old pitch, so the input has not moved yet right after the second
  // note-on.
  EXPECT_DOUBLE_EQ(V().GetInputs().pitch, 0.0);
  f.allocator.AdvanceGlides(12);
  // Key 69 is pitch 0 and key 81 is pitch 1, so after 12 of 48 samples the input is 12/48 = 0.25,
  // and after 24 more it is 36/48 = 0.75.
  EXPECT_NEAR(V().GetInputs().pitch, 0.25, 1e-12);
  f.allocator.AdvanceGlides(24);
  EXPECT_NEAR(V().GetInputs().pitch, 0.75, 1e-12);
  // Only 12 samples of the glide remain. Advancing by 100 must stop at the target and not run past
  // it.
  f.allocator.AdvanceGlides(100);
  EXPECT_DOUBLE_EQ(V().GetInputs().pitch, 1.0) << "lands exactly on the key";
}

TEST_F(MonoMode, WithoutGlideTimeThePitchJumps)
{
  f.allocator.NoteOn(0, 69, 100, 1);
  f.allocator.NoteOn(0, 81, 100, 2);
  // No glide time was set, so the second note takes its full pitch at once.
  EXPECT_DOUBLE_EQ(V().GetInputs().pitch, 1.0);
}

TEST_F(MonoMode, BackToPolyLeavesNoStuckNote)
{
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.SetPolyMode(VoiceAllocator::kPolyModePoly);
  f.allocator.NoteOff(0, 60, 2);
  // The release may come from the mode change or from the note-off; what counts is that there is
  // exactly one in total.
  EXPECT_EQ(V().releases, 1);
}

// ---- bend, pressure, MPE ----

TEST(VoiceAllocatorControllers, PitchBendInOctavesOfTheRange)
{
  AllocatorFixture f(2);
  f.allocator.SetPitchBendRange(1.0);
  f.allocator.NoteOn(0, 60, 100, 1);
  IMidiMsg wheel;
  wheel.MakePitchWheelMsg(-1.0, 5);
  f.allocator.ProcessMidiMsg(wheel, 2);
  // Full down on a 1-semitone range is -1/12 of an octave. The wheel message came on channel 5
  // while the note is on channel 0.
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().pitchBend, -1.0 / 12.0) << "any channel bends every note";
  f.allocator.NoteOn(0, 62, 100, 3);
  EXPECT_DOUBLE_EQ(f.voices[1]->GetInputs().pitchBend, -1.0 / 12.0) << "a new note starts bent";
  f.allocator.SetPitchBendRange(2.0);
  // A new range rescales the current wheel position at once, without waiting for another wheel
  // message.
  EXPECT_DOUBLE_EQ(f.voices[1]->GetInputs().pitchBend, -2.0 / 12.0);

  // A host's bend-range message does not override the range the plug-in set.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 101, 0), 4);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 100, 0), 4);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 6, 12), 4);
  // Controllers 101 and 100 at 0 select the bend range, and controller 6 offers 12 semitones. Had
  // it been accepted, the bend would be -12/12 = -1.0.
  EXPECT_DOUBLE_EQ(f.voices[1]->GetInputs().pitchBend, -2.0 / 12.0);
}

TEST(VoiceAllocatorControllers, ChannelAndPolyPressure)
{
  AllocatorFixture f(2);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(0, 62, 100, 2);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xD0, 127, 0), 3);
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().pressure, 1.0);
  EXPECT_DOUBLE_EQ(f.voices[1]->GetInputs().pressure, 1.0);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xA0, 62, 0), 4);
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().pressure, 1.0);
  // Poly pressure replaces the value for its own key only, so key 60 keeps the channel pressure of
  // 1.0.
  EXPECT_DOUBLE_EQ(f.voices[1]->GetInputs().pressure, 0.0);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 121, 0), 5);
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().pressure, 0.0) << "reset all controllers";
}

TEST(VoiceAllocatorControllers, MpeChannelsBendTheirOwnNotes)
{
  AllocatorFixture f(4);
  // MPE configuration message on the lower zone's master channel: 15 members.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 101, 0), 0);
  // Parameter number 6, selected through controllers 101 and 100, is the MPE configuration;
  // controller 6 then carries the member count.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 100, 6), 0);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB0, 6, 15), 0);
  ASSERT_TRUE(f.allocator.IsMPEActive());

  f.allocator.NoteOn(1, 60, 100, 1);
  f.allocator.NoteOn(2, 64, 100, 2);
  IMidiMsg wheel;
  wheel.MakePitchWheelMsg(0.5, 1);
  f.allocator.ProcessMidiMsg(wheel, 3);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xD2, 127, 0), 3);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB2, 74, 127), 3);
  // These are references into the voices, so the checks further down read the current inputs
  // without fetching them again.
  const auto& a = f.voices[0]->GetInputs();
  const auto& b = f.voices[1]->GetInputs();
  // Half the wheel over 48 semitones is 24 semitones, or 2.0 octaves, and it reaches only the note
  // on channel 1.
  EXPECT_DOUBLE_EQ(a.pitchBend, 0.5 * 48.0 / 12.0) << "member channels default to 48 semitones";
  EXPECT_DOUBLE_EQ(b.pitchBend, 0.0);
  EXPECT_DOUBLE_EQ(a.pressure, 0.0);
  EXPECT_DOUBLE_EQ(b.pressure, 1.0);
  EXPECT_DOUBLE_EQ(b.timbre, 1.0);
  EXPECT_DOUBLE_EQ(a.timbre, 0.0);

  // The master channel bends the whole zone, on top of each note's own bend.
  f.allocator.SetPitchBendRange(1.0);
  wheel.MakePitchWheelMsg(1.0, 0);
  f.allocator.ProcessMidiMsg(wheel, 4);
  // The member's 2.0 octaves and the master's 1 semitone add up. The tolerance is needed because
  // the top wheel value, 16383, is only 8191 steps above the centre of 8192, so full up falls just
  // short of 1.0.
  EXPECT_NEAR(a.pitchBend, 2.0 + 1.0 / 12.0, 1e-3);
  EXPECT_NEAR(b.pitchBend, 1.0 / 12.0, 1e-3);
  // The two parts for voices that scale the wheel themselves: the master's position and
  // the member's bend with its MPE range.
  EXPECT_NEAR(a.wheel, 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(a.memberBend, 0.5 * 48.0 / 12.0);
  EXPECT_NEAR(b.wheel, 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(b.memberBend, 0.0);

  // A member channel's bend range applies to every member.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB3, 101, 0), 5);
  // Sent on channel 3, which has no note. The bend of the note on channel 1 still changes from 0.5
  // * 48 / 12 = 2.0 to 0.5 * 24 / 12 = 1.0 octave.
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB3, 100, 0), 5);
  f.allocator.ProcessMidiMsg(IMidiMsg(0, 0xB3, 6, 24), 5);
  EXPECT_NEAR(a.pitchBend, 1.0 + 1.0 / 12.0, 1e-3);

  EXPECT_DOUBLE_EQ(a.memberBend, 0.5 * 24.0 / 12.0);

  f.allocator.SetMPEZones(0, 0);
  EXPECT_FALSE(f.allocator.IsMPEActive());
}

TEST(VoiceAllocatorControllers, OutsideMpeTheWheelIsTheWholeBend)
{
  AllocatorFixture f(2);
  f.allocator.NoteOn(3, 60, 100, 1);
  IMidiMsg wheel;
  wheel.MakePitchWheelMsg(-0.5, 0);
  f.allocator.ProcessMidiMsg(wheel, 2);
  // The wheel moves on channel 0 and the note is on channel 3. Without MPE there is no member
  // part, so the wheel position is reported whole and memberBend stays 0.
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().wheel, -0.5);
  EXPECT_DOUBLE_EQ(f.voices[0]->GetInputs().memberBend, 0.0);
}

TEST(VoiceAllocatorControllers, NoteExpressionsReachTheirNotesUntilTheNextTrigger)
{
  AllocatorFixture f(3);
  f.allocator.NoteOn(0, 60, 100, 1);
  f.allocator.NoteOn(1, 60, 100, 2);
  f.allocator.NoteOn(0, 64, 100, 3);
  const auto& a = f.voices[0]->GetInputs();
  const auto& b = f.voices[1]->GetInputs();
  const auto& c = f.voices[2]->GetInputs();
  const auto send = [&](INoteExpression::EKind kind, int channel, int key, double value) {
    INoteExpression e;
    e.kind = kind;
    e.channel = channel;
    e.key = key;
    e.value = value;
    f.allocator.NoteExpression(e);
  };
  send(INoteExpression::kTuning, 0, 60, 7.0);
  EXPECT_EQ(a.noteTuning, 7.0);
  EXPECT_EQ(b.noteTuning, 0.0) << "another channel";
  EXPECT_EQ(c.noteTuning, 0.0) << "another key";
  // A channel or key of -1 matches any, so this reaches key 60 on both channels but not key 64.
  send(INoteExpression::kPan, -1, 60, 0.25);
  EXPECT_EQ(a.notePan, 0.25);
  EXPECT_EQ(b.notePan, 0.25);
  EXPECT_EQ(c.notePan, 0.5);
  send(INoteExpression::kVolume, 0, -1, 9.0);
  EXPECT_EQ(a.noteVolume, 4.0) << "held to the range of the expression";
  EXPECT_EQ(c.noteVolume, 4.0);
  send(INoteExpression::kTuning, 0, 60, std::nan(""));
  // A value that is not a number is dropped, and the earlier tuning stays.
  EXPECT_EQ(a.noteTuning, 7.0);

  f.allocator.NoteOff(0, 60, 4);
  send(INoteExpression::kTuning, 0, 60, -3.0);
  EXPECT_EQ(a.noteTuning, -3.0) << "a released note still follows";
  // All three voices are still busy, and the released voice 0 has the lowest stamp, so the new
  // note takes it over. It still carries tuning -3.0, volume 4.0 and pan 0.25 from the old note,
  // which the trigger must reset.
  f.allocator.NoteOn(0, 60, 100, 5);
  // The new note is found by key, channel and open gate, so the check does not depend on which
  // voice was chosen.
  const VoiceInputs* again = nullptr;
  for (const auto* voice : f.voices)
    if (voice->GetInputs().key == 60 && voice->GetInputs().channel == 0 && voice->GetInputs().gate)
      again = &voice->GetInputs();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->noteTuning, 0.0) << "a new note starts neutral";
  EXPECT_EQ(again->noteVolume, 1.0);
  EXPECT_EQ(again->notePan, 0.5);
}
} // namespace
