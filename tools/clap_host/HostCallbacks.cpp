/*
 * Implements the host side of CLAP for one plug-in instance. The plug-in holds a clap_host_t whose
 * host_data leads back to this object, and static functions turn its C calls into changes here.
 * Calls can come from several threads, so requests go into atomics and lists of problems or
 * rescans sit behind a mutex, for other code to collect later. The main thread's id is shared by
 * all instances and must be set before the first thread test.
 */
#include "tools/clap_host/HostCallbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// A default id stands for no thread, so IsMainThread is false everywhere until SetMainThread has
// run. It is a plain variable, so it must be set before other threads read it.
std::thread::id sMainThread;

const char* SeverityName(clap_log_severity severity)
{
  switch (severity)
  {
    case CLAP_LOG_DEBUG: return "debug";
    case CLAP_LOG_INFO: return "info";
    case CLAP_LOG_WARNING: return "warning";
    case CLAP_LOG_ERROR: return "error";
    case CLAP_LOG_FATAL: return "fatal";
    case CLAP_LOG_HOST_MISBEHAVING: return "host misbehaving";
    case CLAP_LOG_PLUGIN_MISBEHAVING: return "plug-in misbehaving";
    default: return "unknown";
  }
}

} // namespace

void HostCallbacks::SetMainThread() { sMainThread = std::this_thread::get_id(); }

bool HostCallbacks::IsMainThread() { return std::this_thread::get_id() == sMainThread; }

HostCallbacks::HostCallbacks(std::thread::id audioThread, bool answerCallbacks)
  : mAudioThread(audioThread), mAnswerCallbacks(answerCallbacks)
{
  mHost = clap_host_t{};
  mHost.clap_version = CLAP_VERSION_INIT;
  // This pointer is why the class cannot be copied: a copy's host would still lead to the first
  // object.
  mHost.host_data = this;
  mHost.name = "zen-clap-host";
  mHost.vendor = "Tavrolmede";
  mHost.url = "https://zentaril.example/";
  mHost.version = "1.0.0";
  mHost.get_extension = &GetExtension;
  mHost.request_restart = &RequestRestart;
  mHost.request_process = &RequestProcess;
  mHost.request_callback = &RequestCallback;
}

HostCallbacks& HostCallbacks::Self(const clap_host_t* host) { return *static_cast<HostCallbacks*>(host->host_data); }

std::vector<std::string> HostCallbacks::Problems() const
{
  std::lock_guard<std::mutex> lock(mProblemsMutex);
  // Returns a copy made under the lock, so the caller can read it while the plug-in goes on adding
  // entries.
  return mProblems;
}

void HostCallbacks::AddProblem(const char* what)
{
  // Reached only when the plug-in breaks a rule, so locking here never taxes a good one.
  std::lock_guard<std::mutex> lock(mProblemsMutex);
  // Compares the text, so a breach repeated in every block is listed once.
  for (const std::string& p : mProblems)
  {
    if (p == what) return;
  }
  mProblems.emplace_back(what);
}

const void* HostCallbacks::GetExtension(const clap_host_t* host, const char* id)
{
  (void)host;
  if (!id) return nullptr;
  // The tables are static because a plug-in may keep the pointers it gets. All instances can share
  // them, since each function finds its object through the host argument.
  static const clap_host_log_t log = {&Log};
  static const clap_host_thread_check_t threadCheck = {&CheckIsMainThread, &CheckIsAudioThread};
  static const clap_host_params_t params = {&ParamsRescan, &ParamsClear, &ParamsRequestFlush};
  static const clap_host_state_t state = {&StateMarkDirty};
  static const clap_host_tail_t tail = {&TailChanged};
  static const clap_host_timer_support_t timers = {&RegisterTimer, &UnregisterTimer};
  // Compared by content, because the plug-in passes its own copy of the id string.
  if (std::strcmp(id, CLAP_EXT_LOG) == 0) return &log;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &state;
  if (std::strcmp(id, CLAP_EXT_TAIL) == 0) return &tail;
  if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &threadCheck;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timers;
  return nullptr;
}

// Stays set once raised; the callback and flush flags, in contrast, are cleared when taken.
void HostCallbacks::RequestRestart(const clap_host_t* host) { Self(host).mRestartRequested = true; }

void HostCallbacks::RequestProcess(const clap_host_t* host) { ++Self(host).mProcessRequestCount; }

void HostCallbacks::RequestCallback(const clap_host_t* host)
{
  HostCallbacks& self = Self(host);
  // With answering turned off the request leaves no trace, so TakeCallbackRequest keeps returning
  // false.
  if (self.mAnswerCallbacks) self.mCallbackRequested = true;
}

