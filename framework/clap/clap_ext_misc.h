// CLAP 1.2.10 state, latency, tail, render and timer-support extensions.
#pragma once

#include "framework/clap/clap_core.h"

#ifdef __cplusplus
// Groups small extensions, several of which pair a plug-in table with a host table. The plug-in
// signals a change through the host side, and the host then reads the new value or saves through
// the plug-in side. Timers go the other way: the plug-in registers one with the host and is called
// back with its id.
extern "C"
{
#endif

#define CLAP_EXT_STATE "clap.state"
#define CLAP_EXT_LATENCY "clap.latency"
#define CLAP_EXT_TAIL "clap.tail"
#define CLAP_EXT_RENDER "clap.render"
#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"

  typedef struct clap_plugin_state
  {
    // Streams may transfer fewer bytes than asked for in one call, so save and load need to loop
    // until finished.
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
  } clap_plugin_state_t;

  typedef struct clap_host_state
  {
    // Carries no data; it only tells the host that the saved state is out of date.
    void (*mark_dirty)(const clap_host_t* host);
  } clap_host_state_t;

  typedef struct clap_plugin_latency
  {
    uint32_t (*get)(const clap_plugin_t* plugin);
  } clap_plugin_latency_t;

  typedef struct clap_host_latency
  {
    void (*changed)(const clap_host_t* host);
  } clap_host_latency_t;

  typedef struct clap_plugin_tail
  {
    // The infinite marker is 2147483647 even though the return type is unsigned, so don't compare
    // with UINT32_MAX.
    uint32_t (*get)(const clap_plugin_t* plugin); // INT32_MAX means infinite
  } clap_plugin_tail_t;

  typedef struct clap_host_tail
  {
    void (*changed)(const clap_host_t* host);
  } clap_host_tail_t;

  typedef int32_t clap_plugin_render_mode;
  enum
  {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
  };

  typedef struct clap_plugin_render
  {
    bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
  } clap_plugin_render_t;

  // Timers run on the host's main thread.
  typedef struct clap_plugin_timer_support
  {
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
  } clap_plugin_timer_support_t;

  typedef struct clap_host_timer_support
  {
    // The host chooses the id and writes it to timer_id. Keep it, since on_timer uses it to tell
    // timers apart and unregister_timer needs it to stop one.
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
  } clap_host_timer_support_t;

#ifdef __cplusplus
} // extern "C"

// Each table entry is one 8-byte pointer, so the second function sits at offset 8.
static_assert(sizeof(clap_plugin_state_t) == 16 && offsetof(clap_plugin_state_t, load) == 8);
static_assert(sizeof(clap_host_state_t) == 8);
static_assert(sizeof(clap_plugin_latency_t) == 8 && sizeof(clap_host_latency_t) == 8);
static_assert(sizeof(clap_plugin_tail_t) == 8 && sizeof(clap_host_tail_t) == 8);
static_assert(sizeof(clap_plugin_render_t) == 16 && offsetof(clap_plugin_render_t, set) == 8);
static_assert(sizeof(clap_plugin_timer_support_t) == 8);
static_assert(sizeof(clap_host_timer_support_t) == 16 && offsetof(clap_host_timer_support_t, unregister_timer) == 8);
#endif
