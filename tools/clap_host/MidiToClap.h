// Turns timed MIDI messages into CLAP events for a plug-in's note port.
#pragma once

#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/MidiEvent.h"

// Notes become CLAP note events when `clapNotes`, else raw MIDI; everything else stays MIDI.
void ScheduleMidi(const MidiSequence& seq, double sampleRate, bool clapNotes, EventSchedule& out);
