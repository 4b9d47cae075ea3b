// Cost of the whole engine block (voices, post-sum chain, oversampler) with
// every oscillator on and both matrices full, for each wave mode, for a patch
// whose routes move within a block (envelope and controller laws) and while a
// parameter is being turned (smoothing running), and for a six-operator FM
// patch with the connections of a classic FM algorithm (the work the peer
// synth does per voice): the real-time factor (CPU
// time over audio time) and the nanoseconds per voice-sample, for 1, 8, 16
// and 32 voices at every oversampling factor, 48 kHz, blocks of 128.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/VoiceGroup.h"
#include "engine/VoiceRoutes.h"
#include "engine/WaveFrames.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"
#include "space/SpaceStackAverage.h"
#include "space/SpaceTable.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

double ThreadCpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

enum Case
{
  kSine,
  kTable,
  kMorph,
  kSpace,
  kStack,
  kRoutes,
  kTurning,
  kClassic,
  kCaseCount
};
const char* const kCaseNames[kCaseCount] = {"sine", "table", "morph", "space", "stack", "routes", "turning", "classic"};

// A frame set whose frames move from a sine towards a bright pulse-like wave.
const std::vector<FrameSample>& FrameSet()
{
  static const std::vector<FrameSample> frames = [] {
    std::vector<FrameSample> f(kMorphFrameSetValues);
    for (int n = 0; n < kMorphFrameCount; ++n)
    {
      FrameSample* frame = f.data() + size_t(n) * kWaveFrameLength;
      const double bright = n / double(kMorphFrameCount - 1);
      for (int j = 0; j < kWavePoints; ++j)
      {
        const double x = 2.0 * M_PI * j / kWavePoints;
        WavePoint(frame, j) = std::sin(x) * (1.0 - bright) + bright * std::tanh(4.0 * std::sin(x) + std::sin(3.0 * x));
      }
      WaveFillGuards(frame);
    }
    return f;
  }();
  return frames;
}

// A space table with all six arrays, made here: frames of a slowly changing
// wave, as a file's arrays would hold them.
std::shared_ptr<SpaceTable const> MakeSpaceTable(int frames, double seed)
{
  auto t = std::make_shared<SpaceTable>();
  t->frames = frames;
  const int length = frames * SpaceTable::kFrameSamples;
  std::vector<double>* arrays[6] = {&t->arr0, &t->arr1, &t->arr2, &t->arr3, &t->arr4, &t->arr5};
  for (int a = 0; a < 6; ++a)
  {
    std::vector<double>& v = *arrays[a];
    v.assign(size_t(length) + SpaceTable::kGuardFront + SpaceTable::kGuardBack, 0.0);
    for (int s = 0; s < length; ++s)
    {
      const double x = 2.0 * M_PI * s / SpaceTable::kFrameSamples;
      v[s + 1] = std::sin(x * (1 + a % 3) + seed * a + 0.001 * s) * 0.9;
    }
  }
  FillSpaceGuards(*t);
  return t;
}

struct Tables
{
  std::shared_ptr<SpaceTable const> space = MakeSpaceTable(64, 0.3);
  std::shared_ptr<SpaceTable const> stack =
    AverageSpaceTables({MakeSpaceTable(64, 0.3), MakeSpaceTable(48, 1.7)}, SpaceTableKey{});
};

void FullPatch(EngineShared& s)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    o.on = 1;
    o.sine = 0.8;
    o.cosine = 0.3;
    o.ratio = 1.0 + k;
    o.spdPoles = 1;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      s.amGrid[k][j] = 0.1 + 0.01 * j;
      s.pmGrid[k][j] = 0.05 + 0.01 * k;
    }
  }
}

// Two stacks of three sines (6 on 5 on 4, 3 on 2 on 1), the top one fed back
// into itself: five connections and one feedback, no amplitude cells.
void ClassicPatch(EngineShared& s)
{
  static const double kRatios[kNumOscs] = {1.0, 2.0, 1.0, 1.0, 3.0, 7.0};
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    o.on = 1;
    o.sine = 0.8;
    o.ratio = kRatios[k];
    o.spdPoles = 1;
  }
  for (int k : {0, 1, 3, 4}) s.pmGrid[k][k + 1] = 0.3;
  s.pmGrid[5][5] = 0.1;
  for (int k : {1, 2, 4, 5}) s.oscStripMute[k] = 1; // modulators are not heard
}

