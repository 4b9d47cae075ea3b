// One plug-in instance and the host state around it. Each call is made on the thread
// the plug-in API names for it: the methods say which thread they belong to.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/clap/clap_abi.h"
#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostEvents.h"

class PluginInstance
{
public:
  // A host that does not `answerCallbacks` ignores request_callback (timers still run).
  explicit PluginInstance(AudioThread& audio, bool answerCallbacks = true);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // Main thread: create_plugin, init and the extensions.
  bool Create(const clap_plugin_factory_t* factory, const char* pluginId, std::string& error);
  // Main thread: stops processing, deactivates and destroys, whatever state it is in.
  void Destroy();

  const clap_plugin_t* Plugin() const { return mPlugin; }
  const clap_plugin_params_t* Params() const { return mParams; }
  const clap_plugin_state_t* State() const { return mState; }
  const clap_plugin_audio_ports_t* AudioPorts() const { return mAudioPorts; }
  const clap_plugin_note_ports_t* NotePorts() const { return mNotePorts; }
  HostCallbacks& Callbacks() { return *mCallbacks; }
  // Destroy appends the host-side rule breaches of this instance here.
  void SetProblemSink(std::vector<std::string>* sink) { mProblemSink = sink; }

  // Main thread.
  // With `outputs64` every output port gets 64-bit buffers (see Supports64BitOutput).
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames, bool outputs64 = false);
  void Deactivate();
  bool IsActive() const { return mActive; }
  bool IsProcessing() const { return mProcessing.load(); }
  double SampleRate() const { return mSampleRate; }
  uint32_t MaxFrames() const { return mMaxFrames; }
  // Runs `job` on the audio thread; meanwhile the main thread serves the plug-in.
  void OnAudioThread(const std::function<void()>& job);
  // on_main_thread when requested, the timers that are due, and a requested parameter
  // flush while not processing.
  void ServeMainThread();
  // Main thread: tells the plug-in through its render extension whether it renders
  // offline (faster or slower than real time); false when it has no such extension.
  bool SetRenderOffline(bool offline);
  // Main thread while inactive: applies the events through params.flush.
  bool FlushOnMainThread(const InputEventList& events);
  // Main thread. maxChunk limits each stream transfer (0: no limit).
  bool SaveState(std::vector<uint8_t>& out, size_t maxChunk = 0);
  bool LoadState(const std::vector<uint8_t>& bytes, size_t maxChunk = 0);
  // True when the first note input port takes CLAP note events (else MIDI is sent).
  bool TakesClapNotes() const { return mClapNotes; }
  // True when every output port takes 64-bit buffers.
  bool Supports64BitOutput() const { return mOutputs64Supported; }

  // The host's view of the parameter values, as a host keeps it: read once after init,
  // then moved only by the plug-in's parameter value events and read again in full at
  // each values rescan the plug-in asks for and after each state it loads. In the order
  // of the parameters' indices.
  const std::vector<double>& HostParamValues() const { return mHostValues; }
  // What params.get_value gives now, in the same order.
  std::vector<double> PluginParamValues() const;
  const std::vector<clap_id>& ParamIds() const { return mParamIds; }
  // Every parameter event the plug-in sent (values and gestures), in order.
  const std::vector<OutputEventList::ParamEvent>& ParamEventLog() const { return mParamEventLog; }
  // Main thread: takes in what the plug-in sent and asked for since the last call. The
  // audio-thread jobs, the flushes and the main-thread service call it themselves.
  void SyncHostView();

  // Audio thread.
  bool StartProcessing();
  void StopProcessing();
  void Reset();
  // Active but not processing: applies the events through params.flush.
  bool FlushOnAudioThread(const InputEventList& events);
  // One process call over `frames` (<= MaxFrames) frames; counts the heap allocations made in it.
  clap_process_status Process(uint32_t frames, const InputEventList& in, const clap_event_transport_t* transport);
  // A block the host does not hand over (the plug-in asked to sleep): its frames pass.
  void SkipBlock(uint32_t frames) { mSteadyTime += frames; }
  // Output channels of all output ports, in port order; Output gives null when the
  // instance was activated for 64-bit output, Output64 when it was not.
  uint32_t OutputChannels() const { return mOutputChannelCount; }
  const float* Output(uint32_t channel) const { return mOutputs64 ? nullptr : mOutputChannels[channel]; }
  const double* Output64(uint32_t channel) const { return mOutputs64 ? mOutputChannels64[channel] : nullptr; }

private:
  void QueryPorts();

  AudioThread& mAudio;
  const bool mAnswerCallbacks;
  std::unique_ptr<HostCallbacks> mCallbacks;
  std::vector<std::string>* mProblemSink = nullptr;
  const clap_plugin_t* mPlugin = nullptr;
  const clap_plugin_params_t* mParams = nullptr;
  const clap_plugin_timer_support_t* mTimerSupport = nullptr;
  const clap_plugin_state_t* mState = nullptr;
  const clap_plugin_audio_ports_t* mAudioPorts = nullptr;
  const clap_plugin_note_ports_t* mNotePorts = nullptr;
  bool mClapNotes = true;
  bool mOutputs64Supported = false;
  bool mOutputs64 = false;
  uint32_t mOutputChannelCount = 0;

  bool mActive = false;
  std::atomic<bool> mProcessing{false};
  double mSampleRate = 0.0;
  uint32_t mMaxFrames = 0;
  int64_t mSteadyTime = 0;

  std::vector<uint32_t> mInputPortChannels;
  std::vector<uint32_t> mOutputPortChannels;
  std::vector<std::vector<float>> mStorage;
  std::vector<std::vector<double>> mStorage64;
  std::vector<float*> mInputChannels;
  std::vector<float*> mOutputChannels;
  std::vector<double*> mOutputChannels64;
  std::vector<clap_audio_buffer_t> mInputs;
  std::vector<clap_audio_buffer_t> mOutputs;
  OutputEventList mOutEvents;

  std::vector<clap_id> mParamIds;
  std::vector<double> mHostValues;
  std::vector<OutputEventList::ParamEvent> mParamEventLog;
  size_t mRescansSeen = 0;
  bool mAudioJobRunning = false; // main thread only
};
