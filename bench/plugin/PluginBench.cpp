// The built plug-in through the test host's classes, for what only a whole
// instance shows:
//   plugin_bench idle [PLUGIN.clap]    CPU of a silent instance (after its tail)
//                                      at 1x, 2x and 16x, % of one core; then
//                                      at 2x and 16x with a controller, a
//                                      parameter or a transport every block
//   plugin_bench speed [PLUGIN.clap [ROW]]
//                                      ns per voice-sample with all six
//                                      oscillators on in each wave mode (the
//                                      rest of the patch as loaded), 32 held
//                                      notes at Oversample Off, and the
//                                      real-time factor of 16 notes at 16x;
//                                      Space without a wave bank (its
//                                      fallback), with a generated table and
//                                      with two of them stacked. ROW 0..5
//                                      measures one row alone
//   plugin_bench memory [PLUGIN.clap]  resident memory of one instance with all
//                                      six oscillators in each wave mode, each
//                                      measured in a fresh process
// 48 kHz, blocks of 128. Compare the idle figure with the peer synth's:
// ../shared/tools/peer-bench/run.sh 0 10 (no voices).
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/plugin/BenchSession.h"
#include "bench/plugin/BenchWaveBank.h"
#include "bench/plugin/PlayingBench.h"
#include "presets/ZentarilParamIds.h"
#include "tools/clap_host/AllocInterpose.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/ProcessDriver.h"
#include "tests/space/SpcFixture.h"

extern char** environ;

// Allocations are not counted here (the host's --check does): "not counted"
// in place of the host's malloc interposer.
extern "C" int ZenAllocInstall(void) { return 0; }
extern "C" void ZenAllocSetInProcess(int) {}
extern "C" unsigned long long ZenAllocCount(void) { return 0; }

