/*
 * Checks the conversion of a decoded DX7 voice into a ZentarilPreset, one group of parameters per
 * test. Most tests start from QuietVoice, change a few fields, run Convert and compare single
 * parameters with hand-worked values. Operators are indexed from 0 in the voice and the record,
 * but from 1 in the routing table, the matrix cells and the pitch source. Expected values partly
 * come from the converter's own level and time functions, which LevelAndTimeMaps pins to plain
 * numbers.
 */
#include "presets/DX7Algorithms.h"
#include "presets/DX7Convert.h"
#include "presets/KlsHandlesBuild.h"
#include "presets/ZentarilParamIds.h"

#include "TestParamRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
// PhaseMatrixParam takes the destination first; this swaps the arguments so that tests read as
// source, then destination. Both are operator numbers from 1 to 6.
int Cell(int source, int destination) { return PhaseMatrixParam(destination, source); }

// The range table is built once and shared, while each call fills a fresh record, so one
// conversion can't leak values into the next.
ZentarilPreset Convert(const dx7::DX7Voice& voice)
{
  static const auto ranges = TestParamRanges();
  ZentarilPreset record;
  dx7::MapDX7VoiceToPreset(voice, ranges.data(), record);
  return record;
}

// The baseline voice: each operator at full output with the fastest rates, holding at 99 until
// release takes it to 0. Fields not set here keep the defaults of DX7Voice, and the tests rely on
// them for a ratio oscillator and a flat pitch envelope.
dx7::DX7Voice QuietVoice()
{
  dx7::DX7Voice voice;
  for (auto& op : voice.ops)
  {
    op.outputLevel = 99;
    for (int i = 0; i < 4; ++i) op.egRate[i] = 99;
    op.egLevel[0] = 99;
    op.egLevel[1] = 99;
    op.egLevel[2] = 99;
    op.egLevel[3] = 0;
  }
  return voice;
}

TEST(DX7Convert, RatioSearch)
{
  // The frequency is coarse times (1 + fine/100), with coarse 0 standing for one half, and the
  // result is the nearest fraction. So 0/50 is 0.5 * 1.5 = 3/4, and 1/41 is 1.41, close to 31/22.
  // Numerator 0 again means one half. The last case is 61.69, far above what the numerator can
  // hold, and stops at 31/1.
  const struct
  {
    int coarse, fine, numerator, denominator;
  } cases[] = {{1, 0, 1, 1}, {0, 0, 0, 1}, {1, 50, 3, 2}, {0, 50, 3, 4}, {1, 41, 31, 22}, {31, 99, 31, 1}};
  for (const auto& c : cases)
  {
    dx7::DX7Voice voice = QuietVoice();
    voice.ops[2].freqCoarse = static_cast<uint8_t>(c.coarse);
    voice.ops[2].freqFine = static_cast<uint8_t>(c.fine);
    const ZentarilPreset r = Convert(voice);
    EXPECT_EQ(r.params[OscParam(2, kOscCoarse)], c.numerator) << c.coarse << "/" << c.fine;
    EXPECT_EQ(r.params[OscParam(2, kOscDenom)], c.denominator) << c.coarse << "/" << c.fine;
    EXPECT_EQ(r.params[OscParam(2, kOscFixed)], 0.0);
  }
  // 35 * 0.16 * 0.5 is 2.8, which is exactly 14/5. The LFO test further down expects the same pair
  // for speed 35.
  const dx7::DX7Ratio lfo = dx7::DX7NearestRatio(35 * 0.16 * 0.5);
  EXPECT_EQ(lfo.numeratorIndex, 14);
  EXPECT_EQ(lfo.denominator, 5);
}

