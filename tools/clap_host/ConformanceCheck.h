// --check: loads a plug-in and runs the conformance checklist, one line per check,
// ending with "N passed, M failed".
#pragma once

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/HostOptions.h"

// Returns 0 only when every check passed.
int RunConformanceCheck(const HostOptions& options, AudioThread& audio);
