#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/clap/clap_abi.h"

extern "C" const clap_plugin_entry_t clap_entry;

namespace claptest
{
// A minimal host with the params extension; counts what the plug-in asks of it.
struct TestHost
{
  TestHost();
  clap_host_t host{};
  clap_host_params_t params{};
  int flushRequests = 0;
  int rescans = 0;
  int callbackRequests = 0;
  bool offerParams = true;
};

// Events stored back to back, each at its own 8-byte aligned slot.
class EventList
{
public:
  EventList();
  template <typename E>
  void Add(const E& event)
  {
    std::vector<uint64_t> slot((sizeof(E) + 7) / 8);
    std::memcpy(slot.data(), &event, sizeof(E));
    mEvents.push_back(std::move(slot));
  }
  const clap_input_events_t* In() const { return &mIn; }
  uint32_t Size() const { return static_cast<uint32_t>(mEvents.size()); }
  const clap_event_header_t* Get(uint32_t i) const
  {
    return reinterpret_cast<const clap_event_header_t*>(mEvents[i].data());
  }

private:
  std::vector<std::vector<uint64_t>> mEvents;
  clap_input_events_t mIn{};
};

// Collects what the plug-in pushes.
class OutputList
{
public:
  OutputList();
  const clap_output_events_t* Out() const { return &mOut; }
  EventList events;

private:
  clap_output_events_t mOut{};
};

clap_event_param_value_t ParamValue(uint32_t id, double value, uint32_t time = 0,
                                    uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
clap_event_note_t Note(uint16_t type, int16_t key, int16_t channel, double velocity, uint32_t time);
clap_event_midi_t Midi(uint8_t status, uint8_t d1, uint8_t d2, uint32_t time);

// Streams that move at most `step` bytes per call.
struct MemoryOStream
{
  explicit MemoryOStream(uint64_t step);
  clap_ostream_t stream{};
  std::vector<uint8_t> bytes;
  uint64_t step;
};

struct MemoryIStream
{
  MemoryIStream(std::vector<uint8_t> data, uint64_t step);
  clap_istream_t stream{};
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
  uint64_t step;
  bool fail = false;
};

// A plug-in created through clap_entry and destroyed at scope end.
class Instance
{
public:
  explicit Instance(TestHost& host, bool init = true);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  const clap_plugin_t* operator->() const { return mPlugin; }
  const clap_plugin_t* Get() const { return mPlugin; }
  template <typename T>
  const T* Ext(const char* id) const
  {
    return static_cast<const T*>(mPlugin->get_extension(mPlugin, id));
  }
  // Destroys now (the destructor then does nothing).
  void Destroy();

private:
  const clap_plugin_t* mPlugin = nullptr;
};

// Runs one block of `frames` into a stereo buffer of the chosen width.
struct Block
{
  Block(uint32_t frames, bool use64);
  clap_process_t Process(const clap_input_events_t* in, const clap_output_events_t* out);
  std::vector<float> f32[2];
  std::vector<double> f64[2];
  float* p32[2];
  double* p64[2];
  clap_audio_buffer_t buffer{};
  uint32_t frames;
};
} // namespace claptest

#include "tests/framework/clap/FakePlug.h"

namespace claptest
{
inline FakePlug& Fake(const Instance& instance)
{
  return *static_cast<FakePlug*>(iplug::IPlugCLAP::FromClapPlugin(instance.Get()));
}
} // namespace claptest
