// Pitch bends, MPE and per-note tuning of the built plug-in, measured on renders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"
#include "tests/render/SignalMeasures.h"

namespace
{

constexpr double kRate = 48000.0;
constexpr int kKey = 57;           // 220 Hz
constexpr uint64_t kNoteAt = 4800; // a tenth of a second in

size_t At(double seconds) { return size_t(std::lround(seconds * kRate)); }
double Cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

TimedEvent Midi(uint64_t sample, uint8_t status, uint8_t d1, uint8_t d2)
{
  return {sample, MakeMidiEvent(0, status, d1, d2)};
}

TimedEvent NoteOn(uint64_t sample, int16_t channel)
{
  return {sample, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, channel, kKey, 0.8)};
}

// 14-bit wheel value: 8192 is the centre.
TimedEvent Bend(uint64_t sample, int channel, int value)
{
  return Midi(sample, uint8_t(0xE0 | channel), uint8_t(value & 0x7F), uint8_t(value >> 7));
}

// The MPE configuration message on the lower zone's master channel: 15 member channels.
void LowerZone(std::vector<TimedEvent>& events)
{
  events.push_back(Midi(kNoteAt - 100, 0xB0, 101, 0));
  events.push_back(Midi(kNoteAt - 100, 0xB0, 100, 6));
  events.push_back(Midi(kNoteAt - 100, 0xB0, 6, 15));
}

// The pitch of the sustained note, in cents above the unbent key.
double PlayedCents(const std::vector<TimedEvent>& events, const ParamList& extra = {})
{
  ParamList params = {{kTuning, 0}, {OscParam(0, kOscWaveMode), 0}};
  params.insert(params.end(), extra.begin(), extra.end());
  std::string error;
  const Rendered r = PlayEventsInProcess(params, events, At(1.0), 256, error);
  EXPECT_TRUE(error.empty()) << error;
  if (!error.empty()) return NAN;
  return Cents(ZeroCrossingFrequency(r.left, At(0.3), At(1.0), kRate), 220.0);
}

TEST(BendRender, MpeMemberBendsUseTheMpeRange)
{
  // A quarter bend up on a member channel: 48 semitones x 1/4.
  std::vector<TimedEvent> events;
  LowerZone(events);
  events.push_back(Bend(kNoteAt - 10, 3, 8192 + 2048));
  events.push_back(NoteOn(kNoteAt, 3));
  // PB Lo and PB Hi belong to the wheel, not to MPE's per-note bends.
  EXPECT_NEAR(PlayedCents(events, {{kPBHi, 12}, {kPBLo, 5}}), 1200.0, 0.1);

  // Down, after the note began, on another member.
  events.clear();
  LowerZone(events);
  events.push_back(NoteOn(kNoteAt, 5));
  events.push_back(Bend(kNoteAt + 480, 5, 8192 - 2048));
  EXPECT_NEAR(PlayedCents(events), -1200.0, 0.1);
}

TEST(BendRender, TheWheelFollowsPbLoAndPbHiInAndOutsideMpe)
{
  constexpr int kFullUp = 16383;
  const double fullUp = (kFullUp - 8192) / 8192.0;
  // The zone's master channel bends its members by PB Hi.
  std::vector<TimedEvent> events;
  LowerZone(events);
  events.push_back(NoteOn(kNoteAt, 2));
  events.push_back(Bend(kNoteAt + 480, 0, kFullUp));
  EXPECT_NEAR(PlayedCents(events, {{kPBHi, 5}}), 500.0 * fullUp, 0.1);

  // Without MPE any channel's wheel does, and full down is PB Lo.
  events.clear();
  events.push_back(NoteOn(kNoteAt, 0));
  events.push_back(Bend(kNoteAt + 480, 9, 0));
  EXPECT_NEAR(PlayedCents(events, {{kPBLo, 7}}), -700.0, 0.1);
}

TEST(BendRender, ClapTuningExpressionMovesItsNote)
{
  HostEvent tuning{};
  tuning.expression.header = {sizeof(clap_event_note_expression_t), 0, CLAP_CORE_EVENT_SPACE_ID,
                              CLAP_EVENT_NOTE_EXPRESSION, 0};
  tuning.expression.expression_id = CLAP_NOTE_EXPRESSION_TUNING;
  tuning.expression.note_id = -1;
  tuning.expression.port_index = 0;
  tuning.expression.channel = 0;
  tuning.expression.key = kKey;
  tuning.expression.value = 7.0;
  std::vector<TimedEvent> events = {NoteOn(kNoteAt, 0), {kNoteAt + 480, tuning}};
  EXPECT_NEAR(PlayedCents(events), 700.0, 0.1);

  // An expression for another key leaves this one alone.
  tuning.expression.key = kKey + 1;
  events = {NoteOn(kNoteAt, 0), {kNoteAt + 480, tuning}};
  EXPECT_NEAR(PlayedCents(events), 0.0, 0.1);
}

} // namespace
