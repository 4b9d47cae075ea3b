// Voices rendered side by side must sound like voices rendered one by one:
// the same engine, the same notes, every sample within a tolerance far below
// hearing (the group computes in single-precision lanes with fused
// multiply-adds; the voices' own loop here in double).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/SpaceTableView.h"
#include "engine/WaveFrames.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"
#include "tests/engine/MorphTestFrames.h"
#include "tests/engine/VoiceLoopOracle.h"
#include "tests/render/SignalMeasures.h"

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
    // The voice sum fed back gently: stronger, it turns chaotic (VoiceSumFedBackStrongly).
    s.amGrid[k][kNumOscs] = 0.3 * s.amGrid[k][kNumOscs].Get();
    s.pmGrid[k][kNumOscs] = 0.3 * s.pmGrid[k][kNumOscs].Get();
  }
}

// Every oscillator on, a sine at the given level and at ratio 1 + k.
void SinesAtRatios(EngineShared& s, double level)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    s.osc[k].on = 1;
    s.osc[k].sine = level;
    s.osc[k].ratio = 1.0 + k;
  }
}

// The largest difference of the grouped render a from the one-by-one render b
// over samples [from, to), in dB of the peak; recorded under `what` for the
// test report. Single-precision lanes round at about -140 dB; through six
// oscillators and their feedback it adds up to about -120 dB.
constexpr double kToleranceDb = -110.0;
::testing::AssertionResult WithinTolerance(const std::string& what, const std::vector<double>& a,
                                           const std::vector<double>& b, double peak, size_t from = 0,
                                           size_t to = SIZE_MAX, double toleranceDb = kToleranceDb)
{
  to = std::min({to, a.size(), b.size()});
  double worst = 0;
  size_t at = from;
  for (size_t n = from; n < to; ++n)
  {
    const double d = std::fabs(a[n] - b[n]);
    if (!(d <= worst)) // a NaN counts as the worst
    {
      worst = d;
      at = n;
    }
  }
  const double db = worst > 0 ? 20.0 * std::log10(worst / peak) : -400.0;
  ::testing::Test::RecordProperty("worst_dB_" + what, std::to_string(db));
  if (db <= toleranceDb) return ::testing::AssertionSuccess() << db << " dB";
  return ::testing::AssertionFailure() << db << " dB of the peak at block " << at / (2 * kBlock) << " sample "
                                       << at % (2 * kBlock) << ": " << a[at] << " grouped, " << b[at] << " one by one";
}

// A chaotic patch carries any rounding difference on and up until the two
// renders part sample by sample; they must still sound alike: the level and
// the octave bands of the spectrum (those within 60 dB of the loudest) agree
// within kChaoticBoundDb.
constexpr double kChaoticBoundDb = 10.0;
std::vector<double> OctaveBandsDb(const std::vector<double>& out)
{
  std::vector<double> left;
  for (size_t n = 0; n < out.size(); ++n)
    if ((n / kBlock) % 2 == 0) left.push_back(out[n]);
  constexpr size_t kSize = 4096;
  std::vector<double> bands(8, 1e-30); // octaves from 94 Hz (the last up to 24 kHz), then the level
  for (size_t at = 0; at + kSize <= left.size(); at += kSize)
  {
    const std::vector<double> power = PowerSpectrum(left, at, kSize);
    for (size_t k = 8; k < power.size(); ++k) bands[std::min<size_t>(std::bit_width(k) - 4, 6)] += power[k];
    for (size_t n = at; n < at + kSize; ++n) bands[7] += left[n] * left[n];
  }
  for (double& b : bands) b = 10.0 * std::log10(b);
  return bands;
}
::testing::AssertionResult SoundsAlike(const std::string& what, const std::vector<double>& a,
                                       const std::vector<double>& b)
{
  const std::vector<double> x = OctaveBandsDb(a), y = OctaveBandsDb(b);
  const double loudest = *std::max_element(y.begin(), y.end() - 1);
  double worst = 0;
  size_t at = 0;
  for (size_t n = 0; n < y.size(); ++n)
  {
    const double d = std::fabs(x[n] - y[n]);
    if (y[n] > loudest - 60.0 && !(d <= worst))
    {
      worst = d;
      at = n;
    }
  }
  ::testing::Test::RecordProperty("bands_dB_" + what, std::to_string(worst));
  if (worst <= kChaoticBoundDb) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (at == 7 ? std::string("the level") : "octave " + std::to_string(at))
                                       << " differs by " << worst << " dB: " << x[at] << " grouped, " << y[at]
                                       << " one by one";
}

// Velocity as the route's only source, no law: fixed for a note.
ModRoute VelocityRoute() { return ModRoute{1, kLawOff, 0}; }
// Routes that move within a stretch: through a law, or from a controller.
ModRoute LawRoute(int law) { return ModRoute{1, static_cast<uint8_t>(law), 0}; }
ModRoute ModWheelRoute() { return ModRoute{1u << kSrcModWheel, kLawOff, 0}; }

// Envelopes every oscillator plays, some decaying to nothing; an envelope law reads them.
void EnvelopesALawReads(EngineShared& s)
{
  FullMatrices(s);
  for (int k = 0; k < kNumOscs; ++k) s.osc[k].sustain = k % 3 == 0 ? 0.0 : 0.2 * k;
  s.osc[1].sineDyn = -0.5;
  s.modRoutes[6 * 1 + 1] = LawRoute(kLawAdsr1 + 4);
}

// A frame set moving from a sine to a brighter wave.
const FrameSample* TestFrames()
{
  static const std::vector<FrameSample> frames = MorphTestFrames(0.5);
  return frames.data();
}

// Space tables of eight frames with the arrays in mask (bit n: array n):
// every array (stacked arrays 3 and 4 too) with their single-precision copies,
// arrays 0 and 1 only, without, or the default patch's 0, 1, 2 and 5.
struct TestSpace
{
  std::vector<double> arrays[6];
  std::vector<float> singles[6];
  SpaceTableView view;
  TestSpace(unsigned mask, bool full)
  {
    constexpr int kFrames = 8, kLength = kFrames * SpaceTableView::kFrameSamples;
    for (int a = 0; a < 6; ++a)
    {
      if (!(mask & (1u << a))) continue;
      std::vector<double>& v = arrays[a];
      v.resize(kLength + 3);
      for (int n = 0; n < kLength; ++n) v[n + 1] = std::sin(2.0 * M_PI * n * (a + 1) / 256.0 + 0.01 * n) * 0.8;
      v[0] = v[kLength];
      v[kLength + 1] = v[1];
      v[kLength + 2] = v[2];
      view.arr[a] = v.data();
      view.scale[a] = 0.5 + 0.25 * a;
      if (!full) continue;
      singles[a].assign(v.begin(), v.end());
      view.singles[a] = singles[a].data();
    }
    view.frames = kFrames;
  }
};
const TestSpace& FullSpace()
{
  static const TestSpace t(0x3F, true);
  return t;
}
const TestSpace& PlainSpace()
{
  static const TestSpace t(0x03, false);
  return t;
}
const TestSpace& CentreSpace()
{
  static const TestSpace t(0x27, true);
  return t;
}

