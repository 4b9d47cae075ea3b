// CLAP 1.2.10 audio ports, audio-ports configurations and note ports.
#pragma once

#include "framework/clap/clap_core.h"

#ifdef __cplusplus
// Lets a host discover a plug-in's audio and note connections and pick among its fixed audio
// layouts. For each list the host calls count, then get with an index below that count, and the
// plug-in fills a struct supplied by the caller. Ports are counted separately for input and
// output, while configurations form one list and are chosen by id.
extern "C"
{
#endif

#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define CLAP_EXT_AUDIO_PORTS_CONFIG "clap.audio-ports-config"
#define CLAP_EXT_NOTE_PORTS "clap.note-ports"

// Port types are strings, compared by content and not by address.
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

  // Bits for the flags field; a main port that supports 64-bit samples has 1 + 2 = 3.
  enum
  {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
  };

  typedef struct clap_audio_port_info
  {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    // Only the pointer is stored, so the string must outlive the call that fills the struct.
    // String literals such as CLAP_PORT_STEREO do.
    const char* port_type;
    // Names the port of the opposite direction that may share this one's buffer, or
    // CLAP_INVALID_ID when there is none.
    clap_id in_place_pair;
  } clap_audio_port_info_t;

  typedef struct clap_plugin_audio_ports
  {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    // Input 0 and output 0 are different ports, so pass the same is_input here as in the count
    // call that bounds index.
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
  } clap_plugin_audio_ports_t;

  typedef struct clap_audio_ports_config
  {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // When false, the main input channel count and type below carry no information. The output
    // fields follow the same rule.
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
  } clap_audio_ports_config_t;

  typedef struct clap_plugin_audio_ports_config
  {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    // Takes the id found in a configuration, not its index. The plug-in must be deactivated, since
    // the ports may change and the host then has to read them again.
    bool (*select)(const clap_plugin_t* plugin, clap_id config_id);
  } clap_plugin_audio_ports_config_t;

  // One bit per dialect, so a port can accept several: CLAP and MIDI together give 1 + 2 = 3.
  enum clap_note_dialect
  {
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
  };

  typedef struct clap_note_port_info
  {
    clap_id id;
    uint32_t supported_dialects;
    // Holds a single dialect bit, which should also be set in supported_dialects.
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
  } clap_note_port_info_t;

  typedef struct clap_plugin_note_ports
  {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
  } clap_plugin_note_ports_t;

#ifdef __cplusplus
} // extern "C"

// id takes 4 bytes and name 256, so flags lands at 260. channel_count ends at 268, and alignment
// moves port_type to 272.
static_assert(sizeof(clap_audio_port_info_t) == 288);
static_assert(offsetof(clap_audio_port_info_t, name) == 4);
static_assert(offsetof(clap_audio_port_info_t, flags) == 260);
static_assert(offsetof(clap_audio_port_info_t, channel_count) == 264);
static_assert(offsetof(clap_audio_port_info_t, port_type) == 272);
static_assert(offsetof(clap_audio_port_info_t, in_place_pair) == 280);
static_assert(sizeof(clap_plugin_audio_ports_t) == 16 && offsetof(clap_plugin_audio_ports_t, get) == 8);

// has_main_input takes one byte at 268, and three padding bytes follow so that the channel count
// starts at 272.
static_assert(sizeof(clap_audio_ports_config_t) == 304);
static_assert(offsetof(clap_audio_ports_config_t, name) == 4);
static_assert(offsetof(clap_audio_ports_config_t, input_port_count) == 260);
static_assert(offsetof(clap_audio_ports_config_t, output_port_count) == 264);
static_assert(offsetof(clap_audio_ports_config_t, has_main_input) == 268);
static_assert(offsetof(clap_audio_ports_config_t, main_input_channel_count) == 272);
static_assert(offsetof(clap_audio_ports_config_t, main_input_port_type) == 280);
static_assert(offsetof(clap_audio_ports_config_t, has_main_output) == 288);
static_assert(offsetof(clap_audio_ports_config_t, main_output_channel_count) == 292);
static_assert(offsetof(clap_audio_ports_config_t, main_output_port_type) == 296);
static_assert(sizeof(clap_plugin_audio_ports_config_t) == 24);
static_assert(offsetof(clap_plugin_audio_ports_config_t, get) == 8);
static_assert(offsetof(clap_plugin_audio_ports_config_t, select) == 16);

// No pointers or doubles here, so the struct ends right after name: 12 + 256 = 268.
static_assert(sizeof(clap_note_port_info_t) == 268);
static_assert(offsetof(clap_note_port_info_t, supported_dialects) == 4);
static_assert(offsetof(clap_note_port_info_t, preferred_dialect) == 8);
static_assert(offsetof(clap_note_port_info_t, name) == 12);
static_assert(sizeof(clap_plugin_note_ports_t) == 16 && offsetof(clap_plugin_note_ports_t, get) == 8);
#endif
