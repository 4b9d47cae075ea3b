#include "presets/DX7Convert.h"

#include "presets/DX7Algorithms.h"
#include "presets/KlsHandlesBuild.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dx7
{
namespace
{
// Parameter indices of the plug-in's table.
constexpr int kParamOctave = 0;
constexpr int kParamStripOsc1 = 6;
constexpr int kParamMaster = 12;
constexpr int kParamEgToPitch = 19;
constexpr int kParamPitchSrc = 20;
constexpr int kParamTranspose = 406;
constexpr int kPhaseMatrixStart = 333;
constexpr int kFirstStripRoute = 40;
constexpr int kStripRouteCount = 7;

enum OscOffset : int
{
  kCoarse = 0, kDenom = 1, kFine = 2, kDetune = 3, kSine = 4, kCosine = 5,
  kAttack = 8, kDecay = 9, kSustain = 10, kRelease = 11,
  kKbdBreak = 14, kKbdLDepth = 15, kKbdRDepth = 16, kKbdLCurve = 17, kKbdRCurve = 18, kKbdRate = 19,
  kSineDyn = 21, kCosineDyn = 22, kOn = 27, kIsLfo = 28, kKeyMode = 29, kWaveMode = 30, kFixed = 31,
};

// The next double above the one nearest to 0.0003: the rate curve's base.
const double kRateBase = std::nextafter(0.0003, 1.0);
constexpr double kFeedbackScale = 2.857142857142857; // 20/7

int OscParam(int osc, int offset)
{
  return 27 + 44 * osc + offset;
}

int PhaseCell(int source, int destination) // both 1..6
{
  return kPhaseMatrixStart + 7 * (destination - 1) + (source - 1);
}

double RateFactor(int rate)
{
  return std::pow(kRateBase, std::min(rate, 99) / 99.0);
}

struct OperatorEnvelope
{
  double attack = 0, decay = 0, sustain = 0, release = 0; // ms, ms, %, ms before clamping
};

class VoiceMapper
{
public:
  VoiceMapper(const DX7Voice& voice, const PresetParamRange* ranges, ZentarilPreset& record)
    : mVoice(voice), mRanges(ranges), mRecord(record)
  {
  }

  void Run()
  {
    for (int i = 0; i < kPresetNumParams; ++i)
      mRecord.params[i] = mRanges[i].defaultValue;
    std::fill(std::begin(mRecord.phaseScale), std::end(mRecord.phaseScale), uint8_t{1});
    for (int r = kFirstStripRoute; r < kFirstStripRoute + kStripRouteCount; ++r)
      mRecord.modRouting[r] = ModRoute{0, 0, mRecord.modRouting[r].pad};

    const DX7OperatorRoles roles = DX7RolesOfAlgorithm(mVoice.algorithm);
    for (int k = 0; k < 6; ++k)
      MapOperator(k);
    MapPhaseMatrix(roles);
    MapStrips(roles);
    MapTranspose();
    MapPitchEnvelope();
    MapLfo();
  }

private:
  void Set(int index, double value)
  {
    mRecord.params[index] = std::clamp(value, mRanges[index].minValue, mRanges[index].maxValue);
  }

  void MapOperator(int k)
  {
    const DX7Operator& op = mVoice.ops[k];
    if (op.oscMode == 1)
    {
      Set(OscParam(k, kFixed), 1);
      Set(OscParam(k, kCoarse), op.freqCoarse);
      Set(OscParam(k, kFine), op.freqFine);
    }
    else
    {
      const double coarse = op.freqCoarse == 0 ? 0.5 : op.freqCoarse;
      const DX7Ratio ratio = DX7NearestRatio((1.0 + op.freqFine / 100.0) * coarse);
      Set(OscParam(k, kCoarse), ratio.numeratorIndex);
      Set(OscParam(k, kDenom), ratio.denominator);
    }
    Set(OscParam(k, kDetune), op.detune - 7.0);

    const double velocity = 75.0 * op.keyVelSens / 7.0;
    Set(OscParam(k, kSine), 100.0 - velocity);
    Set(OscParam(k, kSineDyn), velocity);
    Set(OscParam(k, kCosine), 0.2 * (100.0 - velocity));
    Set(OscParam(k, kCosineDyn), 0.1 * velocity);

    const int r1 = op.egRate[0], r2 = op.egRate[1], r3 = op.egRate[2], r4 = op.egRate[3];
    const int l1 = op.egLevel[0], l2 = op.egLevel[1], l3 = op.egLevel[2], l4 = op.egLevel[3];
    OperatorEnvelope& env = mEnvelopes[k];
    const double p = DX7SegmentSeconds(r2, l1, l2);
    const double q = DX7SegmentSeconds(r3, l2, l3);
    env.attack = 1000.0 * DX7SegmentSeconds(r1, l1, l4);
    env.decay = 1000.0 * (p + q);
    env.sustain = 100.0 * DX7LevelGain(l3);
    env.release = 1000.0 * DX7SegmentSeconds(r4, l3, l4);
    Set(OscParam(k, kAttack), env.attack);
    Set(OscParam(k, kDecay), env.decay);
    Set(OscParam(k, kSustain), env.sustain);
    Set(OscParam(k, kRelease), env.release);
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
    const float x = p + q > 1e-9 ? std::clamp(static_cast<float>(p / (p + q)), 0.05f, 0.95f) : 0.5f;
    float* out = mRecord.oscDecayHandles[k];
    out[0] = g1;
    out[1] = x;
    out[2] = g2;
    out[3] = -x / 4.0f;
    out[4] = -(g2 - g1) / 4.0f;
    out[5] = (1.0f - x) / 4.0f;
    out[6] = (g3 - g2) / 4.0f;
    out[7] = x / 4.0f;
    out[8] = (g2 - g1) / 4.0f;
    out[9] = -(1.0f - x) / 4.0f;
    out[10] = (g2 - g3) / 4.0f;
    out[11] = std::clamp(g3, 0.01f, 0.99f);
  }

  void MapKeyScaling(int k, const DX7Operator& op)
  {
    auto depth = [](int amount, int curve) {
      const double magnitude = 100.0 * amount / 99.0;
      return curve == 2 || curve == 3 ? magnitude : -magnitude;
    };
    auto shape = [](int curve) { return curve == 1 || curve == 2 ? 100.0 : 0.0; };
    Set(OscParam(k, kKbdBreak), op.breakPoint + 21.0);
    Set(OscParam(k, kKbdLDepth), depth(op.leftDepth, op.leftCurve));
    Set(OscParam(k, kKbdRDepth), depth(op.rightDepth, op.rightCurve));
    Set(OscParam(k, kKbdLCurve), shape(op.leftCurve));
    Set(OscParam(k, kKbdRCurve), shape(op.rightCurve));
    Set(OscParam(k, kKbdRate), op.rateScaling);
    const double* kbd = &mRecord.params[OscParam(k, kKbdBreak)];
    ZentarilBuildKlsHandles(kbd[0], kbd[1], kbd[2], kbd[3], kbd[4], mRecord.oscKlsHandles[k]);
  }

  void MapPhaseMatrix(const DX7OperatorRoles& roles)
  {
    for (int d = 0; d < 6; ++d)
      for (int s = 0; s < 6; ++s)
        if (roles.modulatorMask[d] & (1u << s))
          Set(PhaseCell(s + 1, d + 1), 100.0 * DX7LevelGain(mVoice.ops[s].outputLevel));
    for (int n = 0; n < 6; ++n)
      if (roles.feedback[n])
        Set(PhaseCell(n + 1, n + 1), mVoice.feedback * kFeedbackScale);
  }

  // Carriers are heard through their strips; pure modulators are muted there and their
  // matrix cells doubled to make up for the quieter phase modulation.
  void MapStrips(const DX7OperatorRoles& roles)
  {
    for (int k = 0; k < 6; ++k)
    {
      if (roles.carrier[k])
      {
        mRecord.oscStripMute[k] = 0;
        Set(kParamStripOsc1 + k, 50.0 * DX7LevelGain(mVoice.ops[k].outputLevel));
        continue;
      }
      mRecord.oscStripMute[k] = 1;
      Set(kParamStripOsc1 + k, 50.0);
      for (int d = 1; d <= 6; ++d)
      {
        const int cell = PhaseCell(k + 1, d);
        if (mRecord.params[cell] != 0.0)
          Set(cell, 2.0 * mRecord.params[cell]);
      }
    }
    Set(kParamMaster, 50.0);
  }

  void MapTranspose()
  {
    const int t = mVoice.transpose;
    const double octave = std::clamp(std::floor((t - 24) / 12.0), -2.0, 2.0);
    Set(kParamOctave, octave);
    Set(kParamTranspose, std::clamp(t - 24 - 12.0 * octave, 0.0, 11.0));
  }

  // The DX7 pitch envelope has no counterpart of its own: borrow the envelope of the
  // operator whose shape comes closest, or else the one that decays deepest.
  void MapPitchEnvelope()
  {
    int deviation = 0;
    for (int i = 0; i < 4; ++i)
    {
      const int d = mVoice.pitchEgLevel[i] - 50;
      if (std::abs(d) > std::abs(deviation))
        deviation = d;
    }
    if (deviation == 0)
      return;
    const double magnitude = std::max(0.01, std::abs(deviation) / 99.0);
    const double ap = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[0]) * magnitude;
    const double dp = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[1]) * magnitude;
    const double rp = 1000.0 * 20.0 * RateFactor(mVoice.pitchEgRate[3]) * magnitude;
    const double sp = std::abs(mVoice.pitchEgLevel[2] - 50) / 50.0 * 100.0;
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
    if (bestCost > 1.5)
    {
      chosen = 0;
      for (int j = 1; j < 6; ++j)
      {
        const OperatorEnvelope& e = mEnvelopes[j];
        const OperatorEnvelope& c = mEnvelopes[chosen];
        const bool lower = e.sustain < c.sustain - 1e-6;
        const bool tieShorter = std::abs(e.sustain - c.sustain) <= 1e-6 && e.attack + e.decay < c.attack + c.decay;
        if (lower || tieShorter)
          chosen = j;
      }
    }
    Set(kParamEgToPitch, 0.6 * deviation / 50.0);
    Set(kParamPitchSrc, chosen + 1);
  }

  // Vibrato needs an oscillator of its own: a silent operator becomes a sine LFO that
  // phase-modulates all the others.
  void MapLfo()
  {
    if (mVoice.lfoPitchModDepth == 0 || mVoice.pitchModSens == 0)
      return;
    int lfo = -1;
    for (int k = 5; k >= 0 && lfo < 0; --k)
      if (mVoice.ops[k].outputLevel == 0)
        lfo = k;
    if (lfo < 0)
      return;
    mRecord.oscStripMute[lfo] = 0;
    Set(OscParam(lfo, kOn), 1);
    Set(OscParam(lfo, kIsLfo), 1);
    Set(OscParam(lfo, kKeyMode), 1);
    Set(OscParam(lfo, kFixed), 0);
    Set(OscParam(lfo, kWaveMode), 0);
    Set(OscParam(lfo, kSine), 100);
    Set(OscParam(lfo, kCosine), 20);
    Set(OscParam(lfo, kSineDyn), 0);
    Set(OscParam(lfo, kCosineDyn), 0);
    Set(OscParam(lfo, kAttack), 1);
    Set(OscParam(lfo, kSustain), 100);
    Set(OscParam(lfo, kRelease), 2);
    const DX7Ratio ratio = DX7NearestRatio(mVoice.lfoSpeed * 0.16 * 0.5);
    Set(OscParam(lfo, kCoarse), ratio.numeratorIndex);
    Set(OscParam(lfo, kDenom), ratio.denominator);
    Set(kParamStripOsc1 + lfo, 100);
    const double depth = 10.0 * (mVoice.lfoPitchModDepth / 99.0) * (mVoice.pitchModSens / 7.0);
    for (int other = 1; other <= 6; ++other)
    {
      Set(PhaseCell(other, lfo + 1), 0);
      if (other != lfo + 1)
        Set(PhaseCell(lfo + 1, other), depth);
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
  if (level <= 0)
    return 0.0;
  if (level >= 99)
    return 1.0;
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
  if (ranges == nullptr)
    return;
  VoiceMapper(voice, ranges, record).Run();
}
} // namespace dx7
