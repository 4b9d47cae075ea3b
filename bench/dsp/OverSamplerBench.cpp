// Cost of the oversampler's filtering per host block: a stereo 512-frame block with a
// trivial callback, so the figure is the interpolation and decimation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "framework/dsp/OverSampler.h"

namespace
{
constexpr int kBlock = 512;

void BM_OverSamplerStereoBlock(benchmark::State& state)
{
  const auto factor = static_cast<iplug::EFactor>(state.range(0));
  const bool withInputs = state.range(1) != 0;
  iplug::OverSampler<double> os(factor, 2, 2);
  os.Reset(kBlock);
  std::vector<double> in0(kBlock), in1(kBlock), out0(kBlock), out1(kBlock);
  for (int i = 0; i < kBlock; ++i) in0[i] = in1[i] = std::sin(0.05 * i);
  double* ins[2] = {in0.data(), in1.data()};
  double* outs[2] = {out0.data(), out1.data()};
  for (auto _ : state)
  {
    os.ProcessBlock(withInputs ? ins : nullptr, outs, kBlock, withInputs ? 2 : 0, 2, [](double**, double** o, int n) {
      for (int i = 0; i < n; ++i) o[0][i] = o[1][i] = (i & 64) ? 0.5 : -0.5;
    });
    benchmark::DoNotOptimize(out0.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel(std::string(withInputs ? "up+down" : "down only") + ", x" + std::to_string(os.GetRate()));
}

BENCHMARK(BM_OverSamplerStereoBlock)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});
} // namespace
