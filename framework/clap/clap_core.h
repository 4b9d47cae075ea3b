// Core CLAP 1.2.10 ABI: version, entry, factory, descriptor, host, plug-in, process, streams.
// Our own declarations, laid out to match the C ABI on x86-64 (pinned below).
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
// C linkage keeps the declarations usable from both C and C++; the layout checks at the end are
// compiled only as C++.
extern "C"
{
#endif

// CLAP sizes char arrays inside its structs with these, so another value would shift the fields
// that follow such an array.
#define CLAP_NAME_SIZE 256
#define CLAP_PATH_SIZE 1024

  typedef uint32_t clap_id;
// Marks "no id". StartCallbackTimer starts from it and keeps a timer only if the host wrote
// something else.
#define CLAP_INVALID_ID UINT32_MAX

  // ---------------------------------------------------------------- version
  typedef struct clap_version
  {
    // Three 32-bit numbers make 12 bytes, so a struct that begins with a version and continues
    // with a pointer has 4 bytes of padding, and the pointer sits at offset 16.
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
  } clap_version_t;

#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 10
// A bare brace list, { 1, 2, 10 }, so it works as an initializer but not as an expression.
#define CLAP_VERSION_INIT                                                                                              \
  {                                                                                                                    \
    CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION                                                      \
  }

  // Versions before 1.0 were drafts with another ABI.
  static inline bool clap_version_is_compatible(const clap_version_t v) { return v.major >= 1; }

  // ---------------------------------------------------------------- streams
  typedef struct clap_istream
  {
    // Belongs to whoever made the stream. The callbacks receive the stream itself and reach their
    // own data through this pointer.
    void* ctx;
    // Returns bytes read, 0 at end of stream, negative on error.
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
  } clap_istream_t;

  // A write may take fewer bytes than offered: if 4096 of 10000 are accepted, the caller goes on
  // with the remaining 5904.
  typedef struct clap_ostream
  {
    void* ctx;
    // Returns bytes written, negative on error.
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
  } clap_ostream_t;

// ---------------------------------------------------------------- descriptor
#define CLAP_PLUGIN_FEATURE_INSTRUMENT "instrument"
// Hosts compare the text itself, so the spelling is as much a part of the interface as the offsets
// are.
#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_NOTE_EFFECT "note-effect"
#define CLAP_PLUGIN_FEATURE_SYNTHESIZER "synthesizer"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"

  // Holds pointers, not copies, so the strings and the feature array must live as long as anyone
  // uses the descriptor.
  typedef struct clap_plugin_descriptor
  {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
  } clap_plugin_descriptor_t;

  // ---------------------------------------------------------------- host
  typedef struct clap_host
  {
    clap_version_t clap_version;
    // For the host's own use; the plug-in passes the clap_host pointer back with each call so that
    // the host can find it.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // The table comes back untyped, and the id decides which struct it is cast to, as HostGui
    // does. Null means the host lacks the extension.
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    // Only asks: the work is done later, when the host calls the plug-in's on_main_thread.
    void (*request_callback)(const struct clap_host* host);
  } clap_host_t;

  // ---------------------------------------------------------------- process
  struct clap_event_transport;
  // Pointers are all that clap_process needs, so these names are enough and the events header is
  // not included here.
  struct clap_input_events;
  struct clap_output_events;

  typedef struct clap_audio_buffer
  {
    // One pointer per channel, indexed as data32[channel][frame]. The samples are in either the
    // 32-bit or the 64-bit set.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n says that channel n holds one value for the whole block; a stereo buffer with both
    // channels constant has the mask 3.
    uint64_t constant_mask;
  } clap_audio_buffer_t;

  // A fixed 32-bit type, so the size of the return value does not depend on what a compiler picks
  // for the enum.
  typedef int32_t clap_process_status;
  enum
  {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    // Lets the host stop calling process until there is new input or an event, or the plug-in
    // calls request_process.
    CLAP_PROCESS_SLEEP = 4,
  };

  typedef struct clap_process
  {
    // A running sample count, negative when the host has none. After a call at 1000 with 512
    // frames the next one follows at 1512; a larger value means time passed without a call.
    int64_t steady_time;
    uint32_t frames_count;
    const struct clap_event_transport* transport; // may be null
    // One buffer per port, audio_inputs_count of them; the channels are counted inside each
    // buffer.
    const clap_audio_buffer_t* audio_inputs;
    // Not const like the inputs, because the plug-in also sets the constant_mask of its outputs.
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const struct clap_input_events* in_events;
    const struct clap_output_events* out_events;
  } clap_process_t;

  // ---------------------------------------------------------------- plug-in
  typedef struct clap_plugin
  {
    const clap_plugin_descriptor_t* desc;
    // The plug-in's own pointer, which lets a plain C callback get back to its object.
    void* plugin_data;
    // Called once after create_plugin and before the other calls; when it returns false, the host
    // goes on to destroy the instance.
    bool (*init)(const struct clap_plugin* plugin);
    void (*destroy)(const struct clap_plugin* plugin);
    // The two frame counts bound frames_count in process until deactivate, so buffers can be
    // allocated here rather than on the audio thread.
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const struct clap_plugin* plugin);
    // Comes between activate and deactivate, on the audio thread, and brackets the process calls
    // together with stop_processing.
    bool (*start_processing)(const struct clap_plugin* plugin);
    void (*stop_processing)(const struct clap_plugin* plugin);
    void (*reset)(const struct clap_plugin* plugin);
    clap_process_status (*process)(const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const struct clap_plugin* plugin);
  } clap_plugin_t;