// What the idle tick does: each Space oscillator's arrays mixed for its values.
void PublishPremixes(ZentarilDSP<double>& dsp)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    const OscEngineValues& o = dsp.shared.osc[k];
    dsp.spacePremixes.Update(k, o.waveMode.Get() == 3 ? dsp.shared.spaceTables[k].load() : nullptr, o.mixAB.Get(),
                             o.mixABC.Get(), o.cosPhase.Get());
  }
}

struct Patch
{
  const char* name;
  std::function<void(EngineShared&)> apply;
  int oversampleMode = 0;
  bool chaotic = false; // compared by level and spectrum
  double toleranceDb = kToleranceDb;
  // The Space oscillators whose lanes read their premix (bit k: oscillator k).
  unsigned premixed = 0;
  // Attack, decay and release of oscillator 1 in ms (0: the short defaults);
  // each next oscillator's a tenth longer.
  double stageMs[3] = {};
  // Knobs turned while the line plays (FewVoices), where given.
  std::function<void(EngineShared&)> turn = {};
};
void PrintTo(const Patch& patch, std::ostream* os) { *os << patch.name; }

const Patch kPatches[] = {
  {"FullMatrices", [](EngineShared& s) { FullMatrices(s); }},
  {"FullMatricesAt4x", [](EngineShared& s) { FullMatrices(s); }, 2},
  // A square-root scale of a source passing zero turns its rounding (1e-7) into 3e-4.
  {"CellModesAndScales",
   [](EngineShared& s) {
     FullMatrices(s);
     // Modes and scales on the cells this sample's higher oscillators feed:
     // fed back at these amounts, the loop turns chaotic.
     for (int k = 0; k < kNumOscs; ++k)
       for (int j = 0; j < kMatrixSources; ++j)
       {
         if (j <= k || j == kNumOscs)
         {
           s.amGrid[k][j] = s.pmGrid[k][j] = 0.0;
           continue;
         }
         s.ampMode[k][j] = static_cast<uint8_t>((k + j) % 3);
         s.phaseScale[k][j] = static_cast<uint8_t>((k * 3 + j) % 5);
         s.amGrid[k][j] = (j % 2 ? -0.7 : 0.9) * (k + 1) / 6.0;
         s.pmGrid[k][j] = (j % 3 == 0 ? -0.4 : 0.6) * (j + 1) / 4.0;
       }
     s.osc[2].cosine = -0.6;
     s.osc[2].cosineMod = 1;
     s.osc[4].spdPoles = 3;
     s.osc[0].spdPoles = 0;
   },
   0, false, -60.0},
  {"FixedOffMutedAndRoutes",
   [](EngineShared& s) {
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
  // An LFO moving a rate: its rounding adds up in the phase.
  {"LfosInTheMatrix",
   [](EngineShared& s) {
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
   },
   0, false, -90.0},
  // Resonant filters raise the rounding along with the sound.
  {"SpeedFilterTypesAndFollowers",
   [](EngineShared& s) {
     FullMatrices(s);
     s.speed = 0.35;
     s.spdType = 1;
     s.spdReso = 0.4;
     s.spdMix = 0.7;
     s.spdKeyFollow = 0.3;
     s.spdFollowOwn = -0.2;
     s.spdSrcMaster = 0.5;
     for (int k = 0; k < kNumOscs; ++k) s.osc[k].spdPoles = k % 5;
   },
   0, false, -90.0},
  {"SpeedFilterFavAndSpread",
   [](EngineShared& s) {
     FullMatrices(s);
     s.speed = 0.8;
     s.spdType = 5;
     s.spdMixFlip = 1;
     s.spdPoleSpread = 0.6;
     s.spdFollowSpd = 0.4;
     for (int k = 0; k < kNumOscs; ++k) s.osc[k].spdPoles = 4 - k % 4;
   }},
  // A frame point is found to a float step of 4096 points. Oscillators 3 and 5
  // take their frames whole, without the cosines.
  {"TableAndMorphWaves",
   [](EngineShared& s) {
     FullMatrices(s);
     const double mixes[kNumOscs][2] = {{0.3, 0}, {1.4, 0}, {1.0, 0}, {0.45, 0.6}, {1.3, 1.0}, {0.8, 0.2}};
     for (int k = 0; k < kNumOscs; ++k)
     {
       s.osc[k].waveMode = k < 3 ? 1 : 2;
       s.osc[k].mixAB = mixes[k][0];
       s.osc[k].mixABC = mixes[k][1];
       s.morphFrames[k].store(TestFrames());
     }
     s.osc[0].mixABDyn = 0.5; // fixed by velocity
     s.modRoutes[4] = VelocityRoute();
     s.osc[3].mixABDyn = -0.4; // moving with the oscillator's envelope
     s.modRoutes[6 * 3 + 4] = LawRoute(kLawAdsr1 + 3);
     s.osc[5].mixABCDyn = 0.7;
     s.modRoutes[6 * 5 + 5] = LawRoute(kLawAdsr1);
     s.osc[4].cosineMod = 1;
   },
   0, false, -100.0},
  {"SpaceTablesAndTheirCrossFade",
   [](EngineShared& s) {
     FullMatrices(s);
     const double mixes[kNumOscs][2] = {{0.3, 0.5}, {1.4, 1.2}, {0.0, 2.0}, {0.7, 0.9}, {1.0, 0.0}, {2.0, 1.0}};
     for (int k = 0; k < kNumOscs; ++k)
     {
       s.osc[k].waveMode = 3;
       s.osc[k].mixAB = mixes[k][0];
       s.osc[k].mixABC = mixes[k][1];
       s.osc[k].spaceXfade = (k % 3) * 2 * SpaceTableView::kFrameSamples;
       s.osc[k].ratio = 1.0 + 3.7 * k; // quick wraps: the frame counter loops
       s.spaceTables[k].store(k % 2 ? &PlainSpace().view : &FullSpace().view);
     }
     s.osc[2].mixABDyn = 0.6;
     s.modRoutes[6 * 2 + 4] = LawRoute(kLawAdsr1 + 2);
     s.osc[4].mixABCDyn = -0.5;
     s.modRoutes[6 * 4 + 5] = ModWheelRoute();
     s.ccValues[1] = 0.7;
   },
   0, false, kToleranceDb, 0x2B},
  // Held blends on every kind of table read its arrays mixed ahead: a stacked
  // third, a third from arrays 5 and 2, one from the first value's arrays, in
  // each range of A/B and AB/C; a blend fixed by velocity differs by lane.
  // Blends past 1 add raw arrays to scaled ones, and the loud feedback
  // carries their rounding up: about -106 dB with the premix, -107 without.
  {"SpaceTablesPremixed",
   [](EngineShared& s) {
     FullMatrices(s);
     const double mixes[kNumOscs][2] = {{0.3, 0.5}, {1.4, 1.2}, {1.7, 0.4}, {0.6, 1.8}, {1.0, 1.0}, {0.8, 0.7}};
     const TestSpace* tables[3] = {&FullSpace(), &CentreSpace(), &PlainSpace()};
     for (int k = 0; k < kNumOscs; ++k)
     {
       s.osc[k].waveMode = 3;
       s.osc[k].mixAB = mixes[k][0];
       s.osc[k].mixABC = mixes[k][1];
       s.osc[k].spaceXfade = (k % 2) * 3 * SpaceTableView::kFrameSamples;
       s.osc[k].ratio = 1.0 + 3.7 * k;
       s.spaceTables[k].store(&tables[k % 3]->view);
     }
     s.osc[5].mixABDyn = 0.4;
     s.modRoutes[6 * 5 + 4] = VelocityRoute();
   },
   0, false, -100.0, 0x1F},
  // Without phase inputs a premix reads its third value at the first one's
  // point (a cosine phase of -90 degrees puts p3 there too): one read serves
  // both, cross-fade included, for a stacked third, one from arrays 5 and 2
  // and one from the first value's arrays; the last three keep the default
  // cosine phase, and a stacked or first-array third reads apart.
  {"SpaceTablesReadAtOnePoint",
   [](EngineShared& s) {
     FullMatrices(s);
     const TestSpace* tables[3] = {&FullSpace(), &CentreSpace(), &PlainSpace()};
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.waveMode = 3;
       o.mixAB = 0.4 + 0.25 * k;
       o.mixABC = 1.5 - 0.2 * k;
       o.spaceXfade = (k % 3) * SpaceTableView::kFrameSamples;
       o.ratio = 1.0 + 3.7 * k;
       if (k < 3) o.cosPhase = 0.0;
       s.spaceTables[k].store(&tables[k % 3]->view);
       for (int j = 0; j < kMatrixSources; ++j) s.pmGrid[k][j] = 0.0;
     }
   },
   0, false, kToleranceDb, 0x3F},
  // Without phase cells a cosine phase of 0 puts the cosine's read at the
  // channels' phase, a held one's worked out once a slice; the odd oscillators
  // read theirs apart: sines, frames taken whole and blended with the cosines.
  {"CosineAtTheChannelsPhase",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.waveMode = k % 3;
       o.mixAB = k < 3 ? 1.0 : 0.6;
       o.mixABC = k < 3 ? 1.0 : 0.7;
       o.cosPhase = k % 2 ? 0.3 : 0.0;
       s.morphFrames[k].store(TestFrames());
       for (int j = 0; j < kMatrixSources; ++j) s.pmGrid[k][j] = 0.0;
     }
   }},
  // Both channels read the same phase where no input sets them apart, and the
  // third value is left out while its level is 0: frames, morphs and space
  // tables beside an oscillator whose stereo output sets its target's apart
  // and one whose cosine rises from 0 with its envelope.
  {"SharedPhaseAndNoCosine",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.cosine = 0.0;
       o.waveMode = 1 + k % 3;
       o.mixAB = 0.3 + 0.25 * k;
       o.mixABC = 0.6;
       o.spaceXfade = 2 * SpaceTableView::kFrameSamples;
       o.ratio = 1.0 + 3.7 * k;
       o.spdPoles = k % 3;
       s.morphFrames[k].store(TestFrames());
       s.spaceTables[k].store(k % 2 ? &PlainSpace().view : &FullSpace().view);
       s.amGrid[k][kNumOscs] = s.pmGrid[k][kNumOscs] = 0.0;           // the voice sum may be stereo
       for (int j : {1, 4, 5}) s.amGrid[k][j] = s.pmGrid[k][j] = 0.0; // stereo outputs
     }
     s.pmGrid[4][5] = 0.2;
     s.osc[5].cosine = 0.4; // stereo, into oscillator 4's phase only
     s.osc[1].cosineDyn = 0.5;
     s.modRoutes[6 * 1 + 2] = LawRoute(kLawAdsr1 + 1);
   },
   0, false, -100.0, 0x24},
  {"MovingRoutesOfEveryLaw",
   [](EngineShared& s) {
     FullMatrices(s);
     s.osc[0].phaseDyn = 60.0;
     s.modRoutes[6 * 0] = LawRoute(kLawAdsr1 + 1);
     s.osc[1].sineDyn = -0.6;
     s.modRoutes[6 * 1 + 1] = LawRoute(kLawAdsr7);
     s.osc[2].cosineDyn = 0.5;
     s.modRoutes[6 * 2 + 2] = LawRoute(kLawOsc1 + 4); // another oscillator's output
     s.osc[2].cosine = -0.4;
     s.osc[3].cosPhaseDyn = 90.0;
     s.modRoutes[6 * 3 + 3] = LawRoute(kLawOsc1 + 3); // its own output
     s.osc[4].sineDyn = 0.4;
     s.modRoutes[6 * 4 + 1] = ModWheelRoute();
     s.osc[5].sineDyn = 0.3;
     s.modRoutes[6 * 5 + 1] = LawRoute(kLawMPeak); // the previous block's sum
     s.ccValues[1] = 0.4;
     s.stripModScale[1] = 60.0;
     s.modRoutes[40 + 1] = LawRoute(kLawAdsr1 + 1);
     s.stripModScale[3] = -50.0;
     s.modRoutes[40 + 3] = LawRoute(kLawOsc1 + 1);
     s.oscStripMute[3] = 1; // a muted oscillator's level scales it
     s.stripLevel[3] = -0.7;
     s.amDyn = 0.6;
     s.modRoutes[36] = LawRoute(kLawAdsr1 + 2);
     s.fmDyn = -0.8;
     s.modRoutes[37] = LawRoute(kLawOsc1 + 5);
     s.timeDyn = 0.5;
     s.modRoutes[39] = ModWheelRoute();
     s.speed = 0.7; // the Speed section filters, its amount following an output
     s.speedDyn = -9.0;
     s.modRoutes[38] = LawRoute(kLawOsc1 + 2);
     for (int k = 0; k < kNumOscs; ++k)
       for (int j = 0; j < kMatrixSources; ++j) s.ampMode[k][j] = static_cast<uint8_t>((k + 2 * j) % 3);
   }},
  // Rows whose cells are all plain (one amount, "x1", AM or Ring) beside rows
  // that are not, each with its master column cell last.
  {"PlainAndOtherCellRows",
   [](EngineShared& s) {
     FullMatrices(s);
     s.ampMode[1][3] = 2;    // a Pong cell in an otherwise plain row
     s.phaseScale[3][5] = 0; // an "x0.1" phase cell
     s.phaseScale[4][kNumOscs] = 0;
     s.ampMode[4][kNumOscs] = 1; // Ring stays plain
     s.ampMode[2][kNumOscs] = 2;
   }},
  // Laws read for all lanes at once from the engine's analysis: the
  // limiter's level and gain, the resonator's level.
  {"AnalysisLaws",
   [](EngineShared& s) {
     FullMatrices(s);
     s.osc[2].sineDyn = 0.5;
     s.modRoutes[6 * 2 + 1] = LawRoute(kLawMVURMS);
     s.osc[3].cosineDyn = -0.4;
     s.osc[3].cosine = -0.5;
     s.modRoutes[6 * 3 + 2] = LawRoute(kLawMCCV);
     s.osc[4].sineDyn = 0.3;
     s.modRoutes[6 * 4 + 1] = LawRoute(kLawReso);
     s.amDyn = 0.4;
     s.modRoutes[36] = ModRoute{uint16_t(1u << kSrcModWheel), kLawMVURMS, 0};
     s.ccValues[1] = 0.6;
   }},
  // Several controllers summed with each voice's own sources while the wheel
  // and the pressure move inside blocks.
  {"ControllersWithEachVoicesSources",
   [](EngineShared& s) {
     FullMatrices(s);
     constexpr uint16_t kVel = 1u << kSrcVelocity, kKey = 1u << kSrcKey, kWheel = 1u << kSrcModWheel,
                        kPressure = 1u << kSrcAftertouch;
     s.osc[0].sineDyn = 0.5;
     s.modRoutes[6 * 0 + 1] = ModRoute{uint16_t(kVel | kWheel), kLawAdsr1, 0};
     s.osc[1].phaseDyn = 50.0;
     s.modRoutes[6 * 1] = ModRoute{uint16_t(kKey | kWheel | kPressure), kLawOff, 0};
     s.osc[2].cosineDyn = 0.4;
     s.modRoutes[6 * 2 + 2] = ModRoute{uint16_t(kVel | kWheel | kPressure), kLawMPeak, 0};
     s.osc[4].sineDyn = -0.3;
     s.modRoutes[6 * 4 + 1] = ModRoute{uint16_t(kWheel | kPressure), kLawOsc1 + 1, 0};
     s.amDyn = 0.3;
     s.modRoutes[36] = ModRoute{uint16_t(kWheel | kPressure), kLawAdsr1 + 2, 0};
     s.fmDyn = 0.5;
     s.modRoutes[37] = ModRoute{uint16_t(kVel | kWheel), kLawAdsr7, 0};
     s.ccValues[1] = 0.3;
   }},
  {"VoiceSumFedBackStrongly",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
     {
       s.amGrid[k][kNumOscs] = 0.16;
       s.pmGrid[k][kNumOscs] = 0.05 + 0.01 * k;
     }
   },
   0, true},
  {"EnvelopePitch",
   [](EngineShared& s) {
     FullMatrices(s);
     s.egPitch = 7.0;
     s.pitchSrc = 3;
     s.osc[2].sustain = 0.4;
   }},
  // Each voice's own random value as the law: fixed for a note, different
  // from voice to voice.
  {"RandomLaw",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; k += 2)
     {
       s.osc[k].sineDyn = 0.5 - 0.1 * k;
       s.modRoutes[6 * k + 1] = LawRoute(kLawRandom);
     }
     s.osc[1].phaseDyn = 60.0;
     s.modRoutes[6 * 1] = ModRoute{uint16_t(1u << kSrcModWheel), kLawRandom, 0};
     s.fmDyn = 0.4;
     s.modRoutes[37] = LawRoute(kLawRandom);
   },
   0, false, -100.0},
  // Moving routes alike and not: level routes with one source and law, the
  // FM amount's with the same but reading the sample before, phases from
  // the wheel, and the same law from another source.
  {"RoutesAlikeAndNot",
   [](EngineShared& s) {
     EnvelopesALawReads(s);
     for (int k = 0; k < kNumOscs; k += 2)
     {
       s.osc[k].sineDyn = 0.4 - 0.1 * k;
       s.modRoutes[6 * k + 1] = LawRoute(kLawAdsr1);
     }
     s.fmDyn = 0.5;
     s.modRoutes[37] = LawRoute(kLawAdsr1);
     s.osc[1].phaseDyn = 40.0;
     s.modRoutes[6 * 1] = ModWheelRoute();
     s.osc[3].phaseDyn = -30.0;
     s.modRoutes[6 * 3] = ModWheelRoute();
     s.osc[5].cosineDyn = 0.3;
     s.modRoutes[6 * 5 + 2] = ModRoute{uint16_t(1u << kSrcKey), kLawAdsr1, 0};
   },
   0,
   false,
   kToleranceDb,
   0,
   {45.0, 120.0, 70.0}},
  // Held notes on oscillators stepping a turn or more a sample (the higher
  // keys) beside ones stepping less, on lanes of the same vectors.
  {"StepsOfATurnOrMore",
   [](EngineShared& s) {
     SinesAtRatios(s, 0.8);
     s.osc[2].ratio = 150.0;
     s.osc[4].ratio = 103.5;
     s.pmGrid[1][2] = 0.3;
   }},
  // Envelopes long enough that the notes attack, decay and release across
  // many chunks, some decaying to nothing; an envelope law reads them.
  {"AttacksDecaysAndReleases", EnvelopesALawReads, 0, false, kToleranceDb, 0, {45.0, 120.0, 70.0}},
  // The same at 8x, the stages long enough that the lanes join base-rate
  // samples with straight lines between the stage ends.
  {"LongEnvelopesAt8x", EnvelopesALawReads, 3, false, kToleranceDb, 0, {150.0, 1200.0, 600.0}},
};

