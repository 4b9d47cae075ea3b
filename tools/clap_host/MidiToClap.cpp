/*
 * Rounds each message to the nearest sample, adds it to the schedule as a note or raw MIDI event,
 * and sorts at the end so that FillBlock can follow.
 */
#include "tools/clap_host/MidiToClap.h"

#include <cmath>

void ScheduleMidi(const MidiSequence& seq, double sampleRate, bool clapNotes, EventSchedule& out)
{
  for (const MidiEvent& m : seq)
  {
    const uint64_t at = uint64_t(std::llround(std::max(0.0, m.seconds) * sampleRate));
    if (clapNotes && (m.IsNoteOn() || m.IsNoteOff()))
    {
      const uint16_t type = m.IsNoteOn() ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
      // A note-on with velocity 0 carries no release velocity, so 0 is sent; a real note-off keeps
      // its own.
      const double velocity = m.IsNoteOn() || m.Kind() == 0x80 ? m.data2 / 127.0 : 0.0;
      out.Add(at, MakeNoteEvent(type, -1, 0, m.Channel(), m.data1, velocity));
    }
    else
    {
      out.Add(at, MakeMidiEvent(0, m.status, m.data1, m.data2));
    }
  }
  out.Sort();
}
