#pragma once
// Two engines playing the same notes and changes: one renders its voices in
// groups, the other one by one through the plain per-voice loop. Their blocks
// are kept side by side (left then right) for comparison.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/SpaceTableView.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"
#include "tests/engine/VoiceLoopOracle.h"

namespace grouporacle
{
using DSP = ZentarilDSP<double>;

struct EngineSetup
{
  std::function<void(EngineShared&)> patch;
  double rate = 48000.0;
  int block = 128;
  int maxVoices = 32;
};

inline std::unique_ptr<DSP> MakeEngine(const EngineSetup& setup, bool grouped)
{
  auto dsp = std::make_unique<DSP>();
  if (setup.patch) setup.patch(dsp->shared);
  if (!grouped) dsp->renderAlone = &voiceoracle::RenderAlone;
  dsp->oversampleModeWanted = 0;
  DSP* raw = dsp.get();
  dsp->rateCallback = [raw] {
    for (int k = 0; k < kNumOscs; ++k)
    {
      raw->SetEnvStage(k, 0, 4.0 + k);
      raw->SetEnvStage(k, 1, 30.0 + 5 * k);
      raw->SetEnvStage(k, 3, 40.0);
    }
  };
  dsp->Reset(setup.rate, setup.block);
  dsp->SetMaxVoices(setup.maxVoices);
  return dsp;
}

// What the idle tick does: each Space oscillator's arrays mixed for its values.
inline void PublishPremixes(DSP& dsp)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    const OscEngineValues& o = dsp.shared.osc[k];
    dsp.spacePremixes.Update(k, o.waveMode.Get() == 3 ? dsp.shared.spaceTables[k].load() : nullptr, o.mixAB.Get(),
                             o.mixABC.Get(), o.cosPhase.Get());
  }
}

class GroupAndOracle
{
public:
  explicit GroupAndOracle(const EngineSetup& setup)
    : mBlock(setup.block), mGrouped(MakeEngine(setup, true)), mOracle(MakeEngine(setup, false))
  {
  }

  DSP& Grouped() { return *mGrouped; }
  // Applies a change to both engines.
  void Both(const std::function<void(DSP&)>& change)
  {
    change(*mGrouped);
    change(*mOracle);
  }
  void Note(bool on, int key, int velocity, int offset)
  {
    Both([&](DSP& dsp) {
      iplug::IMidiMsg msg;
      if (on)
        msg.MakeNoteOnMsg(key, velocity, offset);
      else
        msg.MakeNoteOffMsg(key, offset);
      dsp.QueueMidiMsg(msg);
    });
  }
  // One host block of each engine.
  void Block()
  {
    Render([](DSP& dsp, double** outs, int n) { dsp.ProcessBlock(outs, 2, n); });
  }
  // One block of the given voices only, in this order, straight through the
  // group render (or each through the per-voice loop).
  void VoicesBlock(const std::vector<int>& order)
  {
    Render([&order](DSP& dsp, double** outs, int n) {
      const DSP::AudioCallScope call(dsp);
      ++dsp.stretchSerial;
      std::vector<DSP::Voice*> started;
      for (int index : order)
        if (DSP::Voice* v = dsp.GetVoice(index); v && v->StartStretch(outs, n)) started.push_back(v);
      if (started.empty()) return;
      if (dsp.renderAlone)
        for (DSP::Voice* v : started) dsp.renderAlone(*v, outs, 2, 0, n);
      else
        DSP::Voice::RenderGroup(started.data(), int(started.size()), dsp.GroupMemory(), outs, 2, 0, n);
    });
  }

  int Blocks() const { return int(mA.size() / (2 * size_t(mBlock))); }
  // The one-by-one render's peak over every block so far.
  double Peak() const
  {
    double peak = 0;
    for (double v : mB) peak = std::max(peak, std::fabs(v));
    return peak;
  }
  // The largest difference between the renders within blocks [from, to), in
  // dB of the peak (a NaN counts as the largest).
  double DifferenceDb(int from = 0, int to = INT_MAX) const
  {
    const size_t begin = size_t(std::max(from, 0)) * 2 * size_t(mBlock);
    const size_t end = std::min(mA.size(), size_t(std::min(to, Blocks())) * 2 * size_t(mBlock));
    double worst = 0;
    for (size_t n = begin; n < end; ++n)
    {
      const double d = std::fabs(mA[n] - mB[n]);
      if (!(d <= worst)) worst = d;
    }
    if (!(worst == worst)) return 0.0;
    return worst > 0 ? 20.0 * std::log10(worst / Peak()) : -400.0;
  }

private:
  void Render(const std::function<void(DSP&, double**, int)>& render)
  {
    for (auto [dsp, out] : {std::pair{mGrouped.get(), &mA}, std::pair{mOracle.get(), &mB}})
    {
      std::vector<double> left(size_t(mBlock), 0.0), right(size_t(mBlock), 0.0);
      double* outs[2] = {left.data(), right.data()};
      render(*dsp, outs, mBlock);
      out->insert(out->end(), left.begin(), left.end());
      out->insert(out->end(), right.begin(), right.end());
    }
  }

  int mBlock;
  std::unique_ptr<DSP> mGrouped, mOracle;
  std::vector<double> mA, mB;
};

// A space table of `frames` frames with the arrays in mask (bit n: array n),
// each array scaled by `scale` times its own factor, with single-precision
// copies when `singles`. Each frame differs a little from the one before.
struct TestTable
{
  std::vector<double> arrays[6];
  std::vector<float> singles[6];
  SpaceTableView view;
  TestTable(unsigned mask, int frames, bool withSingles = true, double scale = 1.0, uint64_t serial = 1)
  {
    const int length = frames * SpaceTableView::kFrameSamples;
    for (int a = 0; a < 6; ++a)
    {
      if (!(mask & (1u << a))) continue;
      std::vector<double>& v = arrays[a];
      v.resize(size_t(length) + 3);
      for (int n = 0; n < length; ++n)
        v[size_t(n) + 1] = std::sin(2.0 * M_PI * n * (a % 3 + 1) / SpaceTableView::kFrameSamples + 0.004 * n) * 0.8;
      v[0] = v[size_t(length)];
      v[size_t(length) + 1] = v[1];
      v[size_t(length) + 2] = v[2];
      view.arr[a] = v.data();
      view.scale[a] = scale * (0.6 + 0.2 * a);
      if (!withSingles) continue;
      singles[a].assign(v.begin(), v.end());
      view.singles[a] = singles[a].data();
    }
    view.frames = frames;
    view.serial = serial;
  }
};
} // namespace grouporacle
