// The clap_host_t one plug-in instance talks to: log, thread-check, params, state, tail
// and timer support. Requests from the plug-in are recorded in atomics and served on the
// main thread; timers run on the main thread's loop.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/clap/clap_abi.h"

class HostCallbacks
{
public:
  // Call once, on the thread that plays the host's main thread.
  static void SetMainThread();
  static bool IsMainThread();

  // A host that does not `answerCallbacks` drops request_callback, as some hosts do.
  HostCallbacks(std::thread::id audioThread, bool answerCallbacks = true);
  HostCallbacks(const HostCallbacks&) = delete;
  HostCallbacks& operator=(const HostCallbacks&) = delete;

  const clap_host_t* Host() const { return &mHost; }
  bool IsAudioThread() const { return std::this_thread::get_id() == mAudioThread; }

  bool TakeCallbackRequest() { return mCallbackRequested.exchange(false); }
  bool TakeFlushRequest() { return mFlushRequested.exchange(false); }
  bool RestartRequested() const { return mRestartRequested.load(); }
  // The flags of every params.rescan the plug-in made, in order.
  std::vector<uint32_t> Rescans() const;
  size_t RescanCount() const;
  // How often the plug-in called state.mark_dirty and tail.changed.
  int MarkDirtyCount() const { return mMarkDirtyCount.load(); }
  int TailChangedCount() const { return mTailChangedCount.load(); }
  int ProcessRequestCount() const { return mProcessRequestCount.load(); }
  // Main thread: the timers the plug-in holds registered now, and those that are due
  // (each then waits a period again).
  size_t TimerCount() const { return mTimers.size(); }
  std::vector<clap_id> TakeDueTimers();
  bool HasTimer(clap_id id) const;

  // Breaches of the threading rules by the plug-in and messages it logged as errors.
  std::vector<std::string> Problems() const;

private:
  static HostCallbacks& Self(const clap_host_t* host);
  void AddProblem(const char* what);

  static const void* GetExtension(const clap_host_t* host, const char* id);
  static void RequestRestart(const clap_host_t* host);
  static void RequestProcess(const clap_host_t* host);
  static void RequestCallback(const clap_host_t* host);
  static void Log(const clap_host_t* host, clap_log_severity severity, const char* msg);
  static bool CheckIsMainThread(const clap_host_t* host);
  static bool CheckIsAudioThread(const clap_host_t* host);
  static void ParamsRescan(const clap_host_t* host, clap_param_rescan_flags flags);
  static void ParamsClear(const clap_host_t* host, clap_id id, clap_param_clear_flags flags);
  static void ParamsRequestFlush(const clap_host_t* host);
  static void StateMarkDirty(const clap_host_t* host);
  static void TailChanged(const clap_host_t* host);
  static bool RegisterTimer(const clap_host_t* host, uint32_t periodMs, clap_id* timerId);
  static bool UnregisterTimer(const clap_host_t* host, clap_id timerId);

  struct Timer
  {
    clap_id id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
  };

  clap_host_t mHost;
  const std::thread::id mAudioThread;
  const bool mAnswerCallbacks;
  std::vector<Timer> mTimers; // main thread only
  clap_id mNextTimerId = 1;
  std::atomic<bool> mCallbackRequested{false};
  std::atomic<bool> mFlushRequested{false};
  std::atomic<bool> mRestartRequested{false};
  std::atomic<int> mMarkDirtyCount{0};
  std::atomic<int> mTailChangedCount{0};
  std::atomic<int> mProcessRequestCount{0};
  mutable std::mutex mProblemsMutex;
  std::vector<std::string> mProblems;
  std::vector<uint32_t> mRescans; // guarded by mProblemsMutex
};
