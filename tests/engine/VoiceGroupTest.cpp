// Voices rendered side by side must sound exactly like voices rendered one by
// one: the same engine, the same notes, every sample equal to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/WaveFrames.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"

namespace
{
using DSP = ZentarilDSP<double>;
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

void FullMatrices(EngineShared& s)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    auto& o = s.osc[k];
    o.on = 1;
    o.sine = 0.8;
    o.cosine = 0.3;
    o.ratio = 1.0 + k;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      s.amGrid[k][j] = 0.1 + 0.01 * j;
      s.pmGrid[k][j] = 0.05 + 0.01 * k;
    }
  }
}

// Velocity as the route's only source, no law: fixed for a note.
ModRoute VelocityRoute() { return ModRoute{1, kLawOff, 0}; }

struct Patch
{
  const char* name;
  std::function<void(EngineShared&)> apply;
  int oversampleMode = 0;
};
void PrintTo(const Patch& patch, std::ostream* os) { *os << patch.name; }

const Patch kPatches[] = {
  {"FullMatrices", [](EngineShared& s) { FullMatrices(s); }},
  {"FullMatricesAt4x", [](EngineShared& s) { FullMatrices(s); }, 2},
  {"CellModesAndScales",
   [](EngineShared& s)
   {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
       for (int j = 0; j < kMatrixSources; ++j)
       {
         s.ampMode[k][j] = static_cast<uint8_t>((k + j) % 3);
         s.phaseScale[k][j] = static_cast<uint8_t>((k * 3 + j) % 5);
         s.amGrid[k][j] = (j % 2 ? -0.7 : 0.9) * (k + 1) / 6.0;
         s.pmGrid[k][j] = (j % 3 == 0 ? -0.4 : 0.6) * (j + 1) / 4.0;
       }
     s.osc[2].cosine = -0.6;
     s.osc[2].cosineMod = 1;
     s.osc[4].spdPoles = 3;
     s.osc[0].spdPoles = 0;
   }},
  {"FixedOffMutedAndRoutes",
   [](EngineShared& s)
   {
     FullMatrices(s);
     s.osc[1].fixed = 1;
     s.osc[1].fixedFreq = 97.0;
     s.osc[3].on = 0;
     s.oscStripMute[4] = 1;
     s.osc[0].phaseDyn = 90.0;
     s.osc[2].sineDyn = -0.5;
     s.osc[5].cosineDyn = 0.4;
     s.osc[5].cosPhaseDyn = 45.0;
     s.amDyn = 0.5;
     s.fmDyn = -0.3;
     s.timeDyn = 0.7;
     s.speedDyn = 6.0; // a gain above 1 leaves the Speed value full
     s.stripModScale[2] = -40.0;
     s.modRoutes[6 * 0] = VelocityRoute();
     s.modRoutes[6 * 2 + 1] = VelocityRoute();
     s.modRoutes[6 * 5 + 2] = VelocityRoute();
     s.modRoutes[6 * 5 + 3] = VelocityRoute();
     s.modRoutes[36] = VelocityRoute();
     s.modRoutes[37] = VelocityRoute();
     s.modRoutes[39] = VelocityRoute();
     s.modRoutes[40 + 2] = VelocityRoute();
   }},
  {"LfosInTheMatrix",
   [](EngineShared& s)
   {
     FullMatrices(s);
     s.osc[5].isLFO = 1; // on the host's beat, restarted with each note
     s.osc[5].ratio = 4.0;
     s.osc[4].isLFO = 1;
     s.osc[4].keyMode = 1;
     s.osc[4].ratio = 0.5;
     s.phaseScale[1][5] = 3;
     s.pmGrid[0][4] = 0.8;
     s.pmGrid[2][5] = -0.6;
     s.tempo = 97.0;
     s.beatPos = 3.3;
   }},
  {"SpeedFilterTypesAndFollowers",
   [](EngineShared& s)
   {
     FullMatrices(s);
     s.speed = 0.35;
     s.spdType = 1;
     s.spdReso = 0.4;
     s.spdMix = 0.7;
     s.spdKeyFollow = 0.3;
     s.spdFollowOwn = -0.2;
     s.spdSrcMaster = 0.5;
     for (int k = 0; k < kNumOscs; ++k) s.osc[k].spdPoles = k % 5;
   }},
  {"SpeedFilterFavAndSpread",
   [](EngineShared& s)
   {
     FullMatrices(s);
     s.speed = 0.8;
     s.spdType = 5;
     s.spdMixFlip = 1;
     s.spdPoleSpread = 0.6;
     s.spdFollowSpd = 0.4;
     for (int k = 0; k < kNumOscs; ++k) s.osc[k].spdPoles = 4 - k % 4;
   }},
  {"EnvelopePitch",
   [](EngineShared& s)
   {
     FullMatrices(s);
     s.egPitch = 7.0;
     s.pitchSrc = 3;
     s.osc[2].sustain = 0.4;
   }},
};

