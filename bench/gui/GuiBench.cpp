// gui_bench: what the editor costs to draw, on a private Xvfb with Mesa's software GL.
//
//   gui_bench [--plugin PLUGIN.clap] [--seconds N] [--frames N]
//
// Prints per page the time of a full redraw (cairo drawing, then texture upload and
// swap), then the host process's CPU seconds per wall second with the editor open and
// nothing changing, and while audio plays (meters moving), each beside the same figure
// with the editor closed. The two parts run in child processes of their own.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/gui/GuiBench.h"
#include "tests/platform/linux/XvfbServer.h"

namespace
{
int RunChild(const std::vector<std::string>& args)
{
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0)
  {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
} // namespace

int main(int argc, char** argv)
{
  std::string plugin = ZEN_PLUGIN_PATH;
  std::string seconds = "10";
  std::string frames = "20";
  std::string part;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--plugin" && i + 1 < argc)
      plugin = argv[++i];
    else if (arg == "--seconds" && i + 1 < argc)
      seconds = argv[++i];
    else if (arg == "--frames" && i + 1 < argc)
      frames = argv[++i];
    else if (arg == "--part" && i + 1 < argc)
      part = argv[++i];
    else
    {
      std::fprintf(stderr, "usage: gui_bench [--plugin PLUGIN.clap] [--seconds N] [--frames N]\n");
      return 2;
    }
  }
  if (part == "redraw") return RunRedrawBench(std::max(1, std::atoi(frames.c_str())));
  if (part == "cost") return RunCostBench(plugin, std::max(1.0, std::atof(seconds.c_str())));

  XvfbServer server;
  if (!server.IsRunning())
  {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::printf("X display %s (Xvfb, Mesa software GL)\n", server.Display().c_str());
  const int redraw = RunChild({argv[0], "--part", "redraw", "--frames", frames});
  const int cost = RunChild({argv[0], "--part", "cost", "--plugin", plugin, "--seconds", seconds});
  return redraw != 0 || cost != 0 ? 1 : 0;
}
