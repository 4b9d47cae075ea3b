// A tiny CLAP instrument for testing zen-clap-host: a sine per note on one stereo
// output, two parameters and a state of their values. It checks that the host calls
// it on the right threads and reports any breach through the host's log.
// Built a second time with ZEN_TEST_PLUGIN_FAULTY, it breaks rules on purpose so the
// tests can see the checker catch them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "framework/clap/clap_abi.h"

namespace
{

#ifdef ZEN_TEST_PLUGIN_FAULTY
constexpr bool kFaulty = true;
#else
constexpr bool kFaulty = false;
#endif

constexpr char kPluginId[] = "com.zentaril.test-sine";
constexpr uint32_t kStateMagic = 0x5A545350; // "ZTSP"
constexpr uint32_t kStateVersion = 1;
// NoteOn drops a note when this many are already sounding.
constexpr int kVoices = 16;
constexpr double kTwoPi = 6.283185307179586;

// Parameter ids are also the indexes into kParams and mValues, so they must run from 0 without
// gaps, in the order of the table.
constexpr clap_id kGain = 0;
constexpr clap_id kOctave = 1;
constexpr int kParamCount = 2;

struct ParamEntry
{
  const char* name;
  double min, max, def;
  uint32_t flags;
};

constexpr ParamEntry kParams[kParamCount] = {
  {"Gain", 0.0, 1.0, 0.5, CLAP_PARAM_IS_AUTOMATABLE},
  {"Octave", -2.0, 2.0, 0.0, CLAP_PARAM_IS_STEPPED},
};

// The list ends with a null pointer, which is how a reader finds its end.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor_t kDescriptor = {CLAP_VERSION_INIT,
                                              kPluginId,
                                              "Zen Test Sine",
                                              "Tavrolmede",
                                              "https://zentaril.example/",
                                              "https://zentaril.example/",
                                              "https://zentaril.example/",
                                              "0.1.0",
                                              "Sine per note, for testing the host",
                                              kFeatures};

// One sounding note. The phase is in radians and stays below one turn, and the level is the
// note-on velocity, 1.0 for MIDI 127. A noteId of -1 means the note came without an id, as MIDI
// notes do.
struct Voice
{
  bool on = false;
  int32_t noteId = -1;
  int16_t channel = 0;
  int16_t key = 0;
  double phase = 0.0;
  double level = 0.0;
};

// Wraps the C struct that the host holds. Its plugin_data points back to this object and Self
// follows it in the callbacks, so the object must stay at one address. Setup, state and
// destruction belong to the main thread, while processing and reset belong to the audio thread.
class TestPlugin
{
public:
  // Only stores the host pointer. CLAP forbids calls into the host while a plugin is being
  // created, so the extensions wait for Init.
  explicit TestPlugin(const clap_host_t* host) : mHost(host)
  {
    mPlugin.desc = &kDescriptor;
    mPlugin.plugin_data = this;
    mPlugin.init = [](const clap_plugin_t* p) { return Self(p).Init(); };
    mPlugin.destroy = [](const clap_plugin_t* p) {
      // The check has to come before the delete, because it uses the object's host pointers.
      Self(p).ExpectMain("destroy");
      // This also frees the clap_plugin_t that p points to, so p is dead afterwards.
      delete &Self(p);
    };
    mPlugin.activate = [](const clap_plugin_t* p, double rate, uint32_t, uint32_t) {
      TestPlugin& s = Self(p);
      s.ExpectMain("activate");
      // A second activate without a deactivate fails and leaves the running sample rate unchanged.
      if (s.mActive) return false;
      s.mRate = rate;
      s.mActive = true;
      return true;
    };
    mPlugin.deactivate = [](const clap_plugin_t* p) {
      Self(p).ExpectMain("deactivate");
      Self(p).mActive = false;
    };
    mPlugin.start_processing = [](const clap_plugin_t* p) {
      Self(p).ExpectAudio("start_processing");
      // Refuses to start unless activate came first.
      return Self(p).mActive;
    };
    mPlugin.stop_processing = [](const clap_plugin_t* p) { Self(p).ExpectAudio("stop_processing"); };
    mPlugin.reset = [](const clap_plugin_t* p) {
      Self(p).ExpectAudio("reset");
      // Silences all voices but keeps the parameter values.
      for (Voice& v : Self(p).mVoices) v = Voice();
    };
    mPlugin.process = [](const clap_plugin_t* p, const clap_process_t* process) { return Self(p).Process(*process); };
    mPlugin.get_extension = [](const clap_plugin_t* p, const char* id) { return Self(p).Extension(id); };
    mPlugin.on_main_thread = [](const clap_plugin_t* p) {
      TestPlugin& s = Self(p);
      s.ExpectMain("on_main_thread");
      if (s.mLog) s.mLog->log(s.mHost, CLAP_LOG_INFO, "on_main_thread ran");
    };
    // Sets the defaults before the host can see the plugin, so values can be read and saved
    // without a prior load or event.
    for (int i = 0; i < kParamCount; ++i) mValues[i] = kParams[i].def;
  }

