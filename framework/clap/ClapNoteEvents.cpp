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

// A -1 key or channel means every key or channel.
void PlayNoteOff(IPlugAPIBase& plug, int key, int channel, int velocity, int offset)
{
  if (!(key == -1 || ValidKey(key)) || !(channel == -1 || ValidChannel(channel))) return;
  const int firstKey = key == -1 ? 0 : key;
  const int lastKey = key == -1 ? kNumKeys - 1 : key;
  const int firstChannel = channel == -1 ? 0 : channel;
  const int lastChannel = channel == -1 ? kNumChannels - 1 : channel;
  for (int c = firstChannel; c <= lastChannel; ++c)
    for (int k = firstKey; k <= lastKey; ++k)
      plug.ProcessMidiMsg(
        IMidiMsg(offset, static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(k), static_cast<uint8_t>(velocity)));
}

void PlayNote(IPlugAPIBase& plug, const clap_event_note_t& note, int offset)
{
  switch (note.header.type)
  {
    case CLAP_EVENT_NOTE_ON:
    {
      if (!ValidKey(note.key) || !(note.channel == -1 || ValidChannel(note.channel))) return;
      const int channel = note.channel == -1 ? 0 : note.channel;
      // A MIDI note-on of velocity 0 would be a note-off.
      const int velocity = std::max(ToMidi7(note.velocity), 1);
      plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note.key),
                                   static_cast<uint8_t>(velocity)));
      break;
    }
    case CLAP_EVENT_NOTE_OFF: PlayNoteOff(plug, note.key, note.channel, ToMidi7(note.velocity), offset); break;
    case CLAP_EVENT_NOTE_CHOKE: PlayNoteOff(plug, note.key, note.channel, 0, offset); break;
    default: break;
  }
}

// Pressure has a MIDI counterpart; tuning, volume and pan go to the notes as they are.
// Vibrato, expression and brightness have no meaning of their own in this synth's voice.
void PlayExpression(IPlugAPIBase& plug, const clap_event_note_expression_t& expr, int offset)
{
  if (!(expr.channel == -1 || ValidChannel(expr.channel))) return;
  if (!(expr.key == -1 || ValidKey(expr.key))) return;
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
    note.channel = expr.channel;
    note.key = expr.key;
    note.value = expr.value;
    plug.ProcessNoteExpression(note);
    return;
  }
  const int channel = expr.channel == -1 ? 0 : expr.channel;
  const int pressure = ToMidi7(expr.value);
  if (ValidKey(expr.key))
    plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0xA0 | channel), static_cast<uint8_t>(expr.key),
                                 static_cast<uint8_t>(pressure)));
  else if (expr.key == -1)
    plug.ProcessMidiMsg(IMidiMsg(offset, static_cast<uint8_t>(0xD0 | channel), static_cast<uint8_t>(pressure), 0));
}

void PlayMidi(IPlugAPIBase& plug, const clap_event_midi_t& midi, int offset)
{
  const uint8_t status = midi.data[0];
  // Channel voice messages only; system messages carry nothing the plug-in reads.
  if (status < 0x80 || status >= 0xF0) return;
  plug.ProcessMidiMsg(
    IMidiMsg(offset, status, static_cast<uint8_t>(midi.data[1] & 0x7F), static_cast<uint8_t>(midi.data[2] & 0x7F)));
}
} // namespace

void ClapPlayNoteEvent(IPlugAPIBase& plug, const clap_event_header_t& event, int offset)
{
  if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  switch (event.type)
  {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
      if (event.size >= sizeof(clap_event_note_t))
        PlayNote(plug, reinterpret_cast<const clap_event_note_t&>(event), offset);
      break;
    case CLAP_EVENT_NOTE_EXPRESSION:
      if (event.size >= sizeof(clap_event_note_expression_t))
        PlayExpression(plug, reinterpret_cast<const clap_event_note_expression_t&>(event), offset);
      break;
    case CLAP_EVENT_MIDI:
      if (event.size >= sizeof(clap_event_midi_t))
        PlayMidi(plug, reinterpret_cast<const clap_event_midi_t&>(event), offset);
      break;
    default: break;
  }
}
} // namespace iplug