TEST(DX7Convert, FixedModeDetuneAndVelocity)
{
  dx7::DX7Voice voice = QuietVoice();
  // In fixed mode coarse and fine are copied as they stand and no ratio is searched, which is why
  // the denominator stays at its default.
  voice.ops[0].oscMode = 1;
  voice.ops[0].freqCoarse = 2;
  voice.ops[0].freqFine = 50;
  // Detune is stored as 0 to 14 with 7 in the middle, so the two ends become -7 and +7.
  voice.ops[0].detune = 0;
  voice.ops[1].detune = 14;
  voice.ops[1].keyVelSens = 7;
  const ZentarilPreset r = Convert(voice);
  EXPECT_EQ(r.params[OscParam(0, kOscFixed)], 1.0);
  EXPECT_EQ(r.params[OscParam(0, kOscCoarse)], 2.0);
  EXPECT_EQ(r.params[OscParam(0, kOscFine)], 50.0);
  EXPECT_EQ(r.params[OscParam(0, kOscDenom)], 1.0) << "the default";
  EXPECT_EQ(r.params[OscParam(0, kOscDetune)], -7.0);
  EXPECT_EQ(r.params[OscParam(1, kOscDetune)], 7.0);
  // Sensitivity 7 moves three quarters of the sine amount to the velocity-driven part: 25 fixed
  // plus 75 dynamic. Operator 1, left without sensitivity, keeps the full 100 as its fixed part.
  EXPECT_DOUBLE_EQ(r.params[OscParam(1, kOscSine)], 25.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(1, kOscSineDyn)], 75.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(1, kOscCosine)], 5.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(1, kOscCosineDyn)], 7.5);
  EXPECT_DOUBLE_EQ(r.params[OscParam(0, kOscSine)], 100.0);
}

TEST(DX7Convert, LevelAndTimeMaps)
{
  // Levels from 20 up lose 0.75 dB per step below 99: level 20 is 79 steps down, 79 * 0.75 = 59.25
  // dB. Level 10 lies 20 dB lower still, level 0 is exact silence, and values above 99 count as
  // full level.
  EXPECT_EQ(dx7::DX7LevelGain(0), 0.0);
  EXPECT_DOUBLE_EQ(dx7::DX7LevelGain(20), std::pow(10.0, -59.25 / 20));
  EXPECT_DOUBLE_EQ(dx7::DX7LevelGain(10), std::pow(10.0, (-59.25 - 20) / 20));
  EXPECT_DOUBLE_EQ(dx7::DX7LevelGain(98), std::pow(10.0, -0.75 / 20));
  EXPECT_EQ(dx7::DX7LevelGain(99), 1.0);
  EXPECT_EQ(dx7::DX7LevelGain(120), 1.0);
  // The arguments are rate, start level and end level. A full sweep takes 6 ms at rate 99 and 20 s
  // at rate 0.
  EXPECT_DOUBLE_EQ(dx7::DX7SegmentSeconds(99, 99, 0), 0.006);
  EXPECT_DOUBLE_EQ(dx7::DX7SegmentSeconds(0, 99, 0), 20.0);
  EXPECT_DOUBLE_EQ(dx7::DX7SegmentSeconds(150, 99, 0), 0.006) << "rates above 99 count as 99";
  EXPECT_DOUBLE_EQ(dx7::DX7SegmentSeconds(0, 40, 40), 0.2) << "equal levels still take 1%";

  dx7::DX7Voice voice = QuietVoice();
  voice.ops[3].egRate[0] = 0; // 20 s attack, beyond the range
  voice.ops[4].egLevel[2] = 50;
  // Both decay segments of operator 6 run at rate 0 between equal levels, so each takes 1% of 20 s
  // and their sum is 400 ms.
  voice.ops[5].egRate[1] = 0;
  voice.ops[5].egRate[2] = 0;
  const ZentarilPreset r = Convert(voice);
  EXPECT_DOUBLE_EQ(r.params[OscParam(0, kOscAttack)], 6.0);
  // 20 s would be 20000 ms; the range maximum of 3000 holds it.
  EXPECT_EQ(r.params[OscParam(3, kOscAttack)], 3000.0);
  // Equal L1, L2, L3: each decay segment counts 1% of its full length.
  EXPECT_DOUBLE_EQ(r.params[OscParam(5, kOscDecay)], 2 * 1000 * 20 * 0.01);
  EXPECT_EQ(r.params[OscParam(0, kOscDecay)], 1.0) << "0.12 ms, held at the range minimum";
  EXPECT_DOUBLE_EQ(r.params[OscParam(0, kOscSustain)], 100.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(4, kOscSustain)], 100.0 * dx7::DX7LevelGain(50));
  EXPECT_EQ(r.params[OscParam(0, kOscRelease)], 6.0);
}

