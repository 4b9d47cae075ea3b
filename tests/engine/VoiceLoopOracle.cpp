// The voice's sample loop written plainly, one voice and one sample at a
// time: the reference the group render is checked against, within a
// tolerance far below hearing (the engine itself renders every voice in
// groups). Block set-up, pitch and glide, parameter smoothing per sample,
// control routes, envelopes, then the six oscillators from 6 down to 1 and
// the stereo sum through the strips.
#include "tests/engine/VoiceLoopOracle.h"

#include <algorithm>
#include <cmath>

#include "engine/CosineTurns.h"
#include "engine/DenormalGuard.h"
#include "engine/MatrixCells.h"
#include "engine/ModLaw.h"
#include "engine/ModSources.h"
#include "engine/VoiceRoutes.h"
#include "engine/WaveSources.h"
#include "engine/ZentarilDSP.h"
#include "engine/ZentarilVoice.h"

namespace
{
using voiceroute::kLog2Of10Over20;
constexpr double kSqrtHalf = 0.7071067811865475;
constexpr int kRouteAmDyn = voiceroute::kAmDyn, kRouteFmDyn = voiceroute::kFmDyn;
constexpr int kRouteSpeedDyn = voiceroute::kSpeedDyn, kRouteTimeDyn = voiceroute::kTimeDyn;
using voiceroute::ClampTo;

// Cells that feed an oscillator its own output can multiply it up sample
// after sample; far above any level a sound reaches, the pair is held (and
// a value that is not a number becomes silence).
constexpr double kOscOutLimit = 8.0;
inline double BoundOscOut(double v)
{
  if (v > kOscOutLimit) return kOscOutLimit;
  if (v < -kOscOutLimit) return -kOscOutLimit;
  return v == v ? v : 0.0;
}
} // namespace

template <typename T>
void ZentarilVoice<T>::SetCellAmounts(double fmAmount, double amAmount)
{
  const VoiceBlockValues& b = mBlock;
  for (int k = 0; k < kNumOscs; ++k)
  {
    int phaseCount = 0, ampCount = 0;
    bool phasePlain = true, ampPlain = true;
    for (int j = 0; j < kMatrixSources; ++j)
    {
      const bool master = j == kNumOscs;
      const double pa = smoothed.pmGrid[k][j] * fmAmount;
      if (pa != 0.0)
      {
        PhaseCell& c = mPhaseCells[k][phaseCount++];
        c.a = pa;
        c.scale = b.phaseScale[k][j];
        c.lfo = !master && b.isLFO[j];
        c.u1 = master ? &mMasterNow[0] : (c.lfo ? &lfoOut[0][j] : &oscOut[0][j]);
        c.u2 = master ? &mMasterNow[1] : (c.lfo ? &lfoOut[1][j] : &oscOut[1][j]);
        phasePlain = phasePlain && !c.lfo && c.scale == matrixcell::kScaleOne;
      }
      const double aa = ClampTo(smoothed.amGrid[k][j] * amAmount, -1.0, 1.0);
      if (aa != 0.0)
      {
        AmpCell& c = mAmpCells[k][ampCount++];
        c.gain = matrixcell::MakeAmpCell(b.ampMode[k][j], aa);
        c.m1 = master ? &mMasterNow[0] : &oscOut[0][j];
        c.m2 = master ? &mMasterNow[1] : &oscOut[1][j];
        ampPlain = ampPlain && c.gain.mode != matrixcell::kModePong;
      }
    }
    mPhaseCellCount[k] = phaseCount;
    mAmpCellCount[k] = ampCount;
    mPhaseRowPlain[k] = phasePlain;
    mAmpRowPlain[k] = ampPlain;
  }
}