namespace
{
using benchsession::kBlock;
using benchsession::kRate;
using benchsession::Session;
using benchsession::StateEdit;
const char* const kWaveModes[] = {"Sine", "Table", "Morph", "Space"};
constexpr int kSpaceMode = 3;

int Idle(const std::string& path)
{
  std::printf("Silent instance after its tail, 48 kHz, blocks of %u: %% of one core\n", kBlock);
  const struct
  {
    const char* name;
    int choice;
  } factors[] = {{"1x", 0}, {"2x", 1}, {"16x", 4}};
  for (const auto& f : factors)
  {
    Session s(path, {{kOversample, double(f.choice)}});
    if (!s.ok) return 1;
    // The same loop as the peer's bench: one call a block, then a look at
    // every output sample.
    const InputEventList noEvents;
    const int settleBlocks = int(1.0 * kRate / kBlock), blocks = int(20.0 * kRate / kBlock);
    double cpu = 0, peak = 0, callsOnly = 0;
    int asleep = 0;
    s.plugin.OnAudioThread([&] {
      for (int b = 0; b < settleBlocks; ++b) s.plugin.Process(kBlock, noEvents, nullptr);
      const double start = benchprocess::ThreadCpuSeconds();
      for (int b = 0; b < blocks; ++b)
      {
        asleep += s.plugin.Process(kBlock, noEvents, nullptr) == CLAP_PROCESS_SLEEP;
        for (uint32_t c = 0; c < s.plugin.OutputChannels(); ++c)
          for (uint32_t i = 0; i < kBlock; ++i)
          {
            const float v = s.plugin.Output(c)[i];
            if (std::isfinite(v) && std::fabs(v) > peak) peak = std::fabs(v);
          }
      }
      cpu = benchprocess::ThreadCpuSeconds() - start;
      // The process calls alone, without the look at the outputs.
      const double calls = benchprocess::ThreadCpuSeconds();
      for (int b = 0; b < blocks; ++b) s.plugin.Process(kBlock, noEvents, nullptr);
      callsOnly = benchprocess::ThreadCpuSeconds() - calls;
    });
    std::printf("%-4s %8.4f %%  (%.0f ns a block; the process calls alone %.4f %%, %.0f ns; %.0f %% of blocks asleep, "
                "peak %g)\n",
                f.name, 100.0 * cpu / (blocks * kBlock / kRate), cpu * 1e9 / blocks,
                100.0 * callsOnly / (blocks * kBlock / kRate), callsOnly * 1e9 / blocks, 100.0 * asleep / blocks, peak);
  }
  return 0;
}

// A silent instance that a host keeps sending events which make no sound: a
// controller, a parameter value or a playing transport in every block.
int IdleWithEvents(const std::string& path)
{
  std::printf("Silent instance with an event in every block, 48 kHz, blocks of %u: %% of one core\n", kBlock);
  clap_event_transport_t transport{};
  transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
  transport.tempo = 120.0;
  const struct
  {
    const char* name;
    int choice;
  } factors[] = {{"2x", 1}, {"16x", 4}};
  const char* const kinds[] = {"controller", "parameter", "transport"};
  for (const auto& f : factors)
    for (int kind = 0; kind < 3; ++kind)
    {
      Session s(path, {{kOversample, double(f.choice)}});
      if (!s.ok) return 1;
      InputEventList events(1);
      const InputEventList noEvents;
      const int settleBlocks = int(1.0 * kRate / kBlock), blocks = int(20.0 * kRate / kBlock);
      double cpu = 0;
      int asleep = 0;
      s.plugin.OnAudioThread([&] {
        for (int b = 0; b < settleBlocks; ++b) s.plugin.Process(kBlock, noEvents, nullptr);
        const double start = benchprocess::ThreadCpuSeconds();
        for (int b = 0; b < blocks; ++b)
        {
          events.Clear();
          if (kind == 0) events.Push(MakeMidiEvent(0, 0xB0, 1, uint8_t(b & 0x7F)));
          if (kind == 1) events.Push(MakeParamEvent(kAMMaster, 50.0 + (b & 31)));
          transport.song_pos_beats = clap_beattime(int64_t(b) * kBlock * 2 * CLAP_BEATTIME_FACTOR / int64_t(kRate));
          asleep += s.plugin.Process(kBlock, events, kind == 2 ? &transport : nullptr) == CLAP_PROCESS_SLEEP;
        }
        cpu = benchprocess::ThreadCpuSeconds() - start;
      });
      std::printf("%-4s %-10s %8.4f %%  (%.0f ns a block; %.0f %% of blocks asleep)\n", f.name, kinds[kind],
                  100.0 * cpu / (blocks * kBlock / kRate), cpu * 1e9 / blocks, 100.0 * asleep / blocks);
    }
  return 0;
}

// CPU seconds of `blocks` process calls with `notes` held notes, after a
// second of settling (bakes done, envelopes in sustain).
double HeldNotesCpu(Session& s, int notes, int blocks)
{
  EventSchedule schedule;
  for (int v = 0; v < notes; ++v)
    schedule.Add(0, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(36 + 2 * v), 0.8));
  schedule.Sort();
  ProcessDriver driver(s.plugin, schedule);
  s.plugin.OnAudioThread([&] { driver.Run(uint64_t(kRate), [] { return kBlock; }); });
  const InputEventList noEvents;
  double cpu = 0;
  s.plugin.OnAudioThread([&] {
    const double start = benchprocess::ThreadCpuSeconds();
    for (int b = 0; b < blocks; ++b) s.plugin.Process(kBlock, noEvents, nullptr);
    cpu = benchprocess::ThreadCpuSeconds() - start;
  });
  return cpu;
}

std::vector<std::pair<int, double>> AllOscillatorsIn(int mode, int oversample)
{
  std::vector<std::pair<int, double>> params = {{kMaxVoices, 5}, {kOversample, double(oversample)}};
  for (int k = 0; k < kNumOscBlocks; ++k)
  {
    params.push_back({OscParam(k, kOscWaveMode), double(mode)});
    params.push_back({OscParam(k, kOscOn), 1.0});
  }
  return params;
}