void SetCase(EngineShared& s, Case c, const Tables& tables)
{
  if (c == kClassic)
  {
    ClassicPatch(s);
    return;
  }
  FullPatch(s);
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    switch (c)
    {
      case kTable:
      case kMorph:
        o.waveMode = c == kTable ? 1 : 2;
        o.mixAB = 0.45; // between two frames
        o.mixABC = 0.7;
        s.morphFrames[k].store(FrameSet().data());
        break;
      case kSpace:
      case kStack:
        o.waveMode = 3;
        o.mixAB = 0.6;
        o.mixABC = 0.8;
        o.spaceXfade = 8 * SpaceTableView::kFrameSamples; // the cross-fade runs too
        s.spaceTables[k].store(c == kSpace ? &tables.space->view : &tables.stack->view);
        break;
      case kRoutes:
      {
        // Sine levels follow the oscillator's own envelope, phases the mod
        // wheel, the FM amount the first envelope.
        const int at = voiceroute::kPerOsc * k;
        o.sineDyn = 0.3;
        s.modRoutes[at + 1] = ModRoute{1, uint8_t(kLawAdsr1 + k), 0};
        o.phaseDyn = 40.0;
        s.modRoutes[at] = ModRoute{uint16_t(1u << kSrcModWheel), kLawOff, 0};
        break;
      }
      default: break;
    }
  }
  if (c == kRoutes)
  {
    s.fmDyn = 0.4;
    s.modRoutes[voiceroute::kFmDyn] = ModRoute{1, kLawAdsr1, 0};
    s.ccValues[1] = 0.5;
  }
}

using DSP = ZentarilDSP<double>;

// An engine playing the case's patch to `voices` held notes at the factor `mode`.
std::unique_ptr<DSP> StartCase(Case c, int voices, int mode)
{
  static const Tables tables;
  auto dsp = std::make_unique<DSP>();
  SetCase(dsp->shared, c, tables);
  // The space tables mixed for the held blends, as the plug-in's idle tick does.
  for (int k = 0; k < kNumOscs; ++k)
  {
    const OscEngineValues& o = dsp->shared.osc[k];
    if (o.waveMode.Get() == 3)
      dsp->spacePremixes.Update(k, dsp->shared.spaceTables[k].load(), o.mixAB.Get(), o.mixABC.Get(), o.cosPhase.Get());
  }
  dsp->oversampleModeWanted = mode;
  dsp->rateCallback = [&dsp] {
    for (int k = 0; k < kNumOscs; ++k)
    {
      dsp->SetEnvStage(k, 0, 5.0);
      dsp->SetEnvStage(k, 1, 50.0);
      dsp->SetEnvStage(k, 3, 200.0);
    }
  };
  dsp->Reset(kRate, kBlock);
  dsp->SetMaxVoices(32);
  for (int v = 0; v < voices; ++v)
  {
    iplug::IMidiMsg msg;
    msg.MakeNoteOnMsg(36 + 2 * v, 100, 0);
    dsp->QueueMidiMsg(msg);
  }
  return dsp;
}

// Real-time factor and ns per voice-sample (at the running rate).
void Measure(Case c, int voices, int mode, double seconds, double& rtf, double& nsPerVoiceSample)
{
  std::unique_ptr<DSP> dsp = StartCase(c, voices, mode);
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  EngineShared& s = dsp->shared;
  int turn = 0;
  auto block = [&] {
    if (c == kTurning)
    {
      // A knob turned a little every block keeps every voice smoothing.
      s.pmGrid[0][1] = 0.2 + 0.05 * std::sin(0.05 * turn++);
      s.paramGeneration.fetch_add(1, std::memory_order_relaxed);
    }
    dsp->ProcessBlock(outs, 2, kBlock);
  };
  for (int b = 0; b < 20; ++b) block();

  const int blocks = static_cast<int>(seconds * kRate / kBlock);
  const double start = ThreadCpuSeconds();
  for (int b = 0; b < blocks; ++b) block();
  const double cpu = ThreadCpuSeconds() - start;
  const double audio = blocks * kBlock / kRate;
  rtf = cpu / audio;
  nsPerVoiceSample = cpu * 1e9 / (double(blocks) * kBlock * dsp->oversampleFactor * voices);
}