template <typename T>
void ZentarilVoice<T>::RenderStretch(iplug::sample** outputs, int nOutputs, int startIdx, int nFrames)
{
  const EngineShared& s = *shared;
  const double p = mStretch.pitch;
  const double tuneA = mStretch.tuneA;
  const double bend = mStretch.bend;
  double glideFreq = mStretch.glideFreq;
  const DenormalGuard noDenormals;

  const double amDyn = s.amDyn.Get(), fmDyn = s.fmDyn.Get(), speedDyn = s.speedDyn.Get();
  const double timeDyn = s.timeDyn.Get();
  const ModRoute speedRoute = s.modRoutes[kRouteSpeedDyn];
  const bool speedByVelocity = speedRoute.sourceMask == 1 && speedRoute.law == kLawOff;
  const int pitchSrc = s.pitchSrc.Get();

  oscspeed::Params speed;
  StretchSpeedParams(speed, 1.0);

  // Cell amounts change only while smoothing runs or a dynamics route moves
  // the FM or AM amount; otherwise the first sample's serve the whole call.
  const bool amountsRouted = amDyn != 0.0 || fmDyn != 0.0;
  bool amountsSet = false;
  for (int i = startIdx; i < startIdx + nFrames; ++i)
  {
    const bool smoothing = paramSmoothCount < paramSmoothLength;
    if (glideRemaining > 0)
    {
      if (--glideRemaining == 0)
      {
        glidePitch = p;
        glideFreq = tuneA * std::exp2(bend + p);
      }
      else
      {
        glideFreq *= std::exp2(glideStep);
        glidePitch += glideStep;
      }
    }

    if (smoothing)
    {
      smoothed.StepToward(s, paramSmoothCoeff);
      if (++paramSmoothCount >= paramSmoothLength) smoothed.SnapTo(s);
      BuildStageMul(mBlock.stageMask, mBlock.largestStages, smoothed.spdPoleSpread, mBlock.stageMul);
    }

    // Control routes read the previous sample's envelopes.
    double amAmount = smoothed.amMaster;
    if (amDyn != 0.0) amAmount += amDyn * Route(kRouteAmDyn, lastEnvValues, i);
    amAmount = ClampTo(amAmount, 0.0, 2.0);
    double fmAmount = smoothed.fmMaster;
    if (fmDyn != 0.0) fmAmount += fmDyn * Route(kRouteFmDyn, lastEnvValues, i);
    fmAmount = ClampTo(fmAmount, 0.0, 2.0);
    if (!amountsSet || smoothing || amountsRouted)
    {
      SetCellAmounts(fmAmount, amAmount);
      amountsSet = true;
    }
    double speedGain = 1.0;
    if (speedByVelocity)
      speedGain = speedVelGain;
    else if (speedDyn != 0.0)
      speedGain = std::exp2(speedDyn * Route(kRouteSpeedDyn, lastEnvValues, i) * kLog2Of10Over20);
    speed.speedValue = ClampTo(smoothed.speed * speedGain, 0.0, 1.0);
    double timeFactor = smoothed.time;
    if (timeDyn != 0.0) timeFactor += timeDyn * Route(kRouteTimeDyn, lastEnvValues, i);
    if (!(timeFactor >= 0.01)) timeFactor = 0.01;

    const double invTime = 1.0 / timeFactor;
    const double invSqrtTime = timeFactor == 1.0 ? 1.0 : 1.0 / std::sqrt(timeFactor);
    T envValues[kNumOscs + 1];
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!mBlock.on[k])
      {
        // A silent oscillator's envelope waits where it is, but once its note
        // is released it ends, or it would keep the voice busy for good.
        if (envs[k].stage == Envelope::kRelease) envs[k].SilenceNow();
        envValues[k] = 0;
        continue;
      }
      envValues[k] = envs[k].Process(smoothed.sustain[k], mBlock.invRateScale[k] * invTime,
                                     mBlock.invSqrtRateScale[k] * invSqrtTime);
    }
    envValues[kNumOscs] = (s.monoEnvOut && i < s.monoEnvCount) ? s.monoEnvOut[i] : 0;

    double noteFreq = glideFreq;
    if (pitchSrc >= 1 && pitchSrc <= 7 && smoothed.egPitch != 0.0)
      noteFreq = glideFreq * std::exp2(smoothed.egPitch * envValues[pitchSrc - 1] / 12.0);

    MasterAt(i, mMasterNow[0], mMasterNow[1]);
    const SpeedFollow follow = SpeedFollowAt(mMasterNow[0], mMasterNow[1], envValues[kNumOscs]);
    speed.keyFollowGain = follow.key;
    speed.masterFollowGain = follow.master;
    speed.followTerm = follow.term;
    speed.mix = smoothed.spdMix;
    speed.reso = smoothed.spdReso;
    speed.poleSpread = smoothed.spdPoleSpread;
    speed.followOwn = smoothed.spdFollowOwn;

    for (int k = kNumOscs - 1; k >= 0; --k) RenderOsc(k, i, envValues, noteFreq, speed);

    T left = 0, right = 0;
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!mBlock.on[k] || mBlock.isLFO[k] || mBlock.muted[k]) continue;
      left += stripLevel[k] * oscOut[0][k];
      right += stripLevel[k] * oscOut[1][k];
    }

    for (int ch = 0; ch < 2; ++ch)
      for (int k = 0; k < kNumOscs; ++k)
      {
        prevOscOut[ch][k] = oscOut[ch][k];
        prevLfoOut[ch][k] = lfoOut[ch][k];
      }
    std::copy(envValues, envValues + kNumOscs + 1, lastEnvValues);
    outputs[0][i] += left;
    if (nOutputs >= 2 && outputs[1]) outputs[1][i] += right;
  }
}