TEST(DX7Convert, DecayCurveIsTwoStraightSegments)
{
  dx7::DX7Voice voice = QuietVoice();
  dx7::DX7Operator& op = voice.ops[1];
  op.egLevel[0] = 99;
  op.egLevel[1] = 80;
  op.egLevel[2] = 60;
  op.egRate[1] = 50;
  op.egRate[2] = 70;
  const ZentarilPreset r = Convert(voice);
  const float g1 = 1.0f;
  const float g2 = static_cast<float>(dx7::DX7LevelGain(80));
  const float g3 = static_cast<float>(dx7::DX7LevelGain(60));
  const double p = dx7::DX7SegmentSeconds(50, 99, 80);
  const double q = dx7::DX7SegmentSeconds(70, 80, 60);
  // The corner between the two decay segments sits at the first segment's share of the total time,
  // so the curve is normalised to a width of 1.
  const float x = static_cast<float>(p / (p + q));
  // The handles are offsets of a quarter of a segment, pointing along the straight lines between
  // the points (0, g1), (x, g2) and (1, g3). Because they lie on those lines, neither segment
  // bends. The order matters: start level, corner, the corner's two handles, the start handle, the
  // end handle, then the end level.
  const float expected[12] = {
    g1, x, g2, -x / 4, -(g2 - g1) / 4, (1 - x) / 4, (g3 - g2) / 4, x / 4, (g2 - g1) / 4, -(1 - x) / 4, (g2 - g3) / 4,
    g3};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(r.oscDecayHandles[1][i], expected[i]) << i;
  // Silent sustain: the last value is held inside 0.01..0.99; the handle uses the raw level.
  voice.ops[1].egLevel[2] = 0;
  const ZentarilPreset silent = Convert(voice);
  EXPECT_EQ(silent.oscDecayHandles[1][11], 0.01f);
  EXPECT_FLOAT_EQ(silent.oscDecayHandles[1][10], g2 / 4);
}

// Break point 39 becomes note 60, and a depth of 99 becomes 100 percent, so 33 gives 33.33. The
// sign comes from the curve code, not from the depth.
TEST(DX7Convert, KeyboardScaling)
{
  dx7::DX7Voice voice = QuietVoice();
  dx7::DX7Operator& op = voice.ops[4];
  op.breakPoint = 39;
  op.leftDepth = 99;
  op.leftCurve = 1; // -EXP
  op.rightDepth = 33;
  op.rightCurve = 2; // +EXP
  op.rateScaling = 5;
  const ZentarilPreset r = Convert(voice);
  EXPECT_EQ(r.params[OscParam(4, kOscKbdBreak)], 60.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(4, kOscKbdLDepth)], -100.0);
  EXPECT_DOUBLE_EQ(r.params[OscParam(4, kOscKbdRDepth)], 100.0 * 33 / 99);
  EXPECT_EQ(r.params[OscParam(4, kOscKbdLCurve)], 100.0);
  EXPECT_EQ(r.params[OscParam(4, kOscKbdRCurve)], 100.0);
  EXPECT_EQ(r.params[OscParam(4, kOscKbdRate)], 5.0);
  float expected[11];
  // The handles are rebuilt from the expected parameters and compared exactly, so the converter
  // must feed the builder the same values that it stores.
  ZentarilBuildKlsHandles(60, -100, 100.0 * 33 / 99, 100, 100, expected);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(r.oscKlsHandles[4][i], expected[i]);
  // Codes 0 and 1 lower the level and 2 and 3 raise it; 1 and 2 are the exponential ones, shown as
  // shape 100.
  for (const auto& [curve, depthSign, shape] : {std::tuple{0, -1, 0}, {1, -1, 100}, {2, 1, 100}, {3, 1, 0}})
  {
    voice.ops[4].leftCurve = static_cast<uint8_t>(curve);
    const ZentarilPreset c = Convert(voice);
    EXPECT_DOUBLE_EQ(c.params[OscParam(4, kOscKbdLDepth)], depthSign * 100.0) << curve;
    EXPECT_EQ(c.params[OscParam(4, kOscKbdLCurve)], shape) << curve;
  }
}

// The routing of each algorithm as the DX7 documents it: carriers, "a -> b" pairs, and
// the operator that feeds itself.
struct AlgorithmRouting
{
  std::set<int> carriers;
  std::vector<std::pair<int, int>> modulations;
  int feedback;
};

