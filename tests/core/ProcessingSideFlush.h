#pragma once
#include "core/Zentaril.h"
#include "framework/clap/clap_abi.h"

// One global parameter event as a host hands it over, and an output list that takes
// everything. It points into itself: keep it where it was made.
struct OneParamEvent
{
  OneParamEvent(int index, double value)
  {
    event.header.size = sizeof event;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.param_id = static_cast<clap_id>(index);
    event.note_id = event.port_index = event.channel = event.key = -1;
    event.value = value;
    in.ctx = &event;
    in.size = [](const clap_input_events_t*) -> uint32_t { return 1; };
    in.get = [](const clap_input_events_t* list, uint32_t) {
      return &static_cast<const clap_event_param_value_t*>(list->ctx)->header;
    };
    out.try_push = [](const clap_output_events_t*, const clap_event_header_t*) { return true; };
  }
  OneParamEvent(const OneParamEvent&) = delete;
  OneParamEvent& operator=(const OneParamEvent&) = delete;

  clap_event_param_value_t event{};
  clap_input_events_t in{};
  clap_output_events_t out{};
};

// A parameter event on the processing side, as a host's flush delivers it.
inline void FlushOnProcessingSide(Zentaril& z, int index, double value)
{
  OneParamEvent one(index, value);
  z.ClapParamsFlush(&one.in, &one.out);
}