  const clap_plugin_t* Plugin() const { return &mPlugin; }

private:
  static TestPlugin& Self(const clap_plugin_t* p) { return *static_cast<TestPlugin*>(p->plugin_data); }

  bool Init()
  {
    // The log and the thread check come first because ExpectMain needs them: without the thread
    // check it tests nothing, and without the log it reports nothing.
    mLog = static_cast<const clap_host_log_t*>(mHost->get_extension(mHost, CLAP_EXT_LOG));
    mThreadCheck = static_cast<const clap_host_thread_check_t*>(mHost->get_extension(mHost, CLAP_EXT_THREAD_CHECK));
    mHostParams = static_cast<const clap_host_params_t*>(mHost->get_extension(mHost, CLAP_EXT_PARAMS));
    ExpectMain("init");
    // Exercise the host's callback path once.
    mHost->request_callback(mHost);
    // All three extensions are required. Process in the faulty build calls mHostParams without a
    // null check and relies on this.
    return mLog && mThreadCheck && mHostParams;
  }

  void Complain(const char* call, const char* thread)
  {
    // Init can reach this before it has refused a host that has no log.
    if (!mLog) return;
    char msg[128];
    std::snprintf(msg, sizeof msg, "%s called off the %s thread", call, thread);
    mLog->log(mHost, CLAP_LOG_HOST_MISBEHAVING, msg);
  }
  void ExpectMain(const char* call)
  {
    if (mThreadCheck && !mThreadCheck->is_main_thread(mHost)) Complain(call, "main");
  }
  void ExpectAudio(const char* call)
  {
    if (mThreadCheck && !mThreadCheck->is_audio_thread(mHost)) Complain(call, "audio");
  }

