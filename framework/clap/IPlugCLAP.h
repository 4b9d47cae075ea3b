#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "framework/clap/ClapNoteIds.h"
#include "framework/plug/IPlugAPIBase.h"

// The C ABI stays out of this header so that plug-in code does not see it.
struct clap_host;
struct clap_plugin;
struct clap_plugin_descriptor;
struct clap_process;
struct clap_input_events;
struct clap_output_events;
struct clap_istream;
struct clap_ostream;
struct clap_param_info;
struct clap_host_params;
struct clap_host_state;
struct clap_host_tail;
struct clap_host_timer_support;

namespace iplug
{
// What the factory hands a new instance.
struct InstanceInfo
{
  const clap_host* pHost = nullptr;
  const clap_plugin_descriptor* pDescriptor = nullptr;
};

// The CLAP plug-in base: owns the clap_plugin the host sees and turns its calls into
// the framework's processor, parameter and state operations.
class IPlugCLAP : public IPlugAPIBase
{
public:
  IPlugCLAP(const InstanceInfo& info, const Config& config);
  ~IPlugCLAP() override;

  const clap_plugin* GetClapPlugin() const { return mClapPlugin.get(); }
  static IPlugCLAP* FromClapPlugin(const clap_plugin* plugin);

  // --- lifecycle, as the host calls it ---
  bool ClapInit();
  bool ClapActivate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void ClapDeactivate();
  bool ClapStartProcessing();
  void ClapStopProcessing();
  void ClapReset();
  int32_t ClapProcess(const clap_process* process);
  bool IsProcessing() const { return mProcessing.load(std::memory_order_acquire); }

  // --- extensions ---
  bool ClapParamInfo(uint32_t index, clap_param_info* info) const;
  bool ClapParamValue(uint32_t id, double* value) const;
  bool ClapParamValueToText(uint32_t id, double value, char* text, uint32_t capacity) const;
  bool ClapParamTextToValue(uint32_t id, const char* text, double* value) const;
  void ClapParamsFlush(const clap_input_events* in, const clap_output_events* out);
  bool ClapStateSave(const clap_ostream* stream);
  bool ClapStateLoad(const clap_istream* stream);
  // The host's on_main_thread: a values rescan or a mark_dirty the plug-in asked for.
  void ClapOnMainThread();
  // The host's on_timer: the callback timer stands in for on_main_thread.
  void ClapOnTimer(uint32_t timerId);
  // Main thread, while an editor exists: a host that never answers request_callback
  // still hears the editor's edits through a timer, until it proves it does answer.
  void StartCallbackTimer();
  // Delivers what waits, then drops the timer.
  void StopCallbackTimer();

  // Longest block handed to ProcessBlock; longer host blocks are split.
  static constexpr uint32_t kMaxChunkFrames = 8192;
  // Gesture events the plug-in may raise on the audio thread per process call.
  static constexpr size_t kAudioGestureCapacity = 1024;

  // True while this instance runs process, flush or reset on the calling thread:
  // plug-in initiated parameter changes then go to the audio-side list, lock-free.
  bool OnProcessingSide() const;

protected:
  const clap_host* ClapHost() const { return mHost; }
  // Work the plug-in left for the host's main thread (after RequestHostCallback).
  virtual void OnHostMainThread() {}
  void RequestHostCallback() const;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamValuesChanged() override;
  void InformHostOfStateChange() override;
  void RequestHostProcess() override;
  // While the user's press is down, its state changes wait for its end: one per gesture.
  void HoldStateChanges(bool hold);

private:
  enum class GestureKind : uint8_t
  {
    kBegin,
    kValue,
    kEnd
  };
  struct Gesture
  {
    int paramIdx = -1;
    GestureKind kind = GestureKind::kValue;
    double value = 0.0; // plain value
  };

  class ProcessingScope;