// An engine playing the patch, its voices side by side or one by one.
std::unique_ptr<DSP> MakeEngine(const Patch& patch, bool groups)
{
  auto dsp = std::make_unique<DSP>();
  patch.apply(dsp->shared);
  if (!groups) dsp->renderAlone = &voiceoracle::RenderAlone;
  dsp->oversampleModeWanted = patch.oversampleMode;
  DSP* raw = dsp.get();
  dsp->rateCallback = [raw, stages = patch.stageMs] {
    for (int k = 0; k < kNumOscs; ++k)
    {
      const double longer = 1.0 + 0.1 * k;
      raw->SetEnvStage(k, 0, stages[0] > 0 ? stages[0] * longer : 4.0 + k);
      raw->SetEnvStage(k, 1, stages[1] > 0 ? stages[1] * longer : 30.0 + 5 * k);
      raw->SetEnvStage(k, 3, stages[2] > 0 ? stages[2] * longer : 40.0);
    }
  };
  dsp->Reset(kRate, kBlock);
  dsp->SetMaxVoices(32);
  PublishPremixes(*dsp);
  return dsp;
}

class VoiceGroup : public ::testing::TestWithParam<Patch>
{
protected:
  void TearDown() override { voicegroup::UseWidestInstructionSet(); }
  std::unique_ptr<DSP> Make(bool groups) const { return MakeEngine(GetParam(), groups); }
};

