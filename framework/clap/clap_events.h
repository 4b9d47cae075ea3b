// CLAP 1.2.10 events and the input/output event lists.
#pragma once

#include "framework/clap/clap_core.h"

#ifdef __cplusplus
// Describes timed events as plain C records and the two callback tables that carry them between
// host and plug-in. Every event struct begins with the same header, so a reader takes a header
// pointer, checks space_id and type, and only then casts to the larger struct. Input is pulled by
// index through size and get, while output is offered one event at a time through try_push. C++
// builds also check the layout at compile time, because both sides must agree on each byte offset.
extern "C"
{
#endif

#define CLAP_CORE_EVENT_SPACE_ID 0

  // Must remain the first member of an event struct: the lists pass only header pointers, and the
  // cast to the full event works because both share one address.
  typedef struct clap_event_header
  {
    // Lets a reader step over or copy an event whose type it doesn't know. A note event, for
    // example, would carry 40 here, not the 24 bytes that follow the header.
    uint32_t size; // whole event, header included
    uint32_t time; // sample offset within the block
    // Type numbers mean something only within their space, so test this against
    // CLAP_CORE_EVENT_SPACE_ID before comparing type with the constants below.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
  } clap_event_header_t;

  enum clap_event_flags
  {
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
  };

  // Values for the header's type field, which select the struct to cast to. The first four share
  // clap_event_note, and the two gesture types share clap_event_param_gesture. These are
  // consecutive numbers, not bits, so they can't be combined with OR.
  enum
  {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
  };

  // note_id, port_index, channel and key may be -1 (wildcard).
  typedef struct clap_event_note
  {
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity; // 0..1
  } clap_event_note_t;

  typedef int32_t clap_note_expression;
  enum
  {
    CLAP_NOTE_EXPRESSION_VOLUME = 0,
    CLAP_NOTE_EXPRESSION_PAN = 1,
    CLAP_NOTE_EXPRESSION_TUNING = 2,
    CLAP_NOTE_EXPRESSION_VIBRATO = 3,
    CLAP_NOTE_EXPRESSION_EXPRESSION = 4,
    CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5,
    CLAP_NOTE_EXPRESSION_PRESSURE = 6,
  };

  typedef struct clap_event_note_expression
  {
    clap_event_header_t header;
    clap_note_expression expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
  } clap_event_note_expression_t;

  // Sets a parameter, for everything or for the notes matched by the four address fields, where -1
  // matches any value.
  typedef struct clap_event_param_value
  {
    clap_event_header_t header;
    clap_id param_id;
    // Pointer alignment leaves four bytes of padding before this field: param_id ends at 20 and
    // cookie starts at 24.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value; // plain value
  } clap_event_param_value_t;

  // Has the same layout as clap_event_param_value, so only the header's type tells them apart. The
  // amount is an offset applied to the parameter's value and does not replace it.
  typedef struct clap_event_param_mod
  {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
  } clap_event_param_mod_t;

  // Brackets a user's adjustment of one parameter. Begin and end use this same struct and differ
  // only in the header's type.
  typedef struct clap_event_param_gesture
  {
    clap_event_header_t header;
    clap_id param_id;
  } clap_event_param_gesture_t;

  // Fixed-point positions with 31 fractional bits, so they add and compare exactly as integers.
  // One and a half beats is 1.5 * 2^31 = 3221225472; divide by the factor as a double to get the
  // fraction back.
  typedef int64_t clap_beattime;
  typedef int64_t clap_sectime;
// The LL suffix is needed: shifting a 32-bit int 1 by 31 would reach the sign bit instead of
// giving 2147483648.
#define CLAP_BEATTIME_FACTOR (1LL << 31)
#define CLAP_SECTIME_FACTOR (1LL << 31)

  // The first four bits tell which groups of transport fields hold meaningful data, so test them
  // before reading tempo, positions or time signature. The others report playback state.
  enum clap_transport_flags
  {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
  };

  typedef struct clap_event_transport
  {
    clap_event_header_t header;
    // Separate from header.flags, which holds clap_event_flags; the transport bits belong here.
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;     // beats per minute
    double tempo_inc; // per sample
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
  } clap_event_transport_t;

  typedef struct clap_event_midi
  {
    clap_event_header_t header;
    uint16_t port_index;
    // Starts at offset 18, straight after port_index, and ends at 21. Three bytes of tail padding
    // bring the struct to 24.
    uint8_t data[3];
  } clap_event_midi_t;

  // The message bytes lie outside the struct. Copying header.size bytes copies only the pointer,
  // so a receiver that keeps the event must copy the buffer as well.
  typedef struct clap_event_midi_sysex
  {
    clap_event_header_t header;
    uint16_t port_index;
    const uint8_t* buffer;
    // Counts the bytes at buffer, unlike header.size, which covers this struct alone.
    uint32_t size;
  } clap_event_midi_sysex_t;

  typedef struct clap_event_midi2
  {
    clap_event_header_t header;
    uint16_t port_index;
    // Four 32-bit words, aligned to offset 20, which leaves two padding bytes after port_index.
    uint32_t data[4];
  } clap_event_midi2_t;

  // Host-owned list of input events, sorted by time.
  typedef struct clap_input_events
  {
    // Belongs to whoever implements the list. The callbacks receive the list itself, so they can
    // reach their own data through this pointer.
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    // Valid indices run from 0 to size(list) - 1; an empty list has none.
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
  } clap_input_events_t;

  // Host-owned output queue; events are copied by try_push.
  typedef struct clap_output_events
  {
    void* ctx;
    // A false result means the event was not queued, so a caller that needs it delivered must keep
    // it and try again.
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
  } clap_output_events_t;

#ifdef __cplusplus
} // extern "C"

