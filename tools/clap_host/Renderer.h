// --render: plays a MIDI file or the demo phrase through a plug-in into a float WAV.
#pragma once

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostOptions.h"

// Prints the output path, duration and peak level; returns the process exit code.
int RunRender(const HostOptions& options, ClapLoader& loader, AudioThread& audio);