// One block rendered, its left channel then its right appended to out.
void AppendBlock(DSP& dsp, std::vector<double>& out)
{
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  dsp.ProcessBlock(outs, 2, kBlock);
  out.insert(out.end(), left.begin(), left.end());
  out.insert(out.end(), right.begin(), right.end());
}

// Notes start, overlap, retrigger and end at offsets inside blocks; the wheel
// moves; more voices than a group holds.
void Play(DSP& dsp, int block, std::vector<double>& out)
{
  auto note = [&](bool on, int key, int offset) {
    iplug::IMidiMsg msg;
    if (on)
      msg.MakeNoteOnMsg(key, 40 + (key * 7) % 87, offset);
    else
      msg.MakeNoteOffMsg(key, offset);
    dsp.QueueMidiMsg(msg);
  };
  if (block == 0)
    for (int v = 0; v < 11; ++v) note(true, 40 + 3 * v, (v * 13) % kBlock);
  if (block == 30 || block == 45)
  {
    // The wheel and the pressure jump: their smoothed values glide within the block.
    dsp.shared.ccValues[1] = block == 30 ? 0.9 : 0.1;
    dsp.shared.ccValues[kPressureCCIndex] = block == 30 ? 0.7 : 0.15;
  }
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
  AppendBlock(dsp, out);
}
// The one-by-one render's peak, and the largest difference between the two
// renders within blocks [from, to).
std::pair<double, double> PeakAndLargestDifference(const std::vector<double>& a, const std::vector<double>& b, int from,
                                                   int to)
{
  double peak = 0, largest = 0;
  for (size_t n = 0; n < a.size() && n < b.size(); ++n)
  {
    peak = std::max(peak, std::fabs(b[n]));
    const int block = static_cast<int>(n / (2 * kBlock));
    if (block >= from && block < to) largest = std::max(largest, std::fabs(a[n] - b[n]));
  }
  return {peak, largest};
}

} // namespace

