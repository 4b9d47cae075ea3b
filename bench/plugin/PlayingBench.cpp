// plugin_bench play [options]: ns per voice-sample of the built plug-in playing
// each case (PlayingCases.h) with all six oscillators in each wave mode, at 1,
// 4, 8, 16 and 32 voices at Oversample Off, and the real-time factor of 16
// voices at 2x to 16x; with --peer, the peer synth plays each row the same way
// right after it, each round, and the ratio of the two follows.
//   --plugin PATH       the .clap file (default: the one built with this bench)
//   --peer RUN.sh       the peer's bench script (../shared/tools/peer-bench/run.sh)
//   --cases a,b         case names (default all)
//   --modes a,b         sine, table, morph, space (a generated table; default all)
//   --voices 1,4        voice counts at Off (default 1,4,8,16,32; none for no rows);
//                       0: no note, the instance's own work a sample (post-sum
//                       chain, block glue) while its silence hold keeps it awake
//   --oversample 2x,16x 16 voices at these factors (default 2x,4x,8x,16x; none)
//   --rounds N          rounds per row (default 1): min / median when more
//   --seconds S         audio seconds timed per round (default 2)
// ZEN_ISA=sse2|avx2|avx512 in the environment caps the plug-in's vector copies.
#include "bench/plugin/PlayingBench.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/plugin/BenchSession.h"
#include "bench/plugin/BenchWaveBank.h"
#include "bench/plugin/PlayingCases.h"
#include "tests/space/SpcFixture.h"

extern char** environ;

