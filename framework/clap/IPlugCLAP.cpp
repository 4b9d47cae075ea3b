/*
 * Runs one plug-in instance on behalf of a CLAP host. Activation sizes the scratch buffers; a
 * process call then reads the transport, hands events to the engine chunk by chunk, renders in
 * double precision and copies the result to the host's buffers, or skips rendering while the
 * engine sleeps. Parameter changes the plug-in makes itself take one of two routes: a plain list
 * on the processing thread, or a mutex-guarded queue from other threads. EmitGestures empties both
 * during a process or flush call. ClapInit must come before ClapActivate, and processing and reset
 * need an active instance.
 */
#include "framework/clap/IPlugCLAP.h"

#include <algorithm>
#include <cmath>

#include "framework/clap/ClapNoteEvents.h"
#include "framework/clap/ClapPluginCallbacks.h"
#include "framework/clap/clap_abi.h"

namespace iplug
{
// Marks the calling thread as this instance's processing thread for one call.
// A member rather than a thread_local: the first touch of a dlopen'ed module's
// thread-local storage allocates on the audio thread.
class IPlugCLAP::ProcessingScope
{
public:
  // The exchange keeps the earlier mark, so a scope opened inside another hands the thread back to
  // the outer one when it ends.
  explicit ProcessingScope(IPlugCLAP& plug)
    : mPlug(plug), mPrevious(plug.mProcessingThread.exchange(pthread_self(), std::memory_order_acq_rel))
  {
    mPlug.OnAudioCallBegin();
  }
  ~ProcessingScope()
  {
    // Runs while the mark is still set, so parameter changes made in this hook still take the
    // audio-side route.
    mPlug.OnAudioCallEnd();
    mPlug.mProcessingThread.store(mPrevious, std::memory_order_release);
  }
  ProcessingScope(const ProcessingScope&) = delete;
  ProcessingScope& operator=(const ProcessingScope&) = delete;

private:
  IPlugCLAP& mPlug;
  pthread_t mPrevious;
};

IPlugCLAP::IPlugCLAP(const InstanceInfo& info, const Config& config)
  : IPlugAPIBase(config), mHost(info.pHost),
    mClapPlugin(std::make_unique<clap_plugin_t>(MakeClapPluginStruct(info.pDescriptor, this))),
    mGestureState(std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(NParams()))),
    mAudioGestureState(static_cast<size_t>(NParams()), kGestureClosed)
{
  // The array starts out zeroed, which need not equal kGestureClosed, so each state is set
  // explicitly.
  for (int i = 0; i < NParams(); ++i) mGestureState[static_cast<size_t>(i)].store(kGestureClosed);
  // PushAudioGesture counts on this capacity to append without allocating.
  mAudioGestures.reserve(kAudioGestureCapacity);
}

bool IPlugCLAP::OnProcessingSide() const
{
  // A default pthread_t stands for no processing call in progress, so outside a ProcessingScope
  // the answer is false for any thread.
  const pthread_t thread = mProcessingThread.load(std::memory_order_acquire);
  return thread != pthread_t{} && pthread_equal(thread, pthread_self());
}

IPlugCLAP::~IPlugCLAP() = default;

IPlugCLAP* IPlugCLAP::FromClapPlugin(const clap_plugin* plugin)
{
  return plugin ? static_cast<IPlugCLAP*>(plugin->plugin_data) : nullptr;
}

// ---------------------------------------------------------------- lifecycle

bool IPlugCLAP::ClapInit()
{
  if (mInitialized) return true;
  // Host extensions may only be queried from init on.
  if (mHost && mHost->get_extension)
  {
    auto params = static_cast<const clap_host_params_t*>(mHost->get_extension(mHost, CLAP_EXT_PARAMS));
    // A host extension is kept only if the functions needed from it are present, so later code has
    // just the stored pointer to test.
    if (params && params->request_flush && params->rescan) mHostParams = params;
    auto state = static_cast<const clap_host_state_t*>(mHost->get_extension(mHost, CLAP_EXT_STATE));
    if (state && state->mark_dirty) mHostState = state;
    auto tail = static_cast<const clap_host_tail_t*>(mHost->get_extension(mHost, CLAP_EXT_TAIL));
    if (tail && tail->changed) mHostTail = tail;
    auto timers = static_cast<const clap_host_timer_support_t*>(mHost->get_extension(mHost, CLAP_EXT_TIMER_SUPPORT));
    if (timers && timers->register_timer && timers->unregister_timer) mHostTimers = timers;
  }
  mInitialized = true;
  return true;
}

