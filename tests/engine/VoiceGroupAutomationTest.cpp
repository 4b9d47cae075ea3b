// Knobs turned and jumped while notes play: each sample of the group render
// takes the smoothed values the voice's own loop gives it (one step a
// sample), so the phases integrate the same increments; and the render does
// not depend on how the host cuts its blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/WaveFrames.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"
#include "tests/engine/MorphTestFrames.h"
#include "tests/engine/VoiceLoopOracle.h"

namespace
{
using DSP = ZentarilDSP<double>;
constexpr double kRate = 48000.0;
constexpr int kLength = 16800; // 0.35 s at the host rate
// The second change lands while the first one still smooths (0.15 s).
constexpr int kFirstChange = 4800, kSecondChange = 5500;
// A note that starts between them, in the turns that ask for one.
constexpr int kLateNote = 5100;
constexpr int kHostBlocks[] = {1, 7, 64, 100, 256, 4096};
constexpr double kToleranceDb = -100.0;

// Every cell from a higher oscillator to a lower one and nothing from the
// voice sum: nothing is fed back, so the render repeats bit for bit.
void FeedForward(EngineShared& s)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    o.on = 1;
    o.sine = 0.8;
    o.cosine = 0.3;
    o.ratio = 1.0 + 0.5 * k;
    for (int j = k + 1; j < kNumOscs; ++j)
    {
      s.pmGrid[k][j] = 0.08 + 0.02 * j;
      s.amGrid[k][j] = 0.05 + 0.01 * j;
    }
    s.stripLevel[k] = 0.7;
  }
}

// A frame set moving from a sine to a brighter wave.
const FrameSample* Frames()
{
  static const std::vector<FrameSample> frames = MorphTestFrames(0.6);
  return frames.data();
}

struct Turn
{
  const char* name;
  std::function<void(EngineShared&)> patch;
  // step 0 at the first change (a jump), step 1 at the second (mid-glide).
  std::function<void(EngineShared&, int)> change;
  double toleranceDb = kToleranceDb;
  // Cells feed oscillators back: the host blocks' renders agree within
  // rounding rather than bit for bit.
  bool feedback = false;
  bool lateNote = false;
};
void PrintTo(const Turn& t, std::ostream* os) { *os << t.name; }

const double kDetune7 = std::exp2(14.0 / 1200.0);