  // Producer side of the gesture queue; callers hold mGestureMutex.
  bool PushGestureLocked(const Gesture& gesture, size_t reserveAfter);
  // The audio-side producer: no lock, no allocation, emitted by the running call.
  void BeginAudioGesture(int paramIdx);
  void InformAudioGesture(int paramIdx, double plainValue);
  void EndAudioGesture(int paramIdx);
  bool PushAudioGesture(const Gesture& gesture, size_t reserveAfter);
  static void EmitGesture(const clap_output_events* out, const Gesture& gesture);
  void RequestHostFlush();
  // Asks for a main-thread call that tells the host its project changed, when a
  // change is waiting.
  void RequestMarkDirty();
  // Main thread: the mark_dirty and values rescan the plug-in asked for.
  void DeliverMainThreadWork();
  // Audio thread, after each processed call: the host hears when the tail starts and ends.
  void ReportTailChange();
  // Audio thread, or main thread while inactive: never both.
  void EmitGestures(const clap_output_events* out);
  void ApplyParamEvent(uint32_t id, double value);
  // Delivers the input events timed before `endFrame` (all of them when `last`).
  void DeliverEvents(const clap_input_events* in, uint32_t& next, uint32_t count, uint32_t startFrame,
                     uint32_t endFrame, bool last);
  void ReadTransport(const clap_process* process);
  // Frames between the last call and this one that the host slept through.
  void TakeSleptTime(int64_t steadyTime, uint32_t frames);
  // Whether any of the events starts a note.
  static bool AnyEventSounds(const clap_input_events* in, uint32_t count);
  // Zeros on every output channel, marked constant.
  void WriteSilence(const clap_process* process);
  void WriteOutputs(const clap_process* process, uint32_t startFrame, uint32_t nFrames);

  const clap_host* mHost = nullptr;
  const clap_host_params* mHostParams = nullptr;
  const clap_host_state* mHostState = nullptr;
  const clap_host_tail* mHostTail = nullptr;
  const clap_host_timer_support* mHostTimers = nullptr;
  // Main thread only: the registered callback timer, and whether on_main_thread ever came.
  static constexpr uint32_t kNoTimer = UINT32_MAX;
  uint32_t mCallbackTimer = kNoTimer;
  bool mHostAnswersCallbacks = false;
  std::unique_ptr<clap_plugin> mClapPlugin;

  bool mInitialized = false;
  std::atomic<bool> mProcessing{false};
  uint32_t mMaxFrames = 0;
  std::vector<double> mScratch[2];
  double* mScratchPtrs[2] = {nullptr, nullptr};
  // Audio thread: the note ids of the held notes, and the sleep the host may honour.
  ClapNoteIds mNoteIds;
  int64_t mNextSteadyTime = -1;
  bool mAsleepAfterCall = false;

  // A values rescan waits for the host's main thread.
  std::atomic<bool> mRescanPending{false};
  // State changes outside the parameters: made and not yet asked for, and asked for and
  // not yet told to the host; held while the user's press is down.
  std::atomic<bool> mStateChanged{false};
  std::atomic<bool> mMarkDirtyPending{false};
  std::atomic<bool> mStateChangesHeld{false};
  // Audio thread only: whether the tail last reported was running.
  bool mTailRunning = false;

  std::mutex mGestureMutex;
  enum : uint8_t
  {
    kGestureClosed,
    kGestureOpen,
    kGestureDropped,
    kGestureNested
  };
  // Per parameter; written under mGestureMutex, read by the audio side without it.
  std::unique_ptr<std::atomic<uint8_t>[]> mGestureState;
  size_t mOpenGestures = 0; // guarded by mGestureMutex
  IPlugQueue<Gesture> mGestures{4096};

  // The thread inside process, flush or reset; zero outside them.
  std::atomic<pthread_t> mProcessingThread{};
  // Audio side: only the thread inside process, flush or reset touches these.
  std::vector<Gesture> mAudioGestures; // capacity kAudioGestureCapacity, never grown
  std::vector<uint8_t> mAudioGestureState;
  size_t mAudioOpenGestures = 0;
};
} // namespace iplug

// Provided by the plug-in: its instance factory and its one descriptor.
iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info);
const clap_plugin_descriptor* GetClapDescriptor();
