// Cost of the whole engine block (voices, post-sum chain, oversampler) with
// every oscillator on and both matrices full: a table of the real-time factor
// (CPU time over audio time) and the nanoseconds per voice-sample, for 1, 8
// and 32 voices at every oversampling factor, 48 kHz, blocks of 128.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr double kSeconds = 2.0;

double ThreadCpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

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

// Real-time factor and ns per voice-sample (at the running rate); grouped
// false renders every voice through its own loop, for comparison.
void Measure(int voices, int mode, double& rtf, double& nsPerVoiceSample, bool grouped = true)
{
  using DSP = ZentarilDSP<double>;
  auto dsp = std::make_unique<DSP>();
  FullPatch(dsp->shared);
  dsp->renderVoicesInGroups = grouped;
  dsp->oversampleModeWanted = mode;
  dsp->rateCallback = [&dsp]
  {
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
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  for (int b = 0; b < 20; ++b) dsp->ProcessBlock(outs, 2, kBlock);

  const int blocks = static_cast<int>(kSeconds * kRate / kBlock);
  const double start = ThreadCpuSeconds();
  for (int b = 0; b < blocks; ++b) dsp->ProcessBlock(outs, 2, kBlock);
  const double cpu = ThreadCpuSeconds() - start;
  const double audio = blocks * kBlock / kRate;
  rtf = cpu / audio;
  nsPerVoiceSample = cpu * 1e9 / (double(blocks) * kBlock * dsp->oversampleFactor * voices);
}
} // namespace

// Without arguments the whole table; with "voices mode" one row (for
// profiling), "voices mode single" for voices rendered one by one.
int main(int argc, char** argv)
{
  static const char* kModes[5] = {"Off", "2x", "4x", "8x", "16x"};
  if (argc == 3 || argc == 4)
  {
    double rtf = 0, ns = 0;
    const int voices = std::atoi(argv[1]), mode = std::atoi(argv[2]);
    if (voices < 1 || voices > 32 || mode < 0 || mode > 4) return 1;
    const bool grouped = argc == 3 || std::string(argv[3]) != "single";
    Measure(voices, mode, rtf, ns, grouped);
    std::printf("%d voices, %s: RT factor %.4f, %.1f ns/voice-sample\n", voices, kModes[mode], rtf, ns);
    return 0;
  }
  std::printf("Engine block, 6 oscillators on, both matrices full, %.0f Hz, blocks of %d\n", kRate, kBlock);
  std::printf("%-7s %-11s %12s %22s\n", "voices", "oversample", "RT factor", "ns/voice-sample (run)");
  for (int voices : {1, 8, 16, 32})
    for (int mode = 0; mode <= 4; ++mode)
    {
      double rtf = 0, ns = 0;
      Measure(voices, mode, rtf, ns);
      std::printf("%-7d %-11s %12.4f %22.1f\n", voices, kModes[mode], rtf, ns);
      std::fflush(stdout);
    }
  return 0;
}