const Turn kTurns[] = {
  // Coarse 1 -> 2 on the carrier, a modulator's Coarse 2 -> 3, then a
  // Denom of 3 and a Detune of 7 while they glide.
  {"Ratio", [](EngineShared&) {},
   [](EngineShared& s, int step) {
     if (step == 0)
     {
       s.osc[0].ratio = 2.0;
       s.osc[1].ratio = 3.0;
     }
     else
     {
       s.osc[1].ratio = 3.0 / 3.0 * kDetune7;
       s.osc[3].ratio = 0.5;
     }
   }},
  // Strip levels, sine and cosine amounts (a cosine through 0), a muted
  // oscillator's level and a routed strip.
  {"Levels",
   [](EngineShared& s) {
     s.oscStripMute[5] = 1;
     s.stripModScale[2] = 40.0;
     s.modRoutes[40 + 2] = ModRoute{1, kLawOff, 0};
     s.osc[3].sineDyn = 0.3;
     s.modRoutes[6 * 3 + 1] = ModRoute{1, kLawOff, 0};
     s.osc[4].cosineDyn = 0.5; // moved by an envelope, and turned to 0
     s.modRoutes[6 * 4 + 2] = ModRoute{1, kLawAdsr1 + 1, 0};
   },
   [](EngineShared& s, int step) {
     s.stripLevel[0] = step == 0 ? 0.05 : 1.0;
     s.stripLevel[2] = step == 0 ? -0.4 : 0.6;
     s.stripLevel[5] = 0.2;
     s.osc[1].sine = step == 0 ? 0.1 : 0.9;
     s.osc[2].cosine = step == 0 ? -0.5 : 0.4;
     s.osc[3].sineDyn = -0.2;
     s.osc[4].cosineDyn = 0.0;
   }},
  // Phase and amplitude cells turned, one from 0 and one to 0, with the
  // FM and AM Master jumped.
  {"MatrixCellsAndMasters", [](EngineShared&) {},
   [](EngineShared& s, int step) {
     if (step == 0)
     {
       s.pmGrid[0][1] = 1.2;
       s.amGrid[1][3] = -0.6;
       s.pmGrid[2][5] = 0.0;
       s.fmMaster = 0.3;
     }
     else
     {
       s.pmGrid[3][4] = 0.7;
       s.amMaster = 1.6;
       s.fmMaster = 1.4;
     }
   }},
  // Cells alone turned, the second time while the first still glides: the
  // lanes load only their cells again, the rest standing.
  {"MatrixCellsAlone", [](EngineShared&) {},
   [](EngineShared& s, int step) {
     if (step == 0)
     {
       s.pmGrid[1][2] = 0.6;
       s.amGrid[0][4] = -0.3;
     }
     else
     {
       s.pmGrid[1][2] = 0.3;
       s.pmGrid[0][2] = 0.0;
       s.amGrid[2][5] = 0.4;
     }
   }},
  // Cells alone turned, a Pong and a Ring cell among them, with a late note:
  // its lane glides from other amounts than the first three, so the cells
  // smooth with a distance of their own on each lane.
  {"MatrixCellsWithALateNote",
   [](EngineShared& s) {
     s.ampMode[1][3] = 2;
     s.ampMode[0][4] = 1;
   },
   [](EngineShared& s, int step) {
     s.pmGrid[1][2] = step == 0 ? 0.9 : 0.2;
     s.amGrid[1][3] = step == 0 ? -0.5 : 0.4;
     s.amGrid[0][4] = step == 0 ? 0.6 : -0.2;
   },
   kToleranceDb, false, true},
  // A fourth note starts while the first change glides, so at the second
  // the voices smooth from different values: each works out its own way.
  {"RatioAndLevelWithALateNote", [](EngineShared&) {},
   [](EngineShared& s, int step) {
     s.osc[0].ratio = step == 0 ? 2.0 : 1.5;
     s.stripLevel[1] = step == 0 ? 0.2 : 0.9;
   },
   kToleranceDb, false, true},
  // A/B of a table wave and AB/C of a morph turned.
  {"WaveBlends",
   [](EngineShared& s) {
     for (int k = 0; k < 4; ++k)
     {
       s.osc[k].waveMode = k < 2 ? 1 : 2;
       s.osc[k].mixAB = 0.3;
       s.osc[k].mixABC = 0.2;
       s.morphFrames[k].store(Frames());
     }
   },
   [](EngineShared& s, int step) {
     s.osc[0].mixAB = step == 0 ? 1.6 : 0.8;
     s.osc[1].mixAB = 1.0;
     s.osc[2].mixABC = step == 0 ? 0.9 : 1.7;
     s.osc[3].mixAB = 0.7;
   }},
  // Phases across the half turn, the cosine phase and the phase amounts.
  {"Phases",
   [](EngineShared& s) {
     s.osc[0].phaseDyn = 170.0;
     s.modRoutes[6 * 0] = ModRoute{1, kLawOff, 0};
     s.osc[1].phase = 170.0;
     s.osc[2].cosPhaseDyn = 30.0;
     s.modRoutes[6 * 2 + 3] = ModRoute{1, kLawOff, 0};
   },
   [](EngineShared& s, int step) {
     s.osc[0].phaseDyn = step == 0 ? -170.0 : 20.0;
     s.osc[1].phase = step == 0 ? -160.0 : 90.0;
     s.osc[2].cosPhase = step == 0 ? 0.6 : 0.1;
     s.osc[2].cosPhaseDyn = -60.0;
     s.osc[4].cosineMod = 1;
   }},
  // The Speed section's values with filtering stages.
  {"SpeedValues",
   [](EngineShared& s) {
     s.osc[0].spdPoles = 2;
     s.osc[2].spdPoles = 4;
     s.speed = 0.6;
     s.spdMix = 0.5;
   },
   [](EngineShared& s, int step) {
     s.speed = step == 0 ? 0.05 : 0.3;
     s.spdMix = step == 0 ? 1.0 : 0.7;
     s.spdReso = 0.5;
     s.spdPoleSpread = step == 0 ? 0.6 : -0.4;
     s.spdFollowOwn = 0.3;
   }},
  // Envelope values: sustain levels, Time and the envelope's pitch.
  {"SustainTimeAndPitch",
   [](EngineShared& s) {
     s.pitchSrc = 2;
     s.egPitch = 2.0;
   },
   [](EngineShared& s, int step) {
     s.osc[0].sustain = step == 0 ? 0.2 : 0.6;
     s.osc[1].sustain = 0.5;
     s.time = step == 0 ? 0.4 : 2.0;
     s.egPitch = step == 0 ? -5.0 : 3.0;
   }},
  // Operator feedback: oscillators on themselves, a phase loop (0 and 5) and
  // an amplitude loop (2 and 4), turned along with the ratio they run at.
  // Moderate amounts: strong feedback turns the lanes' float rounding into noise.
  {"Feedback",
   [](EngineShared& s) {
     s.pmGrid[0][0] = 0.1;
     s.pmGrid[3][3] = 0.08;
     s.pmGrid[5][0] = 0.05;
     s.amGrid[4][2] = 0.2;
   },
   [](EngineShared& s, int step) {
     if (step == 0)
     {
       s.pmGrid[0][0] = 0.2;
       s.amGrid[4][2] = -0.2;
     }
     else
     {
       s.pmGrid[5][0] = 0.1;
       s.osc[0].ratio = 2.0;
       s.fmMaster = 0.8;
     }
   },
   kToleranceDb, true},
};