bool IPlugCLAP::ClapActivate(double sampleRate, uint32_t /*minFrames*/, uint32_t maxFrames)
{
  if (!mInitialized || IsActive()) return false;
  if (!std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0) return false;

  // Host blocks may be longer than this; ClapProcess cuts them into chunks of at most mMaxFrames.
  mMaxFrames = std::min(maxFrames, kMaxChunkFrames);
  for (int c = 0; c < 2; ++c)
  {
    // The render buffers are allocated here so that process calls need not allocate them. The raw
    // pointers below must be taken after assign, which may move the storage.
    mScratch[c].assign(mMaxFrames, 0.0);
    mScratchPtrs[c] = mScratch[c].data();
  }
  SetSampleRate(sampleRate);
  SetBlockSize(static_cast<int>(mMaxFrames));
  mNoteIds.Clear();
  // -1 means no expected time, so the first process call cannot mistake the host's clock for time
  // slept.
  mNextSteadyTime = -1;
  mAsleepAfterCall = false;
  OnActivate(true);
  SetActive(true);
  return true;
}

void IPlugCLAP::ClapDeactivate()
{
  if (!IsActive()) return;
  mProcessing.store(false, std::memory_order_release);
  OnActivate(false);
  SetActive(false);
}

bool IPlugCLAP::ClapStartProcessing()
{
  if (!IsActive()) return false;
  mProcessing.store(true, std::memory_order_release);
  return true;
}

void IPlugCLAP::ClapStopProcessing() { mProcessing.store(false, std::memory_order_release); }

void IPlugCLAP::ClapReset()
{
  if (!IsActive()) return;
  // Changes the reset makes are emitted by the next process call.
  ProcessingScope scope(*this);
  mNoteIds.Clear();
  mNextSteadyTime = -1;
  mAsleepAfterCall = false;
  OnReset();
}

// ---------------------------------------------------------------- process

