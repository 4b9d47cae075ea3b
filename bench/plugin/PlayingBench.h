#pragma once

// plugin_bench play: the built plug-in playing each case in each wave mode, beside
// the peer synth playing the same way in the same run.
namespace benchplaying
{
// argv holds the options after "play"; returns the exit status.
int Main(int argc, char** argv);
} // namespace benchplaying