class VoiceGroup : public ::testing::TestWithParam<Patch>
{
protected:
  void TearDown() override { voicegroup::UseWidestInstructionSet(); }

  std::unique_ptr<DSP> Make(bool groups) const
  {
    auto dsp = std::make_unique<DSP>();
    GetParam().apply(dsp->shared);
    dsp->renderVoicesInGroups = groups;
    dsp->oversampleModeWanted = GetParam().oversampleMode;
    DSP* raw = dsp.get();
    dsp->rateCallback = [raw]
    {
      for (int k = 0; k < kNumOscs; ++k)
      {
        raw->SetEnvStage(k, 0, 4.0 + k);
        raw->SetEnvStage(k, 1, 30.0 + 5 * k);
        raw->SetEnvStage(k, 3, 40.0);
      }
    };
    dsp->Reset(kRate, kBlock);
    dsp->SetMaxVoices(32);
    return dsp;
  }
};

// Notes start, overlap, retrigger and end at offsets inside blocks; the wheel
// moves; more voices than a group holds.
void Play(DSP& dsp, int block, std::vector<double>& out)
{
  auto note = [&](bool on, int key, int offset)
  {
    iplug::IMidiMsg msg;
    if (on)
      msg.MakeNoteOnMsg(key, 40 + (key * 7) % 87, offset);
    else
      msg.MakeNoteOffMsg(key, offset);
    dsp.QueueMidiMsg(msg);
  };
  if (block == 0)
    for (int v = 0; v < 11; ++v) note(true, 40 + 3 * v, (v * 13) % kBlock);
  if (block == 60) note(false, 43, 17);
  if (block == 61) note(true, 43, 5); // the released voice is retriggered
  if (block == 70)
  {
    iplug::IMidiMsg wheel;
    wheel.MakePitchWheelMsg(0.6, 0, 33);
    dsp.QueueMidiMsg(wheel);
  }
  if (block == 80)
    for (int v = 0; v < 11; v += 2) note(false, 40 + 3 * v, v * 9);
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  dsp.ProcessBlock(outs, 2, kBlock);
  out.insert(out.end(), left.begin(), left.end());
  out.insert(out.end(), right.begin(), right.end());
}
} // namespace

TEST_P(VoiceGroup, SoundsExactlyLikeVoicesRenderedOneByOne)
{
  std::vector<double> b;
  auto single = Make(false);
  for (int block = 0; block < 120; ++block) Play(*single, block, b);
  EXPECT_EQ(single->groupedVoiceStretches, 0u);

  // Every copy of the group render this processor can run.
  using Set = voicegroup::InstructionSet;
  for (Set set : {Set::kBaseline, Set::kAvx2, Set::kAvx512})
  {
    if (!voicegroup::UseInstructionSet(set)) continue;
    SCOPED_TRACE(static_cast<int>(set));
    auto grouped = Make(true);
    std::vector<double> a;
    for (int block = 0; block < 120; ++block) Play(*grouped, block, a);
    ASSERT_GT(grouped->groupedVoiceStretches, 0u) << "the group render never ran";
    ASSERT_EQ(a.size(), b.size());
    double peak = 0;
    size_t differing = 0;
    for (size_t n = 0; n < a.size(); ++n)
    {
      peak = std::max(peak, std::fabs(b[n]));
      if (a[n] != b[n]) ++differing;
    }
    EXPECT_GT(peak, 0.01) << "the patch should sound";
    EXPECT_EQ(differing, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Patches, VoiceGroup, ::testing::ValuesIn(kPatches),
                         [](const ::testing::TestParamInfo<Patch>& info) { return info.param.name; });

// What the group leaves to the voice's own loop still sounds the same, and
// the group steps aside.
TEST(VoiceGroupFallback, TableWavesRenderVoiceByVoice)
{
  auto make = [](bool groups)
  {
    auto dsp = std::make_unique<DSP>();
    FullMatrices(dsp->shared);
    static const std::vector<FrameSample> frames(size_t{kMorphFrameCount} * kWaveFrameLength, 0.25);
    dsp->shared.osc[2].waveMode = 1;
    dsp->shared.morphFrames[2].store(frames.data());
    dsp->renderVoicesInGroups = groups;
    dsp->oversampleModeWanted = 0;
    dsp->Reset(kRate, kBlock);
    return dsp;
  };
  auto grouped = make(true), single = make(false);
  std::vector<double> a, b;
  for (int block = 0; block < 20; ++block)
  {
    Play(*grouped, block, a);
    Play(*single, block, b);
  }
  EXPECT_EQ(grouped->groupedVoiceStretches, 0u);
  EXPECT_EQ(a, b);
}
