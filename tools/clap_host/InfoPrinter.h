// --info: the descriptor, the ports and every parameter of a plug-in.
#pragma once

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostOptions.h"

// Returns the process exit code.
int RunInfo(const HostOptions& options, ClapLoader& loader, AudioThread& audio);

// "stepped automatable enum" and so on; "none" when no flag is set.
std::string ParamFlagsText(uint32_t flags);