// The last blocks of a short chord in Space mode, both channels: what tells a
// table from the fallback. Osc Sync On starts every table at its first frame
// (the default starts at a random one), so equal sounds mean equal waves.
// Empty when the instance cannot be made.
std::vector<float> SpaceChord(const std::string& path, StateEdit edit)
{
  std::vector<std::pair<int, double>> params = AllOscillatorsIn(kSpaceMode, 0);
  params.push_back({kOscSync, 0.0});
  Session s(path, params, edit);
  if (!s.ok) return {};
  EventSchedule schedule;
  for (int key : {48, 55, 60, 67}) schedule.Add(0, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(key), 0.8));
  schedule.Sort();
  ProcessDriver driver(s.plugin, schedule);
  std::vector<float> heard;
  s.plugin.OnAudioThread([&] {
    driver.Run(uint64_t(0.25 * kRate), [] { return kBlock; });
    const InputEventList noEvents;
    for (int b = 0; b < 4; ++b)
    {
      s.plugin.Process(kBlock, noEvents, nullptr);
      for (uint32_t c = 0; c < s.plugin.OutputChannels(); ++c)
        heard.insert(heard.end(), s.plugin.Output(c), s.plugin.Output(c) + kBlock);
    }
  });
  return heard;
}

struct SpeedRow
{
  const char* name;
  int mode;
  StateEdit edit;
};
const SpeedRow kSpeedRows[] = {{"Sine", 0, nullptr},
                               {"Table", 1, nullptr},
                               {"Morph", 2, nullptr},
                               {"Space (fallback)", kSpaceMode, nullptr},
                               {"Space (table)", kSpaceMode, nullptr},
                               {"Space (stack)", kSpaceMode, benchbank::StackBothTablesInState}};
enum SpaceRow
{
  kFallbackRow = 3,
  kTableRow,
  kStackRow
};

// Measures one row and prints it; false when an instance cannot be made.
bool MeasureRow(const std::string& path, const SpeedRow& row)
{
  const int blocks = int(4.0 * kRate / kBlock);
  double figures[2] = {};
  const struct
  {
    int notes, oversample;
  } runs[2] = {{32, 0}, {16, 4}};
  for (int r = 0; r < 2; ++r)
  {
    Session s(path, AllOscillatorsIn(row.mode, runs[r].oversample), row.edit);
    if (!s.ok) return false;
    s.Wait(0.5); // the bakes
    const double cpu = HeldNotesCpu(s, runs[r].notes, blocks);
    const double audio = blocks * kBlock / kRate;
    figures[r] = r == 0 ? cpu * 1e9 / (double(blocks) * kBlock * runs[r].notes) : cpu / audio;
  }
  std::printf("%-16s %26.1f %26.3f\n", row.name, figures[0], figures[1]);
  std::fflush(stdout);
  return true;
}