template <typename T>
void ZentarilVoice<T>::RenderOsc(int k, int i, const T* envValues, double noteFreq, const oscspeed::Params& speed)
{
  const VoiceBlockValues& b = mBlock;
  if (!b.on[k])
  {
    oscOut[0][k] = oscOut[1][k] = 0;
    lfoOut[0][k] = lfoOut[1][k] = 0;
    return;
  }
  const double env = envValues[k];

  // Phase matrix. Oscillators run from 6 down to 1, so oscOut still holds
  // the previous sample for sources j <= k and this sample for j > k.
  double s1 = 0, s2 = 0, lfoFm = 0;
  const PhaseCell* phaseCells = mPhaseCells[k];
  const int phaseCount = mPhaseCellCount[k];
  if (mPhaseRowPlain[k])
  {
    for (int n = 0; n < phaseCount; ++n)
    {
      const PhaseCell& c = phaseCells[n];
      s1 += c.a * *c.u1;
      s2 += c.a * *c.u2;
    }
  }
  else
  {
    for (int n = 0; n < phaseCount; ++n)
    {
      const PhaseCell& c = phaseCells[n];
      const double v1 = c.a * matrixcell::PhaseScaled(c.scale, *c.u1);
      const double v2 = c.a * matrixcell::PhaseScaled(c.scale, *c.u2);
      if (c.lfo)
      {
        lfoFm += v1;
        s1 += v2;
        s2 -= v2;
      }
      else
      {
        s1 += v1;
        s2 += v2;
      }
    }
  }
  const double phaseMod = (s1 + s2) * 0.5;

  // Advance the phase.
  OscRunState& st = oscState[k];
  const double ratio = smoothed.ratio[k];
  bool wrapped = false;
  bool advance = true;
  double inc;
  if (b.isLFO[k])
  {
    const double beatsPerSample = (b.tempo / 60.0) * b.invRate;
    if (!b.keyMode[k] && oscRestarted[k])
    {
      // DAW mode locks a restarted LFO to the host's beat position.
      st.phase = zlut::PhaseFraction((b.beatPos + beatsPerSample * i) * ratio);
      oscRestarted[k] = false;
      advance = false;
    }
    inc = ratio * beatsPerSample;
  }
  else if (b.fixed[k])
  {
    inc = b.fixedFreq[k] * b.invRate;
  }
  else
  {
    inc = noteFreq * ratio * b.invRate;
  }
  if (advance)
  {
    if (lfoFm != 0.0) inc *= std::max(0.0, 1.0 + lfoFm);
    double ph = st.phase + inc;
    if (ph >= 1.0)
    {
      wrapped = true;
      ph -= 1.0;
      if (ph >= 1.0) ph -= std::floor(ph);
    }
    // Only a non-finite increment can leave the unit range here.
    st.phase = (ph >= 0.0 && ph < 1.0) ? ph : 0.0;
  }

  // Read phases and the three cosine reads.
  double x = st.phase + smoothed.phase[k] / 360.0;
  if (smoothed.phaseDyn[k] != 0.0) x += smoothed.phaseDyn[k] * Route(6 * k, envValues, i) * env / 360.0;
  wavesources::ReadPhases ph;
  ph.p1 = x + s1;
  ph.p2 = x + s2;
  ph.pc = x + phaseMod;
  ph.p3 = ph.pc + smoothed.cosPhase[k];
  if (smoothed.cosPhaseDyn[k] != 0.0) ph.p3 += smoothed.cosPhaseDyn[k] * Route(6 * k + 3, envValues, i) / 360.0;
  const double c1 = zcos::CosTurns(ph.p1);
  // Without a stereo phase input both channels read the same phase.
  const double c[3] = {c1, ph.p2 == ph.p1 ? c1 : zcos::CosTurns(ph.p2), zcos::CosTurns(ph.p3)};
  double out[3] = {c[0], c[1], c[2]}; // sine mode keeps the cosine reads
  if (b.space[k] || b.frames[k]) WaveValues(k, i, envValues, wrapped, c, ph, out);

  // Levels: strip, sine and cosine amounts, envelope with key scaling.
  const OscLevels levels = LevelsOf(k, [&](int route) { return Route(route, envValues, i); });
  stripLevel[k] = levels.strip;
  const double sineAmp = levels.sine, cosineAmp = levels.cosine;
  const double e = env * b.keyGain[k];

  if (b.isLFO[k])
  {
    lfoOut[0][k] = (out[0] + out[1]) * 0.5 * sineAmp * e;
    lfoOut[1][k] = out[2] * cosineAmp * e;
  }
  else
  {
    lfoOut[0][k] = lfoOut[1][k] = 0;
  }

  const double cm = smoothed.cosineMod[k];
  const double cosPart = cosineAmp * out[2];
  double l, r;
  if (cm == 0.0 && !b.space[k] && !b.frames[k])
  {
    // Cosine reads are finite, so the cosine modulation factor is exactly 1;
    // skipping it keeps the chain to the next oscillator short.
    l = (sineAmp * out[0] + cosPart) * e * kSqrtHalf;
    r = (sineAmp * out[1] - cosPart) * e * kSqrtHalf;
  }
  else
  {
    l = (sineAmp * out[0] + cosPart * (1.0 + cm * (std::fabs(out[0]) - 1.0))) * e * kSqrtHalf;
    r = (sineAmp * out[1] - cosPart * (1.0 + cm * (std::fabs(out[1]) - 1.0))) * e * kSqrtHalf;
  }

  oscspeed::Process(st.speed, speed, b.poles[k], env, l, r);

  // Amplitude matrix, sources in order, each on the result of the last.
  const AmpCell* ampCells = mAmpCells[k];
  const int ampCount = mAmpCellCount[k];
  if (mAmpRowPlain[k])
  {
    for (int n = 0; n < ampCount; ++n)
    {
      const AmpCell& c = ampCells[n];
      l *= matrixcell::AmpCellLinearGain(c.gain, *c.m1);
      r *= matrixcell::AmpCellLinearGain(c.gain, *c.m2);
    }
  }
  else
  {
    for (int n = 0; n < ampCount; ++n)
    {
      const AmpCell& c = ampCells[n];
      l *= matrixcell::AmpCellGain(c.gain, l, *c.m1);
      r *= matrixcell::AmpCellGain(c.gain, r, *c.m2);
    }
  }
  oscOut[0][k] = BoundOscOut(l);
  oscOut[1][k] = BoundOscOut(r);
}

