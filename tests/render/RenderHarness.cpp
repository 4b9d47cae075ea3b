/*
 * Renders notes to sound by running the command-line host as a child process. Render writes the
 * notes to a MIDI file, passes paths and parameters as arguments, and reads the resulting WAV file
 * back into two channels; ListParams instead parses the text the host prints. Both go through
 * RunHost, which captures the child's output in files inside one folder per process. Those capture
 * files have fixed names, so runs within a process must follow one another and not overlap.
 */
#include "tests/render/RenderHarness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/tools/WavTestReader.h"

extern char** environ;

namespace
{

std::string Slurp(const std::filesystem::path& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Removes the folder when the program ends.
struct DirCleanup
{
  std::filesystem::path dir;
  ~DirCleanup()
  {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

} // namespace

// Gives 0 for an empty render. A NaN sample does not raise the peak, because std::max keeps its
// first argument when the comparison is false, so AllFinite has to be checked separately.
double Rendered::Peak() const
{
  double peak = 0.0;
  for (double s : left) peak = std::max(peak, std::fabs(s));
  for (double s : right) peak = std::max(peak, std::fabs(s));
  return peak;
}

// An empty render counts as finite.
bool Rendered::AllFinite() const
{
  return std::all_of(left.begin(), left.end(), [](double s) { return std::isfinite(s); }) &&
         std::all_of(right.begin(), right.end(), [](double s) { return std::isfinite(s); });
}

const std::filesystem::path& RenderDir()
{
  // The first call creates the folder and changes the environment; later calls only return the
  // path. The process id in the name keeps test programs running side by side apart. Children
  // inherit the changed HOME because RunHost passes them environ.
  static DirCleanup cleanup;
  if (cleanup.dir.empty())
  {
    cleanup.dir = std::filesystem::temp_directory_path() / ("zen_render_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(cleanup.dir / "home");
    setenv("HOME", (cleanup.dir / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  return cleanup.dir;
}

// Takes the arguments by value because argv points into their characters, which must stay alive
// and writable for the spawn call.
HostRun RunHost(std::vector<std::string> args)
{
  const std::filesystem::path dir = RenderDir();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = (dir / "stdout.txt").string();
  const std::string errPath = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  HostRun r;
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
  {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus its number, so signal 9 gives 137. If the spawn
    // itself fails, exitCode stays -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

std::vector<uint8_t> NotesToSmf(std::vector<NoteEvent> events)
{
  // A stable sort keeps events with equal times in the order the caller listed them.
  std::stable_sort(events.begin(), events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.seconds < b.seconds; });
  // 1000 ticks per quarter at 60 bpm: one tick per millisecond.
  SmfTrack track;
  track.Tempo(0, 1000000);
  uint32_t now = 0;
  for (const NoteEvent& e : events)
  {
    // Rounds the absolute time, not the gap between events, so rounding errors do not add up.
    // Events at 0.05 s and 1.5 s land on ticks 50 and 1500, written as deltas 50 and 1450.
    const uint32_t tick = uint32_t(std::lround(e.seconds * 1000.0));
    track.Event(tick - now, {e.velocity > 0 ? uint8_t(0x90) : uint8_t(0x80), uint8_t(e.key),
                             uint8_t(e.velocity > 0 ? e.velocity : 64)});
    now = tick;
  }
  track.End();
  return SmfFile(0, 1000, {track});
}

Rendered Render(const std::string& name, const std::vector<NoteEvent>& events, double seconds, const ParamList& params,
                std::string& error, uint32_t block)
{
  const std::filesystem::path dir = RenderDir();
  const std::string midiPath = (dir / (name + ".mid")).string();
  const std::string wavPath = (dir / (name + ".wav")).string();
  {
    const std::vector<uint8_t> smf = NotesToSmf(events);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host opens it.
    std::ofstream(midiPath, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), smf.size());
  }
  std::vector<std::string> args = {
    ZEN_CLAP_HOST_PATH,    "--render",  ZEN_PLUGIN_PATH,        "--out", wavPath, "--midi", midiPath, "--block",
    std::to_string(block), "--seconds", std::to_string(seconds)};
  if (!params.empty())
  {
    args.push_back("--param");
    for (const auto& [id, value] : params)
    {
      char text[64];
      // Seventeen significant digits let a double survive the trip through text unchanged.
      std::snprintf(text, sizeof text, "%d=%.17g", id, value);
      args.push_back(text);
    }
  }
  Rendered out;
  const HostRun run = RunHost(args);
  WavContents wav;
  if (run.exitCode != 0)
  {
    error = "host exit " + std::to_string(run.exitCode) + ": " + run.out + run.err;
  }
  else if (!ReadWav(wavPath, wav) || wav.channels != 2)
  {
    error = "unreadable " + wavPath;
  }
  else
  {
    out.rate = wav.sampleRate;
    // The bound i + 1 drops a last sample that has no partner.
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2)
    {
      out.left.push_back(wav.samples[i]);
      out.right.push_back(wav.samples[i + 1]);
    }
  }
  // Both files go whether or not the render worked; the ignored error code covers a WAV that was
  // never written.
  std::error_code ec;
  std::filesystem::remove(midiPath, ec);
  std::filesystem::remove(wavPath, ec);
  return out;
}

std::vector<ParamRange> ListParams(std::string& error)
{
  const HostRun run = RunHost({ZEN_CLAP_HOST_PATH, "--info", ZEN_PLUGIN_PATH});
  std::vector<ParamRange> params;
  if (run.exitCode != 0)
  {
    error = run.out + run.err;
    return params;
  }
  std::stringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
  {
    // "  [i] id N "name" range MIN..MAX default ..."
    const size_t idAt = line.find("] id ");
    const size_t rangeAt = line.find("\" range ");
    if (idAt == std::string::npos || rangeAt == std::string::npos) continue;
    // Split at ".." by hand: a number reader would take "-2." of "-2..2".
    const size_t from = rangeAt + 8;
    // The minimum runs from here to the dots and the maximum from after them to the next space. A
    // line lacking either mark, or with the dots after that space, is skipped.
    const size_t dots = line.find("..", from);
    const size_t to = line.find(' ', from);
    ParamRange p;
    if (dots == std::string::npos || to == std::string::npos || dots > to) continue;
    if (std::sscanf(line.c_str() + idAt, "] id %d", &p.id) == 1 &&
        std::sscanf(line.substr(from, dots - from).c_str(), "%lg", &p.min) == 1 &&
        std::sscanf(line.substr(dots + 2, to - dots - 2).c_str(), "%lg", &p.max) == 1)
      params.push_back(p);
  }
  return params;
}
