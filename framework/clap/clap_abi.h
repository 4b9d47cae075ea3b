// Our declarations of the CLAP 1.2.10 C ABI (x86-64), for the glue and the tools.
// Each header pins its structs' sizes and field offsets with static_asserts.
#pragma once

#include "framework/clap/clap_core.h"
#include "framework/clap/clap_events.h"
#include "framework/clap/clap_ext_gui.h"
#include "framework/clap/clap_ext_host.h"
#include "framework/clap/clap_ext_misc.h"
#include "framework/clap/clap_ext_params.h"
#include "framework/clap/clap_ext_ports.h"
