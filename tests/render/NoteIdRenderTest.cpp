// Note events and expressions that name a note by its id, as hosts send them with key
// and channel left as wildcards: only the note started with that id changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"

namespace
{

constexpr uint32_t kBlock = 256;
constexpr uint64_t kFrames = 24000;
constexpr uint64_t kEventAt = 6000;

HostEvent Tuning(int32_t noteId, int16_t channel, int16_t key, double semitones)
{
  HostEvent e{};
  e.expression.header = {sizeof(clap_event_note_expression_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION,
                         0};
  e.expression.expression_id = CLAP_NOTE_EXPRESSION_TUNING;
  e.expression.note_id = noteId;
  e.expression.port_index = -1;
  e.expression.channel = channel;
  e.expression.key = key;
  e.expression.value = semitones;
  return e;
}

// Two notes held from the start, ids 1 (key 57) and 2 (key 64), then `event`.
Rendered PlayTwoNotesThen(const HostEvent* event)
{
  std::vector<TimedEvent> events = {{0, MakeNoteEvent(CLAP_EVENT_NOTE_ON, 1, 0, 0, 57, 0.8)},
                                    {0, MakeNoteEvent(CLAP_EVENT_NOTE_ON, 2, 0, 0, 64, 0.8)}};
  if (event) events.push_back({kEventAt, *event});
  std::string error;
  const Rendered r =
    PlayEventsInProcess({{kTuning, 0}, {OscParam(0, kOscWaveMode), 0}}, events, kFrames, kBlock, error);
  EXPECT_TRUE(error.empty()) << error;
  return r;
}

double LargestDifference(const Rendered& a, const Rendered& b)
{
  double worst = 0.0;
  for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
    worst = std::max({worst, std::fabs(double(a.left[i]) - b.left[i]), std::fabs(double(a.right[i]) - b.right[i])});
  return worst;
}

} // namespace

// Each event addressed by id 1 with wildcards must sound exactly as the same event
// addressed to key 57 on channel 0, and differ from the one that reaches every note.
TEST(NoteIdRender, AnIdReachesOnlyItsOwnNote)
{
  const struct
  {
    const char* name;
    HostEvent byId, byKey, toAll;
  } cases[] = {
    {"note-off", MakeNoteEvent(CLAP_EVENT_NOTE_OFF, 1, -1, -1, -1, 0.5),
     MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, 0, 0, 57, 0.5), MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, -1, -1, -1, 0.5)},
    {"choke", MakeNoteEvent(CLAP_EVENT_NOTE_CHOKE, 1, -1, -1, -1, 0.0),
     MakeNoteEvent(CLAP_EVENT_NOTE_CHOKE, -1, 0, 0, 57, 0.0),
     MakeNoteEvent(CLAP_EVENT_NOTE_CHOKE, -1, -1, -1, -1, 0.0)},
    {"tuning", Tuning(1, -1, -1, 7.0), Tuning(-1, 0, 57, 7.0), Tuning(-1, -1, -1, 7.0)},
  };
  const Rendered untouched = PlayTwoNotesThen(nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Rendered byId = PlayTwoNotesThen(&c.byId);
    const Rendered byKey = PlayTwoNotesThen(&c.byKey);
    const Rendered toAll = PlayTwoNotesThen(&c.toAll);
    EXPECT_GT(LargestDifference(byId, untouched), 1e-3); // the event acted
    EXPECT_EQ(LargestDifference(byId, byKey), 0.0);
    EXPECT_GT(LargestDifference(byId, toAll), 1e-3);
  }
  // An id no held note has changes nothing.
  const HostEvent stray = MakeNoteEvent(CLAP_EVENT_NOTE_OFF, 9, -1, -1, -1, 0.5);
  EXPECT_EQ(LargestDifference(PlayTwoNotesThen(&stray), untouched), 0.0);
}