std::unique_ptr<DSP> MakeEngine(const Turn& turn, int oversampleMode, bool groups)
{
  auto dsp = std::make_unique<DSP>();
  FeedForward(dsp->shared);
  turn.patch(dsp->shared);
  if (!groups) dsp->renderAlone = &voiceoracle::RenderAlone;
  dsp->oversampleModeWanted = oversampleMode;
  DSP* raw = dsp.get();
  dsp->rateCallback = [raw] {
    for (int k = 0; k < kNumOscs; ++k)
    {
      raw->SetEnvStage(k, 0, 5.0 + k);
      raw->SetEnvStage(k, 1, 40.0);
      raw->SetEnvStage(k, 3, 60.0);
    }
  };
  dsp->Reset(kRate, 4096);
  dsp->SetMaxVoices(32);
  return dsp;
}

// Three notes from the first sample (and a late one), the changes at their
// samples; the host cuts its blocks every `block` samples and where a change
// or the late note comes (each is delivered before the block it starts).
std::vector<double> Render(const Turn& turn, int oversampleMode, bool groups, int block)
{
  auto dsp = MakeEngine(turn, oversampleMode, groups);
  for (int key : {57, 69, 76})
  {
    iplug::IMidiMsg msg;
    msg.MakeNoteOnMsg(key, 100, 0);
    dsp->QueueMidiMsg(msg);
  }
  std::vector<double> out(2 * size_t(kLength));
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  double* outs[2] = {left.data(), right.data()};
  for (int at = 0; at < kLength;)
  {
    if (at == kFirstChange || at == kSecondChange)
    {
      turn.change(dsp->shared, at == kFirstChange ? 0 : 1);
      dsp->shared.BumpParamGeneration();
    }
    if (at == kLateNote && turn.lateNote)
    {
      iplug::IMidiMsg msg;
      msg.MakeNoteOnMsg(64, 90, 0);
      dsp->QueueMidiMsg(msg);
    }
    int n = std::min(block, kLength - at);
    for (int change : {kFirstChange, kSecondChange, kLateNote})
      if (change > at) n = std::min(n, change - at);
    dsp->ProcessBlock(outs, 2, n);
    std::copy_n(left.data(), n, out.begin() + at);
    std::copy_n(right.data(), n, out.begin() + kLength + at);
    at += n;
  }
  return out;
}