// Row n describes algorithm n + 1. Rows for algorithms 3 and 4 are identical, and so are those for
// 5 and 6. Algorithm 32 is the one row whose feedback operator is also a carrier.
const AlgorithmRouting kRoutings[32] = {
  {{1, 3}, {{2, 1}, {4, 3}, {5, 4}, {6, 5}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 4}, {6, 5}}, 2},
  {{1, 4}, {{2, 1}, {3, 2}, {5, 4}, {6, 5}}, 6},
  {{1, 4}, {{2, 1}, {3, 2}, {5, 4}, {6, 5}}, 6},
  {{1, 3, 5}, {{2, 1}, {4, 3}, {6, 5}}, 6},
  {{1, 3, 5}, {{2, 1}, {4, 3}, {6, 5}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 3}, {6, 5}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 3}, {6, 5}}, 4},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 3}, {6, 5}}, 2},
  {{1, 4}, {{2, 1}, {3, 2}, {5, 4}, {6, 4}}, 3},
  {{1, 4}, {{2, 1}, {3, 2}, {5, 4}, {6, 4}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 3}, {6, 3}}, 2},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 3}, {6, 3}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 4}, {6, 4}}, 6},
  {{1, 3}, {{2, 1}, {4, 3}, {5, 4}, {6, 4}}, 2},
  {{1}, {{2, 1}, {3, 1}, {5, 1}, {4, 3}, {6, 5}}, 6},
  {{1}, {{2, 1}, {3, 1}, {5, 1}, {4, 3}, {6, 5}}, 2},
  {{1}, {{2, 1}, {3, 1}, {4, 1}, {5, 4}, {6, 5}}, 3},
  {{1, 4, 5}, {{2, 1}, {3, 2}, {6, 4}, {6, 5}}, 6},
  {{1, 2, 4}, {{3, 1}, {3, 2}, {5, 4}, {6, 4}}, 3},
  {{1, 2, 4, 5}, {{3, 1}, {3, 2}, {6, 4}, {6, 5}}, 3},
  {{1, 3, 4, 5}, {{2, 1}, {6, 3}, {6, 4}, {6, 5}}, 6},
  {{1, 2, 4, 5}, {{3, 2}, {6, 4}, {6, 5}}, 6},
  {{1, 2, 3, 4, 5}, {{6, 3}, {6, 4}, {6, 5}}, 6},
  {{1, 2, 3, 4, 5}, {{6, 4}, {6, 5}}, 6},
  {{1, 2, 4}, {{3, 2}, {5, 4}, {6, 4}}, 6},
  {{1, 2, 4}, {{3, 2}, {5, 4}, {6, 4}}, 3},
  {{1, 3, 6}, {{2, 1}, {4, 3}, {5, 4}}, 5},
  {{1, 2, 3, 5}, {{4, 3}, {6, 5}}, 6},
  {{1, 2, 3, 6}, {{4, 3}, {5, 4}}, 5},
  {{1, 2, 3, 4, 5}, {{6, 5}}, 6},
  {{1, 2, 3, 4, 5, 6}, {}, 6},
};

TEST(DX7Convert, EveryAlgorithmRoutesItsCarriersAndModulators)
{
  for (int alg = 0; alg < 32; ++alg)
  {
    const AlgorithmRouting& expected = kRoutings[alg];
    const dx7::DX7OperatorRoles roles = dx7::DX7RolesOfAlgorithm(alg);
    dx7::DX7Voice voice = QuietVoice();
    voice.algorithm = static_cast<uint8_t>(alg);
    voice.feedback = 7;
    // Levels 70 to 75 differ per operator, so a cell or strip that took its level from the wrong
    // operator fails the comparison.
    for (int k = 0; k < 6; ++k) voice.ops[k].outputLevel = static_cast<uint8_t>(70 + k); // distinct, all audible
    const ZentarilPreset r = Convert(voice);

    for (int op = 1; op <= 6; ++op)
    {
      const bool carrier = expected.carriers.count(op) > 0;
      EXPECT_EQ(roles.carrier[op - 1], carrier) << "alg " << alg + 1 << " op " << op;
      EXPECT_EQ(roles.feedback[op - 1], op == expected.feedback) << "alg " << alg + 1 << " op " << op;
      EXPECT_EQ(r.oscStripMute[op - 1], carrier ? 0 : 1) << "alg " << alg + 1 << " op " << op;
      // A carrier's output level scales its mixer strip. A modulator's strip stays at 50 and
      // muted, because its level goes into the matrix cells instead.
      const double level = 50.0 * (carrier ? dx7::DX7LevelGain(70 + op - 1) : 1.0);
      EXPECT_DOUBLE_EQ(r.params[kOsc1Level + op - 1], level) << "alg " << alg + 1 << " op " << op;
    }
    for (int s = 1; s <= 6; ++s)
    {
      // Cells fed by a modulator are doubled. For operator 1's neighbour 2 at level 71 that gives
      // 2 * 100 * gain(71), about 17.8, well under the cap of 100.
      const double boost = expected.carriers.count(s) ? 1.0 : 2.0;
      for (int d = 1; d <= 6; ++d)
      {
        double cell = 0.0;
        for (const auto& [from, to] : expected.modulations)
          if (from == s && to == d) cell = std::min(100.0, boost * 100.0 * dx7::DX7LevelGain(70 + s - 1));
        // Feedback 7 gives 20 before doubling and ignores the operator's output level: 40 for a
        // modulator, 20 for the carrier in algorithm 32.
        if (s == d && s == expected.feedback) cell = boost * 20.0;
        EXPECT_NEAR(r.params[Cell(s, d)], cell, 1e-9) << "alg " << alg + 1 << " cell " << s << "->" << d;
      }
    }
    EXPECT_EQ(r.params[kMaster], 50.0);
  }
}