template <typename T>
void ZentarilVoice<T>::WaveValues(int k, int i, const T* envValues, bool wrapped, const double c[3],
                                  const wavesources::ReadPhases& ph, double out[3])
{
  const VoiceBlockValues& b = mBlock;
  const SpaceTableView* table = b.space[k];
  const FrameSample* frames = b.frames[k];
  if (!table && !frames)
  {
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    return;
  }
  double ab = smoothed.mixAB[k];
  if (smoothed.mixABDyn[k] != 0.0) ab += smoothed.mixABDyn[k] * Route(6 * k + 4, envValues, i);
  ab = ClampTo(ab, 0.0, 2.0);
  auto abcMix = [&] {
    double mix = smoothed.mixABC[k];
    if (smoothed.mixABCDyn[k] != 0.0) mix += smoothed.mixABCDyn[k] * Route(6 * k + 5, envValues, i);
    return ClampTo(mix, 0.0, 2.0);
  };

  if (frames)
  {
    const bool morph = b.waveMode[k] == 2;
    wavesources::DrawnWave(frames, morph, ab, morph ? abcMix() : 0.0, c, ph, out);
    return;
  }

  const int frameCount = table->frames;
  const int xfade = b.spaceXfadeFrames[k];
  int& counter = spaceFrameCounter[k];
  if (counter >= 0 && wrapped && ++counter >= frameCount) counter = xfade;
  if (counter < 0)
    counter =
      oscSyncMode == 0 ? 0 : static_cast<int>(oscRandom[k] % static_cast<uint32_t>(std::max(1, 3 * frameCount / 4)));
  wavereads::SpaceReadPos at;
  at.pos = counter;
  at.lengthSamples = frameCount * SpaceTableView::kFrameSamples;
  at.length = at.lengthSamples;
  const double through = counter + oscState[k].phase;
  if (xfade >= 1 && through > frameCount - xfade)
  {
    at.weight = std::min(1.0, (through - (frameCount - xfade)) / xfade);
    at.offset = double(frameCount - xfade) * SpaceTableView::kFrameSamples;
  }
  wavesources::SpaceWave(*table, at, ab, abcMix(), c, ph, out);
}

template void ZentarilVoice<double>::RenderStretch(iplug::sample**, int, int, int);

namespace voiceoracle
{
void RenderAlone(ZentarilVoice<double>& voice, iplug::sample** outputs, int nOutputs, int startIdx, int nFrames)
{
  voice.RenderStretch(outputs, nOutputs, startIdx, nFrames);
}
} // namespace voiceoracle
