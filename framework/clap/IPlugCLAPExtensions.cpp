// The instance side of the params and state extensions.
#include <cmath>
#include <cstring>
#include <string>

#include "framework/clap/ClapStreams.h"
#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"

namespace iplug
{
namespace
{
// State chunks beyond this size are not ours.
constexpr int64_t kMaxStateBytes = 64 * 1024 * 1024;

void CopyString(char* dst, size_t capacity, const char* src)
{
  if (capacity == 0) return;
  std::strncpy(dst, src ? src : "", capacity - 1);
  dst[capacity - 1] = '\0';
}
} // namespace

bool IPlugCLAP::ClapParamInfo(uint32_t index, clap_param_info* info) const
{
  const IParam* param = index < static_cast<uint32_t>(NParams()) ? GetParam(static_cast<int>(index)) : nullptr;
  if (!param || !info) return false;
  *info = clap_param_info_t{};
  info->id = index;
  info->flags = 0;
  if (param->GetCanAutomate()) info->flags |= CLAP_PARAM_IS_AUTOMATABLE;
  if (param->GetStepped()) info->flags |= CLAP_PARAM_IS_STEPPED;
  if (param->Type() == IParam::kTypeEnum || param->Type() == IParam::kTypeBool) info->flags |= CLAP_PARAM_IS_ENUM;
  info->cookie = nullptr;
  CopyString(info->name, sizeof info->name, param->GetName());
  CopyString(info->module, sizeof info->module, "");
  info->min_value = param->GetMin();
  info->max_value = param->GetMax();
  info->default_value = param->GetDefault();
  return true;
}

bool IPlugCLAP::ClapParamValue(uint32_t id, double* value) const
{
  const IParam* param = id < static_cast<uint32_t>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
  if (!param || !value) return false;
  *value = param->Value();
  return true;
}

bool IPlugCLAP::ClapParamValueToText(uint32_t id, double value, char* text, uint32_t capacity) const
{
  const IParam* param = id < static_cast<uint32_t>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
  if (!param || !text || capacity == 0 || std::isnan(value)) return false;
  std::string display;
  param->GetDisplayWithLabel(value, false, display);
  CopyString(text, capacity, display.c_str());
  return true;
}

bool IPlugCLAP::ClapParamTextToValue(uint32_t id, const char* text, double* value) const
{
  const IParam* param = id < static_cast<uint32_t>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
  if (!param || !text || !value) return false;
  double parsed = 0.0;
  if (!param->StringToValue(text, &parsed)) return false;
  *value = parsed;
  return true;
}

bool IPlugCLAP::ClapStateSave(const clap_ostream* stream)
{
  IByteChunk chunk;
  if (!SerializeState(chunk)) return false;
  return ClapWriteChunk(stream, chunk);
}

bool IPlugCLAP::ClapStateLoad(const clap_istream* stream)
{
  IByteChunk chunk;
  if (!ClapReadChunk(stream, chunk, kMaxStateBytes) || chunk.Size() == 0) return false;
  // Nothing read (0) means the chunk is not ours.
  if (UnserializeState(chunk, 0) <= 0) return false;
  // An open editor shows every restored value, not only those a control happens to redraw.
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
  // The host asked for this load and reads the values it brought itself: a rescan would
  // have it compare them with its own copies and call a just-opened project modified.
  // Rescans the load itself asked for go too.
  mRescanPending.store(false, std::memory_order_release);
  return true;
}

void IPlugCLAP::InformHostOfParamValuesChanged()
{
  // Only the first change of a burst asks; the flag is set after the values are, so the
  // rescan that clears it sees them, and a change after that rescan asks again.
  if (mRescanPending.exchange(true, std::memory_order_acq_rel)) return;
  RequestHostCallback();
}

void IPlugCLAP::RequestHostCallback() const
{
  if (mHost && mHost->request_callback) mHost->request_callback(mHost);
}

void IPlugCLAP::ClapOnMainThread()
{
  // The host answers requests: the stand-in timer would only wake it for nothing.
  mHostAnswersCallbacks = true;
  StopCallbackTimer();
  DeliverMainThreadWork();
}

void IPlugCLAP::DeliverMainThreadWork()
{
  OnHostMainThread();
  if (mMarkDirtyPending.exchange(false, std::memory_order_acq_rel) && mHostState) mHostState->mark_dirty(mHost);
  if (!mRescanPending.exchange(false, std::memory_order_acq_rel)) return;
  if (mHostParams) mHostParams->rescan(mHost, CLAP_PARAM_RESCAN_VALUES);
}

void IPlugCLAP::ClapOnTimer(uint32_t timerId)
{
  if (timerId != kNoTimer && timerId == mCallbackTimer) DeliverMainThreadWork();
}

void IPlugCLAP::StartCallbackTimer()
{
  // Some hosts ignore request_callback; the editor's edits must reach them all the same.
  constexpr uint32_t kPeriodMs = 100;
  if (!mHostTimers || mHostAnswersCallbacks || mCallbackTimer != kNoTimer) return;
  clap_id id = CLAP_INVALID_ID;
  if (mHostTimers->register_timer(mHost, kPeriodMs, &id) && id != CLAP_INVALID_ID) mCallbackTimer = id;
}

void IPlugCLAP::StopCallbackTimer()
{
  if (mCallbackTimer == kNoTimer) return;
  DeliverMainThreadWork();
  const uint32_t id = mCallbackTimer;
  mCallbackTimer = kNoTimer;
  mHostTimers->unregister_timer(mHost, id);
}

void IPlugCLAP::RequestHostProcess()
{
  if (mHost && mHost->request_process) mHost->request_process(mHost);
}

void IPlugCLAP::InformHostOfStateChange()
{
  mStateChanged.store(true, std::memory_order_release);
  if (!mStateChangesHeld.load(std::memory_order_acquire)) RequestMarkDirty();
}

void IPlugCLAP::HoldStateChanges(bool hold)
{
  mStateChangesHeld.store(hold, std::memory_order_release);
  if (!hold) RequestMarkDirty();
}

void IPlugCLAP::RequestMarkDirty()
{
  if (!mStateChanged.exchange(false, std::memory_order_acq_rel) || !mHostState) return;
  // One callback serves a burst: a request still waiting for the host takes this one in.
  if (mMarkDirtyPending.exchange(true, std::memory_order_acq_rel)) return;
  RequestHostCallback();
}

void IPlugCLAP::ReportTailChange()
{
  const bool running = TailSamples() > 0;
  if (running == mTailRunning) return;
  mTailRunning = running;
  if (mHostTail) mHostTail->changed(mHost);
}
} // namespace iplug
