#pragma once
#include "framework/clap/ClapNoteIds.h"
#include "framework/clap/clap_abi.h"

namespace iplug
{
class IPlugAPIBase;

// Turns one core-space note, note-expression or MIDI event into MIDI messages at
// `offset` and plays them through ProcessMidiMsg. Events that name a note id reach
// the note started with it only (ids keeps them). Other event types are ignored.
// Safe on the audio thread: no allocation.
void ClapPlayNoteEvent(IPlugAPIBase& plug, ClapNoteIds& ids, const clap_event_header_t& event, int offset);
} // namespace iplug
