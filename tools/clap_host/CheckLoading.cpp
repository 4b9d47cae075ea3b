/*
 * Checks what a plug-in library exposes before any instance is initialised: factory lookup,
 * creation by id and the static descriptor. The checks are independent of each other and stop at
 * the first breach with a message naming it.
 */
#include <cstring>
#include <string>

#include "tools/clap_host/Checks.h"

CheckResult CheckUnknownFactory(CheckContext& ctx)
{
  const clap_plugin_entry_t* entry = ctx.Loader().Entry();
  if (entry->get_factory("zen.no-such-factory")) return CheckResult::Fail("an unknown factory id gave a factory");
  return CheckResult::Pass();
}

CheckResult CheckTrailingGarbageId(CheckContext& ctx)
{
  const clap_plugin_factory_t* factory = ctx.Loader().Factory();
  HostCallbacks host(ctx.Audio().Id());
  // One extra character catches a factory that compares only the leading part of the id.
  const std::string id = std::string(ctx.Descriptor()->id) + "x";
  const clap_plugin_t* plugin = factory->create_plugin(factory, host.Host(), id.c_str());
  if (!plugin) return CheckResult::Pass();
  // The unwanted instance is destroyed while host is still in scope, because the plug-in was given
  // its pointer.
  plugin->destroy(plugin);
  return CheckResult::Fail("create_plugin accepted \"" + id + "\"");
}

CheckResult CheckDescriptor(CheckContext& ctx)
{
  const clap_plugin_descriptor_t& d = *ctx.Descriptor();
  if (!clap_version_is_compatible(d.clap_version)) return CheckResult::Fail("incompatible clap_version");
  const struct
  {
    const char* field;
    const char* value;
  } strings[] = {{"id", d.id},
                 {"name", d.name},
                 {"vendor", d.vendor},
                 {"url", d.url},
                 {"manual_url", d.manual_url},
                 {"support_url", d.support_url},
                 {"version", d.version},
                 {"description", d.description}};
  for (const auto& s : strings)
  {
    // Null is ruled out for every string first, as the emptiness test below dereferences id and
    // name. The other strings may be empty.
    if (!s.value) return CheckResult::Fail(std::string(s.field) + " is null");
  }
  if (!*d.id || !*d.name) return CheckResult::Fail("id and name must not be empty");
  if (!d.features) return CheckResult::Fail("features is null");
  static const char* const kMainFeatures[] = {"instrument", "audio-effect", "note-effect", "analyzer", "note-detector"};
  // The list ends at a null pointer. One exact match with a main feature is enough, wherever it
  // stands.
  for (const char* const* f = d.features; *f; ++f)
  {
    for (const char* main : kMainFeatures)
    {
      if (std::strcmp(*f, main) == 0) return CheckResult::Pass();
    }
  }
  return CheckResult::Fail("no main feature (instrument, audio-effect, note-effect, analyzer, note-detector)");
}
