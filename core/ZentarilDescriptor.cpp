// The one file of the plug-in core that sees the CLAP declarations: the descriptor.
#include "framework/clap/clap_abi.h"

namespace
{
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, nullptr};

clap_plugin_descriptor_t BuildDescriptor()
{
  clap_plugin_descriptor_t desc{};
  desc.clap_version = CLAP_VERSION_INIT;
  desc.id = "com.Tavrolmede.Zentaril";
  desc.name = "Zentaril";
  desc.vendor = "Tavrolmede";
  desc.url = "https://zentaril.example/";
  desc.manual_url = "https://zentaril.example/";
  desc.support_url = "https://zentaril.example/";
  desc.version = "1.0.0";
  desc.description = "Zentaril - FM/AM Cosmic synthesizer";
  desc.features = kFeatures;
  return desc;
}
} // namespace

// Built once, on first request; a function-local static also guards a first request
// that comes from two threads at once.
const clap_plugin_descriptor_t* GetClapDescriptor()
{
  static const clap_plugin_descriptor_t gPluginDesc = BuildDescriptor();
  return &gPluginDesc;
}
