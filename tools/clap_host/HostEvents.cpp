/*
 * Builds CLAP events and carries them between host and plug-in. An EventSchedule is filled with
 * Add, sorted, then drained block by block by FillBlock into an InputEventList, which the plug-in
 * reads through C callbacks. What the plug-in sends back arrives through TryPush and is collected
 * with Take. Both lists store their own address in the ctx of the C struct; the static callbacks
 * find the object that way, so it must stay where it was built.
 */
#include "tools/clap_host/HostEvents.h"

#include <algorithm>

namespace
{

// The size is that of the whole event, not of the header, because a receiver uses it to tell how
// far it may read.
clap_event_header_t Header(uint32_t size, uint16_t type)
{
  clap_event_header_t h{};
  h.size = size;
  h.time = 0;
  h.space_id = CLAP_CORE_EVENT_SPACE_ID;
  h.type = type;
  h.flags = 0;
  return h;
}

} // namespace

HostEvent MakeNoteEvent(uint16_t type, int32_t noteId, int16_t port, int16_t channel, int16_t key, double velocity)
{
  HostEvent e{};
  e.note.header = Header(sizeof(clap_event_note_t), type);
  e.note.note_id = noteId;
  e.note.port_index = port;
  e.note.channel = channel;
  e.note.key = key;
  e.note.velocity = velocity;
  return e;
}

HostEvent MakeParamEvent(clap_id id, double value)
{
  HostEvent e{};
  e.param.header = Header(sizeof(clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE);
  e.param.param_id = id;
  e.param.cookie = nullptr;
  // In CLAP -1 is a wildcard, so the value applies to the whole parameter and not to one note,
  // port, channel or key.
  e.param.note_id = -1;
  e.param.port_index = -1;
  e.param.channel = -1;
  e.param.key = -1;
  e.param.value = value;
  return e;
}

HostEvent MakeMidiEvent(uint16_t port, uint8_t status, uint8_t data1, uint8_t data2)
{
  HostEvent e{};
  e.midi.header = Header(sizeof(clap_event_midi_t), CLAP_EVENT_MIDI);
  e.midi.port_index = port;
  e.midi.data[0] = status;
  e.midi.data[1] = data1;
  e.midi.data[2] = data2;
  return e;
}

InputEventList::InputEventList(size_t capacity)
{
  mList.ctx = this;
  mList.size = &SizeOf;
  mList.get = &Get;
  Reserve(capacity);
}

void InputEventList::Reserve(size_t capacity)
{
  // Only grows. The slots exist from here on, and mCount, not the vector's size, says how many are
  // filled.
  if (capacity > mEvents.size()) mEvents.resize(capacity);
}

bool InputEventList::Push(const HostEvent& event)
{
  if (mCount >= mEvents.size()) return false;
  mEvents[mCount++] = event;
  return true;
}

uint32_t InputEventList::SizeOf(const clap_input_events_t* list)
{
  return static_cast<const InputEventList*>(list->ctx)->mCount;
}

const clap_event_header_t* InputEventList::Get(const clap_input_events_t* list, uint32_t index)
{
  const InputEventList* self = static_cast<const InputEventList*>(list->ctx);
  // Slots from mCount on may still hold events of an earlier block, so they are not handed out.
  return index < self->mCount ? &self->mEvents[index].header : nullptr;
}

OutputEventList::OutputEventList()
{
  mList.ctx = this;
  mList.try_push = &TryPush;
}

bool OutputEventList::TryPush(const clap_output_events_t* list, const clap_event_header_t* event)
{
  if (!event || event->size < sizeof(clap_event_header_t)) return false;
  OutputEventList& self = *static_cast<OutputEventList*>(list->ctx);
  ++self.mCount;
  // Type numbers have a meaning only within their space, so foreign events are counted and
  // accepted but not looked into.
  if (event->space_id != CLAP_CORE_EVENT_SPACE_ID) return true;
  ParamEvent kept{event->type, CLAP_INVALID_ID, 0.0};
  if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof(clap_event_param_value_t))
  {
    const auto& value = *reinterpret_cast<const clap_event_param_value_t*>(event);
    kept.paramId = value.param_id;
    kept.value = value.value;
  }
  else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END) &&
           event->size >= sizeof(clap_event_param_gesture_t))
  {
    kept.paramId = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
  }
  else
  {
    return true;
  }
  // Below capacity push_back cannot reallocate. A parameter event that finds no room is counted in
  // mDropped, and the plug-in still gets true.
  if (self.mParamEvents.size() < self.mParamEvents.capacity())
    self.mParamEvents.push_back(kept);
  else
    ++self.mDropped;
  return true;
}

std::vector<OutputEventList::ParamEvent> OutputEventList::Take()
{
  // A copy, because moving would give the reserved buffer away and leave later pushes without
  // room.
  std::vector<ParamEvent> taken(mParamEvents);
  mParamEvents.clear(); // keeps the capacity
  return taken;
}

void EventSchedule::Add(uint64_t sample, const HostEvent& event) { mItems.push_back({sample, event}); }

void EventSchedule::Sort()
{
  std::stable_sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) { return a.sample < b.sample; });
  mCursor = 0;
}

void EventSchedule::FillBlock(uint64_t start, uint32_t frames, InputEventList& list)
{
  list.Clear();
  // Anything left behind an earlier block goes out at the start of this one.
  while (mCursor < mItems.size() && mItems[mCursor].sample < start + frames)
  {
    HostEvent e = mItems[mCursor].event;
    const uint64_t at = mItems[mCursor].sample;
    // With start 512, an event at sample 700 gets time 188, and a late one at 500 gets 0.
    e.header.time = at > start ? uint32_t(at - start) : 0;
    // When the list is full the cursor stays on this event, so the next block begins with it.
    if (!list.Push(e)) break;
    ++mCursor;
  }
}
