#pragma once
#include <string>

// Shared by the parts of gui_bench. Each part runs in a process of its own, so that the
// .clap file's copy of the plug-in and the built-in one never run side by side.

// The host process's CPU seconds per wall second with the .clap's editor open, idle and
// playing, and with it closed, each over `seconds`.
int RunCostBench(const std::string& pluginPath, double seconds);
// Per page, the time of a full redraw of the built-in plug-in's editor: cairo drawing,
// then upload and swap; `frames` timed frames per page after a first, cold one.
int RunRedrawBench(int frames);
