// zen-clap-host: loads a CLAP plug-in to describe it, render through it, or check it.
#include <cstdio>
#include <string>

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/ConformanceCheck.h"
#include "tools/clap_host/HostCallbacks.h"
#include "tools/clap_host/HostOptions.h"
#include "tools/clap_host/InfoPrinter.h"
#include "tools/clap_host/Renderer.h"

// Exit code 2 means bad arguments; 1 is returned when the plug-in cannot be loaded, and otherwise
// the chosen mode's result is passed on.
int main(int argc, char** argv)
{
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, options, error))
  {
    std::fprintf(stderr, "%s\n%s", error.c_str(), HostUsage());
    return 2;
  }
  // Marks the calling thread as the main one before any mode runs.
  HostCallbacks::SetMainThread();
  AudioThread audio;
  if (options.mode == HostOptions::Mode::Check) return RunConformanceCheck(options, audio);

  // Declared after the audio thread, so it is destroyed before it.
  ClapLoader loader;
  if (!loader.Load(options.pluginPath, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return options.mode == HostOptions::Mode::Info ? RunInfo(options, loader, audio) : RunRender(options, loader, audio);
}
