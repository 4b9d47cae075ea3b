#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "framework/plug/IByteChunk.h"
#include "framework/plug/IMidiMsg.h"
#include "framework/plug/INoteExpression.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugConfig.h"
#include "framework/plug/IPlugQueue.h"
#include "framework/plug/IPlugTimer.h"

namespace iplug
{
// The plug-in base that every plug-in API glue derives from: parameters, processor
// state, the idle timer and the queues between the audio thread, the editor and the host.
class IPlugAPIBase
{
public:
  explicit IPlugAPIBase(const Config& config);
  virtual ~IPlugAPIBase();
  IPlugAPIBase(const IPlugAPIBase&) = delete;
  IPlugAPIBase& operator=(const IPlugAPIBase&) = delete;

  // --- what a plug-in overrides ---
  virtual void OnUIClose() {}
  virtual void OnParamChange(int /*paramIdx*/) {}
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/ = kUnknown) {}
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  // Returns the position after what it read, `startPos` when the chunk is not ours, or -1.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
  virtual void OnIdle() {}
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  virtual void ProcessMidiMsg(const IMidiMsg& /*msg*/) {}
  // Per-note expressions without a MIDI counterpart, delivered like MIDI messages.
  virtual void ProcessNoteExpression(const INoteExpression& /*expression*/) {}
  virtual void OnReset() {}
  // Activation on the main thread, after the sample rate and block size are set.
  virtual void OnActivate(bool /*active*/) {}
  // Audio thread. Silent with its tail over, the plug-in lets the glue skip blocks
  // (SkipSilentBlock) until a note arrives.
  virtual bool IsAsleep() const { return false; }
  // Asleep, nFrames passed without a block: skipped, or slept through by the host.
  virtual void SkipSilentBlock(int64_t /*nFrames*/) {}
  // Before a call's events are delivered: what moves with time catches up on the
  // frames skipped so far.
  virtual void CatchUpSilentFrames() {}
  // Asleep, after a block's events were delivered: takes them without rendering;
  // false when the block has to be rendered after all.
  virtual bool TakeSilentEvents() { return false; }
  // Any thread: samples the plug-in can still sound for without new events; from
  // INT32_MAX on, as long as it keeps playing.
  virtual uint32_t TailSamples() const { return 0; }
  // The audio thread enters and leaves one of the glue's process, flush or reset calls.
  virtual void OnAudioCallBegin() {}
  virtual void OnAudioCallEnd() {}

  // --- parameters ---
  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int idx)
  {
    return (idx >= 0 && idx < NParams()) ? mParams[static_cast<size_t>(idx)].get() : nullptr;
  }
  const IParam* GetParam(int idx) const
  {
    return (idx >= 0 && idx < NParams()) ? mParams[static_cast<size_t>(idx)].get() : nullptr;
  }
  const Config& GetConfig() const { return mConfig; }

  // Writes every parameter's value in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads every parameter's value; applies them (OnParamChange and OnParamChangeUI for
  // each) only when all were there. Returns the position after them, or -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // Stores NParams() values (each constrained by its parameter), then applies them all:
  // OnParamChange and OnParamChangeUI for each, in index order.
  void SetAndApplyParams(const double* values);

  // The plug-in changes a parameter itself: store it, tell the host with a gesture and
  // run OnParamChange. From the audio thread only inside the glue's process, flush or
  // reset calls, where the host events are collected without a lock or an allocation.
  void SetParameterValue(int paramIdx, double normalizedValue);
  // Audio thread to editor: queued, handed over at the next idle tick.
  void SendParameterValueFromAPI(int paramIdx, double value, bool normalized);
  // Editor to audio thread: queued, played at the start of the next block.
  void SendMidiMsgFromUI(const IMidiMsg& msg);
  // Plays the editor's queued MIDI; called by the glue at the start of each block.
  void ProcessQueuedMidiFromUI();

  // --- editor delegate: take the task lock; nothing while no editor is open ---
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  void SendControlMsgFromDelegate(int controlTag, int messageTag, int dataSize = 0, const void* data = nullptr);
  virtual bool EditorIsOpen() const { return false; }

  // --- processor state ---
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }
  bool IsActive() const { return mActive.load(std::memory_order_acquire); }
  bool GetRenderingOffline() const { return mRenderingOffline.load(std::memory_order_relaxed); }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
  void SetTimeInfo(const ITimeInfo& timeInfo) { mTimeInfo = timeInfo; }
  void SetActive(bool active) { mActive.store(active, std::memory_order_release); }
  void SetRenderingOffline(bool offline) { mRenderingOffline.store(offline, std::memory_order_relaxed); }

  // --- idle timer ---
  // The idle handler runs only once the plug-in has finished construction.
  void SetConstructed() { mConstructed.store(true, std::memory_order_release); }
  void StopIdleTimer();
  void OnTimer(Timer& timer);
  // The idle timer ticks every kIdleMs while anything moves, and every kQuietIdleMs once
  // no block was rendered or carried events since the last tick and the idle handler
  // shows nothing still moving.
  static constexpr int64_t kIdleMs = 20;
  static constexpr int64_t kQuietIdleMs = 60;
  // Audio thread: this block rendered or carried events.
  void NoteProcessActivity() { mProcessActivity.fetch_add(1, std::memory_order_relaxed); }

protected:
  // Host notification hooks, implemented by the API glue.
  virtual void BeginInformHostOfParamChange(int /*paramIdx*/) {}
  virtual void InformHostOfParamChange(int /*paramIdx*/, double /*normalizedValue*/) {}
  virtual void EndInformHostOfParamChange(int /*paramIdx*/) {}
  // The plug-in changed parameters itself without a gesture for each (a preset, a slot,
  // a paste): the host reads every value again. Any thread; cheap to call per value.
  virtual void InformHostOfParamValuesChanged() {}
  // The user changed what the state holds outside the parameters (a curve, a route, a
  // loaded preset): the host counts its project as modified. Off the audio thread.
  virtual void InformHostOfStateChange() {}
  // Something queued for the audio thread must be played even while the host lets the
  // instance sleep (a note from the editor's keys): the host calls process again. Any thread.
  virtual void RequestHostProcess() {}
  // Task thread: something the idle handler shows is still moving (meters falling, keys held).
  virtual bool IdleStillMoving() const { return false; }
  // Editor hooks, implemented by the editor delegate once an editor exists.
  virtual void SendParameterValueToEditor(int /*paramIdx*/, double /*normalizedValue*/) {}
  virtual void SendControlMsgToEditor(int /*controlTag*/, int /*messageTag*/, int /*dataSize*/, const void* /*data*/) {}

private:
  struct ParamTuple
  {
    int idx = -1;
    double value = 0.0;
  };

  Config mConfig;
  std::vector<std::unique_ptr<IParam>> mParams;
  double mSampleRate = 44100.0;
  int mBlockSize = 512;
  ITimeInfo mTimeInfo;
  std::atomic<bool> mActive{false};
  std::atomic<bool> mRenderingOffline{false};
  std::atomic<bool> mConstructed{false};
  IPlugQueue<ParamTuple> mParamChangeFromProcessor{1024};
  IPlugQueue<IMidiMsg> mMidiMsgsFromEditor{256};
  std::unique_ptr<Timer> mTimer;
  std::atomic<uint32_t> mProcessActivity{0};
  uint32_t mProcessActivitySeen = 0; // task thread
};
} // namespace iplug