TEST_P(VoiceGroup, SoundsLikeVoicesRenderedOneByOne)
{
  // Voices seed their random values from one sequence the process shares:
  // each render starts from the same place in it, the sequence's own start,
  // so a case draws the same values whatever ran before it.
  const uint32_t sequence = zenvoice::kSeqStep;
  zenvoice::sSpaceTriggerSeq.store(sequence);
  std::vector<double> b;
  auto single = Make(false);
  for (int block = 0; block < 120; ++block) Play(*single, block, b);
  EXPECT_EQ(single->groupedVoiceStretches, 0u);

  // Every copy of the group render this processor can run.
  using Set = voicegroup::InstructionSet;
  for (Set set : {Set::kBaseline, Set::kAvx2Narrow, Set::kAvx2, Set::kAvx512})
  {
    if (!voicegroup::UseInstructionSet(set)) continue;
    SCOPED_TRACE(static_cast<int>(set));
    auto grouped = Make(true);
    std::vector<double> a;
    zenvoice::sSpaceTriggerSeq.store(sequence);
    for (int block = 0; block < 120; ++block) Play(*grouped, block, a);
    ASSERT_GT(grouped->groupedVoiceStretches, 0u) << "the group render never ran";
    for (int k = 0; k < kNumOscs; ++k)
      EXPECT_EQ(grouped->GroupMemory().premix[k] != nullptr, ((GetParam().premixed >> k) & 1) != 0) << "osc " << k;
    ASSERT_EQ(a.size(), b.size());
    double peak = 0;
    for (double v : b) peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 0.01) << "the patch should sound";
    const std::string what = std::to_string(static_cast<int>(set));
    if (GetParam().chaotic)
      EXPECT_TRUE(SoundsAlike(what, a, b));
    else
      EXPECT_TRUE(WithinTolerance(what, a, b, peak, 0, SIZE_MAX, GetParam().toleranceDb));
  }
}

INSTANTIATE_TEST_SUITE_P(Patches, VoiceGroup, ::testing::ValuesIn(kPatches),
                         [](const ::testing::TestParamInfo<Patch>& info) { return info.param.name; });

// Up to four voices without matrix cells run their chunks with successive
// samples on the lanes: they must sound as on lanes of their own, bit for
// bit, in every copy, through held, decaying and released notes, and
// through chunks that stay on lanes (a fixed pitch, steps of a turn).
// Routes on every level, phase and blend an oscillator reads, and on the FM
// amount that no cell reads; a phase held by velocity besides. Two routes
// share their sources and law.
void MovingRoutes(EngineShared& s)
{
  SinesAtRatios(s, 0.6);
  auto& o = s.osc;
  o[0].phaseDyn = 90.0;
  o[0].sineDyn = 0.3;
  o[1].sineDyn = -0.5;
  o[2].cosine = 0.3;
  o[2].cosineDyn = 0.4;
  o[2].phaseDyn = 30.0;
  o[3].waveMode = 1;
  o[3].mixAB = 0.4;
  o[3].mixABDyn = 0.6;
  s.morphFrames[3].store(TestFrames());
  o[4].cosine = 0.4;
  o[4].cosPhaseDyn = 45.0;
  o[5].spdPoles = 2;
  s.stripModScale[5] = -40.0;
  s.fmDyn = -0.3;
  s.modRoutes[0] = LawRoute(kLawAdsr1);
  s.modRoutes[1] = s.modRoutes[6 + 1] = LawRoute(kLawAdsr1 + 1);
  s.modRoutes[12] = VelocityRoute();
  s.modRoutes[12 + 2] = LawRoute(kLawAdsr1 + 2);
  s.modRoutes[18 + 4] = LawRoute(kLawAdsr1 + 3);
  s.modRoutes[24 + 3] = LawRoute(kLawAdsr7);
  s.modRoutes[37] = LawRoute(kLawAdsr1);
  s.modRoutes[40 + 5] = LawRoute(kLawAdsr1 + 5);
}

