#pragma once
#include "framework/clap/clap_abi.h"

namespace iplug
{
class IPlugCLAP;

// The function table the host calls, bound to one instance through plugin_data.
clap_plugin_t MakeClapPluginStruct(const clap_plugin_descriptor_t* desc, IPlugCLAP* plug);

// The extension the instance offers under `id`, or null.
const void* ClapGetExtension(const char* id);
} // namespace iplug