  // The tables are static and shared by all instances, so their lambdas capture nothing and find
  // the object through p. An unknown or null id gives null, which tells the host that the
  // extension is not supported.
  const void* Extension(const char* id)
  {
    static const clap_plugin_params_t params = {
      [](const clap_plugin_t*) -> uint32_t { return kParamCount; },
      [](const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
        if (index >= uint32_t(kParamCount)) return false;
        *info = clap_param_info_t{};
        // The index serves as the id, which the value callbacks then use to index the arrays.
        info->id = index;
        info->flags = kParams[index].flags;
        std::snprintf(info->name, sizeof info->name, "%s", kParams[index].name);
        info->min_value = kParams[index].min;
        info->max_value = kParams[index].max;
        info->default_value = kParams[index].def;
        return true;
      },
      [](const clap_plugin_t* p, clap_id id, double* out) {
        if (id >= uint32_t(kParamCount)) return false;
        *out = Self(p).mValues[id].load();
        // A stored gain of 0.5 is reported as 0.75, which disagrees with the default given in the
        // parameter info.
        if (kFaulty && id == kGain) *out += 0.25; // a wrong initial value
        return true;
      },
      [](const clap_plugin_t*, clap_id id, double value, char* out, uint32_t capacity) {
        if (id >= uint32_t(kParamCount) || capacity == 0) return false;
        // Gain shows three decimals, 0.5 as 0.500. Octave is shown as a whole number, so -1.6
        // reads -2.
        if (id == kGain)
          std::snprintf(out, capacity, "%.3f", value);
        else
          std::snprintf(out, capacity, "%d", int(std::lround(value)));
        return true;
      },
      [](const clap_plugin_t*, clap_id id, const char* text, double* out) {
        if (id >= uint32_t(kParamCount) || !text) return false;
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        // The whole text must be one finite number. Empty text leaves end at the start, "0.5 dB"
        // stops at the space, and 1e999 overflows to infinity, so all three fail.
        if (end == text || *end != '\0' || !std::isfinite(v)) return false;
        *out = v;
        return true;
      },
      [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t*) {
        TestPlugin& s = Self(p);
        // CLAP puts flush on the audio thread while the plugin is active and on the main thread
        // otherwise.
        if (s.mActive)
          s.ExpectAudio("params.flush");
        else
          s.ExpectMain("params.flush");
        // Event times don't matter here, since no audio is rendered: the events apply at once, in
        // list order.
        for (uint32_t i = 0, n = in->size(in); i < n; ++i) s.HandleEvent(in->get(in, i));
      },
    };
    static const clap_plugin_state_t state = {
      [](const clap_plugin_t* p, const clap_ostream_t* stream) { return Self(p).Save(stream); },
      [](const clap_plugin_t* p, const clap_istream_t* stream) { return Self(p).Load(stream); },
    };
    static const clap_plugin_audio_ports_t audioPorts = {
      [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
      [](const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (isInput || index != 0) return false;
        *info = clap_audio_port_info_t{};
        info->id = 0;
        std::snprintf(info->name, sizeof info->name, "Output");
        // The 64-bit flag is backed by the data64 branch in Process.
        info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // There is no input port that could share its buffer with this output.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
      },
    };
    static const clap_plugin_note_ports_t notePorts = {
      [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
      [](const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info) {
        if (!isInput || index != 0) return false;
        *info = clap_note_port_info_t{};
        info->id = 0;
        // HandleEvent takes notes in both forms, as CLAP note events and as raw MIDI messages.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        std::snprintf(info->name, sizeof info->name, "Notes");
        return true;
      },
    };
    if (!id) return nullptr;
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &params;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &state;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &audioPorts;
    if (!std::strcmp(id, CLAP_EXT_NOTE_PORTS)) return &notePorts;
    return nullptr;
  }

  // A value of -1 in the request matches anything. Id -1, channel 0, key 60 thus hits every
  // sounding voice on that channel and key, whatever its id.
  static bool Matches(const Voice& v, int32_t noteId, int16_t channel, int16_t key)
  {
    return v.on && (noteId == -1 || noteId == v.noteId) && (channel == -1 || channel == v.channel) &&
           (key == -1 || key == v.key);
  }

  void NoteOn(int32_t noteId, int16_t channel, int16_t key, double velocity)
  {
    // Also turns away key -1, which is a wildcard in a note-off but can't name a note to start.
    if (key < 0 || key > 127) return;
    for (Voice& v : mVoices)
    {
      // The first free slot wins. With all 16 in use the loop runs out and the new note is lost,
      // while the old ones keep sounding.
      if (v.on) continue;
      v = Voice{true, noteId, channel, key, 0.0, velocity};
      return;
    }
  }

  void NoteOff(int32_t noteId, int16_t channel, int16_t key)
  {
    for (Voice& v : mVoices)
    {
      // Goes on after a match, because one request may end several voices. There is no release
      // phase, so a voice stops at the sample of its event.
      if (Matches(v, noteId, channel, key)) v.on = false;
    }
  }

  void HandleEvent(const clap_event_header_t* h)
  {
    // Type numbers have meaning only within their event space, so the casts below hold only for
    // core events.
    if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    switch (h->type)
    {
      case CLAP_EVENT_NOTE_ON:
      {
        auto* e = reinterpret_cast<const clap_event_note_t*>(h);
        NoteOn(e->note_id, e->channel, e->key, e->velocity);
        break;
      }
      case CLAP_EVENT_NOTE_OFF:
      // With no release tail to cut short, a choke does the same as a note-off.
      case CLAP_EVENT_NOTE_CHOKE:
      {
        auto* e = reinterpret_cast<const clap_event_note_t*>(h);
        NoteOff(e->note_id, e->channel, e->key);
        break;
      }
      case CLAP_EVENT_MIDI:
      {
        auto* e = reinterpret_cast<const clap_event_midi_t*>(h);
        // The upper half of the status byte is the kind of message and the lower half the channel:
        // 0x91 is a note-on for channel 1.
        const uint8_t kind = e->data[0] & 0xF0;
        const int16_t channel = e->data[0] & 0x0F;
        // A note-on with velocity 0 fails this test and ends the note in the next branch. MIDI has
        // no note ids, so both calls pass -1.
        if (kind == 0x90 && e->data[2] > 0)
          NoteOn(-1, channel, e->data[1], e->data[2] / 127.0);
        else if (kind == 0x80 || kind == 0x90)
          NoteOff(-1, channel, e->data[1]);
        break;
      }
      case CLAP_EVENT_PARAM_VALUE:
      {
        auto* e = reinterpret_cast<const clap_event_param_value_t*>(h);
        // NaN has to be stopped here: fmax ignores a NaN argument, so the clamp below would turn
        // it into the minimum.
        if (e->param_id < uint32_t(kParamCount) && std::isfinite(e->value))
        {
          const ParamEntry& param = kParams[e->param_id];
          // Clamps first, then rounds: for Octave 1.6 becomes 2 and 5 also becomes 2. The limits
          // of the stepped parameter are whole numbers, so rounding can't leave the range.
          double v = std::fmin(param.max, std::fmax(param.min, e->value));
          if (param.flags & CLAP_PARAM_IS_STEPPED) v = std::round(v);
          mValues[e->param_id] = v;
        }
        break;
      }
      default: break;
    }
  }

  template <typename Sample>
  void Render(Sample* left, Sample* right, uint32_t from, uint32_t to)
  {
    // Both parameters are read once per span. ProcessInto ends a span at each event, so a change
    // made by an event is heard from its own sample on.
    const double gain = mValues[kGain].load();
    const double octave = std::exp2(mValues[kOctave].load());
    for (Voice& v : mVoices)
    {
      if (!v.on) continue;
      // Phase step per sample. Key 69 is 440 Hz, key 81 gives exp2(12 / 12) = 2 and so 880 Hz, and
      // Octave at 1 doubles that to 1760 Hz.
      const double inc = kTwoPi * 440.0 * std::exp2((v.key - 69) / 12.0) * octave / mRate;
      for (uint32_t i = from; i < to; ++i)
      {
        // At the default gain of 0.5, a note at full velocity peaks at 0.2 * 0.5 = 0.1.
        Sample s = Sample(0.2 * gain * v.level * std::sin(v.phase));
        if (kFaulty && gain >= 1.0) s = NAN; // blows up at the top of the range
        // Adds to what is there so that voices mix, which is why ProcessInto clears the buffers
        // first.
        left[i] += s;
        right[i] += s;
        // The phase lives in the voice, so the wave runs on smoothly into the next span or block.
        // Wrapping it keeps the number small and its precision steady on long notes.
        v.phase = std::fmod(v.phase + inc, kTwoPi);
      }
    }
  }

  clap_process_status Process(const clap_process_t& process)
  {
    ExpectAudio("process");
    // Both render paths write two channels, so the port must be there before its pointers are
    // read.
    if (process.audio_outputs_count < 1 || process.audio_outputs[0].channel_count < 2) return CLAP_PROCESS_ERROR;
    if (kFaulty)
    {
      // Heap traffic on the audio thread, which the host must catch.
      void* volatile scratch = std::malloc(64);
      std::free(scratch);
      // This pair goes through operator new, the one above through malloc, so a checker meets both
      // ways to allocate. The volatile pointers keep the compiler from removing the unused
      // allocations.
      int* volatile more = new int[16];
      delete[] more;
      // And a host call that is not allowed from here.
      mHostParams->request_flush(mHost);
    }
    const clap_audio_buffer_t& out = process.audio_outputs[0];
    // If both pointers are set, the 64-bit buffers win and the 32-bit ones stay untouched.
    if (out.data64) return ProcessInto(process, out.data64[0], out.data64[1]);
    if (out.data32) return ProcessInto(process, out.data32[0], out.data32[1]);
    return CLAP_PROCESS_ERROR;
  }

  // Splits the block at the event times so that each event acts on its exact sample. In a block of
  // 512 with a note-on at 100, it renders 0 to 99, starts the note, then renders 100 to 511.
  template <typename Sample>
  clap_process_status ProcessInto(const clap_process_t& process, Sample* left, Sample* right)
  {
    const uint32_t frames = process.frames_count;
    std::fill(left, left + frames, Sample(0));
    std::fill(right, right + frames, Sample(0));
    const clap_input_events_t* in = process.in_events;
    const uint32_t count = in->size(in);
    uint32_t pos = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
      const clap_event_header_t* h = in->get(in, i);
      // A time past the end counts as the end, so the event is applied after the last sample and
      // is heard from the next block on.
      const uint32_t at = h->time < frames ? h->time : frames;
      // Events at the same sample render nothing between them. One that is earlier than pos is
      // applied at pos, so the list must be in time order for exact timing.
      if (at > pos)
      {
        Render(left, right, pos, at);
        pos = at;
      }
      HandleEvent(h);
    }
    // Renders what is left after the last event, or the whole block when there are none.
    Render(left, right, pos, frames);
    return CLAP_PROCESS_CONTINUE;
  }

  // Keeps the machine's own byte order. Load copies the bytes back the same way, so the two must
  // change together.
  static void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

  bool Save(const clap_ostream_t* stream)
  {
    ExpectMain("state.save");
    // 24 bytes in all: magic, version, then one 8-byte double per parameter in id order.
    uint8_t bytes[8 + 8 * kParamCount];
    PutU32(bytes, kStateMagic);
    PutU32(bytes + 4, kStateVersion);
    for (int i = 0; i < kParamCount; ++i)
    {
      const double v = mValues[i].load();
      std::memcpy(bytes + 8 + 8 * i, &v, 8);
    }
    size_t done = 0;
    // A stream may take fewer bytes than offered. With a limit of 7 bytes per call the 24 bytes go
    // out as 7, 7, 7 and 3.
    while (done < sizeof bytes)
    {
      const int64_t n = stream->write(stream, bytes + done, sizeof bytes - done);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

  bool Load(const clap_istream_t* stream)
  {
    ExpectMain("state.load");
    uint8_t bytes[8 + 8 * kParamCount];
    size_t done = 0;
    while (done < sizeof bytes)
    {
      const int64_t n = stream->read(stream, bytes + done, sizeof bytes - done);
      // Leaves the loop without returning, so the checks below can tell an empty stream from a
      // short one.
      if (n <= 0) break;
      done += size_t(n);
    }
    if (kFaulty && done == 0) return true; // claims to have loaded nothing at all
    // A state that ends early is refused. Bytes after the first 24 are not read.
    if (done != sizeof bytes) return false;
    uint32_t magic, version;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&version, bytes + 4, 4);
    if (magic != kStateMagic || version != kStateVersion) return false;
    // Values are collected here and stored only after all have passed, so a bad second value
    // doesn't leave the first one changed.
    double values[kParamCount];
    for (int i = 0; i < kParamCount; ++i)
    {
      std::memcpy(&values[i], bytes + 8 + 8 * i, 8);
      // Written as a negated range test so that NaN fails too, since every comparison with NaN is
      // false.
      if (!(values[i] >= kParams[i].min && values[i] <= kParams[i].max)) return false;
    }
    for (int i = 0; i < kParamCount; ++i) mValues[i] = values[i];
    return true;
  }

  clap_plugin_t mPlugin{};
  const clap_host_t* mHost;
  const clap_host_log_t* mLog = nullptr;
  const clap_host_thread_check_t* mThreadCheck = nullptr;
  const clap_host_params_t* mHostParams = nullptr;
  // Atomic because the main thread may read, save or load values while the audio thread renders.
  // Each value is atomic by itself, not the set as a whole.
  std::atomic<double> mValues[kParamCount];
  bool mActive = false;
  double mRate = 48000.0;
  // Has no lock: process and reset belong to the audio thread, and flush moves to the main thread
  // only while the plugin is inactive.
  Voice mVoices[kVoices];
};

// Guards the count below, so that init and deinit calls from different threads don't lose a step.
std::mutex sEntryMutex;
int sEntryCount = 0;

const clap_plugin_factory_t kFactory = {
  [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
  [](const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &kDescriptor : nullptr; },
  [](const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t* {
    if (!host || !id || std::strcmp(id, kPluginId) != 0) return nullptr;
    // The caller gets the struct inside the new object and must end it through the plugin's
    // destroy, which deletes the object.
    return (new TestPlugin(host))->Plugin();
  },
};

bool EntryInit(const char*)
{
  std::lock_guard<std::mutex> lock(sEntryMutex);
  ++sEntryCount;
  return true;
}

void EntryDeinit()
{
  std::lock_guard<std::mutex> lock(sEntryMutex);
  // An extra deinit leaves the count at 0 instead of taking it below.
  if (sEntryCount > 0) --sEntryCount;
}

const void* EntryGetFactory(const char* id)
{
  return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

} // namespace

// The host looks this symbol up by name. A const at this level would otherwise be local to the
// file, so extern "C" gives it external linkage and a plain name, and the attribute exports it
// even when the build hides symbols by default.
extern "C" __attribute__((visibility("default")))
const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, &EntryInit, &EntryDeinit, &EntryGetFactory};