int32_t IPlugCLAP::ClapProcess(const clap_process* process)
{
  // A chunk size of zero would keep the loop below from ever advancing.
  if (!process || !IsActive() || mMaxFrames == 0) return CLAP_PROCESS_ERROR;

  ProcessingScope scope(*this);
  ReadTransport(process);
  const uint32_t frames = process->frames_count;
  TakeSleptTime(process->steady_time, frames);
  ProcessQueuedMidiFromUI();

  const clap_input_events_t* in = process->in_events;
  const uint32_t nEvents = (in && in->size && in->get) ? in->size(in) : 0;
  // DeliverEvents moves this cursor forward, so successive chunks continue where the last one
  // stopped and no event is delivered twice.
  uint32_t nextEvent = 0;
  if (nEvents > 0)
  {
    CatchUpSilentFrames();
    NoteProcessActivity();
  }

  // A call without frames still applies parameter events; notes are passed over because there is
  // no sample to place them at.
  if (frames == 0) DeliverEvents(in, nextEvent, nEvents, 0, 0, true);
  if (frames > 0 && IsAsleep() && !AnyEventSounds(in, nEvents))
  {
    // Parameters, controllers, transport and note-offs make no sound: taken without
    // rendering, at no cost beyond silencing the outputs.
    DeliverEvents(in, nextEvent, nEvents, 0, frames, true);
    // On false, control falls through to the render loop. The cursor is already at the end by
    // then, so DeliverEvents has nothing left to repeat.
    if (TakeSilentEvents())
    {
      SkipSilentBlock(frames);
      WriteSilence(process);
      EmitGestures(process->out_events);
      // Remembered so that the next call can count a gap in steady time as sleep.
      mAsleepAfterCall = true;
      return CLAP_PROCESS_SLEEP;
    }
    // Otherwise the block is rendered with its events already delivered.
  }
  if (frames > 0) NoteProcessActivity();
  // With mMaxFrames at 512, a block of 1200 frames runs as chunks starting at 0, 512 and 1024, the
  // last one 176 frames long.
  for (uint32_t start = 0; start < frames; start += mMaxFrames)
  {
    const uint32_t n = std::min(frames - start, mMaxFrames);
    // The last chunk takes all the events that remain, even those stamped at or past the end of
    // the block, so none is lost.
    DeliverEvents(in, nextEvent, nEvents, start, start + n, start + n >= frames);
    ProcessBlock(nullptr, mScratchPtrs, static_cast<int>(n));
    WriteOutputs(process, start, n);
  }

  ReportTailChange();
  EmitGestures(process->out_events);
  mAsleepAfterCall = IsAsleep();
  return mAsleepAfterCall ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

// Accounts for frames the host left out while the engine slept. A call at steady time 1000 with
// 256 frames expects 1256 next; if the next call arrives at 5000 after sleep, 3744 frames are
// skipped. A gap without sleep before it is ignored, and a negative time, meaning the host has no
// steady clock, clears the expectation.
void IPlugCLAP::TakeSleptTime(int64_t steadyTime, uint32_t frames)
{
  // A host that honours sleep calls again only for an event: the frames it skipped
  // count as skipped blocks, so the render is the same as with a host that keeps calling.
  if (steadyTime >= 0 && mNextSteadyTime >= 0 && mAsleepAfterCall && steadyTime > mNextSteadyTime)
    SkipSilentBlock(steadyTime - mNextSteadyTime);
  mNextSteadyTime = steadyTime >= 0 ? steadyTime + frames : -1;
}

// Tells whether any event could start a note, in which case the sleeping engine has to render. It
// scans the whole list without moving the delivery cursor.
bool IPlugCLAP::AnyEventSounds(const clap_input_events* in, uint32_t count)
{
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_event_header_t* event = in->get(in, i);
    if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
    if (event->type == CLAP_EVENT_NOTE_ON) return true;
    if (event->type == CLAP_EVENT_MIDI && event->size >= sizeof(clap_event_midi_t))
    {
      const auto& midi = *reinterpret_cast<const clap_event_midi_t*>(event);
      // The upper four bits of the status byte give the message type, so 0x93 is a note-on for
      // channel index 3. A note-on with velocity 0 counts as a note-off and makes no sound.
      if ((midi.data[0] >> 4) == 0x9 && (midi.data[2] & 0x7F) > 0) return true;
    }
  }
  return false;
}

// Delivers the events that fall before endFrame and leaves `next` at the first later one. This
// depends on the host's list being sorted by time, as CLAP requires: the scan stops at the first
// event that belongs to a later chunk.
void IPlugCLAP::DeliverEvents(const clap_input_events* in, uint32_t& next, uint32_t count, uint32_t startFrame,
                              uint32_t endFrame, bool last)
{
  for (; next < count; ++next)
  {
    const clap_event_header_t* event = in->get(in, next);
    if (!event) continue;
    if (!last && event->time >= endFrame) return;
    // Type numbers have meaning only within their event space, so events from other spaces are
    // passed over before the type is read.
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;

    if (event->type == CLAP_EVENT_PARAM_VALUE)
    {
      if (event->size < sizeof(clap_event_param_value_t)) continue;
      const auto& pv = *reinterpret_cast<const clap_event_param_value_t*>(event);
      // A parameter event acts before its chunk is rendered, not at its exact frame; only notes
      // carry an offset.
      ApplyParamEvent(pv.param_id, pv.value);
      continue;
    }
    if (endFrame == startFrame) continue; // no audio to place notes in
    const uint32_t lastFrame = endFrame - startFrame - 1;
    // For a chunk from 512 to 1024, an event at 700 gets offset 188, one stamped before 512 gets
    // 0, and one stamped 1500 in the last chunk is held at 511.
    const uint32_t offset = event->time > startFrame ? std::min(event->time - startFrame, lastFrame) : 0;
    ClapPlayNoteEvent(*this, mNoteIds, *event, static_cast<int>(offset));
  }
}

