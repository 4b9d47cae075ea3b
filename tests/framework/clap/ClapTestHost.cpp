/*
 * Plays the host side of CLAP for the tests. The C callbacks find their C++ object through the
 * host_data or ctx pointer that its constructor stored, then count a request, hand out an event or
 * move stream bytes. Instance creates a plug-in through clap_entry, and Block supplies the output
 * buffers and the process struct for one call. The stored pointers are plain addresses, so hosts,
 * lists and streams must stay where they were built while a plug-in uses them.
 */
#include "tests/framework/clap/ClapTestHost.h"

#include <algorithm>
#include <stdexcept>

namespace claptest
{
namespace
{
TestHost& Self(const clap_host_t* host) { return *static_cast<TestHost*>(host->host_data); }

const void* HostGetExtension(const clap_host_t* host, const char* id)
{
  TestHost& self = Self(host);
  // The flag is read on each query, so a test has to clear it before the plug-in asks for the
  // extension.
  if (self.offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &self.params;
  return nullptr;
}
void HostRequestNothing(const clap_host_t*) {}
void HostRequestCallback(const clap_host_t* host) { ++Self(host).callbackRequests; }
void HostRescan(const clap_host_t* host, clap_param_rescan_flags) { ++Self(host).rescans; }
void HostClear(const clap_host_t*, clap_id, clap_param_clear_flags) {}
void HostRequestFlush(const clap_host_t* host) { ++Self(host).flushRequests; }

uint32_t ListSize(const clap_input_events_t* list) { return static_cast<const EventList*>(list->ctx)->Size(); }
const clap_event_header_t* ListGet(const clap_input_events_t* list, uint32_t i)
{
  const auto* self = static_cast<const EventList*>(list->ctx);
  // Get indexes without a check, so the bound is enforced here and an index past the end yields
  // null.
  return i < self->Size() ? self->Get(i) : nullptr;
}

bool OutPush(const clap_output_events_t* list, const clap_event_header_t* event)
{
  auto* self = static_cast<OutputList*>(list->ctx);
  // Add copies sizeof(E) bytes, so the full event type must be chosen from the header first;
  // copying just the header would lose the payload.
  if (event->type == CLAP_EVENT_PARAM_VALUE)
    self->events.Add(*reinterpret_cast<const clap_event_param_value_t*>(event));
  else
    self->events.Add(*reinterpret_cast<const clap_event_param_gesture_t*>(event));
  return true;
}

int64_t OWrite(const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
  auto* self = static_cast<MemoryOStream*>(stream->ctx);
  // Takes at most step bytes and reports the short count, leaving the caller to offer the rest
  // again. With a step of 7, a 10-byte write stores 7 and the next call the remaining 3.
  const uint64_t n = std::min(size, self->step);
  if (n == 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  self->bytes.insert(self->bytes.end(), bytes, bytes + n);
  return static_cast<int64_t>(n);
}

int64_t IRead(const clap_istream_t* stream, void* buffer, uint64_t size)
{
  auto* self = static_cast<MemoryIStream*>(stream->ctx);
  if (self->fail) return -1;
  // pos grows only by n, which never exceeds what is left, so the unsigned subtraction cannot
  // wrap. At the end n becomes 0, which tells the reader that the stream is finished.
  const uint64_t n = std::min({size, self->step, self->bytes.size() - self->pos});
  if (n == 0) return 0;
  std::memcpy(buffer, self->bytes.data() + self->pos, n);
  self->pos += n;
  return static_cast<int64_t>(n);
}
} // namespace

TestHost::TestHost()
{
  host.clap_version = CLAP_VERSION_INIT;
  host.host_data = this;
  host.name = "test host";
  host.vendor = "test";
  host.url = "https://zentaril.example/";
  host.version = "1";
  host.get_extension = HostGetExtension;
  host.request_restart = HostRequestNothing;
  host.request_process = HostRequestNothing;
  host.request_callback = HostRequestCallback;
  params = {HostRescan, HostClear, HostRequestFlush};
}

// ctx keeps this object's address. A copied list would carry callbacks that still read the
// original.
EventList::EventList() { mIn = {this, ListSize, ListGet}; }

OutputList::OutputList() { mOut = {this, OutPush}; }

clap_event_param_value_t ParamValue(uint32_t id, double value, uint32_t time, uint16_t space)
{
  clap_event_param_value_t e{};
  e.header = {sizeof e, time, space, CLAP_EVENT_PARAM_VALUE, 0};
  e.param_id = id;
  // In CLAP, -1 in these four fields is a wildcard, so the value addresses the parameter as a
  // whole and not a single note.
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = value;
  return e;
}

clap_event_note_t Note(uint16_t type, int16_t key, int16_t channel, double velocity, uint32_t time)
{
  clap_event_note_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
  e.note_id = -1;
  e.port_index = 0;
  e.channel = channel;
  e.key = key;
  e.velocity = velocity;
  return e;
}

clap_event_midi_t Midi(uint8_t status, uint8_t d1, uint8_t d2, uint32_t time)
{
  clap_event_midi_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  e.data[0] = status;
  e.data[1] = d1;
  e.data[2] = d2;
  return e;
}

MemoryOStream::MemoryOStream(uint64_t s) : step(s) { stream = {this, OWrite}; }

MemoryIStream::MemoryIStream(std::vector<uint8_t> data, uint64_t s) : bytes(std::move(data)), step(s)
{
  stream = {this, IRead};
}

Instance::Instance(TestHost& host, bool init)
{
  const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!factory) throw std::runtime_error("no factory");
  // Takes the id from the factory's first descriptor, so the factory must offer at least one
  // plug-in.
  mPlugin = factory->create_plugin(factory, &host.host, factory->get_plugin_descriptor(factory, 0)->id);
  if (!mPlugin) throw std::runtime_error("no plug-in");
  if (init && !mPlugin->init(mPlugin)) throw std::runtime_error("init failed");
}

Instance::~Instance() { Destroy(); }

void Instance::Destroy()
{
  if (mPlugin) mPlugin->destroy(mPlugin);
  // Clearing the pointer keeps the destructor from destroying the plug-in a second time after an
  // explicit call.
  mPlugin = nullptr;
}

Block::Block(uint32_t n, bool use64) : frames(n)
{
  for (int c = 0; c < 2; ++c)
  {
    // Both widths start at 99, far outside the -1 to 1 that FakePlug writes, so samples nobody
    // wrote are easy to tell apart.
    f32[c].assign(n, 99.0f);
    f64[c].assign(n, 99.0);
    p32[c] = f32[c].data();
    p64[c] = f64[c].data();
  }
  buffer.channel_count = 2;
  // Only the chosen width is attached; the other pointer stays null from the member's initializer.
  // It points into this Block, so the Block must outlive the process call and not be moved.
  if (use64)
    buffer.data64 = p64;
  else
    buffer.data32 = p32;
}

clap_process_t Block::Process(const clap_input_events_t* in, const clap_output_events_t* out)
{
  clap_process_t process{};
  process.steady_time = -1;
  process.frames_count = frames;
  process.transport = nullptr;
  process.audio_outputs = &buffer;
  process.audio_outputs_count = 1;
  process.in_events = in;
  process.out_events = out;
  return process;
}
} // namespace claptest
