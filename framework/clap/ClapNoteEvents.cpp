#include "framework/clap/ClapNoteEvents.h"

#include <algorithm>
#include <cmath>

#include "framework/plug/IPlugAPIBase.h"

namespace iplug
{
namespace
{
constexpr int kNumKeys = 128;
constexpr int kNumChannels = 16;

int ToMidi7(double unit)
{
  if (!std::isfinite(unit)) return 0;
  return static_cast<int>(std::lround(std::clamp(unit, 0.0, 1.0) * 127.0));
}

bool ValidKey(int key) { return key >= 0 && key < kNumKeys; }
bool ValidChannel(int channel) { return channel >= 0 && channel < kNumChannels; }
// The plug-in has one note port.
bool OurPort(int port) { return port == -1 || port == 0; }

// The keys and channels an event names: one, or all of them for -1.
struct NoteRange
{
  int firstChannel = 0, lastChannel = -1, firstKey = 0, lastKey = -1;
  bool named = false; // one key on one channel

  NoteRange(int channel, int key)
  {
    if (!(key == -1 || ValidKey(key)) || !(channel == -1 || ValidChannel(channel))) return;
    firstKey = key == -1 ? 0 : key;
    lastKey = key == -1 ? kNumKeys - 1 : key;
    firstChannel = channel == -1 ? 0 : channel;
    lastChannel = channel == -1 ? kNumChannels - 1 : channel;
    named = key != -1 && channel != -1;
  }
};

void SendNoteOff(IPlugAPIBase& plug, ClapNoteIds& ids, int channel, int key, int velocity, int offset)
{
  ids.Ended(channel, key);
  plug.ProcessMidiMsg(
    IMidiMsg(offset, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)));
}

// A -1 key, channel or note id means every key, channel or note; with an id, only the
// note started with it ends.
void PlayNoteOff(IPlugAPIBase& plug, ClapNoteIds& ids, const clap_event_note_t& note, int velocity, int offset)
{
  const NoteRange range(note.channel, note.key);
  for (int c = range.firstChannel; c <= range.lastChannel; ++c)
    for (int k = range.firstKey; k <= range.lastKey; ++k)
      if (ids.Matches(c, k, note.note_id, range.named)) SendNoteOff(plug, ids, c, k, velocity, offset);
}

void PlayNote(IPlugAPIBase& plug, ClapNoteIds& ids, const clap_event_note_t& note, int offset)
{
  if (!OurPort(note.port_index)) return;
  switch (note.header.type)
  {
    case CLAP_EVENT_NOTE_ON:
    {
      if (!ValidKey(note.key) || !(note.channel == -1 || ValidChannel(note.channel))) return;
      const int channel = note.channel == -1 ? 0 : note.channel;
      // A MIDI note-on of velocity 0 would be a note-off.
      const int velocity = std::max(ToMidi7(note.velocity), 1);
      ids.Started(channel, note.key, note.note_id);
      plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note.key),
                                   static_cast<uint8_t>(velocity)));
      break;
    }
    case CLAP_EVENT_NOTE_OFF: PlayNoteOff(plug, ids, note, ToMidi7(note.velocity), offset); break;
    case CLAP_EVENT_NOTE_CHOKE: PlayNoteOff(plug, ids, note, 0, offset); break;
    default: break;
  }
}

// Pressure has a MIDI counterpart; tuning, volume and pan go to the notes as they are.
// Vibrato, expression and brightness have no meaning of their own in this synth's voice.
void PlayExpressionAt(IPlugAPIBase& plug, const clap_event_note_expression_t& expr, int channel, int key, int offset)
{
  INoteExpression note;
  switch (expr.expression_id)
  {
    case CLAP_NOTE_EXPRESSION_TUNING: note.kind = INoteExpression::kTuning; break;
    case CLAP_NOTE_EXPRESSION_VOLUME: note.kind = INoteExpression::kVolume; break;
    case CLAP_NOTE_EXPRESSION_PAN: note.kind = INoteExpression::kPan; break;
    case CLAP_NOTE_EXPRESSION_PRESSURE: break;
    default: return;
  }
  if (expr.expression_id != CLAP_NOTE_EXPRESSION_PRESSURE)
  {
    if (!std::isfinite(expr.value)) return;
    note.offset = offset;
    note.channel = channel;
    note.key = key;
    note.value = expr.value;
    plug.ProcessNoteExpression(note);
    return;
  }
  const int midiChannel = channel == -1 ? 0 : channel;
  const int pressure = ToMidi7(expr.value);
  if (ValidKey(key))
    plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0xA0 | midiChannel), static_cast<uint8_t>(key),
                                 static_cast<uint8_t>(pressure)));
  else if (key == -1)
    plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0xD0 | midiChannel), static_cast<uint8_t>(pressure), 0));
}

void PlayExpression(IPlugAPIBase& plug, const ClapNoteIds& ids, const clap_event_note_expression_t& expr, int offset)
{
  if (!OurPort(expr.port_index)) return;
  if (!(expr.channel == -1 || ValidChannel(expr.channel))) return;
  if (!(expr.key == -1 || ValidKey(expr.key))) return;
  if (expr.note_id < 0)
  {
    PlayExpressionAt(plug, expr, expr.channel, expr.key, offset);
    return;
  }
  // Addressed by id: only the held note started with it changes.
  const NoteRange range(expr.channel, expr.key);
  for (int c = range.firstChannel; c <= range.lastChannel; ++c)
    for (int k = range.firstKey; k <= range.lastKey; ++k)
      if (ids.Matches(c, k, expr.note_id, range.named)) PlayExpressionAt(plug, expr, c, k, offset);
}

void PlayMidi(IPlugAPIBase& plug, ClapNoteIds& ids, const clap_event_midi_t& midi, int offset)
{
  const uint8_t status = midi.data[0];
  // Channel voice messages only; system messages carry nothing the plug-in reads.
  if (status < 0x80 || status >= 0xF0) return;
  // A MIDI note on or off takes the key from any note started with an id.
  const int kind = status >> 4;
  if ((kind == 0x8 || kind == 0x9) && ValidKey(midi.data[1])) ids.Ended(status & 0x0F, midi.data[1]);
  plug.ProcessMidiMsg(
    IMidiMsg(offset, status, static_cast<uint8_t>(midi.data[1] & 0x7F), static_cast<uint8_t>(midi.data[2] & 0x7F)));
}
} // namespace

void ClapPlayNoteEvent(IPlugAPIBase& plug, ClapNoteIds& ids, const clap_event_header_t& event, int offset)
{
  if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  switch (event.type)
  {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
      if (event.size >= sizeof(clap_event_note_t))
        PlayNote(plug, ids, reinterpret_cast<const clap_event_note_t&>(event), offset);
      break;
    case CLAP_EVENT_NOTE_EXPRESSION:
      if (event.size >= sizeof(clap_event_note_expression_t))
        PlayExpression(plug, ids, reinterpret_cast<const clap_event_note_expression_t&>(event), offset);
      break;
    case CLAP_EVENT_MIDI:
      if (event.size >= sizeof(clap_event_midi_t))
        PlayMidi(plug, ids, reinterpret_cast<const clap_event_midi_t&>(event), offset);
      break;
    default: break;
  }
}
} // namespace iplug
