/*
 * Takes a plug-in through its life: Create, Activate, StartProcessing and Process, then back down,
 * with Destroy undoing whatever is still in force. mActive and mProcessing record the stage, and
 * calls such as Activate and Process refuse to run in the wrong one. Parameter events from the
 * plug-in wait in mOutEvents until SyncHostView moves them to a log and into mHostValues, the
 * host's view of the parameters. ServeMainThread answers requests made through the host callbacks,
 * and runs after changes of stage and after each audio job.
 */
#include "tools/clap_host/PluginInstance.h"

#include <algorithm>
#include <cstring>

#include "tools/clap_host/AllocCounter.h"
#include "tools/clap_host/MemoryStreams.h"

namespace
{
// Parameter events kept per process call; more are counted as dropped.
constexpr size_t kKeptOutputEvents = 1 << 14;
} // namespace

PluginInstance::PluginInstance(AudioThread& audio, bool answerCallbacks)
  : mAudio(audio), mAnswerCallbacks(answerCallbacks),
    mCallbacks(std::make_unique<HostCallbacks>(audio.Id(), answerCallbacks))
{
  // Once is enough, because Take keeps the capacity for later instances.
  mOutEvents.Reserve(kKeptOutputEvents);
}

PluginInstance::~PluginInstance() { Destroy(); }

bool PluginInstance::Create(const clap_plugin_factory_t* factory, const char* pluginId, std::string& error)
{
  // Destroying an earlier instance also replaces mCallbacks, so the host pointer must be fetched
  // after this.
  Destroy();
  mPlugin = factory->create_plugin(factory, mCallbacks->Host(), pluginId);
  if (!mPlugin)
  {
    error = std::string("create_plugin gave null for ") + pluginId;
    return false;
  }
  if (!mPlugin->init(mPlugin))
  {
    error = "plugin.init failed";
    // The object exists even though init failed, so it still has to be destroyed.
    mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
    return false;
  }
  // A null answer means that the plug-in does not offer the extension.
  auto ext = [this](const char* id) { return mPlugin->get_extension(mPlugin, id); };
  mParams = static_cast<const clap_plugin_params_t*>(ext(CLAP_EXT_PARAMS));
  mState = static_cast<const clap_plugin_state_t*>(ext(CLAP_EXT_STATE));
  mAudioPorts = static_cast<const clap_plugin_audio_ports_t*>(ext(CLAP_EXT_AUDIO_PORTS));
  mNotePorts = static_cast<const clap_plugin_note_ports_t*>(ext(CLAP_EXT_NOTE_PORTS));
  mTimerSupport = static_cast<const clap_plugin_timer_support_t*>(ext(CLAP_EXT_TIMER_SUPPORT));
  QueryPorts();
  mParamIds.clear();
  mParamEventLog.clear();
  // Discards events that are still waiting, so the new log starts empty.
  mOutEvents.Take();
  mRescansSeen = 0;
  if (mParams)
  {
    const uint32_t count = mParams->count(mPlugin);
    for (uint32_t i = 0; i < count; ++i)
    {
      clap_param_info_t info{};
      // A parameter that cannot be read still takes a slot, which keeps positions here equal to
      // the plug-in's own indexes.
      mParamIds.push_back(mParams->get_info(mPlugin, i, &info) ? info.id : CLAP_INVALID_ID);
    }
  }
  mHostValues = PluginParamValues();
  ServeMainThread();
  return true;
}

std::vector<double> PluginInstance::PluginParamValues() const
{
  // One slot per entry of mParamIds, so both vectors share an index.
  std::vector<double> values(mParamIds.size(), 0.0);
  if (!mParams) return values;
  for (size_t i = 0; i < mParamIds.size(); ++i) mParams->get_value(mPlugin, mParamIds[i], &values[i]);
  return values;
}

void PluginInstance::SyncHostView()
{
  if (!mPlugin) return;
  // During an audio job the plug-in may be pushing into mOutEvents from the other thread, so the
  // events wait until the job is over.
  if (!mAudioJobRunning)
  {
    for (const OutputEventList::ParamEvent& event : mOutEvents.Take())
    {
      mParamEventLog.push_back(event);
      // Gestures are logged but carry no value to apply.
      if (event.type != CLAP_EVENT_PARAM_VALUE) continue;
      const auto at = std::find(mParamIds.begin(), mParamIds.end(), event.paramId);
      // An event for an unknown id stays in the log and changes nothing else. With several for one
      // id, the last wins.
      if (at != mParamIds.end()) mHostValues[size_t(at - mParamIds.begin())] = event.value;
    }
  }
  const std::vector<uint32_t> rescans = mCallbacks->Rescans();
  bool reread = false;
  // Looks only at rescans not seen before. However many ask for values, one reread serves them
  // all.
  for (size_t i = mRescansSeen; i < rescans.size(); ++i)
    reread = reread || (rescans[i] & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL));
  mRescansSeen = rescans.size();
  // Comes after the events, so what the plug-in reports now overrides them.
  if (reread) mHostValues = PluginParamValues();
}