TEST(DX7Convert, FeedbackCellAndFullLevelModulator)
{
  dx7::DX7Voice voice = QuietVoice();
  voice.feedback = 7;
  voice.algorithm = 0;
  EXPECT_DOUBLE_EQ(Convert(voice).params[Cell(6, 6)], 40.0);
  EXPECT_EQ(Convert(voice).params[Cell(2, 1)], 100.0) << "doubled, then held at the range maximum";
  // Algorithm 32 has carriers only, so operator 6's feedback is no longer doubled.
  voice.algorithm = 31;
  EXPECT_NEAR(Convert(voice).params[Cell(6, 6)], 20.0, 1e-12);
}

TEST(DX7Convert, FixedRecordStateAndDefaults)
{
  const ZentarilPreset r = Convert(QuietVoice());
  const auto ranges = TestParamRanges();
  for (uint8_t scale : r.phaseScale) EXPECT_EQ(scale, 1);
  // Routes 40 to 46 must end with an empty source mask and the others with mask 1, whatever the
  // voice holds.
  for (int route = 0; route < kNumModRoutes; ++route)
    EXPECT_EQ(r.modRouting[route].sourceMask, route >= 40 && route <= 46 ? 0 : 1) << route;
  // These parameters have no counterpart in this voice, so they must match the defaults in the
  // range table.
  for (int i : {402, 403, 405, 407, 410, 411, 382, 291, OscParam(0, kOscWaveMode), OscParam(3, kOscOn), 375})
    EXPECT_EQ(r.params[i], ranges[i].defaultValue) << i;
  const ZentarilPreset defaults;
  EXPECT_EQ(std::memcmp(r.oscEnvHandles, defaults.oscEnvHandles, sizeof(r.oscEnvHandles)), 0);
  EXPECT_EQ(std::memcmp(r.spaceStack, defaults.spaceStack, sizeof(r.spaceStack)), 0);
}

TEST(DX7Convert, Transpose)
{
  // 24 means no shift. The remainder is kept at 0 to 11 by rounding the octave down: 23 is one
  // semitone below, stored as octave -1 plus 11. The out-of-range 255 ends at the top, 2 octaves
  // and 11 semitones.
  const struct
  {
    int transpose, octave, semitones;
  } cases[] = {{24, 0, 0}, {31, 0, 7}, {36, 1, 0}, {0, -2, 0}, {48, 2, 0}, {23, -1, 11}, {255, 2, 11}};
  for (const auto& c : cases)
  {
    dx7::DX7Voice voice = QuietVoice();
    voice.transpose = static_cast<uint8_t>(c.transpose);
    const ZentarilPreset r = Convert(voice);
    EXPECT_EQ(r.params[kOctave], c.octave) << c.transpose;
    EXPECT_EQ(r.params[kTranspose], c.semitones) << c.transpose;
  }
}

