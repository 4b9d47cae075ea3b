// CLAP 1.2.10 host extensions: log and thread-check (host params live with the plug-in params).
#pragma once

#include "framework/clap/clap_core.h"

#ifdef __cplusplus
// Gives a plug-in two host services, sending log messages with a severity and asking which thread
// it is running on, each found by its extension id.
extern "C"
{
#endif

#define CLAP_EXT_LOG "clap.log"
#define CLAP_EXT_THREAD_CHECK "clap.thread-check"

  // A fixed 32-bit type, because the width of a C enum is left to the implementation.
  typedef int32_t clap_log_severity;
  enum
  {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
  };

  typedef struct clap_host_log
  {
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
  } clap_host_log_t;

  // Two separate questions, so a false answer to one does not imply a true answer to the other.
  typedef struct clap_host_thread_check
  {
    bool (*is_main_thread)(const clap_host_t* host);
    bool (*is_audio_thread)(const clap_host_t* host);
  } clap_host_thread_check_t;

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(clap_host_log_t) == 8);
static_assert(sizeof(clap_host_thread_check_t) == 16);
static_assert(offsetof(clap_host_thread_check_t, is_audio_thread) == 8);
#endif