// Takes a host value in the parameter's own units, with the parameter index as id. Non-finite
// values are refused first because clamping lets NaN through.
void IPlugCLAP::ApplyParamEvent(uint32_t id, double value)
{
  if (id >= static_cast<uint32_t>(NParams()) || !std::isfinite(value)) return;
  IParam* param = GetParam(static_cast<int>(id));
  param->Set(std::clamp(value, param->GetMin(), param->GetMax()));
  OnParamChange(static_cast<int>(id));
  // Sends the value the parameter holds after Set, which may differ from the one in the event.
  SendParameterValueFromAPI(static_cast<int>(id), param->Value(), false);
}

void IPlugCLAP::ReadTransport(const clap_process* process)
{
  // Starts from defaults for each block, so a field whose flag is missing falls back to its
  // default instead of keeping the last block's value.
  ITimeInfo info;
  const clap_event_transport_t* t = process->transport;
  if (t)
  {
    if ((t->flags & CLAP_TRANSPORT_HAS_TEMPO) && t->tempo > 0.0) info.mTempo = t->tempo;
    if (t->flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE)
    {
      // Beat positions arrive as fixed-point integers: 4 * CLAP_BEATTIME_FACTOR reads as 4.0
      // beats.
      const double beats = static_cast<double>(CLAP_BEATTIME_FACTOR);
      info.mPPQPos = static_cast<double>(t->song_pos_beats) / beats;
      info.mHasPPQPos = true;
      info.mLastBar = static_cast<double>(t->bar_start) / beats;
      info.mCycleStart = static_cast<double>(t->loop_start_beats) / beats;
      info.mCycleEnd = static_cast<double>(t->loop_end_beats) / beats;
    }
    // Seconds are fixed point too. Two seconds at a 48000 Hz sample rate become sample position
    // 96000.
    if (t->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
      info.mSamplePos =
        static_cast<double>(t->song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR) * GetSampleRate();
    if ((t->flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && t->tsig_num > 0 && t->tsig_denom > 0)
    {
      info.mNumerator = t->tsig_num;
      info.mDenominator = t->tsig_denom;
    }
    info.mTransportIsRunning = (t->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    info.mTransportLoopEnabled = (t->flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
  }
  SetTimeInfo(info);
}

void IPlugCLAP::WriteOutputs(const clap_process* process, uint32_t startFrame, uint32_t nFrames)
{
  if (!process->audio_outputs || process->audio_outputs_count == 0) return;
  clap_audio_buffer_t& out = process->audio_outputs[0];
  // Rendered audio may vary, so a mask left from an earlier silent block must not still mark the
  // channels constant.
  out.constant_mask = 0;
  for (uint32_t c = 0; c < out.channel_count; ++c)
  {
    // The engine renders two channels; any further ones the host supplies are filled with silence.
    const double* src = c < 2 ? mScratchPtrs[c] : nullptr;
    if (out.data64 && out.data64[c])
    {
      double* dst = out.data64[c] + startFrame;
      if (src)
        std::copy(src, src + nFrames, dst);
      else
        std::fill(dst, dst + nFrames, 0.0);
    }
    else if (out.data32 && out.data32[c])
    {
      float* dst = out.data32[c] + startFrame;
      // A tail too faint for a float rounds to a zero of its own sign, and a
      // sleeping engine writes +0 instead: adding +0 makes both the same
      // bits, so a render repeats whichever block the engine fell asleep in.
      if (src)
        for (uint32_t i = 0; i < nFrames; ++i) dst[i] = static_cast<float>(src[i]) + 0.0f;
      else
        std::fill(dst, dst + nFrames, 0.0f);
    }
  }
}

void IPlugCLAP::WriteSilence(const clap_process* process)
{
  for (uint32_t p = 0; process->audio_outputs && p < process->audio_outputs_count; ++p)
  {
    // Two channels give (1 << 2) - 1 = 3. From 64 channels on, the shift would be undefined, so
    // all bits are set directly.
    clap_audio_buffer_t& out = process->audio_outputs[p];
    // Every channel constant (at zero), for hosts that look; filled for those that do not.
    out.constant_mask = out.channel_count >= 64 ? ~uint64_t{0} : (uint64_t{1} << out.channel_count) - 1;
    for (uint32_t c = 0; c < out.channel_count; ++c)
    {
      if (out.data64 && out.data64[c])
        std::fill_n(out.data64[c], process->frames_count, 0.0);
      else if (out.data32 && out.data32[c])
        std::fill_n(out.data32[c], process->frames_count, 0.0f);
    }
  }
}

void IPlugCLAP::ClapParamsFlush(const clap_input_events* in, const clap_output_events* out)
{
  // Changes that the applied events trigger on this thread go to the audio-side list, and
  // EmitGestures below can send them within the same call.
  ProcessingScope scope(*this);
  const uint32_t nEvents = (in && in->size && in->get) ? in->size(in) : 0;
  for (uint32_t i = 0; i < nEvents; ++i)
  {
    const clap_event_header_t* event = in->get(in, i);
    if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
        event->size < sizeof(clap_event_param_value_t))
      continue;
    const auto& pv = *reinterpret_cast<const clap_event_param_value_t*>(event);
    ApplyParamEvent(pv.param_id, pv.value);
  }
  EmitGestures(out);
}

// ---------------------------------------------------------------- plug-in initiated changes

// Each open gesture keeps room for its value and end events, so a gesture that
// began always ends.
bool IPlugCLAP::PushGestureLocked(const Gesture& gesture, size_t reserveAfter)
{
  // The caller must hold mGestureMutex. With 7 slots free and 2 gestures open, a begin event needs
  // 1 + 2 + 4 = 7 and just fits; with 6 free it is refused.
  const size_t free = mGestures.Capacity() - mGestures.ElementsAvailable();
  if (free < 1 + reserveAfter + 2 * mOpenGestures) return false;
  return mGestures.Push(gesture);
}

void IPlugCLAP::BeginInformHostOfParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  if (OnProcessingSide())
  {
    BeginAudioGesture(paramIdx);
    return;
  }
  std::lock_guard<std::mutex> lock(mGestureMutex);
  std::atomic<uint8_t>& state = mGestureState[static_cast<size_t>(paramIdx)];
  // A second begin for the same parameter is ignored until its end arrives.
  if (state.load(std::memory_order_relaxed) != kGestureClosed) return;
  if (PushGestureLocked({paramIdx, GestureKind::kBegin, 0.0}, 2))
  {
    state.store(kGestureOpen, std::memory_order_relaxed);
    ++mOpenGestures;
  }
  else
  {
    // No room: the whole gesture is dropped rather than sent in part.
    state.store(kGestureDropped, std::memory_order_relaxed);
  }
}

void IPlugCLAP::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  if (OnProcessingSide())
  {
    // Callers pass normalized values, while the gesture lists and the host events carry plain
    // ones.
    InformAudioGesture(paramIdx, param->FromNormalized(normalizedValue));
    return;
  }
  const Gesture value{paramIdx, GestureKind::kValue, param->FromNormalized(normalizedValue)};
  {
    std::lock_guard<std::mutex> lock(mGestureMutex);
    const uint8_t state = mGestureState[static_cast<size_t>(paramIdx)].load(std::memory_order_relaxed);
    if (state == kGestureDropped) return;
    // An open gesture requests no flush here; EndInformHostOfParamChange does so once the end
    // event is queued.
    if (state == kGestureOpen)
    {
      mGestures.Push(value); // room was kept when the gesture began
      return;
    }
    if (!PushGestureLocked(value, 0)) return;
  }
  // Reached after the lock is released, so host code does not run with mGestureMutex held.
  RequestHostFlush();
}

void IPlugCLAP::EndInformHostOfParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  if (OnProcessingSide())
  {
    EndAudioGesture(paramIdx);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mGestureMutex);
    std::atomic<uint8_t>& state = mGestureState[static_cast<size_t>(paramIdx)];
    const bool wasOpen = state.load(std::memory_order_relaxed) == kGestureOpen;
    state.store(kGestureClosed, std::memory_order_relaxed);
    // A dropped gesture sent no begin, so it sends no end either; it is only closed, and the next
    // begin can try again.
    if (!wasOpen) return;
    --mOpenGestures;
    mGestures.Push({paramIdx, GestureKind::kEnd, 0.0});
  }
  RequestHostFlush();
}