// FNV-1a over the bits of the case's first second of output (turning keeps
// turning), so a restructured render can be shown to give the same bits.
uint64_t RenderHash(Case c, int voices, int mode)
{
  std::unique_ptr<DSP> dsp = StartCase(c, voices, mode);
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  uint64_t h = 1469598103934665603ull;
  const auto add = [&h](double x) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    for (int b = 0; b < 8; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
  };
  for (int b = 0; b < int(kRate) / kBlock; ++b)
  {
    if (c == kTurning)
    {
      dsp->shared.pmGrid[0][1] = 0.2 + 0.05 * std::sin(0.05 * b);
      dsp->shared.paramGeneration.fetch_add(1, std::memory_order_relaxed);
    }
    dsp->ProcessBlock(outs, 2, kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
      add(left[i]);
      add(right[i]);
    }
  }
  return h;
}

// Every case at 1, 3, 8 and 32 voices, 1x and 2x, in every vector copy the processor runs.
void PrintHashes()
{
  using voicegroup::InstructionSet;
  const std::pair<InstructionSet, const char*> sets[] = {{InstructionSet::kBaseline, "sse2"},
                                                         {InstructionSet::kAvx2Narrow, "avx2narrow"},
                                                         {InstructionSet::kAvx2, "avx2"},
                                                         {InstructionSet::kAvx512, "avx512"}};
  for (const auto& [set, name] : sets)
  {
    if (!voicegroup::UseInstructionSet(set)) continue;
    for (int c = 0; c < kCaseCount; ++c)
      for (int voices : {1, 3, 8, 32})
        for (int mode : {0, 1})
        {
          std::printf("%-10s %-8s %2d %d %016llx\n", name, kCaseNames[c], voices, mode,
                      static_cast<unsigned long long>(RenderHash(Case(c), voices, mode)));
          std::fflush(stdout);
        }
  }
  voicegroup::UseWidestInstructionSet();
}

int CaseOf(const char* name)
{
  for (int c = 0; c < kCaseCount; ++c)
    if (std::strcmp(name, kCaseNames[c]) == 0) return c;
  return -1;
}
} // namespace

// engine_bench                      every case, 1/8/16/32 voices, every factor
// engine_bench CASE                 one case's table
// engine_bench CASE VOICES MODE     one row (for profiling)
// engine_bench summary              32 voices at 1x for every case, and 16 voices at 16x
// engine_bench hashes               a hash of each case's render in each vector copy
int main(int argc, char** argv)
{
  if (argc == 2 && std::string(argv[1]) == "hashes")
  {
    PrintHashes();
    return 0;
  }
  static const char* kModes[5] = {"Off", "2x", "4x", "8x", "16x"};
  std::printf("Engine block, 6 oscillators on, both matrices full, %.0f Hz, blocks of %d\n", kRate, kBlock);
  if (argc == 4)
  {
    const int c = CaseOf(argv[1]);
    const int voices = std::atoi(argv[2]), mode = std::atoi(argv[3]);
    if (c < 0 || voices < 1 || voices > 32 || mode < 0 || mode > 4) return 1;
    double rtf = 0, ns = 0;
    Measure(Case(c), voices, mode, 2.0, rtf, ns);
    std::printf("%s, %d voices, %s: RT factor %.4f, %.1f ns/voice-sample\n", kCaseNames[c], voices, kModes[mode], rtf,
                ns);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "summary")
  {
    std::printf("%-8s %22s %24s\n", "case", "32 voices Off ns/vs", "16 voices 16x RT factor");
    for (int c = 0; c < kCaseCount; ++c)
    {
      double rtf = 0, ns = 0, rtf16 = 0, ns16 = 0;
      Measure(Case(c), 32, 0, 2.0, rtf, ns);
      Measure(Case(c), 16, 4, 1.0, rtf16, ns16);
      std::printf("%-8s %22.1f %24.3f\n", kCaseNames[c], ns, rtf16);
      std::fflush(stdout);
    }
    return 0;
  }
  int first = 0, last = kCaseCount - 1;
  if (argc == 2)
  {
    first = last = CaseOf(argv[1]);
    if (first < 0) return 1;
  }
  std::printf("%-8s %-7s %-11s %12s %22s\n", "case", "voices", "oversample", "RT factor", "ns/voice-sample (run)");
  for (int c = first; c <= last; ++c)
    for (int voices : {1, 8, 16, 32})
      for (int mode = 0; mode <= 4; ++mode)
      {
        double rtf = 0, ns = 0;
        Measure(Case(c), voices, mode, 0.5, rtf, ns);
        std::printf("%-8s %-7d %-11s %12.4f %22.1f\n", kCaseNames[c], voices, kModes[mode], rtf, ns);
        std::fflush(stdout);
      }
  return 0;
}