const Patch kFewVoicePatches[] = {
  {"CosinesPhasesAndStages",
   [](EngineShared& s) {
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.on = k != 3;
       o.sine = 0.9 - 0.1 * k;
       o.cosine = k % 2 ? 0.4 : 0.0;
       o.cosPhase = 0.25 + 0.1 * k;
       o.phase = 30.0 * k;
       o.ratio = 0.5 + 1.25 * k;
       o.spdPoles = k % 5;
     }
     s.osc[4].cosineMod = 1;
     s.oscStripMute[2] = 1;
   },
   0,
   false,
   kToleranceDb,
   0,
   {20.0, 300.0, 90.0}},
  {"TableAndMorphHeld",
   [](EngineShared& s) {
     const double mixes[kNumOscs][2] = {{0.3, 0}, {1.0, 0}, {1.4, 0}, {0.45, 0.6}, {1.3, 1.0}, {0.8, 0.2}};
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.on = 1;
       o.sine = 0.7;
       o.cosine = k == 2 ? 0.5 : 0.0;
       o.ratio = 1.0 + k;
       o.waveMode = k < 3 ? 1 : 2;
       o.mixAB = mixes[k][0];
       o.mixABC = mixes[k][1];
       s.morphFrames[k].store(TestFrames());
     }
     s.osc[0].mixABDyn = 0.5; // fixed by velocity
     s.modRoutes[4] = VelocityRoute();
   },
   0,
   false,
   kToleranceDb,
   0,
   {5.0, 900.0, 60.0}},
  // Frame counters wrapping into cross-fades, tables read mixed ahead and apart.
  {"SpaceTablesCounting",
   [](EngineShared& s) {
     const TestSpace* tables[3] = {&FullSpace(), &CentreSpace(), &PlainSpace()};
     for (int k = 0; k < kNumOscs; ++k)
     {
       auto& o = s.osc[k];
       o.on = 1;
       o.sine = 0.7;
       o.cosine = k % 2 ? 0.3 : 0.0;
       o.waveMode = 3;
       o.mixAB = 0.4 + 0.25 * k;
       o.mixABC = 1.5 - 0.2 * k;
       o.cosPhase = k < 3 ? 0.0 : 0.25;
       o.spaceXfade = (k % 3) * SpaceTableView::kFrameSamples;
       o.ratio = 1.0 + 3.7 * k;
       s.spaceTables[k].store(&tables[k % 3]->view);
     }
   }},
  {"FixedPitchAndFastSteps",
   [](EngineShared& s) {
     SinesAtRatios(s, 0.6);
     s.osc[1].fixed = 1;
     s.osc[1].fixedFreq = 220.0;
     s.osc[4].ratio = 103.5;
   }},
  // Notes whose pitch moves sample by sample: a glide from the note before
  // and an envelope on the pitch, a table and a fixed pitch among the sines.
  {"GlideAndPitchEnvelope",
   [](EngineShared& s) {
     SinesAtRatios(s, 0.6);
     s.glide = 0.05;
     s.pitchSrc = 2;
     s.egPitch = 7.0;
     s.osc[2].fixed = 1;
     s.osc[2].fixedFreq = 330.0;
     s.osc[3].waveMode = 1;
     s.osc[3].mixAB = 0.4;
     s.morphFrames[3].store(TestFrames());
   },
   0,
   false,
   kToleranceDb,
   0,
   {40.0, 300.0, 80.0}},
  // A stack: cells from higher oscillators and the master only, a drawn
  // frame among the sines; cells turned and smoothing while a note holds.
  {"StackedCells",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
       for (int j = 0; j <= k; ++j) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
     s.amGrid[2][4] = s.pmGrid[1][3] = 0.0;
     s.osc[3].waveMode = 1;
     s.osc[3].mixAB = 0.4;
     s.morphFrames[3].store(TestFrames());
   },
   0,
   false,
   kToleranceDb,
   0,
   {5.0, 600.0, 80.0},
   [](EngineShared& s) {
     s.pmGrid[0][1] = 0.4;
     s.amGrid[1][5] = -0.5;
     s.pmGrid[2][4] = 0.0;
   }},
  // A stack whose oscillators each feed themselves, in both matrices (as
  // imported banks have it in one); a feedback cell turned while a note holds.
  {"StackFeedingItself",
   [](EngineShared& s) {
     FullMatrices(s);
     for (int k = 0; k < kNumOscs; ++k)
       for (int j = 0; j < k; ++j) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
     s.pmGrid[5][5] = 0.6;
   },
   0,
   false,
   kToleranceDb,
   0,
   {5.0, 600.0, 80.0},
   [](EngineShared& s) {
     s.pmGrid[5][5] = 0.9;
     s.amGrid[1][1] = -0.4;
   }},
  // The routes moving through the notes.
  {"RoutesMoving", MovingRoutes, 0, false, kToleranceDb, 0, {5.0, 600.0, 80.0}},
  // The same with the short stages: the envelopes reach their sustain, and
  // the routes they drive hold still to the end of a chunk.
  {"RoutesHolding", MovingRoutes},
};

class FewVoices : public ::testing::TestWithParam<Patch>
{
protected:
  void TearDown() override
  {
    voicegroup::UseWidestInstructionSet();
    voicegroup::RenderFewVoicesOnLanes(false);
  }
};

// A bass line: notes apart, one starting in another's release; then
// chords of two, three and four notes, the voices coming and going.
struct LineNote
{
  int block, key, offset;
  bool on;
};
constexpr LineNote kLine[] = {{0, 36, 9, true},    {20, 36, 61, false}, {80, 43, 100, true}, {100, 43, 17, false},
                              {160, 55, 31, true}, {175, 55, 2, false}, {178, 31, 77, true}, {200, 31, 120, false},
                              {240, 40, 5, true},  {240, 47, 5, true},  {260, 40, 3, false}, {262, 47, 90, false},
                              {300, 52, 0, true},  {300, 55, 7, true},  {301, 59, 64, true}, {320, 55, 8, false},
                              {330, 64, 40, true}, {331, 43, 11, true}, {345, 52, 0, false}, {346, 59, 30, false},
                              {350, 64, 1, false}, {350, 43, 1, false}};
void PlayLine(DSP& dsp, int block, std::vector<double>& out)
{
  for (const LineNote& n : kLine)
  {
    if (n.block != block) continue;
    iplug::IMidiMsg msg;
    if (n.on)
      msg.MakeNoteOnMsg(n.key, 30 + n.key, n.offset);
    else
      msg.MakeNoteOffMsg(n.key, n.offset);
    dsp.QueueMidiMsg(msg);
  }
  AppendBlock(dsp, out);
}

// With three voices at most the chords of four take a sounding voice over,
// whose oscillators restart inside a chunk.
TEST_P(FewVoices, SoundTheSameLaidOutInTime)
{
  using Set = voicegroup::InstructionSet;
  for (Set set : {Set::kBaseline, Set::kAvx2Narrow, Set::kAvx2, Set::kAvx512})
    for (int maxVoices : {32, 3})
    {
      if (!voicegroup::UseInstructionSet(set)) continue;
      std::vector<double> renders[2];
      for (bool onLanes : {true, false})
      {
        voicegroup::RenderFewVoicesOnLanes(onLanes);
        auto dsp = MakeEngine(GetParam(), true);
        dsp->SetMaxVoices(maxVoices);
        for (int block = 0; block < 400; ++block)
        {
          if (block == 185 && GetParam().turn)
          {
            GetParam().turn(dsp->shared);
            dsp->shared.paramGeneration.fetch_add(1);
          }
          PlayLine(*dsp, block, renders[onLanes ? 0 : 1]);
        }
      }
      const std::vector<double>&lanes = renders[0], &time = renders[1];
      double peak = 0;
      for (double v : lanes) peak = std::max(peak, std::fabs(v));
      ASSERT_GT(peak, 0.01) << "the patch should sound";
      for (size_t n = 0; n < lanes.size(); ++n)
        ASSERT_EQ(std::bit_cast<uint64_t>(lanes[n]), std::bit_cast<uint64_t>(time[n]))
          << "copy " << static_cast<int>(set) << ", " << maxVoices << " voices, block " << n / (2 * kBlock)
          << ", sample " << n % (2 * kBlock) << ": " << lanes[n] << " on lanes, " << time[n] << " in time";
    }
}

