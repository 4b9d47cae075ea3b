/*
 * Carries parameter values, MIDI and control messages between the host, the audio thread and the
 * editor. Parameter changes from the audio thread wait in a queue that the idle timer drains, and
 * MIDI from the editor waits in another that the audio side drains. The delegate calls skip the
 * queues and reach the editor directly under the task lock.
 */
#include "framework/plug/IPlugAPIBase.h"

#include <algorithm>
#include <cstring>

#include "framework/plug/IPlugTaskThread.h"

namespace iplug
{
IPlugAPIBase::IPlugAPIBase(const Config& config) : mConfig(config)
{
  mParams.reserve(static_cast<size_t>(std::max(config.nParams, 0)));
  // Each parameter keeps type kTypeNone and the range 0..1 until one of its Init methods is
  // called.
  for (int i = 0; i < config.nParams; ++i) mParams.push_back(std::make_unique<IParam>());
  mTimer.reset(Timer::Create([this](Timer& timer) { OnTimer(timer); }, 20));
}

IPlugAPIBase::~IPlugAPIBase() { StopIdleTimer(); }

void IPlugAPIBase::StopIdleTimer()
{
  if (mTimer) mTimer->Stop();
}

void IPlugAPIBase::ProcessBlock(sample** /*inputs*/, sample** outputs, int nFrames)
{
  // The default output is silence on the first two channels; null channel pointers are skipped,
  // but the array needs two entries.
  const int nOut = 2;
  for (int c = 0; c < nOut; ++c)
    if (outputs && outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
}

bool IPlugAPIBase::SerializeParams(IByteChunk& chunk) const
{
  // The values go out as bare doubles without count or names, so adding or reordering parameters
  // changes what an existing chunk means.
  for (const auto& param : mParams)
  {
    const double value = param->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPlugAPIBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  if (startPos < 0) return -1;
  const int size = NParams() * static_cast<int>(sizeof(double));
  // The full length is checked before any parameter is touched, and the 64-bit sum cannot overflow
  // for a large start position.
  if (static_cast<int64_t>(startPos) + size > chunk.Size()) return -1;
  std::vector<double> values(static_cast<size_t>(NParams()));
  // Copied out first because the bytes at startPos need not be aligned for double.
  if (!values.empty()) std::memcpy(values.data(), chunk.GetData() + startPos, static_cast<size_t>(size));
  SetAndApplyParams(values.data());
  return startPos + size;
}

void IPlugAPIBase::SetAndApplyParams(const double* values)
{
  // All values are stored before the first notification, so an OnParamChange that reads other
  // parameters sees the complete new set.
  for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(values[i]);
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i);
    OnParamChangeUI(i, kPresetRecall);
  }
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  BeginInformHostOfParamChange(paramIdx);
  // The value is read back after being constrained: 0.7 sent to a switch is reported as 1.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  EndInformHostOfParamChange(paramIdx);
  OnParamChange(paramIdx);
}

void IPlugAPIBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  mParamChangeFromProcessor.Push({paramIdx, normalized ? value : param->ToNormalized(value)});
}

void IPlugAPIBase::SendMidiMsgFromUI(const IMidiMsg& msg)
{
  // Queued before the request, so the process call it triggers can find the message.
  mMidiMsgsFromEditor.Push(msg);
  RequestHostProcess();
}

void IPlugAPIBase::ProcessQueuedMidiFromUI()
{
  IMidiMsg msg;
  while (mMidiMsgsFromEditor.Pop(msg))
  {
    // Offset 0 places the message at the first sample of the block.
    msg.mOffset = 0;
    ProcessMidiMsg(msg);
  }
}

void IPlugAPIBase::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  // Taken before the check, so checking for an editor and sending to it happen under one lock.
  IPlugTaskThread::ScopeLock lock;
  const IParam* param = GetParam(paramIdx);
  if (!param || !EditorIsOpen()) return;
  SendParameterValueToEditor(paramIdx, normalized ? std::clamp(value, 0.0, 1.0) : param->ToNormalized(value));
  OnParamChangeUI(paramIdx, kDelegate);
}

void IPlugAPIBase::SendControlMsgFromDelegate(int controlTag, int messageTag, int dataSize, const void* data)
{
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen()) return;
  SendControlMsgToEditor(controlTag, messageTag, dataSize, data);
}

void IPlugAPIBase::OnTimer(Timer& timer)
{
  // The timer starts in the base constructor, so a tick could otherwise call OnIdle on an object
  // still being built.
  if (!mConstructed.load(std::memory_order_acquire)) return;
  const uint32_t activity = mProcessActivity.load(std::memory_order_relaxed);
  // The counter is compared rather than reset, so the audio thread only ever adds to it and
  // wrapping around does no harm.
  bool moved = activity != mProcessActivitySeen;
  mProcessActivitySeen = activity;
  // Hand the editor what the audio thread changed; without an editor the values are
  // simply consumed so the queue never fills.
  ParamTuple change;
  while (mParamChangeFromProcessor.Pop(change))
  {
    // A parameter change counts as movement even with no editor open, which keeps the next tick at
    // the short interval.
    moved = true;
    if (!EditorIsOpen()) continue;
    SendParameterValueToEditor(change.idx, change.value);
    OnParamChangeUI(change.idx, kHost);
  }
  OnIdle();
  // A quiet instance wakes the thread less often; the first block that plays again is
  // seen at most kQuietIdleMs later.
  timer.RunIn(moved || IdleStillMoving() ? kIdleMs : kQuietIdleMs);
}
} // namespace iplug
