/*
 * Rewrites a DX7 voice as preset parameters, with shared formulas for level gain, envelope time
 * and frequency ratio. Defaults go in first, then the operators are mapped and leave their
 * unclamped envelopes in mEnvelopes, where the pitch envelope step looks for the best match. The
 * phase matrix must be filled before the strips, which double some of its cells. The LFO step
 * comes last because it takes over an operator and overwrites what earlier steps wrote for it.
 */
#include "presets/DX7Convert.h"

#include "engine/WaveModes.h"
#include "presets/DX7Algorithms.h"
#include "presets/KlsHandlesBuild.h"
#include "presets/ZentarilParamIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dx7
{
namespace
{
constexpr int kFirstStripRoute = 40;
constexpr int kStripRouteCount = 7;

// The next double above the one nearest to 0.0003: the rate curve's base.
const double kRateBase = std::nextafter(0.0003, 1.0);
constexpr double kFeedbackScale = 2.857142857142857; // 20/7

int PhaseCell(int source, int destination) // both 1..6
{
  // The callee takes the destination first, so the arguments swap here and callers can keep to
  // source, destination.
  return PhaseMatrixParam(destination, source);
}

// Falls from 1 at rate 0 to about 0.0003 at rate 99 in equal ratios per step; the cap keeps larger
// bytes from shortening the time further.
double RateFactor(int rate) { return std::pow(kRateBase, std::min(rate, 99) / 99.0); }

struct OperatorEnvelope
{
  double attack = 0, decay = 0, sustain = 0, release = 0; // ms, ms, %, ms before clamping
};

// Keeps references to the caller's voice and record, so both must outlive Run.
class VoiceMapper
{
public:
  VoiceMapper(const DX7Voice& voice, const PresetParamRange* ranges, ZentarilPreset& record)
    : mVoice(voice), mRanges(ranges), mRecord(record)
  {
  }

  void Run()
  {
    for (int i = 0; i < kPresetNumParams; ++i) mRecord.params[i] = mRanges[i].defaultValue;
    std::fill(std::begin(mRecord.phaseScale), std::end(mRecord.phaseScale), uint8_t{1});
    // Clears routes 40 to 46 but carries over the pad value already in the record.
    for (int r = kFirstStripRoute; r < kFirstStripRoute + kStripRouteCount; ++r)
      mRecord.modRouting[r] = ModRoute{0, 0, mRecord.modRouting[r].pad};

    const DX7OperatorRoles roles = DX7RolesOfAlgorithm(mVoice.algorithm);
    for (int k = 0; k < 6; ++k) MapOperator(k);
    MapPhaseMatrix(roles);
    MapStrips(roles);
    MapTranspose();
    MapPitchEnvelope();
    MapLfo();
  }

private:
  void Set(int index, double value)
  {
    // A result outside the range lands on the nearer limit, so the mapping steps can pass raw
    // values; std::clamp needs a minimum no greater than the maximum.
    mRecord.params[index] = std::clamp(value, mRanges[index].minValue, mRanges[index].maxValue);
  }

  void MapOperator(int k)
  {
    const DX7Operator& op = mVoice.ops[k];
    if (op.oscMode == 1)
    {
      Set(OscParam(k, kOscFixed), 1);
      Set(OscParam(k, kOscCoarse), op.freqCoarse);
      Set(OscParam(k, kOscFine), op.freqFine);
    }
    else
    {
      // Coarse 0 means one half and fine adds hundredths of the coarse value: coarse 1 with fine
      // 50 gives 1.5, stored as 3 over 2.
      const double coarse = op.freqCoarse == 0 ? 0.5 : op.freqCoarse;
      const DX7Ratio ratio = DX7NearestRatio((1.0 + op.freqFine / 100.0) * coarse);
      Set(OscParam(k, kOscCoarse), ratio.numeratorIndex);
      Set(OscParam(k, kOscDenom), ratio.denominator);
    }
    Set(OscParam(k, kOscDetune), op.detune - 7.0);

    // Splits the level between a fixed and a velocity-driven part. Sensitivity 7 gives sine 25
    // plus 75 dynamic and cosine 5 plus 7.5; sensitivity 0 gives 100 and 20 with nothing dynamic.
    const double velocity = 75.0 * op.keyVelSens / 7.0;
    Set(OscParam(k, kOscSine), 100.0 - velocity);
    Set(OscParam(k, kOscSineDyn), velocity);
    Set(OscParam(k, kOscCosine), 0.2 * (100.0 - velocity));
    Set(OscParam(k, kOscCosineDyn), 0.1 * velocity);

    const int r1 = op.egRate[0], r2 = op.egRate[1], r3 = op.egRate[2], r4 = op.egRate[3];
    const int l1 = op.egLevel[0], l2 = op.egLevel[1], l3 = op.egLevel[2], l4 = op.egLevel[3];
    OperatorEnvelope& env = mEnvelopes[k];
    // The two decay segments stay apart, in seconds, because MapDecayCurve needs their proportion
    // while the decay parameter takes only their sum.
    const double p = DX7SegmentSeconds(r2, l1, l2);
    const double q = DX7SegmentSeconds(r3, l2, l3);
    // The attack starts from level 4, the level the release ends on. At rate 99, a rise from 0 to
    // 99 takes about 6 ms.
    env.attack = 1000.0 * DX7SegmentSeconds(r1, l1, l4);
    env.decay = 1000.0 * (p + q);
    env.sustain = 100.0 * DX7LevelGain(l3);
    env.release = 1000.0 * DX7SegmentSeconds(r4, l3, l4);
    Set(OscParam(k, kOscAttack), env.attack);
    Set(OscParam(k, kOscDecay), env.decay);
    Set(OscParam(k, kOscSustain), env.sustain);
    Set(OscParam(k, kOscRelease), env.release);
    MapDecayCurve(k, DX7LevelGain(l1), DX7LevelGain(l2), DX7LevelGain(l3), p, q);
    MapKeyScaling(k, op);
  }

  // The decay stage drawn as two straight segments, g1 through (x, g2) to g3, each handle
  // a quarter of the way along its segment.
  void MapDecayCurve(int k, double gain1, double gain2, double gain3, double p, double q)
  {
    const float g1 = static_cast<float>(gain1);
    const float g2 = static_cast<float>(gain2);
    const float g3 = static_cast<float>(gain3);
    // The first segment's share of the decay time: 1 s followed by 3 s puts the bend at 0.25. The
    // limits keep both segments from shrinking to nothing.
    const float x = p + q > 1e-9 ? std::clamp(static_cast<float>(p / (p + q)), 0.05f, 0.95f) : 0.5f;
    float* out = mRecord.oscDecayHandles[k];
    out[0] = g1;
    out[1] = x;
    // Handles are offsets from their own point, first the two at the bend, then the one leaving
    // the start and the one entering the end. With x at 0.25 the bend's left handle is -0.0625.
    out[2] = g2;
    out[3] = -x / 4.0f;
    out[4] = -(g2 - g1) / 4.0f;
    out[5] = (1.0f - x) / 4.0f;
    out[6] = (g3 - g2) / 4.0f;
    out[7] = x / 4.0f;
    out[8] = (g2 - g1) / 4.0f;
    out[9] = -(1.0f - x) / 4.0f;
    out[10] = (g2 - g3) / 4.0f;
    // Only the stored end gain is limited; the handles above use the unlimited g3.
    out[11] = std::clamp(g3, 0.01f, 0.99f);
  }

  void MapKeyScaling(int k, const DX7Operator& op)
  {
    // Curves 2 and 3 raise the level away from the break point, 0 and 1 lower it; amount 99
    // becomes a depth of 100.
    auto depth = [](int amount, int curve) {
      const double magnitude = 100.0 * amount / 99.0;
      return curve == 2 || curve == 3 ? magnitude : -magnitude;
    };
    // Curves 1 and 2 are the exponential ones, 0 and 3 the linear ones.
    auto shape = [](int curve) { return curve == 1 || curve == 2 ? 100.0 : 0.0; };
    // DX7 break points count from the A at MIDI note 21, so 39 becomes note 60.
    Set(OscParam(k, kOscKbdBreak), op.breakPoint + 21.0);
    Set(OscParam(k, kOscKbdLDepth), depth(op.leftDepth, op.leftCurve));
    Set(OscParam(k, kOscKbdRDepth), depth(op.rightDepth, op.rightCurve));
    Set(OscParam(k, kOscKbdLCurve), shape(op.leftCurve));
    Set(OscParam(k, kOscKbdRCurve), shape(op.rightCurve));
    Set(OscParam(k, kOscKbdRate), op.rateScaling);
    // Reads back the clamped values, so the handles agree with the stored parameters. This relies
    // on the five ids from kOscKbdBreak on being adjacent and in the order the builder takes them.
    const double* kbd = &mRecord.params[OscParam(k, kOscKbdBreak)];
    ZentarilBuildKlsHandles(kbd[0], kbd[1], kbd[2], kbd[3], kbd[4], mRecord.oscKlsHandles[k]);
  }

  void MapPhaseMatrix(const DX7OperatorRoles& roles)
  {
    for (int d = 0; d < 6; ++d)
      for (int s = 0; s < 6; ++s)
        if (roles.modulatorMask[d] & (1u << s))
          Set(PhaseCell(s + 1, d + 1), 100.0 * DX7LevelGain(mVoice.ops[s].outputLevel));
    // Feedback sits on the matrix diagonal; the top setting 7 becomes 20.
    for (int n = 0; n < 6; ++n)
      if (roles.feedback[n]) Set(PhaseCell(n + 1, n + 1), mVoice.feedback * kFeedbackScale);
  }

  // Carriers are heard through their strips; pure modulators are muted there and their
  // matrix cells doubled to make up for the quieter phase modulation.
  void MapStrips(const DX7OperatorRoles& roles)
  {
    for (int k = 0; k < 6; ++k)
    {
      // An operator that is both carrier and modulator takes this branch, so its matrix cells are
      // not doubled.
      if (roles.carrier[k])
      {
        mRecord.oscStripMute[k] = 0;
        Set(kOsc1Level + k, 50.0 * DX7LevelGain(mVoice.ops[k].outputLevel));
        continue;
      }
      mRecord.oscStripMute[k] = 1;
      Set(kOsc1Level + k, 50.0);
      // The row includes the operator's own cell, so a pure modulator's feedback doubles as well,
      // from 20 to 40 at setting 7, within the parameter's range.
      for (int d = 1; d <= 6; ++d)
      {
        const int cell = PhaseCell(k + 1, d);
        if (mRecord.params[cell] != 0.0) Set(cell, 2.0 * mRecord.params[cell]);
      }
    }
    Set(kMaster, 50.0);
  }

  void MapTranspose()
  {
    const int t = mVoice.transpose;
    // Transpose 24 is the centre. Flooring keeps the semitone rest non-negative: 17 gives octave
    // -1 and 5 semitones up.
    const double octave = std::clamp(std::floor((t - 24) / 12.0), -2.0, 2.0);
    Set(kOctave, octave);
    Set(kTranspose, std::clamp(t - 24 - 12.0 * octave, 0.0, 11.0));
  }

  // The DX7 pitch envelope has no counterpart of its own: borrow the envelope of the
  // operator whose shape comes closest, or else the one that decays deepest.
  void MapPitchEnvelope()
  {
    // The pitch level farthest from the neutral 50, sign kept; the earlier level wins a tie. If
    // all four are 50 there is no pitch movement and the defaults stay.
    int deviation = 0;
    for (int i = 0; i < 4; ++i)
    {
      const int d = mVoice.pitchEgLevel[i] - 50;
      if (std::abs(d) > std::abs(deviation)) deviation = d;
    }
    if (deviation == 0) return;
    const double magnitude = std::max(0.01, std::abs(deviation) / 99.0);
    const double ap = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[0]) * magnitude;
    const double dp = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[1]) * magnitude;
    const double rp = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[3]) * magnitude;
    const double sp = std::abs(mVoice.pitchEgLevel[2] - 50) / 50.0 * 100.0;
    // Compares times by ratio, so a tenfold difference costs about 1 at any scale; adding 1 keeps
    // the logarithm finite at 0 ms.
    auto logDistance = [](double a, double b) { return std::abs(std::log10(1.0 + a) - std::log10(1.0 + b)); };

    int chosen = 0;
    double bestCost = 0.0;
    for (int j = 0; j < 6; ++j)
    {
      const OperatorEnvelope& e = mEnvelopes[j];
      const double cost = logDistance(e.attack, ap) + logDistance(e.decay, dp) + logDistance(e.release, rp) +
                          std::abs(e.sustain - sp) / 100.0;
      if (j == 0 || cost < bestCost)
      {
        chosen = j;
        bestCost = cost;
      }
    }
    // Nothing is close enough, so take the lowest sustain and, on a tie, the shortest attack plus
    // decay.
    if (bestCost > 1.5)
    {
      chosen = 0;
      for (int j = 1; j < 6; ++j)
      {
        const OperatorEnvelope& e = mEnvelopes[j];
        const OperatorEnvelope& c = mEnvelopes[chosen];
        const bool lower = e.sustain < c.sustain - 1e-6;
        const bool tieShorter = std::abs(e.sustain - c.sustain) <= 1e-6 && e.attack + e.decay < c.attack + c.decay;
        if (lower || tieShorter) chosen = j;
      }
    }
    // The sign of the deviation sets the direction: level 0 gives -0.6.
    Set(kEGPitch, 0.6 * deviation / 50.0);
    Set(kPitchSrc, chosen + 1);
  }

  // Vibrato needs an oscillator of its own: a silent operator becomes a sine LFO that
  // phase-modulates all the others.
  void MapLfo()
  {
    if (mVoice.lfoPitchModDepth == 0 || mVoice.pitchModSens == 0) return;
    int lfo = -1;
    // Searches from operator 6 down. A level of 0 means the operator added nothing to the sound,
    // so it can be reused; without one the vibrato is dropped.
    for (int k = 5; k >= 0 && lfo < 0; --k)
      if (mVoice.ops[k].outputLevel == 0) lfo = k;
    if (lfo < 0) return;
    mRecord.oscStripMute[lfo] = 0;
    Set(OscParam(lfo, kOscOn), 1);
    Set(OscParam(lfo, kOscIsLFO), 1);
    Set(OscParam(lfo, kOscKeyMode), 1);
    Set(OscParam(lfo, kOscFixed), 0);
    Set(OscParam(lfo, kOscWaveMode), kWaveModeSine);
    Set(OscParam(lfo, kOscSine), 100);
    Set(OscParam(lfo, kOscCosine), 20);
    Set(OscParam(lfo, kOscSineDyn), 0);
    Set(OscParam(lfo, kOscCosineDyn), 0);
    Set(OscParam(lfo, kOscAttack), 1);
    Set(OscParam(lfo, kOscSustain), 100);
    Set(OscParam(lfo, kOscRelease), 2);
    // Speed 35 gives 2.8, stored as 14 over 5.
    const DX7Ratio ratio = DX7NearestRatio(mVoice.lfoSpeed * 0.16 * 0.5);
    Set(OscParam(lfo, kOscCoarse), ratio.numeratorIndex);
    Set(OscParam(lfo, kOscDenom), ratio.denominator);
    Set(kOsc1Level + lfo, 100);
    const double depth = 10.0 * (mVoice.lfoPitchModDepth / 99.0) * (mVoice.pitchModSens / 7.0);
    for (int other = 1; other <= 6; ++other)
    {
      // Clears whatever modulated the LFO, its own feedback included, so that it stays a plain
      // sine.
      Set(PhaseCell(other, lfo + 1), 0);
      if (other != lfo + 1) Set(PhaseCell(lfo + 1, other), depth);
    }
  }

  const DX7Voice& mVoice;
  const PresetParamRange* mRanges;
  ZentarilPreset& mRecord;
  OperatorEnvelope mEnvelopes[6];
};
} // namespace