void HostCallbacks::Log(const clap_host_t* host, clap_log_severity severity, const char* msg)
{
  HostCallbacks& self = Self(host);
  // The plug-in's messages go to stderr so stdout stays the host's own report.
  std::fprintf(stderr, "[plug-in %s] %s\n", SeverityName(severity), msg ? msg : "");
  // Only the two misbehaving severities count as problems; errors and fatal messages are just
  // printed.
  if (severity == CLAP_LOG_HOST_MISBEHAVING) self.AddProblem("the plug-in reported the host misbehaving");
  if (severity == CLAP_LOG_PLUGIN_MISBEHAVING) self.AddProblem("the plug-in reported itself misbehaving");
}

bool HostCallbacks::CheckIsMainThread(const clap_host_t* host)
{
  (void)host;
  return IsMainThread();
}

bool HostCallbacks::CheckIsAudioThread(const clap_host_t* host) { return Self(host).IsAudioThread(); }

void HostCallbacks::ParamsRescan(const clap_host_t* host, clap_param_rescan_flags flags)
{
  HostCallbacks& self = Self(host);
  // Must come before the lock below: AddProblem takes the same non-recursive mutex, so calling it
  // with the lock held would deadlock.
  if (!IsMainThread()) self.AddProblem("params.rescan called off the main thread");
  std::lock_guard<std::mutex> lock(self.mProblemsMutex);
  self.mRescans.push_back(flags);
}

std::vector<uint32_t> HostCallbacks::Rescans() const
{
  std::lock_guard<std::mutex> lock(mProblemsMutex);
  return mRescans;
}

size_t HostCallbacks::RescanCount() const
{
  std::lock_guard<std::mutex> lock(mProblemsMutex);
  return mRescans.size();
}

void HostCallbacks::ParamsClear(const clap_host_t* host, clap_id id, clap_param_clear_flags flags)
{
  (void)id;
  (void)flags;
  if (!IsMainThread()) Self(host).AddProblem("params.clear called off the main thread");
}

void HostCallbacks::ParamsRequestFlush(const clap_host_t* host)
{
  HostCallbacks& self = Self(host);
  if (self.IsAudioThread()) self.AddProblem("params.request_flush called on the audio thread");
  // The flush is recorded even after a breach, so a plug-in that calls from the wrong thread still
  // gets its request noted.
  self.mFlushRequested = true;
}

void HostCallbacks::StateMarkDirty(const clap_host_t* host)
{
  HostCallbacks& self = Self(host);
  if (!IsMainThread()) self.AddProblem("state.mark_dirty called off the main thread");
  ++self.mMarkDirtyCount;
}

void HostCallbacks::TailChanged(const clap_host_t* host)
{
  HostCallbacks& self = Self(host);
  if (!self.IsAudioThread()) self.AddProblem("tail.changed called off the audio thread");
  ++self.mTailChangedCount;
}

bool HostCallbacks::RegisterTimer(const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
{
  HostCallbacks& self = Self(host);
  // Returns before touching mTimers, which has no lock and belongs to the main thread.
  if (!IsMainThread())
  {
    self.AddProblem("timer_support.register_timer called off the main thread");
    return false;
  }
  if (!timerId) return false;
  const std::chrono::milliseconds period(periodMs);
  // The first call is due one full period from now. Ids only count up and are not reused on
  // removal: after registering 1 and 2 and dropping 1, the next timer gets 3.
  self.mTimers.push_back({self.mNextTimerId, period, std::chrono::steady_clock::now() + period});
  *timerId = self.mNextTimerId++;
  return true;
}

bool HostCallbacks::UnregisterTimer(const clap_host_t* host, clap_id timerId)
{
  HostCallbacks& self = Self(host);
  if (!IsMainThread())
  {
    self.AddProblem("timer_support.unregister_timer called off the main thread");
    return false;
  }
  const auto at = std::find_if(self.mTimers.begin(), self.mTimers.end(),
                               [timerId](const Timer& timer) { return timer.id == timerId; });
  if (at == self.mTimers.end())
  {
    self.AddProblem("timer_support.unregister_timer with an id not registered");
    return false;
  }
  self.mTimers.erase(at);
  return true;
}

std::vector<clap_id> HostCallbacks::TakeDueTimers()
{
  // Only ids are returned, so no loop over mTimers is open when the caller acts on them and timers
  // may be added or removed then. HasTimer tells whether an id collected here is still registered.
  std::vector<clap_id> due;
  const auto now = std::chrono::steady_clock::now();
  for (Timer& timer : mTimers)
  {
    if (timer.due > now) continue;
    due.push_back(timer.id);
    // Counts from now, not from the missed time, so late polls do not pile up calls: a 30 ms timer
    // due at 100 and polled at 145 is reported once and is next due at 175.
    timer.due = now + timer.period;
  }
  return due;
}

bool HostCallbacks::HasTimer(clap_id id) const
{
  return std::any_of(mTimers.begin(), mTimers.end(), [id](const Timer& timer) { return timer.id == id; });
}