namespace benchplaying
{
namespace
{
using benchsession::kBlock;
using benchsession::kRate;

const char* const kModeNames[] = {"sine", "table", "morph", "space"};
constexpr int kModeCount = 4;
const char* const kFactorNames[] = {"Off", "2x", "4x", "8x", "16x"};

struct Options
{
  std::string plugin = ZEN_PLUGIN_PATH;
  std::string peer;
  std::vector<int> cases, modes, voices = {1, 4, 8, 16, 32}, oversample = {1, 2, 3, 4};
  int rounds = 1;
  double seconds = 2.0;
};

std::vector<std::string> Split(const std::string& list)
{
  std::vector<std::string> items;
  size_t from = 0;
  while (from <= list.size())
  {
    const size_t comma = std::min(list.find(',', from), list.size());
    if (comma > from) items.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return items;
}

int IndexOf(const char* const* names, int count, const std::string& name)
{
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

bool Parse(int argc, char** argv, Options& o)
{
  for (int c = 0; c < kCaseCount; ++c) o.cases.push_back(c);
  for (int m = 0; m < kModeCount; ++m) o.modes.push_back(m);
  for (int i = 0; i + 1 < argc; i += 2)
  {
    const std::string key = argv[i], value = argv[i + 1];
    std::vector<int>* list = nullptr;
    if (key == "--plugin")
      o.plugin = value;
    else if (key == "--peer")
      o.peer = value;
    else if (key == "--rounds")
      o.rounds = std::max(1, std::atoi(value.c_str()));
    else if (key == "--seconds")
      o.seconds = std::max(0.1, std::atof(value.c_str()));
    else if (key == "--cases" || key == "--modes" || key == "--voices" || key == "--oversample")
    {
      list = key == "--cases" ? &o.cases : key == "--modes" ? &o.modes : key == "--voices" ? &o.voices : &o.oversample;
      list->clear();
      for (const std::string& item : Split(value))
      {
        if (item == "none") continue;
        int n = -1;
        if (list == &o.cases)
          n = CaseOf(item);
        else if (list == &o.modes)
          n = IndexOf(kModeNames, kModeCount, item);
        else if (list == &o.voices)
        {
          const int v = std::atoi(item.c_str());
          n = (v >= 1 && v <= 32) || item == "0" ? v : -1;
        }
        else
          n = IndexOf(kFactorNames, 5, item) > 0 ? IndexOf(kFactorNames, 5, item) : -1;
        if (n < 0)
        {
          std::fprintf(stderr, "plugin_bench play: %s: no such item: %s\n", key.c_str(), item.c_str());
          return false;
        }
        list->push_back(n);
      }
    }
    else
    {
      std::fprintf(stderr, "plugin_bench play: unknown option %s\n", key.c_str());
      return false;
    }
  }
  if (argc % 2 != 0)
  {
    std::fprintf(stderr, "plugin_bench play: %s needs a value\n", argv[argc - 1]);
    return false;
  }
  return true;
}

// Blocks an instance with no note stays awake after a reset: fewer than its
// silence hold (0.2 s) takes.
constexpr int kAwakeBlocks = 64;

// CPU seconds of the timed blocks (each process call and a look at every output
// sample, as the peer times its run calls), or a negative figure when the instance
// cannot be made. With no voices the instance is reset every kAwakeBlocks
// blocks (untimed, with the block after it) and the figure scaled to all blocks.
double PlayCpu(const Options& o, Case c, int mode, int voices, int oversample)
{
  const bool alone = voices == 0;
  benchsession::Session s(o.plugin, CaseParams(c, mode, oversample, std::max(voices, 1)), CaseStateEdit(c));
  if (!s.ok) return -1.0;
  s.Wait(0.5); // frame-set bakes and the space table
  const CaseInfo& info = InfoOf(c);
  Player player(c, std::max(voices, 1));
  InputEventList events(player.MaxEventsPerBlock());
  const int warmBlocks = int(info.warmSeconds * kRate / kBlock), blocks = int(o.seconds * kRate / kBlock);
  double cpu = 0, peak = 0;
  int timed = 0;
  s.plugin.OnAudioThread([&] {
    for (int b = 0; b < warmBlocks + blocks; ++b)
    {
      events.Clear();
      const bool woken = alone && b % kAwakeBlocks == 0;
      if (woken) s.plugin.Reset();
      if (!alone && b == 0)
        player.NoteOns(events);
      else if (!alone)
        player.Block(b, events);
      const double start = benchprocess::ThreadCpuSeconds();
      s.plugin.Process(kBlock, events, nullptr);
      for (uint32_t ch = 0; ch < s.plugin.OutputChannels(); ++ch)
        for (uint32_t i = 0; i < kBlock; ++i)
        {
          const float v = s.plugin.Output(ch)[i];
          if (std::isfinite(v) && std::fabs(v) > peak) peak = std::fabs(v);
        }
      if (b < warmBlocks || woken) continue;
      cpu += benchprocess::ThreadCpuSeconds() - start;
      ++timed;
    }
  });
  if (!(peak > 0) && !alone)
    std::fprintf(stderr, "plugin_bench play: %s %s %d voices played silence\n", info.name, kModeNames[mode], voices);
  return timed > 0 ? cpu * blocks / timed : cpu;
}

// The peer's ns per voice-sample playing the case the same way; negative when it fails.
double PeerNs(const Options& o, Case c, int voices)
{
  const CaseInfo& info = InfoOf(c);
  std::vector<std::string> args = {o.peer, std::to_string(voices), std::to_string(o.seconds)};
  char warm[32];
  std::snprintf(warm, sizeof warm, "warm=%g", info.warmSeconds);
  args.push_back(warm);
  if (info.arpeggio) args.push_back("arp=" + std::to_string(info.arpeggio));
  if (info.randomVelocity) args.push_back("vel=rand");
  if (info.controller || info.knob) args.push_back("cc=1");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, o.peer.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  const size_t at = text.find("ns_per_voice_sample=");
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + std::strlen("ns_per_voice_sample="));
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// min / median of the rounds (the min alone for one round).
std::string Figures(const std::vector<double>& v, const char* format)
{
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, *std::min_element(v.begin(), v.end()));
  if (v.size() == 1) return a;
  std::snprintf(b, sizeof b, format, Median(v));
  return std::string(a) + " / " + b;
}

bool MeasureRow(const Options& o, Case c, int mode, int voices, int oversample)
{
  std::vector<double> ours, peer, ratio;
  const double audio = int(o.seconds * kRate / kBlock) * kBlock / kRate;
  for (int r = 0; r < o.rounds; ++r)
  {
    const double cpu = PlayCpu(o, c, mode, voices, oversample);
    if (cpu < 0) return false;
    // At Off the figure per voice-sample (per sample with no voice), oversampled
    // the real-time factor.
    ours.push_back(oversample == 0 ? cpu * 1e9 / (audio * kRate * std::max(voices, 1)) : cpu / audio);
    if (o.peer.empty() || oversample != 0 || voices == 0) continue;
    const double ns = PeerNs(o, c, voices);
    if (ns <= 0)
    {
      std::fprintf(stderr, "plugin_bench play: the peer %s did not run\n", o.peer.c_str());
      return false;
    }
    peer.push_back(ns);
    ratio.push_back(ours.back() / ns);
  }
  std::printf("%-9s %-6s %3d %-4s %18s", InfoOf(c).name, kModeNames[mode], voices, kFactorNames[oversample],
              Figures(ours, oversample == 0 ? "%.1f" : "%.3f").c_str());
  if (!peer.empty()) std::printf(" %16s %14s", Figures(peer, "%.1f").c_str(), Figures(ratio, "%.2f").c_str());
  std::printf("\n");
  std::fflush(stdout);
  return true;
}
} // namespace

int Main(int argc, char** argv)
{
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  const char* isa = std::getenv("ZEN_ISA");
  std::printf("Playing, all six oscillators in one wave mode, 48 kHz, blocks of %u, %g s timed, %d round(s); "
              "vector copies: %s\n",
              kBlock, o.seconds, o.rounds, isa ? isa : "the widest");
  for (int c : o.cases) std::printf("  %-9s %s\n", InfoOf(Case(c)).name, InfoOf(Case(c)).what);
  std::printf("%-9s %-6s %3s %-4s %18s", "case", "mode", "vc", "os", "ns/vs (Off), RTF");
  if (!o.peer.empty()) std::printf(" %16s %14s", "peer ns/vs", "ratio");
  std::printf("\n");
  // Space plays a generated table from a wave bank in a HOME of its own.
  spctest::TempHome home;
  if (std::find(o.modes.begin(), o.modes.end(), 3) != o.modes.end() && !benchbank::WriteWaveBank())
  {
    std::fprintf(stderr, "plugin_bench play: cannot write the wave bank\n");
    return 1;
  }
  for (int c : o.cases)
    for (int mode : o.modes)
    {
      for (int voices : o.voices)
        if (!MeasureRow(o, Case(c), mode, voices, 0)) return 1;
      for (int factor : o.oversample)
        if (!MeasureRow(o, Case(c), mode, 16, factor)) return 1;
    }
  return 0;
}
} // namespace benchplaying