TEST(DX7Convert, PitchEnvelopeBorrowsTheClosestOperatorEnvelope)
{
  dx7::DX7Voice voice = QuietVoice();
  // With a flat pitch envelope both the amount and the source are 0; otherwise the source is an
  // operator number from 1.
  EXPECT_EQ(Convert(voice).params[kEGPitch], 0.0);
  EXPECT_EQ(Convert(voice).params[kPitchSrc], 0.0);

  voice.pitchEgLevel[0] = 99;
  voice.pitchEgLevel[3] = 1; // same magnitude later: the earliest wins
  // Levels 99 and 1 lie 49 above and 49 below the centre of 50. The earlier one sets the sign, and
  // 0.6 * 49 / 50 is 0.588.
  EXPECT_NEAR(Convert(voice).params[kEGPitch], 0.588, 1e-12);

  // Pitch envelope: a fast attack down to no sustain. Operator 3 has the same shape, the
  // others are 20-second envelopes far away.
  dx7::DX7Voice shaped = QuietVoice();
  shaped.pitchEgLevel[0] = 10; // dev -40
  shaped.pitchEgRate[0] = 80;
  shaped.pitchEgRate[1] = 60;
  shaped.pitchEgRate[3] = 70;
  for (auto& op : shaped.ops)
    for (int i = 0; i < 4; ++i) op.egRate[i] = 0;
  dx7::DX7Operator& match = shaped.ops[2];
  match.egLevel[0] = 99;
  match.egLevel[1] = 70;
  match.egLevel[2] = 0;
  match.egLevel[3] = 59;
  match.egRate[0] = 80;
  match.egRate[1] = 60;
  match.egRate[2] = 99;
  match.egRate[3] = 70;
  const ZentarilPreset r = Convert(shaped);
  // Level 10 is 40 below the centre, so the amount is -0.48; the sign shows that the pitch falls.
  EXPECT_NEAR(r.params[kEGPitch], 0.6 * -40 / 50, 1e-12);
  EXPECT_EQ(r.params[kPitchSrc], 3.0);

  // Everything far away: the operator of lowest sustain, ties to the shorter attack+decay.
  dx7::DX7Voice far = QuietVoice();
  far.pitchEgLevel[1] = 90;
  far.pitchEgRate[0] = 99;
  far.pitchEgRate[1] = 99;
  far.pitchEgRate[3] = 99;
  for (auto& op : far.ops)
  {
    for (int i = 0; i < 4; ++i) op.egRate[i] = 0;
    op.egLevel[2] = 99;
  }
  far.ops[1].egLevel[2] = 0;
  far.ops[4].egLevel[2] = 0;
  far.ops[4].egRate[1] = 99; // shorter decay than operator 2
  // Operators 2 and 5 both sustain at 0, so the shorter decay decides for 5.
  EXPECT_EQ(Convert(far).params[kPitchSrc], 5.0);
}

TEST(DX7Convert, LfoVibratoTakesASilentOperator)
{
  dx7::DX7Voice voice = QuietVoice();
  voice.lfoPitchModDepth = 99;
  voice.pitchModSens = 7;
  voice.lfoSpeed = 35;
  // Every operator audible: no LFO, and the result equals the voice without vibrato.
  dx7::DX7Voice plain = voice;
  plain.lfoPitchModDepth = 0;
  const ZentarilPreset a = Convert(voice);
  const ZentarilPreset b = Convert(plain);
  // The whole records are compared byte by byte, so a vibrato that finds no free operator may not
  // change anything at all.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);

  // Operators 2 and 4 are both silent, so the test also shows which one is picked. The search runs
  // down from 6 and takes operator 4, index 3.
  voice.ops[1].outputLevel = 0;
  voice.ops[3].outputLevel = 0; // operator 4 comes first in the order 6..1
  const ZentarilPreset r = Convert(voice);
  const int lfo = 3;
  EXPECT_EQ(r.oscStripMute[lfo], 0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscOn)], 1.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscIsLFO)], 1.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscKeyMode)], 1.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscFixed)], 0.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscWaveMode)], 0.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscSine)], 100.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscCosine)], 20.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscAttack)], 1.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscSustain)], 100.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscRelease)], 2.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscCoarse)], 14.0);
  EXPECT_EQ(r.params[OscParam(lfo, kOscDenom)], 5.0);
  EXPECT_EQ(r.params[kOsc1Level + lfo], 100.0);
  // Operator 2 is silent too, but only one operator is taken for the LFO.
  EXPECT_EQ(r.params[OscParam(1, kOscWaveMode)], 3.0) << "other oscillators keep their wave mode";
  // Nothing may modulate the LFO, itself included, while the LFO reaches each of the other five
  // operators at 10.
  for (int other = 1; other <= 6; ++other)
  {
    EXPECT_EQ(r.params[Cell(other, lfo + 1)], 0.0) << other;
    if (other != lfo + 1)
    {
      EXPECT_DOUBLE_EQ(r.params[Cell(lfo + 1, other)], 10.0) << other;
    }
  }
}

TEST(DX7Convert, NoRangesWritesNothing)
{
  ZentarilPreset record;
  const ZentarilPreset before;
  // Without a range table the converter must return before its first write, leaving the record
  // equal to a new one.
  dx7::MapDX7VoiceToPreset(QuietVoice(), nullptr, record);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
}
} // namespace