// Prefers the host's parameter flush. Failing that, it asks for a main-thread callback, and the
// events stay queued until a call brings an output list.
void IPlugCLAP::RequestHostFlush()
{
  if (mHostParams)
    mHostParams->request_flush(mHost);
  else if (mHost && mHost->request_callback)
    mHost->request_callback(mHost);
}

// The audio-side list mirrors the queue's rule: an open gesture keeps room for
// its value and end events. A parameter whose gesture another thread holds open
// gets its value only, so gestures never nest.
bool IPlugCLAP::PushAudioGesture(const Gesture& gesture, size_t reserveAfter)
{
  // No lock is taken: this list is used only inside a ProcessingScope.
  const size_t free = kAudioGestureCapacity - mAudioGestures.size();
  if (free < 1 + reserveAfter + 2 * mAudioOpenGestures) return false;
  mAudioGestures.push_back(gesture); // within the reserved capacity: no allocation
  return true;
}

void IPlugCLAP::BeginAudioGesture(int paramIdx)
{
  uint8_t& state = mAudioGestureState[static_cast<size_t>(paramIdx)];
  if (state != kGestureClosed) return;
  // For a nested gesture, InformAudioGesture still sends values, but no begin or end is added to
  // those of the other thread.
  if (mGestureState[static_cast<size_t>(paramIdx)].load(std::memory_order_relaxed) == kGestureOpen)
    state = kGestureNested;
  else if (PushAudioGesture({paramIdx, GestureKind::kBegin, 0.0}, 2))
  {
    state = kGestureOpen;
    ++mAudioOpenGestures;
  }
  else
    state = kGestureDropped;
}

