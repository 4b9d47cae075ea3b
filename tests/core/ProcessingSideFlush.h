#pragma once
#include "core/Zentaril.h"
#include "framework/clap/clap_abi.h"

// A parameter event on the processing side, as a host's flush delivers it.
inline void FlushOnProcessingSide(Zentaril& z, int index, double value)
{
  clap_event_param_value_t event{};
  event.header.size = sizeof event;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.param_id = static_cast<clap_id>(index);
  event.value = value;
  clap_input_events_t in{};
  in.ctx = &event;
  in.size = [](const clap_input_events_t*) -> uint32_t { return 1; };
  in.get = [](const clap_input_events_t* list, uint32_t) {
    return &static_cast<const clap_event_param_value_t*>(list->ctx)->header;
  };
  clap_output_events_t out{};
  out.try_push = [](const clap_output_events_t*, const clap_event_header_t*) { return true; };
  z.ClapParamsFlush(&in, &out);
}
