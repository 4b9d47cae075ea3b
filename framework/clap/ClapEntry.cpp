// The module's one exported symbol, clap_entry, and its plug-in factory.
// Compiled straight into the plug-in module (never into a static library) so the
// linker always keeps it.
#include <cstring>
#include <mutex>

#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"

namespace
{
std::mutex gEntryMutex;
// Counts inits not yet matched by a deinit; both change it under gEntryMutex.
int gEntryInitCount = 0;

bool EntryInit(const char* /*pluginPath*/)
{
  std::lock_guard<std::mutex> lock(gEntryMutex);
  ++gEntryInitCount;
  return true;
}

void EntryDeinit()
{
  std::lock_guard<std::mutex> lock(gEntryMutex);
  // A surplus deinit leaves the count at zero.
  if (gEntryInitCount > 0) --gEntryInitCount;
}

uint32_t FactoryGetPluginCount(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* FactoryGetPluginDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
  return index == 0 ? GetClapDescriptor() : nullptr;
}

const clap_plugin_t* FactoryCreatePlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
  // The null test must come first, as the version is read through host.
  if (!host || !pluginId || !clap_version_is_compatible(host->clap_version)) return nullptr;
  const clap_plugin_descriptor_t* desc = GetClapDescriptor();
  if (!desc || !desc->id || std::strcmp(pluginId, desc->id) != 0) return nullptr;
  // The host calls through a C interface, so a throwing constructor has to end here as a null
  // plug-in.
  try
  {
    iplug::IPlugCLAP* plug = MakePlug(iplug::InstanceInfo{host, desc});
    return plug ? plug->GetClapPlugin() : nullptr;
  }
  catch (...)
  {
    return nullptr;
  }
}

const clap_plugin_factory_t kPluginFactory = {FactoryGetPluginCount, FactoryGetPluginDescriptor, FactoryCreatePlugin};

const void* EntryGetFactory(const char* factoryId)
{
  // Null tells the host that this factory kind is not offered.
  if (!factoryId || std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
  return &kPluginFactory;
}
} // namespace

// A const at namespace scope is normally internal to its file; extern "C" gives it external
// linkage and an unmangled name, and the visibility attribute exports it even when symbols are
// hidden by default.
extern "C" __attribute__((visibility("default")))
const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, EntryInit, EntryDeinit, EntryGetFactory};
