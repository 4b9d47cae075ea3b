#include "tools/gui_probe/PageClicks.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tools/gui_probe/ProbeWindow.h"

extern char** environ;

namespace
{
// xdotool with an argument vector; true when it ran and succeeded.
bool RunXdotool(std::vector<std::string> args)
{
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint32_t> Shot(const ProbeWindow& parent, int& w, int& h) { return parent.Capture(w, h); }
} // namespace

bool ParseProbeClicks(const std::string& text, std::vector<ProbeClick>& clicks)
{
  std::istringstream in(text);
  std::string pair;
  while (std::getline(in, pair, ';'))
  {
    ProbeClick c;
    char comma = 0;
    std::istringstream p(pair);
    if (!(p >> c.x >> comma >> c.y) || comma != ',') return false;
    clicks.push_back(c);
  }
  return !clicks.empty();
}

int RunProbeClicks(const ProbeWindow& parent, const std::vector<ProbeClick>& clicks, const std::string& stem)
{
  int failures = 0;
  int w = 0, h = 0;
  std::vector<std::vector<uint32_t>> seen{Shot(parent, w, h)};
  for (size_t n = 0; n < clicks.size(); ++n)
  {
    const ProbeClick& c = clicks[n];
    // The parent window sits at the screen's origin.
    const bool clicked = RunXdotool({"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"});
    std::printf("%s: click %zu at %d, %d\n", clicked ? "ok" : "FAILED", n + 1, c.x, c.y);
    if (!clicked)
    {
      ++failures;
      continue;
    }
    // The editor redraws on its next frame: wait until the screen changes.
    std::vector<uint32_t> shot;
    for (int i = 0; i < 300; ++i)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = Shot(parent, w, h);
      if (!shot.empty() && shot != seen.back()) break;
    }
    // A few frames more, so that the page is drawn whole.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shot = Shot(parent, w, h);
    // Back to the first page at the end is allowed.
    bool fresh = !shot.empty();
    const size_t from = n + 1 == clicks.size() ? 1 : 0;
    for (size_t k = from; k < seen.size(); ++k) fresh = fresh && shot != seen[k];
    std::printf("%s: click %zu shows a page of its own\n", fresh ? "ok" : "FAILED", n + 1);
    failures += fresh ? 0 : 1;
    ProbeWindow::WritePNG(shot, w, h, stem + "-click-" + std::to_string(n + 1) + ".png");
    seen.push_back(std::move(shot));
  }
  return failures;
}
