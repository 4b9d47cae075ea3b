#pragma once
#include "framework/clap/clap_abi.h"

namespace iplug
{
class IPlugAPIBase;

// Turns one core-space note, note-expression or MIDI event into MIDI messages at
// `offset` and plays them through ProcessMidiMsg. Other event types are ignored.
// Safe on the audio thread: no allocation.
void ClapPlayNoteEvent(IPlugAPIBase& plug, const clap_event_header_t& event, int offset);
} // namespace iplug