double DX7LevelGain(int level)
{
  if (level <= 0) return 0.0;
  if (level >= 99) return 1.0;
  // Steps are 0.75 dB from level 20 up and 2 dB below; both formulas meet at -59.25 dB. Level 91
  // is -6 dB, a gain of about 0.5.
  const double db = level < 20 ? -59.25 - 2.0 * (20 - level) : 0.75 * (level - 99);
  return std::pow(10.0, db / 20.0);
}

double DX7SegmentSeconds(int rate, int fromLevel, int toLevel)
{
  return 20.0 * RateFactor(rate) * std::max(0.01, std::abs(fromLevel - toLevel) / 99.0);
}

DX7Ratio DX7NearestRatio(double target)
{
  DX7Ratio best;
  double bestError = 1e9;
  for (int n = 0; n < 32; ++n)
  {
    const double numerator = n == 0 ? 0.5 : n;
    for (int d = 1; d <= 24; ++d)
    {
      const double error = std::abs(numerator / d - target);
      // The strict comparison keeps the first match, so 1.5 stays 3 over 2 and not 6 over 4.
      // Targets above 31 end at 31 over 1.
      if (error < bestError)
      {
        bestError = error;
        best = DX7Ratio{n, d};
      }
    }
  }
  return best;
}

void MapDX7VoiceToPreset(const DX7Voice& voice, const PresetParamRange* ranges, ZentarilPreset& record)
{
  // Without ranges the record is left untouched.
  if (ranges == nullptr) return;
  VoiceMapper(voice, ranges, record).Run();
}
} // namespace dx7