// The offsets below hold for 8-byte pointers and 8-byte aligned doubles. A failure here stops the
// build before a changed layout can corrupt data across the plug-in boundary.
static_assert(sizeof(clap_event_header_t) == 16);
static_assert(offsetof(clap_event_header_t, time) == 4);
static_assert(offsetof(clap_event_header_t, space_id) == 8);
static_assert(offsetof(clap_event_header_t, type) == 10);
static_assert(offsetof(clap_event_header_t, flags) == 12);

static_assert(sizeof(clap_event_note_t) == 40);
static_assert(offsetof(clap_event_note_t, note_id) == 16);
static_assert(offsetof(clap_event_note_t, port_index) == 20);
static_assert(offsetof(clap_event_note_t, channel) == 22);
static_assert(offsetof(clap_event_note_t, key) == 24);
static_assert(offsetof(clap_event_note_t, velocity) == 32);

static_assert(sizeof(clap_event_note_expression_t) == 40);
static_assert(offsetof(clap_event_note_expression_t, expression_id) == 16);
static_assert(offsetof(clap_event_note_expression_t, note_id) == 20);
static_assert(offsetof(clap_event_note_expression_t, port_index) == 24);
static_assert(offsetof(clap_event_note_expression_t, channel) == 26);
static_assert(offsetof(clap_event_note_expression_t, key) == 28);
static_assert(offsetof(clap_event_note_expression_t, value) == 32);

// Traces the padding: key sits at 40 and ends at 42, value needs a multiple of 8 and so starts at
// 48, and 48 + 8 = 56.
static_assert(sizeof(clap_event_param_value_t) == 56);
static_assert(offsetof(clap_event_param_value_t, param_id) == 16);
static_assert(offsetof(clap_event_param_value_t, cookie) == 24);
static_assert(offsetof(clap_event_param_value_t, note_id) == 32);
static_assert(offsetof(clap_event_param_value_t, port_index) == 36);
static_assert(offsetof(clap_event_param_value_t, channel) == 38);
static_assert(offsetof(clap_event_param_value_t, key) == 40);
static_assert(offsetof(clap_event_param_value_t, value) == 48);

static_assert(sizeof(clap_event_param_mod_t) == 56);
static_assert(offsetof(clap_event_param_mod_t, param_id) == 16);
static_assert(offsetof(clap_event_param_mod_t, cookie) == 24);
static_assert(offsetof(clap_event_param_mod_t, key) == 40);
static_assert(offsetof(clap_event_param_mod_t, amount) == 48);

static_assert(sizeof(clap_event_param_gesture_t) == 20);
static_assert(offsetof(clap_event_param_gesture_t, param_id) == 16);

// flags ends at 20, so four padding bytes precede song_pos_beats at 24. From there to the end the
// fields pack without gaps.
static_assert(sizeof(clap_event_transport_t) == 104);
static_assert(offsetof(clap_event_transport_t, flags) == 16);
static_assert(offsetof(clap_event_transport_t, song_pos_beats) == 24);
static_assert(offsetof(clap_event_transport_t, song_pos_seconds) == 32);
static_assert(offsetof(clap_event_transport_t, tempo) == 40);
static_assert(offsetof(clap_event_transport_t, tempo_inc) == 48);
static_assert(offsetof(clap_event_transport_t, loop_start_beats) == 56);
static_assert(offsetof(clap_event_transport_t, loop_end_beats) == 64);
static_assert(offsetof(clap_event_transport_t, loop_start_seconds) == 72);
static_assert(offsetof(clap_event_transport_t, loop_end_seconds) == 80);
static_assert(offsetof(clap_event_transport_t, bar_start) == 88);
static_assert(offsetof(clap_event_transport_t, bar_number) == 96);
static_assert(offsetof(clap_event_transport_t, tsig_num) == 100);
static_assert(offsetof(clap_event_transport_t, tsig_denom) == 102);

static_assert(sizeof(clap_event_midi_t) == 24);
static_assert(offsetof(clap_event_midi_t, port_index) == 16);
static_assert(offsetof(clap_event_midi_t, data) == 18);

static_assert(sizeof(clap_event_midi_sysex_t) == 40);
static_assert(offsetof(clap_event_midi_sysex_t, port_index) == 16);
static_assert(offsetof(clap_event_midi_sysex_t, buffer) == 24);
static_assert(offsetof(clap_event_midi_sysex_t, size) == 32);

// Not a multiple of 8, since no member needs more than 4-byte alignment: 20 + 4 * 4 = 36.
static_assert(sizeof(clap_event_midi2_t) == 36);
static_assert(offsetof(clap_event_midi2_t, port_index) == 16);
static_assert(offsetof(clap_event_midi2_t, data) == 20);

static_assert(sizeof(clap_input_events_t) == 24);
static_assert(offsetof(clap_input_events_t, size) == 8 && offsetof(clap_input_events_t, get) == 16);
static_assert(sizeof(clap_output_events_t) == 16 && offsetof(clap_output_events_t, try_push) == 8);
#endif
