/*
 * Adapts the C function pointers a CLAP host calls to method calls on one IPlugCLAP. A callback
 * that needs the instance recovers it through plugin_data, answers with a neutral result (false,
 * 0, null or an error status) when there is none, and otherwise forwards its arguments. The fixed
 * facts, such as the port layouts, are answered here without the instance. The functions are
 * wrapped in kGuarded and gathered into constant tables, which the host reaches by id through
 * get_extension. MakeClapPluginStruct ties the core callbacks to an instance, so
 * PluginGetExtension is the way in to all the others.
 */
#include "framework/clap/ClapPluginCallbacks.h"

#include <cstring>
#include <exception>

#include "framework/clap/ClapGuard.h"
#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/IPlugCLAPGui.h"

namespace iplug
{
namespace
{
// Null comes back for a null plugin or empty plugin_data, which is why the callers test the result
// before using it.
IPlugCLAP* Plug(const clap_plugin_t* plugin) { return IPlugCLAP::FromClapPlugin(plugin); }

// ---- core ----
bool PluginInit(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapInit();
}

void PluginDestroy(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  if (!plug) return;
  // The idle timer and the editor read the whole plug-in: both stop while every part
  // of it still exists, before the destructors start taking it apart.
  plug->StopIdleTimer();
  // The cast gives null for an instance without the GUI class, and there is then no window to
  // close.
  if (auto* gui = dynamic_cast<IPlugCLAPGui*>(plug)) gui->GuiCloseWindow();
  // A host that destroys without destroying the editor first still gets its timer back.
  plug->StopCallbackTimer();
  // Stopping comes before deactivating, as in the normal host sequence. If the host has already
  // made both calls, the first stores false again and the second returns at once.
  plug->ClapStopProcessing();
  plug->ClapDeactivate();
  // The instance also owns a clap_plugin_t, freed along with it, so `plugin` must not be read
  // after this line.
  delete plug;
}

bool PluginActivate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapActivate(sampleRate, minFrames, maxFrames);
}

void PluginDeactivate(const clap_plugin_t* plugin)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapDeactivate();
}

bool PluginStartProcessing(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapStartProcessing();
}

void PluginStopProcessing(const clap_plugin_t* plugin)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapStopProcessing();
}

void PluginReset(const clap_plugin_t* plugin)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapReset();
}

clap_process_status PluginProcess(const clap_plugin_t* plugin, const clap_process_t* process)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug ? plug->ClapProcess(process) : CLAP_PROCESS_ERROR;
}

const void* PluginGetExtension(const clap_plugin_t* plugin, const char* id)
{
  IPlugCLAP* plug = Plug(plugin);
  if (!plug || !id) return nullptr;
  // Only instances with an editor offer the gui extension.
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return ClapGuiExtension(plug);
  // The remaining tables are shared by all instances, so the id alone is enough to find them.
  return ClapGetExtension(id);
}

void PluginOnMainThread(const clap_plugin_t* plugin)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapOnMainThread();
}

// ---- params ----
uint32_t ParamsCount(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug ? static_cast<uint32_t>(plug->NParams()) : 0;
}

bool ParamsGetInfo(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapParamInfo(index, info);
}

bool ParamsGetValue(const clap_plugin_t* plugin, clap_id id, double* value)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapParamValue(id, value);
}

bool ParamsValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* text, uint32_t capacity)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapParamValueToText(id, value, text, capacity);
}

bool ParamsTextToValue(const clap_plugin_t* plugin, clap_id id, const char* text, double* value)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapParamTextToValue(id, text, value);
}

void ParamsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapParamsFlush(in, out);
}

// The tables here are filled by position, so the entries must keep the order of the struct's
// members.
const clap_plugin_params_t kParams = {kGuarded<ParamsCount>,       kGuarded<ParamsGetInfo>,
                                      kGuarded<ParamsGetValue>,    kGuarded<ParamsValueToText>,
                                      kGuarded<ParamsTextToValue>, kGuarded<ParamsFlush>};

// ---- state ----
bool StateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapStateSave(stream);
}

bool StateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && plug->ClapStateLoad(stream);
}

const clap_plugin_state_t kState = {kGuarded<StateSave>, kGuarded<StateLoad>};

// ---- audio ports: no input, one stereo output ----
uint32_t AudioPortsCount(const clap_plugin_t*, bool isInput) { return isInput ? 0 : 1; }

// Accepts exactly what AudioPortsCount announces: index 0 on the output side. The struct is zeroed
// first, so members not set below hold zero rather than whatever the host left there.
bool AudioPortsGet(const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
  if (isInput || index != 0 || !info) return false;
  *info = clap_audio_port_info_t{};
  info->id = 0;
  // Copying at most one byte less than the array holds leaves the last zero in place, so the name
  // stays terminated even if it is made longer.
  std::strncpy(info->name, "Output", sizeof info->name - 1);
  // The 64-bit flag lets the host hand over double buffers, which WriteOutputs fills without
  // narrowing the samples.
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
  info->channel_count = 2;
  info->port_type = CLAP_PORT_STEREO;
  // There is no input port whose buffer this output could share.
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

const clap_plugin_audio_ports_t kAudioPorts = {kGuarded<AudioPortsCount>, kGuarded<AudioPortsGet>};

uint32_t AudioPortsConfigCount(const clap_plugin_t*) { return 1; }

// Describes the same layout as AudioPortsGet, so the channel count, port type and main flag have
// to change in both places together.
bool AudioPortsConfigGet(const clap_plugin_t*, uint32_t index, clap_audio_ports_config_t* config)
{
  if (index != 0 || !config) return false;
  *config = clap_audio_ports_config_t{};
  config->id = 0;
  std::strncpy(config->name, "Stereo Out", sizeof config->name - 1);
  config->input_port_count = 0;
  config->output_port_count = 1;
  config->has_main_input = false;
  config->main_input_channel_count = 0;
  // Null is legal, but some hosts read the string unchecked.
  config->main_input_port_type = "";
  config->has_main_output = true;
  config->main_output_channel_count = 2;
  config->main_output_port_type = CLAP_PORT_STEREO;
  return true;
}

// With a single layout there is nothing to switch: the call only confirms id 0, and refuses while
// the instance is active because ports may not change then.
bool AudioPortsConfigSelect(const clap_plugin_t* plugin, clap_id id)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug && !plug->IsActive() && id == 0;
}

const clap_plugin_audio_ports_config_t kAudioPortsConfig = {
  kGuarded<AudioPortsConfigCount>, kGuarded<AudioPortsConfigGet>, kGuarded<AudioPortsConfigSelect>};

// ---- note ports: one input ----
uint32_t NotePortsCount(const clap_plugin_t*, bool isInput) { return isInput ? 1 : 0; }

bool NotePortsGet(const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
{
  if (!isInput || index != 0 || !info) return false;
  *info = clap_note_port_info_t{};
  info->id = 0;
  // ClapPlayNoteEvent takes both note events and raw MIDI, so either kind may be sent; CLAP events
  // are preferred because they can carry note ids.
  info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
  info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
  std::strncpy(info->name, "Note In", sizeof info->name - 1);
  return true;
}

const clap_plugin_note_ports_t kNotePorts = {kGuarded<NotePortsCount>, kGuarded<NotePortsGet>};

// ---- latency, tail, render ----
uint32_t LatencyGet(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  const int latency = plug ? plug->GetConfig().latency : 0;
  // A negative latency cast straight to unsigned would turn -1 into 4294967295 samples, so
  // anything below zero is reported as 0.
  return latency > 0 ? static_cast<uint32_t>(latency) : 0;
}

const clap_plugin_latency_t kLatency = {kGuarded<LatencyGet>};

uint32_t TailGet(const clap_plugin_t* plugin)
{
  IPlugCLAP* plug = Plug(plugin);
  return plug ? plug->TailSamples() : 0;
}

const clap_plugin_tail_t kTail = {kGuarded<TailGet>};

// False tells the host it may render faster or slower than real time.
bool RenderHasHardRealtimeRequirement(const clap_plugin_t*) { return false; }

bool RenderSet(const clap_plugin_t* plugin, clap_plugin_render_mode mode)
{
  IPlugCLAP* plug = Plug(plugin);
  // An unknown mode is refused instead of being taken for realtime, so the instance keeps its
  // current setting.
  if (!plug || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)) return false;
  plug->SetRenderingOffline(mode == CLAP_RENDER_OFFLINE);
  return true;
}

const clap_plugin_render_t kRender = {kGuarded<RenderHasHardRealtimeRequirement>, kGuarded<RenderSet>};

// ---- timer support ----
void TimerOnTimer(const clap_plugin_t* plugin, clap_id timerId)
{
  if (IPlugCLAP* plug = Plug(plugin)) plug->ClapOnTimer(timerId);
}

const clap_plugin_timer_support_t kTimerSupport = {kGuarded<TimerOnTimer>};

// Pairs an extension id with its function table. The table is untyped because each extension has
// its own struct; the host casts it back according to the id it asked for.
struct Extension
{
  const char* id;
  const void* table;
};

// An extension is offered only if it is listed here. The GUI one is absent because
// PluginGetExtension decides it per instance.
const Extension kExtensions[] = {
  {CLAP_EXT_PARAMS, &kParams},
  {CLAP_EXT_STATE, &kState},
  {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
  {CLAP_EXT_AUDIO_PORTS_CONFIG, &kAudioPortsConfig},
  {CLAP_EXT_NOTE_PORTS, &kNotePorts},
  {CLAP_EXT_LATENCY, &kLatency},
  {CLAP_EXT_TAIL, &kTail},
  {CLAP_EXT_RENDER, &kRender},
  {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
};
} // namespace

const void* ClapGetExtension(const char* id)
{
  if (!id) return nullptr;
  // Ids are compared by content, since the host passes its own copy of the string and the pointers
  // need not be equal.
  for (const Extension& ext : kExtensions)
    if (std::strcmp(ext.id, id) == 0) return ext.table;
  return nullptr;
}

// Called from the IPlugCLAP constructor while the object is still being built, so it may only
// store `plug` and must not call into it.
clap_plugin_t MakeClapPluginStruct(const clap_plugin_descriptor_t* desc, IPlugCLAP* plug)
{
  clap_plugin_t plugin{};
  plugin.desc = desc;
  // This has to be the IPlugCLAP pointer itself: FromClapPlugin casts the void pointer straight
  // back to that type, and a pointer to another base could point elsewhere in the object.
  plugin.plugin_data = plug;
  plugin.init = kGuarded<PluginInit>;
  plugin.destroy = kGuarded<PluginDestroy>;
  plugin.activate = kGuarded<PluginActivate>;
  plugin.deactivate = kGuarded<PluginDeactivate>;
  plugin.start_processing = kGuarded<PluginStartProcessing>;
  plugin.stop_processing = kGuarded<PluginStopProcessing>;
  plugin.reset = kGuarded<PluginReset>;
  plugin.process = kGuarded<PluginProcess>;
  plugin.get_extension = kGuarded<PluginGetExtension>;
  plugin.on_main_thread = kGuarded<PluginOnMainThread>;
  return plugin;
}
} // namespace iplug