void IPlugCLAP::InformAudioGesture(int paramIdx, double plainValue)
{
  const uint8_t state = mAudioGestureState[static_cast<size_t>(paramIdx)];
  if (state == kGestureDropped) return;
  const Gesture value{paramIdx, GestureKind::kValue, plainValue};
  if (state == kGestureOpen)
    mAudioGestures.push_back(value); // room was kept when the gesture began
  else
    PushAudioGesture(value, 0);
}

void IPlugCLAP::EndAudioGesture(int paramIdx)
{
  uint8_t& state = mAudioGestureState[static_cast<size_t>(paramIdx)];
  const bool wasOpen = state == kGestureOpen;
  state = kGestureClosed;
  if (!wasOpen) return;
  // Gives up the reserved room, which the end event below then uses.
  --mAudioOpenGestures;
  mAudioGestures.push_back({paramIdx, GestureKind::kEnd, 0.0});
}

void IPlugCLAP::EmitGesture(const clap_output_events* out, const Gesture& gesture)
{
  if (gesture.kind == GestureKind::kValue)
  {
    clap_event_param_value_t event{};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = static_cast<clap_id>(gesture.paramIdx);
    // -1 in the note, port, channel and key fields addresses the parameter as a whole rather than
    // a single voice.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = gesture.value;
    out->try_push(out, &event.header);
  }
  else
  {
    clap_event_param_gesture_t event{};
    const uint16_t type =
      gesture.kind == GestureKind::kBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    event.param_id = static_cast<clap_id>(gesture.paramIdx);
    out->try_push(out, &event.header);
  }
}

void IPlugCLAP::EmitGestures(const clap_output_events* out)
{
  // Without an output list the gestures wait for the next call that has one.
  if (!out || !out->try_push) return;
  // The audio side's gestures are complete (each began and ended inside the call
  // that made it), so they go first and cannot land inside a queued one.
  for (const Gesture& gesture : mAudioGestures) EmitGesture(out, gesture);
  // Clearing keeps the capacity, so later pushes still do not allocate.
  mAudioGestures.clear();
  // The queue is popped without taking mGestureMutex, so this call does not wait for a thread that
  // holds it.
  Gesture gesture;
  while (mGestures.Pop(gesture)) EmitGesture(out, gesture);
}
} // namespace iplug