// A voice of two taken over at each offset within a chunk: its oscillators
// restart on each sample of a chunk once.
TEST_P(FewVoices, RestartOnAnySampleOfAChunk)
{
  for (int offset = 0; offset < voicegroup::kChunk; ++offset)
  {
    std::vector<double> renders[2];
    for (bool onLanes : {true, false})
    {
      voicegroup::RenderFewVoicesOnLanes(onLanes);
      std::vector<double>& out = renders[onLanes ? 0 : 1];
      auto dsp = MakeEngine(GetParam(), true);
      dsp->SetMaxVoices(2);
      for (int block = 0; block < 8; ++block)
      {
        for (const auto& [at, key] : {std::pair{0, 40}, {0, 47}, {3, 52}})
          if (block == at)
          {
            iplug::IMidiMsg msg;
            msg.MakeNoteOnMsg(key, 90, at == 0 ? 0 : offset);
            dsp->QueueMidiMsg(msg);
          }
        AppendBlock(*dsp, out);
      }
    }
    for (size_t n = 0; n < renders[0].size(); ++n)
      ASSERT_EQ(std::bit_cast<uint64_t>(renders[0][n]), std::bit_cast<uint64_t>(renders[1][n]))
        << "offset " << offset << ", block " << n / (2 * kBlock) << ", sample " << n % (2 * kBlock) << ": "
        << renders[0][n] << " on lanes, " << renders[1][n] << " in time";
  }
}

INSTANTIATE_TEST_SUITE_P(Patches, FewVoices, ::testing::ValuesIn(kFewVoicePatches),
                         [](const ::testing::TestParamInfo<Patch>& info) { return info.param.name; });

// A turned knob keeps the voices in the group, which smooths sample by
// sample as the voice's own loop does: the two agree while it runs and after.
// (Cells only from higher oscillators: feedback would carry any difference on.)
TEST(VoiceGroupSmoothing, TurnedKnobsSmoothInTheGroup)
{
  const Patch patch{"Turned", [](EngineShared& s) {
                      FullMatrices(s);
                      for (int k = 0; k < kNumOscs; ++k)
                        for (int j = 0; j < kMatrixSources; ++j)
                          if (j <= k || j == kNumOscs) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
                    }};
  auto grouped = MakeEngine(patch, true), single = MakeEngine(patch, false);
  std::vector<double> a, b;
  constexpr int kTurnAt = 20, kSettledAt = kTurnAt + 60; // 0.15 s is 56 blocks
  for (int block = 0; block < 100; ++block)
  {
    if (block == kTurnAt)
      for (DSP* dsp : {grouped.get(), single.get()})
      {
        EngineShared& s = dsp->shared;
        s.pmGrid[0][1] = 0.4;
        s.amGrid[3][5] = -0.5;
        s.osc[1].sine = 0.2;
        s.osc[4].cosPhase = 0.6;
        s.paramGeneration.fetch_add(1);
      }
    Play(*grouped, block, a);
    Play(*single, block, b);
  }
  EXPECT_GT(grouped->groupedVoiceStretches, 0u);
  ASSERT_EQ(a.size(), b.size());
  const double peak = PeakAndLargestDifference(a, b, kTurnAt, kSettledAt).first;
  ASSERT_GT(peak, 0.01);
  const size_t turn = size_t(kTurnAt) * 2 * kBlock, settled = size_t(kSettledAt) * 2 * kBlock;
  EXPECT_TRUE(WithinTolerance("before", a, b, peak, 0, turn));
  EXPECT_TRUE(WithinTolerance("during", a, b, peak, turn, settled));
  EXPECT_TRUE(WithinTolerance("settled", a, b, peak, settled));
}

// A turned A/B and AB/C, and a centre third's cosine phase, leave the premix
// while they smooth and after (it was built for the old values); one built
// for the new values takes over, and one built for other values leaves
// again: no switch is heard.
TEST(VoiceGroupSmoothing, TurnedWaveBlendsLeaveThePremixAndComeBack)
{
  const Patch patch{"TurnedBlend", [](EngineShared& s) {
                      FullMatrices(s);
                      const TestSpace* tables[3] = {&FullSpace(), &CentreSpace(), &PlainSpace()};
                      for (int k = 0; k < kNumOscs; ++k)
                      {
                        for (int j = 0; j < kMatrixSources; ++j)
                          if (j <= k || j == kNumOscs) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
                        s.osc[k].waveMode = 3;
                        s.osc[k].mixAB = 0.5 + 0.2 * k;
                        s.osc[k].mixABC = 0.6;
                        s.osc[k].spaceXfade = SpaceTableView::kFrameSamples;
                        s.spaceTables[k].store(&tables[k % 3]->view);
                      }
                    }};
  auto grouped = MakeEngine(patch, true), single = MakeEngine(patch, false);
  std::vector<double> a, b;
  constexpr int kTurnAt = 20, kSettledAt = kTurnAt + 60, kBuiltAt = 90, kOtherAt = 100;
  const voicegroup::GroupState& g = grouped->GroupMemory();
  for (int block = 0; block < 120; ++block)
  {
    if (block == kTurnAt)
      for (DSP* dsp : {grouped.get(), single.get()})
      {
        dsp->shared.osc[1].mixAB = 1.5;
        dsp->shared.osc[3].mixABC = 1.7;
        dsp->shared.osc[4].cosPhase = 0.4;
        dsp->shared.BumpParamGeneration();
      }
    if (block == kBuiltAt) PublishPremixes(*grouped);
    if (block == kOtherAt) grouped->spacePremixes.Update(1, &CentreSpace().view, 0.9, 0.6, 0.25);
    Play(*grouped, block, a);
    Play(*single, block, b);
    const bool turned = block >= kTurnAt && block < kBuiltAt;
    EXPECT_EQ(g.premix[1] != nullptr, !turned && block < kOtherAt) << "block " << block;
    EXPECT_EQ(g.premix[3] != nullptr, !turned) << "block " << block;
    EXPECT_EQ(g.premix[4] != nullptr, !turned) << "block " << block;
    EXPECT_NE(g.premix[0], nullptr) << "block " << block;
  }
  ASSERT_EQ(a.size(), b.size());
  const double peak = PeakAndLargestDifference(a, b, kTurnAt, kSettledAt).first;
  ASSERT_GT(peak, 0.01);
  const size_t turn = size_t(kTurnAt) * 2 * kBlock, settled = size_t(kSettledAt) * 2 * kBlock;
  EXPECT_TRUE(WithinTolerance("before", a, b, peak, 0, turn));
  EXPECT_TRUE(WithinTolerance("during", a, b, peak, turn, settled));
  EXPECT_TRUE(WithinTolerance("settled", a, b, peak, settled));
}

