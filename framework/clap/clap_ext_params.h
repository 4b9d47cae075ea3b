// CLAP 1.2.10 parameters: the plug-in extension and the host extension share the id "clap.params".
#pragma once

#include "framework/clap/clap_events.h"

#ifdef __cplusplus
// Lets a host list, read, format and change a plug-in's parameters, and lets the plug-in report
// that they have changed. The host walks indices from 0 to count - 1 with get_info, then uses the
// stable id it finds there for later calls. Values change through events, either during processing
// or through flush, which uses the same event lists.
extern "C"
{
#endif

#define CLAP_EXT_PARAMS "clap.params"

  typedef uint32_t clap_param_info_flags;
  // Independent bits that are combined with OR; a stepped, automatable parameter has 1 + 32 = 33.
  enum
  {
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    // The per-note, key, channel and port bits refine the general automatable bit, and a matching
    // group does so for modulation.
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,
  };

  typedef struct clap_param_info
  {
    // Identifies the parameter in events and saved data, so it must not change when the order of
    // the list does.
    clap_id id;
    clap_param_info_flags flags;
    // Returned to the plug-in in parameter events, where it can save a lookup by id.
    void* cookie;
    // Text is stored inside the struct, so writers must fit the terminating zero within the array
    // size.
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
  } clap_param_info_t;

  typedef struct clap_plugin_params
  {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // out_buffer_capacity counts bytes and includes room for the terminating zero.
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // Must not run at the same time as the plug-in's process call. Changes arrive in the first
    // list, and the plug-in reports its own in the second.
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
  } clap_plugin_params_t;

  typedef uint32_t clap_param_rescan_flags;
  enum
  {
    // Says how much the host must read again, from current values alone up to the whole list.
    // RESCAN_ALL is a bit of its own, not the union of the others.
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
  };

  typedef uint32_t clap_param_clear_flags;
  enum
  {
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
  };

  typedef struct clap_host_params
  {
    void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    // Only asks; the host later calls flush or process, so the events are not handled on return.
    void (*request_flush)(const clap_host_t* host);
  } clap_host_params_t;

#ifdef __cplusplus
} // extern "C"

// The offsets fix the array sizes: 272 - 16 = 256 bytes for name and 1296 - 272 = 1024 for module.
// Three doubles then end at 1320.
static_assert(sizeof(clap_param_info_t) == 1320);
static_assert(offsetof(clap_param_info_t, flags) == 4);
static_assert(offsetof(clap_param_info_t, cookie) == 8);
static_assert(offsetof(clap_param_info_t, name) == 16);
static_assert(offsetof(clap_param_info_t, module) == 272);
static_assert(offsetof(clap_param_info_t, min_value) == 1296);
static_assert(offsetof(clap_param_info_t, max_value) == 1304);
static_assert(offsetof(clap_param_info_t, default_value) == 1312);

static_assert(sizeof(clap_plugin_params_t) == 48);
static_assert(offsetof(clap_plugin_params_t, get_info) == 8);
static_assert(offsetof(clap_plugin_params_t, get_value) == 16);
static_assert(offsetof(clap_plugin_params_t, value_to_text) == 24);
static_assert(offsetof(clap_plugin_params_t, text_to_value) == 32);
static_assert(offsetof(clap_plugin_params_t, flush) == 40);

static_assert(sizeof(clap_host_params_t) == 24);
static_assert(offsetof(clap_host_params_t, clear) == 8);
static_assert(offsetof(clap_host_params_t, request_flush) == 16);
#endif