bool PluginInstance::SetRenderOffline(bool offline)
{
  const auto* render = static_cast<const clap_plugin_render_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_RENDER));
  return render && render->set && render->set(mPlugin, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

void PluginInstance::QueryPorts()
{
  mInputPortChannels.clear();
  mOutputPortChannels.clear();
  bool supports64 = true;
  if (mAudioPorts)
  {
    for (bool isInput : {true, false})
    {
      const uint32_t count = mAudioPorts->count(mPlugin, isInput);
      for (uint32_t i = 0; i < count; ++i)
      {
        clap_audio_port_info_t info{};
        if (!mAudioPorts->get(mPlugin, i, isInput, &info)) continue;
        (isInput ? mInputPortChannels : mOutputPortChannels).push_back(info.channel_count);
        // Only outputs matter here, and a single one without 64-bit support rules it out for all.
        if (!isInput) supports64 = supports64 && (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
      }
    }
  }
  // supports64 starts out true, so without the second test a plug-in with no outputs would pass.
  mOutputs64Supported = supports64 && !mOutputPortChannels.empty();
  mOutputChannelCount = 0;
  for (uint32_t n : mOutputPortChannels) mOutputChannelCount += n;
  // CLAP notes are assumed unless the first note input port can be read and does not list that
  // dialect.
  mClapNotes = true;
  if (mNotePorts && mNotePorts->count(mPlugin, true) > 0)
  {
    clap_note_port_info_t info{};
    if (mNotePorts->get(mPlugin, 0, true, &info)) mClapNotes = (info.supported_dialects & CLAP_NOTE_DIALECT_CLAP) != 0;
  }
}

void PluginInstance::Destroy()
{
  if (!mPlugin) return;
  // CLAP wants stop_processing on the audio thread, but deactivate and destroy on the main thread.
  if (mProcessing) OnAudioThread([this] { StopProcessing(); });
  Deactivate();
  mPlugin->destroy(mPlugin);
  mPlugin = nullptr;
  mParams = nullptr;
  mState = nullptr;
  mAudioPorts = nullptr;
  mNotePorts = nullptr;
  mTimerSupport = nullptr;
  // Read after destroy, so problems noted during shutdown are included, and before the callbacks
  // are replaced.
  if (mProblemSink)
  {
    for (std::string& p : mCallbacks->Problems()) mProblemSink->push_back(std::move(p));
  }
  // A fresh host for the next instance: requests of the old one must not leak over.
  mCallbacks = std::make_unique<HostCallbacks>(mAudio.Id(), mAnswerCallbacks);
}

bool PluginInstance::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames, bool outputs64)
{
  // A second activation is refused, since it would rebuild buffers the active plug-in has been
  // given.
  if (!mPlugin || mActive || maxFrames == 0 || (outputs64 && !mOutputs64Supported)) return false;
  // Buffers are sized here so that the audio thread never allocates.
  mOutputs64 = outputs64;
  mStorage.clear();
  mStorage64.clear();
  mInputChannels.clear();
  mOutputChannels.clear();
  mOutputChannels64.clear();
  for (uint32_t n : mInputPortChannels)
  {
    for (uint32_t c = 0; c < n; ++c) mInputChannels.push_back(mStorage.emplace_back(maxFrames, 0.0f).data());
  }
  for (uint32_t n : mOutputPortChannels)
  {
    for (uint32_t c = 0; c < n; ++c)
    {
      if (outputs64)
        mOutputChannels64.push_back(mStorage64.emplace_back(maxFrames, 0.0).data());
      else
        mOutputChannels.push_back(mStorage.emplace_back(maxFrames, 0.0f).data());
    }
  }
  mInputs.clear();
  mOutputs.clear();
  size_t in = 0, out = 0;
  for (uint32_t n : mInputPortChannels)
  {
    // Points into mInputChannels, hence this second pass: while that vector was growing, its
    // elements could still move. Ports of 2 and 1 channels start at offsets 0 and 2.
    mInputs.push_back(clap_audio_buffer_t{mInputChannels.data() + in, nullptr, n, 0, 0});
    in += n;
  }
  for (uint32_t n : mOutputPortChannels)
  {
    // Just one of the two sample pointers is set, which tells the plug-in the sample format.
    if (outputs64)
      mOutputs.push_back(clap_audio_buffer_t{nullptr, mOutputChannels64.data() + out, n, 0, 0});
    else
      mOutputs.push_back(clap_audio_buffer_t{mOutputChannels.data() + out, nullptr, n, 0, 0});
    out += n;
  }
  if (!mPlugin->activate(mPlugin, sampleRate, minFrames, maxFrames)) return false;
  // Set only after success, so Deactivate does not undo an activation that never took place.
  mActive = true;
  mSampleRate = sampleRate;
  mMaxFrames = maxFrames;
  ServeMainThread();
  return true;
}

void PluginInstance::Deactivate()
{
  if (!mActive) return;
  if (mProcessing) OnAudioThread([this] { StopProcessing(); });
  mPlugin->deactivate(mPlugin);
  mActive = false;
  // Runs with mActive already false, so a waiting flush request can now be met on this thread.
  ServeMainThread();
}

void PluginInstance::OnAudioThread(const std::function<void()>& job)
{
  // Raised before the job starts, so a SyncHostView reached from the callback leaves mOutEvents
  // alone. The last ServeMainThread, with the flag down, collects what the job pushed.
  mAudioJobRunning = true;
  mAudio.Run(job, [this] { ServeMainThread(); });
  mAudioJobRunning = false;
  ServeMainThread();
}

void PluginInstance::ServeMainThread()
{
  if (!mPlugin) return;
  if (mCallbacks->TakeCallbackRequest()) mPlugin->on_main_thread(mPlugin);
  if (mTimerSupport)
  {
    // A timer one on_timer dropped is not run after it.
    for (clap_id id : mCallbacks->TakeDueTimers())
      if (mCallbacks->HasTimer(id)) mTimerSupport->on_timer(mPlugin, id);
  }
  // An active plug-in gets its flush from the next process call, on the audio thread.
  if (!mActive && mParams && mCallbacks->TakeFlushRequest())
  {
    // Nothing is sent in; the call gives the plug-in a chance to push its own events.
    InputEventList none;
    mParams->flush(mPlugin, none.List(), mOutEvents.List());
  }
  // Last, so it also picks up events and rescans caused by the calls above.
  SyncHostView();
}

bool PluginInstance::FlushOnMainThread(const InputEventList& events)
{
  // CLAP allows a flush on the main thread only while the plug-in is inactive.
  if (!mPlugin || !mParams || mActive) return false;
  mParams->flush(mPlugin, events.List(), mOutEvents.List());
  SyncHostView();
  return true;
}

bool PluginInstance::FlushOnAudioThread(const InputEventList& events)
{
  if (!mPlugin || !mParams || !mActive || mProcessing) return false;
  // The events stay in mOutEvents until a later SyncHostView, as the host's values are not touched
  // from this thread.
  mParams->flush(mPlugin, events.List(), mOutEvents.List());
  return true;
}

bool PluginInstance::SaveState(std::vector<uint8_t>& out, size_t maxChunk)
{
  out.clear();
  if (!mState) return false;
  MemoryOStream stream(maxChunk);
  const bool ok = mState->save(mPlugin, stream.Stream());
  // Copied even when save fails, so the caller may get a partial state along with false.
  out = stream.Bytes();
  return ok;
}

bool PluginInstance::LoadState(const std::vector<uint8_t>& bytes, size_t maxChunk)
{
  if (!mState) return false;
  MemoryIStream stream(bytes, maxChunk);
  const bool loaded = mState->load(mPlugin, stream.Stream());
  // Logs events pushed during the load before the values are read back.
  SyncHostView();
  // A host reads back the values of a state it loaded, as it does at a values rescan.
  if (loaded) mHostValues = PluginParamValues();
  return loaded;
}

bool PluginInstance::StartProcessing()
{
  if (!mActive || mProcessing) return false;
  if (!mPlugin->start_processing(mPlugin)) return false;
  mProcessing = true;
  return true;
}

void PluginInstance::StopProcessing()
{
  if (!mProcessing) return;
  mPlugin->stop_processing(mPlugin);
  mProcessing = false;
}

void PluginInstance::Reset()
{
  if (mActive) mPlugin->reset(mPlugin);
}

clap_process_status PluginInstance::Process(uint32_t frames, const InputEventList& in,
                                            const clap_event_transport_t* transport)
{
  // More than mMaxFrames would overrun the buffers sized in Activate.
  if (!mProcessing || frames == 0 || frames > mMaxFrames) return CLAP_PROCESS_ERROR;
  // A plug-in that writes nothing then gives silence and not the last block again. One of these
  // two lists is empty, depending on the sample format.
  for (float* ch : mOutputChannels) std::fill(ch, ch + frames, 0.0f);
  for (double* ch : mOutputChannels64) std::fill(ch, ch + frames, 0.0);
  // The plug-in may have set bits here during the previous call.
  for (clap_audio_buffer_t& b : mOutputs) b.constant_mask = 0;
  clap_process_t process{};
  process.steady_time = mSteadyTime;
  process.frames_count = frames;
  process.transport = transport;
  process.audio_inputs = mInputs.data();
  process.audio_outputs = mOutputs.data();
  process.audio_inputs_count = uint32_t(mInputs.size());
  process.audio_outputs_count = uint32_t(mOutputs.size());
  process.in_events = in.List();
  process.out_events = mOutEvents.List();
  clap_process_status status;
  {
    // The braces end this scope right after the plug-in's call, so the host's own work stays
    // outside it.
    AllocCounter::ProcessScope scope;
    status = mPlugin->process(mPlugin, &process);
  }
  // Advances whatever status the plug-in returned, but not for a block refused above.
  mSteadyTime += frames;
  return status;
}