// The Speed value itself turned: the Speed section filters from then on and
// runs voice by voice while it smooths; once settled the two agree again.
TEST(VoiceGroupSmoothing, TurnedSpeedValueFiltersAfterwards)
{
  const Patch patch{"TurnedSpeed", [](EngineShared& s) {
                      FullMatrices(s);
                      for (int k = 0; k < kNumOscs; ++k)
                        for (int j = 0; j < kMatrixSources; ++j)
                          if (j <= k || j == kNumOscs) s.pmGrid[k][j] = s.amGrid[k][j] = 0.0;
                      s.osc[2].spdPoles = 2;
                      s.spdMix = 1.0;
                      // Velocity raises the Speed value: full until the
                      // smoothing has taken it well down.
                      s.speedDyn = 12.0;
                      s.modRoutes[38] = VelocityRoute();
                    }};
  auto grouped = MakeEngine(patch, true), single = MakeEngine(patch, false);
  std::vector<double> a, b;
  constexpr int kTurnAt = 20, kSettledAt = kTurnAt + 60;
  for (int block = 0; block < 100; ++block)
  {
    if (block == kTurnAt)
      for (DSP* dsp : {grouped.get(), single.get()})
      {
        dsp->shared.speed = 0.02;
        dsp->shared.BumpParamGeneration();
      }
    Play(*grouped, block, a);
    Play(*single, block, b);
  }
  ASSERT_EQ(a.size(), b.size());
  double peak = 0;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  ASSERT_GT(peak, 0.01);
  const size_t turn = size_t(kTurnAt) * 2 * kBlock, settled = size_t(kSettledAt) * 2 * kBlock;
  EXPECT_TRUE(WithinTolerance("before", a, b, peak, 0, turn));
  EXPECT_TRUE(WithinTolerance("during", a, b, peak, turn, settled));
  EXPECT_TRUE(WithinTolerance("settled", a, b, peak, settled));
}

// The group keeps its lanes' values from one stretch to the next while
// nothing they are made from changes: a change of any kind between blocks
// must reach the next stretch. Each row changes one kind of input while the
// notes hold; the group must still match the voices' own loops.
struct Change
{
  const char* name;
  std::function<void(DSP&)> apply;
};
void PrintTo(const Change& change, std::ostream* os) { *os << change.name; }

const Change kChanges[] = {
  {"OscillatorSwitchedOff", [](DSP& d) { d.shared.osc[4].on = 0; }},
  {"OscillatorTurnedLFO", [](DSP& d) { d.shared.osc[3].isLFO = 1; }},
  {"FixedFrequency",
   [](DSP& d) {
     d.shared.osc[2].fixed = 1;
     d.shared.osc[2].fixedFreq = 310.0;
   }},
  {"KeyRateScaling", [](DSP& d) { d.shared.osc[1].kbdRate = 5.0; }},
  {"CellModesAndScales",
   [](DSP& d) {
     for (int j = 0; j < kMatrixSources; ++j)
     {
       d.shared.ampMode[2][j] = static_cast<uint8_t>(1 + j % 2);
       d.shared.phaseScale[0][j] = static_cast<uint8_t>(j % 5);
     }
   }},
  {"SpeedStages", [](DSP& d) { d.shared.osc[0].spdPoles = 3; }},
  {"SpeedType", [](DSP& d) { d.shared.spdType = spd::kTypeSVF; }},
  {"StripRouted",
   [](DSP& d) {
     d.shared.stripModScale[2] = 50.0;
     d.shared.modRoutes[40 + 2] = VelocityRoute();
   }},
  {"StripMuted", [](DSP& d) { d.shared.oscStripMute[1] = 1; }},
  {"AmountRouted",
   [](DSP& d) {
     d.shared.amDyn = 0.5;
     d.shared.modRoutes[36] = VelocityRoute();
   }},
  {"LevelRouteMoving",
   [](DSP& d) {
     d.shared.osc[3].sineDyn = 0.4;
     d.shared.modRoutes[6 * 3 + 1] = LawRoute(kLawAdsr1 + 1);
   }},
  // No smoothing: only notes started from now on take the new value.
  {"ValueForNewNotes", [](DSP& d) { d.shared.osc[2].sine = 0.3; }},
  {"FrameSetWithdrawn", [](DSP& d) { d.shared.morphFrames[1].store(nullptr); }},
  {"Oversampling",
   [](DSP& d) {
     d.oversampleModeWanted = 1;
     d.Reset(kRate, kBlock);
   }},
  // Smoothing restarted with every value where it was, and a knob of an
  // oscillator that is off: the Speed section stays in the group meanwhile.
  {"KnobTouchedUnchanged", [](DSP& d) { d.shared.BumpParamGeneration(); }},
  {"SilentOscillatorKnobTurned",
   [](DSP& d) {
     d.shared.osc[5].sine = 0.2;
     d.shared.osc[5].ratio = 3.5;
     d.shared.pmGrid[5][0] = 0.6;
     d.shared.BumpParamGeneration();
   }},
};

class VoiceGroupChange : public ::testing::TestWithParam<Change>
{
};

TEST_P(VoiceGroupChange, ReachesTheNextStretch)
{
  const Patch patch{"Held", [](EngineShared& s) {
                      FullMatrices(s);
                      s.osc[5].on = 0;
                      s.osc[1].waveMode = 1;
                      s.morphFrames[1].store(TestFrames());
                      s.osc[4].spdPoles = 2; // stages following at once
                      s.spdMix = 1.0;
                    }};
  auto grouped = MakeEngine(patch, true), single = MakeEngine(patch, false);
  std::vector<double> a, b;
  constexpr int kChangeAt = 30;
  for (int block = 0; block < 75; ++block)
  {
    if (block == kChangeAt)
      for (DSP* dsp : {grouped.get(), single.get()}) GetParam().apply(*dsp);
    Play(*grouped, block, a);
    Play(*single, block, b);
  }
  ASSERT_GT(grouped->groupedVoiceStretches, 0u);
  ASSERT_EQ(a.size(), b.size());
  double peak = 0, after = 0;
  for (size_t n = 0; n < a.size(); ++n)
  {
    peak = std::max(peak, std::fabs(b[n]));
    if (n >= size_t(kChangeAt) * 2 * kBlock) after += std::fabs(b[n]);
  }
  EXPECT_GT(after, 0.0) << "the patch should sound";
  EXPECT_TRUE(WithinTolerance("all", a, b, peak));
}

INSTANTIATE_TEST_SUITE_P(Changes, VoiceGroupChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });
