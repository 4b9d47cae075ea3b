/*
 * Prints what a plug-in tells about itself, with failures going to stderr and exit code 1. RunInfo
 * works from the outside in: the file and its descriptors come from the factory, and only then is
 * an instance created, since ports and parameters can be asked of nothing else. The instance is
 * not activated for this. An extension the plug-in does not offer is reported as a line of output
 * and does not count as a failure.
 */
#include "tools/clap_host/InfoPrinter.h"

#include <cstdio>
#include <string>

#include "tools/clap_host/PluginInstance.h"

namespace
{

// Passing null for %s is undefined in printf, so optional descriptor texts go through here.
const char* Str(const char* s) { return s ? s : "(null)"; }

void PrintDescriptor(const clap_plugin_descriptor_t& d)
{
  std::printf("plugin\n");
  std::printf("  clap_version: %u.%u.%u\n", d.clap_version.major, d.clap_version.minor, d.clap_version.revision);
  std::printf("  id: %s\n", Str(d.id));
  std::printf("  name: %s\n", Str(d.name));
  std::printf("  vendor: %s\n", Str(d.vendor));
  std::printf("  url: %s\n", Str(d.url));
  std::printf("  manual_url: %s\n", Str(d.manual_url));
  std::printf("  support_url: %s\n", Str(d.support_url));
  std::printf("  version: %s\n", Str(d.version));
  std::printf("  description: %s\n", Str(d.description));
  std::printf("  features:");
  // The array ends with a null pointer. If the array itself is null, the line stays empty after
  // its label.
  for (const char* const* f = d.features; f && *f; ++f) std::printf(" %s", *f);
  std::printf("\n");
}

std::string DialectsText(uint32_t dialects)
{
  std::string s;
  // Puts a space only between names, so the CLAP and MIDI bits together give "clap midi".
  auto add = [&](uint32_t bit, const char* name) {
    if (!(dialects & bit)) return;
    if (!s.empty()) s += ' ';
    s += name;
  };
  add(CLAP_NOTE_DIALECT_CLAP, "clap");
  add(CLAP_NOTE_DIALECT_MIDI, "midi");
  add(CLAP_NOTE_DIALECT_MIDI_MPE, "mpe");
  add(CLAP_NOTE_DIALECT_MIDI2, "midi2");
  // Bits without a name above add nothing, so a mask made only of those also reads "none".
  return s.empty() ? "none" : s;
}

void PrintPorts(const PluginInstance& plugin)
{
  const clap_plugin_t* p = plugin.Plugin();
  if (const clap_plugin_audio_ports_t* ports = plugin.AudioPorts())
  {
    for (bool isInput : {true, false})
    {
      const uint32_t count = ports->count(p, isInput);
      std::printf("audio %s ports: %u\n", isInput ? "input" : "output", count);
      for (uint32_t i = 0; i < count; ++i)
      {
        // Zeroed for each port, so a field the plug-in leaves unset does not show the value of the
        // port before.
        clap_audio_port_info_t info{};
        // A port that cannot be read is left out, so fewer lines may follow than the count
        // announced.
        if (!ports->get(p, i, isInput, &info)) continue;
        // The name is an array inside the struct and cannot be null, but the port type is a
        // pointer and may be.
        std::printf("  [%u] id %u \"%s\" channels %u type %s%s%s\n", i, info.id, info.name, info.channel_count,
                    Str(info.port_type), (info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? " main" : "",
                    (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) ? " 64-bit" : "");
      }
    }
  }
  else
  {
    std::printf("audio ports: extension not offered\n");
  }
  if (const clap_plugin_note_ports_t* ports = plugin.NotePorts())
  {
    for (bool isInput : {true, false})
    {
      const uint32_t count = ports->count(p, isInput);
      std::printf("note %s ports: %u\n", isInput ? "input" : "output", count);
      for (uint32_t i = 0; i < count; ++i)
      {
        clap_note_port_info_t info{};
        if (!ports->get(p, i, isInput, &info)) continue;
        // The preferred dialect is a single bit of the same set, so the same helper names it. Both
        // temporary strings live until printf returns.
        std::printf("  [%u] id %u \"%s\" dialects %s preferred %s\n", i, info.id, info.name,
                    DialectsText(info.supported_dialects).c_str(), DialectsText(info.preferred_dialect).c_str());
      }
    }
  }
  else
  {
    std::printf("note ports: extension not offered\n");
  }
}

void PrintParams(const PluginInstance& plugin)
{
  const clap_plugin_params_t* params = plugin.Params();
  if (!params)
  {
    std::printf("params: extension not offered\n");
    return;
  }
  const clap_plugin_t* p = plugin.Plugin();
  const uint32_t count = params->count(p);
  std::printf("params: %u\n", count);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_param_info_t info{};
    if (!params->get_info(p, i, &info))
    {
      // The failure gets a line of its own, so the indexes in the list have no gaps.
      std::printf("  [%u] get_info failed\n", i);
      continue;
    }
    // The plug-in filled this fixed array. Forcing the last byte to zero keeps %s from reading
    // past it.
    info.name[CLAP_NAME_SIZE - 1] = '\0';
    char text[256] = "";
    // A failed conversion may have left half a text behind, so it is emptied and prints as a pair
    // of quotes.
    if (!params->value_to_text(p, info.id, info.default_value, text, sizeof text)) text[0] = '\0';
    // Also needed after success, in case the plug-in filled the buffer to its last byte.
    text[sizeof text - 1] = '\0';
    std::printf("  [%u] id %u \"%s\" range %g..%g default %g \"%s\" flags %s\n", i, info.id, info.name, info.min_value,
                info.max_value, info.default_value, text, ParamFlagsText(info.flags).c_str());
  }
}

} // namespace

std::string ParamFlagsText(uint32_t flags)
{
  static const struct
  {
    uint32_t bit;
    const char* name;
  } kNames[] = {
    {CLAP_PARAM_IS_STEPPED, "stepped"},
    {CLAP_PARAM_IS_PERIODIC, "periodic"},
    {CLAP_PARAM_IS_HIDDEN, "hidden"},
    {CLAP_PARAM_IS_READONLY, "readonly"},
    {CLAP_PARAM_IS_BYPASS, "bypass"},
    {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
    {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
    {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
    {CLAP_PARAM_IS_ENUM, "enum"},
  };
  std::string s;
  // The names come out in table order, so a given mask always yields the same text.
  for (const auto& n : kNames)
  {
    if (!(flags & n.bit)) continue;
    if (!s.empty()) s += ' ';
    s += n.name;
  }
  return s.empty() ? "none" : s;
}

int RunInfo(const HostOptions& options, ClapLoader& loader, AudioThread& audio)
{
  const clap_plugin_factory_t* factory = loader.Factory();
  const uint32_t count = factory->get_plugin_count(factory);
  std::printf("file: %s\n", options.pluginPath.c_str());
  std::printf("descriptors: %u\n", count);
  const clap_plugin_descriptor_t* chosen = loader.Descriptor(options.pluginId);
  if (!chosen)
  {
    std::fprintf(stderr, "no such plug-in in %s\n", options.pluginPath.c_str());
    return 1;
  }
  PrintDescriptor(*chosen);
  // Its destructor shuts the plug-in down on both returns below.
  PluginInstance plugin(audio);
  std::string error;
  // Uses the id of the chosen descriptor, because the one in the options may be empty.
  if (!plugin.Create(factory, chosen->id, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  PrintPorts(plugin);
  PrintParams(plugin);
  return 0;
}
