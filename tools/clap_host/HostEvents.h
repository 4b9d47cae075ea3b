// Host-side event storage: a time-sorted schedule in absolute samples, and the
// fixed-capacity lists handed to process and flush (no allocation once built).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/clap/clap_abi.h"

union HostEvent
{
  clap_event_header_t header;
  clap_event_note_t note;
  clap_event_note_expression_t expression;
  clap_event_param_value_t param;
  clap_event_midi_t midi;
};

HostEvent MakeNoteEvent(uint16_t type, int32_t noteId, int16_t port, int16_t channel, int16_t key, double velocity);
HostEvent MakeParamEvent(clap_id id, double value);
HostEvent MakeMidiEvent(uint16_t port, uint8_t status, uint8_t data1, uint8_t data2);

class InputEventList
{
public:
  explicit InputEventList(size_t capacity = 0);
  InputEventList(const InputEventList&) = delete;
  InputEventList& operator=(const InputEventList&) = delete;
  void Reserve(size_t capacity);
  void Clear() { mCount = 0; }
  // False when full. Events must arrive in time order.
  bool Push(const HostEvent& event);
  uint32_t Size() const { return mCount; }
  const clap_input_events_t* List() const { return &mList; }

private:
  static uint32_t SizeOf(const clap_input_events_t* list);
  static const clap_event_header_t* Get(const clap_input_events_t* list, uint32_t index);

  std::vector<HostEvent> mEvents;
  uint32_t mCount = 0;
  clap_input_events_t mList;
};

// Accepts everything the plug-in sends, counts it and keeps its parameter events (value,
// gesture begin and end) up to a capacity reserved beforehand, so that pushing never
// allocates.
class OutputEventList
{
public:
  struct ParamEvent
  {
    uint16_t type; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
    clap_id paramId;
    double value; // value events only
  };

  OutputEventList();
  OutputEventList(const OutputEventList&) = delete;
  OutputEventList& operator=(const OutputEventList&) = delete;
  const clap_output_events_t* List() const { return &mList; }
  uint64_t Count() const { return mCount; }
  void Reserve(size_t capacity) { mParamEvents.reserve(capacity); }
  // Parameter events kept since the last Take; never while the plug-in may push.
  std::vector<ParamEvent> Take();
  uint64_t Dropped() const { return mDropped; }

private:
  static bool TryPush(const clap_output_events_t* list, const clap_event_header_t* event);

  uint64_t mCount = 0;
  uint64_t mDropped = 0;
  std::vector<ParamEvent> mParamEvents;
  clap_output_events_t mList;
};

class EventSchedule
{
public:
  void Add(uint64_t sample, const HostEvent& event);
  // Stable: events at one sample keep the order they were added in.
  void Sort();
  size_t Size() const { return mItems.size(); }
  bool Empty() const { return mItems.empty(); }
  uint64_t LastSample() const { return mItems.empty() ? 0 : mItems.back().sample; }

  // Copies the events of [start, start + frames) into `list` with block-relative times.
  // Blocks must be asked for in order; Rewind starts over.
  void FillBlock(uint64_t start, uint32_t frames, InputEventList& list);
  void Rewind() { mCursor = 0; }

private:
  struct Item
  {
    uint64_t sample;
    HostEvent event;
  };
  std::vector<Item> mItems;
  size_t mCursor = 0;
};