// ---------------------------------------------------------------- factory and entry
#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

  typedef struct clap_plugin_factory
  {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory, uint32_t index);
    // plugin_id is the id of one of the descriptors listed above. The result still needs its init
    // call before use.
    const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory, const clap_host_t* host,
                                          const char* plugin_id);
  } clap_plugin_factory_t;

  // The host finds this struct in the loaded library, calls init before get_factory, and calls
  // deinit before unloading.
  typedef struct clap_plugin_entry
  {
    clap_version_t clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    const void* (*get_factory)(const char* factory_id);
  } clap_plugin_entry_t;

#ifdef __cplusplus
} // extern "C"

// Sizes alone are not enough: swapping name and vendor in clap_host would keep its 88 bytes, and
// only the offset checks would stop the build.
static_assert(sizeof(clap_version_t) == 12);
static_assert(offsetof(clap_version_t, minor) == 4 && offsetof(clap_version_t, revision) == 8);

static_assert(sizeof(clap_istream_t) == 16 && offsetof(clap_istream_t, read) == 8);
static_assert(sizeof(clap_ostream_t) == 16 && offsetof(clap_ostream_t, write) == 8);

// 12 bytes of version, 4 of padding and nine 8-byte pointers make 88.
static_assert(sizeof(clap_plugin_descriptor_t) == 88);
static_assert(offsetof(clap_plugin_descriptor_t, id) == 16);
static_assert(offsetof(clap_plugin_descriptor_t, name) == 24);
static_assert(offsetof(clap_plugin_descriptor_t, vendor) == 32);
static_assert(offsetof(clap_plugin_descriptor_t, url) == 40);
static_assert(offsetof(clap_plugin_descriptor_t, manual_url) == 48);
static_assert(offsetof(clap_plugin_descriptor_t, support_url) == 56);
static_assert(offsetof(clap_plugin_descriptor_t, version) == 64);
static_assert(offsetof(clap_plugin_descriptor_t, description) == 72);
static_assert(offsetof(clap_plugin_descriptor_t, features) == 80);

static_assert(sizeof(clap_host_t) == 88);
static_assert(offsetof(clap_host_t, host_data) == 16);
static_assert(offsetof(clap_host_t, name) == 24);
static_assert(offsetof(clap_host_t, vendor) == 32);
static_assert(offsetof(clap_host_t, url) == 40);
static_assert(offsetof(clap_host_t, version) == 48);
static_assert(offsetof(clap_host_t, get_extension) == 56);
static_assert(offsetof(clap_host_t, request_restart) == 64);
static_assert(offsetof(clap_host_t, request_process) == 72);
static_assert(offsetof(clap_host_t, request_callback) == 80);

static_assert(sizeof(clap_audio_buffer_t) == 32);
static_assert(offsetof(clap_audio_buffer_t, data64) == 8);
static_assert(offsetof(clap_audio_buffer_t, channel_count) == 16);
static_assert(offsetof(clap_audio_buffer_t, latency) == 20);
static_assert(offsetof(clap_audio_buffer_t, constant_mask) == 24);

// The 4 bytes after frames_count are padding, which puts transport at 16; the two port counts
// share the 8 bytes from 40 to 48.
static_assert(sizeof(clap_process_t) == 64);
static_assert(offsetof(clap_process_t, frames_count) == 8);
static_assert(offsetof(clap_process_t, transport) == 16);
static_assert(offsetof(clap_process_t, audio_inputs) == 24);
static_assert(offsetof(clap_process_t, audio_outputs) == 32);
static_assert(offsetof(clap_process_t, audio_inputs_count) == 40);
static_assert(offsetof(clap_process_t, audio_outputs_count) == 44);
static_assert(offsetof(clap_process_t, in_events) == 48);
static_assert(offsetof(clap_process_t, out_events) == 56);

// Twelve 8-byte pointers with no padding: desc, plugin_data and ten functions.
static_assert(sizeof(clap_plugin_t) == 96);
static_assert(offsetof(clap_plugin_t, plugin_data) == 8);
static_assert(offsetof(clap_plugin_t, init) == 16);
static_assert(offsetof(clap_plugin_t, destroy) == 24);
static_assert(offsetof(clap_plugin_t, activate) == 32);
static_assert(offsetof(clap_plugin_t, deactivate) == 40);
static_assert(offsetof(clap_plugin_t, start_processing) == 48);
static_assert(offsetof(clap_plugin_t, stop_processing) == 56);
static_assert(offsetof(clap_plugin_t, reset) == 64);
static_assert(offsetof(clap_plugin_t, process) == 72);
static_assert(offsetof(clap_plugin_t, get_extension) == 80);
static_assert(offsetof(clap_plugin_t, on_main_thread) == 88);

static_assert(sizeof(clap_plugin_factory_t) == 24);
static_assert(offsetof(clap_plugin_factory_t, get_plugin_descriptor) == 8);
static_assert(offsetof(clap_plugin_factory_t, create_plugin) == 16);

static_assert(sizeof(clap_plugin_entry_t) == 40);
static_assert(offsetof(clap_plugin_entry_t, init) == 16);
static_assert(offsetof(clap_plugin_entry_t, deinit) == 24);
static_assert(offsetof(clap_plugin_entry_t, get_factory) == 32);
#endif