int Speed(const std::string& path, int onlyRow)
{
  std::printf("All six oscillators on in one wave mode, the rest of the patch as loaded, 48 kHz, blocks of %u\n"
              "Space: without a wave bank (its fallback), with a generated table of 64 frames and every array,\n"
              "and with two such tables stacked on each oscillator (a restored state)\n",
              kBlock);
  std::printf("%-16s %26s %26s\n", "mode", "32 notes Off ns/vs", "16 notes 16x RT factor");
  const auto wanted = [onlyRow](int first, int last) { return onlyRow < 0 || (onlyRow >= first && onlyRow <= last); };
  const auto fail = [](const char* why) {
    std::fprintf(stderr, "plugin_bench speed: %s\n", why);
    return 1;
  };
  // Every row runs with a HOME of its own: no wave bank until the table rows write one.
  // Each Space row first checks by ear that the oscillators play what it names.
  spctest::TempHome home;
  for (int r = 0; r < kFallbackRow; ++r)
    if (wanted(r, r) && !MeasureRow(path, kSpeedRows[r])) return 1;
  if (!wanted(kFallbackRow, kStackRow)) return 0;

  const std::vector<float> fallback = SpaceChord(path, nullptr);
  if (fallback.empty()) return 1;
  if (SpaceChord(path, nullptr) != fallback)
    return fail("the same chord sounds different twice; cannot check the tables");
  if (wanted(kFallbackRow, kFallbackRow) && !MeasureRow(path, kSpeedRows[kFallbackRow])) return 1;
  if (!wanted(kTableRow, kStackRow)) return 0;

  if (!benchbank::WriteWaveBank()) return fail("cannot write the wave bank");
  const std::vector<float> table = SpaceChord(path, nullptr);
  if (table.empty()) return 1;
  if (table == fallback) return fail("the oscillators play the fallback although the wave bank holds their table");
  if (wanted(kTableRow, kTableRow) && !MeasureRow(path, kSpeedRows[kTableRow])) return 1;
  if (!wanted(kStackRow, kStackRow)) return 0;

  const std::vector<float> stack = SpaceChord(path, benchbank::StackBothTablesInState);
  if (stack.empty()) return 1;
  if (stack == table || stack == fallback)
    return fail("the oscillators do not play the average of their stacked tables");
  return MeasureRow(path, kSpeedRows[kStackRow]) ? 0 : 1;
}

// One wave mode in this process: the instance plays 16 notes with all six
// oscillators on, then its resident memory is read.
int MemoryOne(const std::string& path, int mode)
{
  const double before = benchprocess::ResidentMegabytes();
  std::vector<std::pair<int, double>> params = {{kMaxVoices, 5}};
  for (int k = 0; k < kNumOscBlocks; ++k)
  {
    params.push_back({OscParam(k, kOscWaveMode), double(mode)});
    params.push_back({OscParam(k, kOscOn), 1.0});
  }
  Session s(path, params);
  if (!s.ok) return 1;
  const double loaded = benchprocess::ResidentMegabytes();
  s.Wait(4.0); // the bakes, however slow
  EventSchedule schedule;
  for (int v = 0; v < 16; ++v) schedule.Add(0, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(40 + 2 * v), 0.8));
  schedule.Sort();
  ProcessDriver driver(s.plugin, schedule);
  s.plugin.OnAudioThread([&] { driver.Run(uint64_t(kRate), [] { return kBlock; }); });
  s.Wait(0.2);
  const double playing = benchprocess::ResidentMegabytes();
  std::printf("%-6s host %6.1f MB  + instance %6.1f MB  = %6.1f MB resident (instance before the bakes %5.1f MB)\n",
              kWaveModes[mode], before, playing - before, playing, loaded - before);
  return 0;
}

int Memory(const std::string& self, const std::string& path)
{
  std::printf("Resident memory, one instance, six oscillators in one wave mode, 16 notes\n");
  std::fflush(stdout);
  for (int mode = 0; mode < 4; ++mode)
  {
    const std::string modeArg = std::to_string(mode);
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>("memory-one"),
                               const_cast<char*>(modeArg.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string what = argc > 1 ? argv[1] : "idle";
  if (what == "memory-one" && argc > 3) return MemoryOne(argv[3], std::atoi(argv[2]));
  const std::string path = argc > 2 ? argv[2] : ZEN_PLUGIN_PATH;
  if (what == "memory") return Memory("/proc/self/exe", path);
  if (what == "idle") return Idle(path) != 0 ? 1 : IdleWithEvents(path);
  if (what == "speed") return Speed(path, argc > 3 ? std::atoi(argv[3]) : -1);
  if (what == "play") return benchplaying::Main(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: plugin_bench idle|speed|memory [PLUGIN.clap] | play [options]\n");
  return 2;
}