// The largest difference in dB of b's peak, and the sample where it is.
double DifferenceDb(const std::vector<double>& a, const std::vector<double>& b, double& peak, size_t* where = nullptr)
{
  peak = 0;
  double worst = 0;
  for (size_t n = 0; n < a.size() && n < b.size(); ++n)
  {
    peak = std::max(peak, std::fabs(b[n]));
    const double d = std::fabs(a[n] - b[n]);
    if (!(d <= worst))
    {
      worst = d;
      if (where) *where = n % kLength;
    }
  }
  return worst > 0 ? 20.0 * std::log10(worst / peak) : -400.0;
}

class VoiceGroupAutomation : public ::testing::TestWithParam<Turn>
{
};

TEST_P(VoiceGroupAutomation, SmoothsPerSampleAtEveryHostBlock)
{
  for (int mode : {0, 1}) // Off and 2x
  {
    SCOPED_TRACE(mode == 0 ? "oversampling off" : "2x");
    const std::vector<double> reference = Render(GetParam(), mode, false, 64);
    std::vector<double> first;
    for (int block : kHostBlocks)
    {
      SCOPED_TRACE("host block " + std::to_string(block));
      const std::vector<double> grouped = Render(GetParam(), mode, true, block);
      double peak = 0;
      size_t where = 0;
      const double db = DifferenceDb(grouped, reference, peak, &where);
      ASSERT_GT(peak, 0.01) << "the patch should sound";
      EXPECT_LE(db, GetParam().toleranceDb) << "from the per-sample smoothing, at sample " << where;
      if (first.empty())
        first = grouped;
      else if (GetParam().feedback)
        EXPECT_LE(DifferenceDb(grouped, first, peak), GetParam().toleranceDb) << "from host blocks of 1";
      else
        EXPECT_TRUE(grouped == first) << "differs from host blocks of 1 by " << DifferenceDb(grouped, first, peak)
                                      << " dB";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, VoiceGroupAutomation, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<Turn>& info) { return info.param.name; });

// Key-scaling rows rebuilt on the audio thread live at one address: each
// rebuild must still reach the voices' gains (they follow a count, not where
// the gains are), in the next block.
TEST(VoiceGroupTables, KeyScalingRowsRebuiltInPlaceReachTheVoices)
{
  // One plain sine: its level follows the gain.
  const Turn plain{"Plain",
                   [](EngineShared& s) {
                     for (int k = 0; k < kNumOscs; ++k)
                     {
                       s.osc[k].on = k == 0;
                       for (int j = 0; j < kMatrixSources; ++j) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
                     }
                   },
                   [](EngineShared&, int) {}};
  auto dsp = MakeEngine(plain, 0, true);
  iplug::IMidiMsg msg;
  msg.MakeNoteOnMsg(69, 100, 0);
  dsp->QueueMidiMsg(msg);
  std::vector<double> left(256), right(256);
  double* outs[2] = {left.data(), right.data()};
  auto blockPeak = [&] {
    dsp->ProcessBlock(outs, 2, 256);
    double peak = 0;
    for (double v : left) peak = std::max(peak, std::fabs(v));
    return peak;
  };
  for (int block = 0; block < 60; ++block) blockPeak();
  const double full = blockPeak();
  ASSERT_GT(full, 0.01);
  const double* const rows = dsp->shared.klsGain[0];
  for (double gain : {0.5, 0.25, 0.125})
  {
    double gains[kKlsTableSize];
    std::fill(std::begin(gains), std::end(gains), gain);
    for (int k = 0; k < kNumOscs; ++k) dsp->SetAudioKlsRow(k, gains);
    EXPECT_NEAR(blockPeak() / full, gain, 0.02 * gain) << "gain " << gain;
  }
  EXPECT_NE(dsp->shared.klsGain[0], rows) << "the rows are the audio thread's";
}
} // namespace
