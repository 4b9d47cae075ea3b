// The voice's side of rendering voices side by side: which stretches can run
// in a group, and the lanes' values going in and coming out. Each value is
// worked out the way the voice's own sample loop works it out.
#include <algorithm>
#include <cmath>

#include "engine/DenormalGuard.h"
#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "engine/ZentarilVoice.h"

using voiceroute::ClampTo;

template <typename T>
bool ZentarilVoice<T>::CanRenderInGroup() const
{
  // Smoothing, a retrigger fade (it restarts an oscillator mid-stretch) and
  // routes that move within the stretch stay in the voice's own loop.
  if (paramSmoothCount < paramSmoothLength) return false;
  const EngineShared& s = *shared;
  const VoiceBlockValues& b = mBlock;
  auto fixedRoute = [&](double amount, int route) { return amount == 0.0 || b.routeStatic[route]; };
  if (!fixedRoute(s.amDyn.Get(), voiceroute::kAmDyn) || !fixedRoute(s.fmDyn.Get(), voiceroute::kFmDyn)
      || !fixedRoute(s.timeDyn.Get(), voiceroute::kTimeDyn))
    return false;

  for (int k = 0; k < kNumOscs; ++k)
  {
    if (envs[k].stage == Envelope::kRetriggerFade) return false;
    if (!b.on[k]) continue;
    // Table, morph and space waves are the voice's own.
    if (b.space[k] || b.frames[k]) return false;
    const int at = voiceroute::kPerOsc * k;
    if (!fixedRoute(smoothed.phaseDyn[k], at) || !fixedRoute(smoothed.sineDyn[k], at + 1)
        || !fixedRoute(smoothed.cosineDyn[k], at + 2) || !fixedRoute(smoothed.cosPhaseDyn[k], at + 3))
      return false;
    if (b.stripRouted[k] && !b.routeStatic[voiceroute::kStrip + k]) return false;
  }

  // The Speed amount's route must hold still too.
  if (b.largestStages == 0) return true;
  const ModRoute speedRoute = s.modRoutes[voiceroute::kSpeedDyn];
  const bool byVelocity = speedRoute.sourceMask == 1 && speedRoute.law == kLawOff;
  return byVelocity || s.speedDyn.Get() == 0.0 || b.routeStatic[voiceroute::kSpeedDyn];
}

template <typename T>
double ZentarilVoice<T>::StretchSpeedValue() const
{
  const EngineShared& s = *shared;
  const ModRoute speedRoute = s.modRoutes[voiceroute::kSpeedDyn];
  const double speedDyn = s.speedDyn.Get();
  double speedGain = 1.0;
  if (speedRoute.sourceMask == 1 && speedRoute.law == kLawOff)
    speedGain = speedVelGain;
  else if (speedDyn != 0.0)
    speedGain = std::exp2(speedDyn * mBlock.routeValue[voiceroute::kSpeedDyn] * voiceroute::kLog2Of10Over20);
  return ClampTo(smoothed.speed * speedGain, 0.0, 1.0);
}

template <typename T>
bool ZentarilVoice<T>::SpeedFollowsAtOnce() const
{
  // Every stage follows its input at once: the Speed type at a full Speed
  // value that nothing lowers, no flipped mix, no spread over several stages.
  const EngineShared& s = *shared;
  const int type = s.spdType.Get();
  const bool speedType = type < spd::kTypeEco || type > spd::kTypeFav;
  if (!speedType || s.spdMixFlip.Get() != 0) return false;
  if (smoothed.spdKeyFollow != 0.0 || smoothed.spdSrcMaster != 0.0 || smoothed.spdFollowSpd != 0.0
      || smoothed.spdFollowOwn != 0.0)
    return false;
  for (int k = 0; k < kNumOscs; ++k)
    if (mBlock.on[k] && mBlock.poles[k] > 1 && smoothed.spdPoleSpread != 0.0) return false;
  return StretchSpeedValue() >= 1.0;
}

template <typename T>
void ZentarilVoice<T>::GroupOscSpeed(void* voice, int k, int ci, const voicegroup::GroupState& g, int lane, double env,
                                     double& l, double& r)
{
  auto* v = static_cast<ZentarilVoice*>(voice);
  oscspeed::Params& p = v->mGroupSpeed;
  p.keyFollowGain = g.spdKeyFollow[ci][lane];
  p.masterFollowGain = g.spdMasterFollow[ci][lane];
  p.followTerm = g.spdFollowTerm[ci][lane];
  oscspeed::Process(v->oscState[k].speed, p, v->mBlock.poles[k], env, l, r);
}

template <typename T>
void ZentarilVoice<T>::LoadGroupLane(voicegroup::GroupState& g, int lane, int startIdx)
{
  const EngineShared& s = *shared;
  const VoiceBlockValues& b = mBlock;
  auto route = [&](int r) { return b.routeValue[r]; }; // every route read here is fixed
  g.voices[lane] = this;
  const bool speedAtOnce = mBlock.largestStages == 0 || SpeedFollowsAtOnce();
  if (!speedAtOnce) StretchSpeedParams(mGroupSpeed, StretchSpeedValue());
  if (lane == 0)
  {
    g.cosTable = mCosTable;
    g.oscSpeed = &ZentarilVoice::GroupOscSpeed;
    g.invRate = b.invRate;
    for (int k = 0; k < kNumOscs; ++k)
    {
      g.on[k] = b.on[k];
      g.fixed[k] = b.fixed[k];
      g.isLFO[k] = b.isLFO[k];
      g.lfoLock[k] = false;
      g.speedInVoice[k] = false;
      g.summed[k] = b.on[k] && !b.isLFO[k] && !b.muted[k];
      g.stages[k] = b.on[k] ? std::min(b.poles[k], spd::kMaxStages) : 0;
      g.phaseDynOn[k] = g.cosPhaseDynOn[k] = g.cosineModOn[k] = false;
      for (int j = 0; j < kMatrixSources; ++j)
      {
        g.phaseScale[k][j] = b.phaseScale[k][j];
        g.ampMode[k][j] = b.ampMode[k][j];
      }
    }
  }

  double amAmount = smoothed.amMaster;
  if (s.amDyn.Get() != 0.0) amAmount += s.amDyn.Get() * route(voiceroute::kAmDyn);
  amAmount = ClampTo(amAmount, 0.0, 2.0);
  double fmAmount = smoothed.fmMaster;
  if (s.fmDyn.Get() != 0.0) fmAmount += s.fmDyn.Get() * route(voiceroute::kFmDyn);
  fmAmount = ClampTo(fmAmount, 0.0, 2.0);

  for (int k = 0; k < kNumOscs; ++k)
  {
    for (int j = 0; j < kMatrixSources; ++j)
    {
      g.phaseAmount[k][j][lane] = smoothed.pmGrid[k][j] * fmAmount;
      g.ampAmount[k][j][lane] = ClampTo(smoothed.amGrid[k][j] * amAmount, -1.0, 1.0);
    }
    const int at = voiceroute::kPerOsc * k;
    g.ratio[k][lane] = smoothed.ratio[k];
    g.fixedInc[k][lane] = b.fixedFreq[k] * b.invRate;
    // An LFO runs on the host's tempo; in DAW mode a restarted one starts on
    // the beat at the stretch's first sample.
    const double beatsPerSample = (b.tempo / 60.0) * b.invRate;
    g.lfoInc[k][lane] = smoothed.ratio[k] * beatsPerSample;
    const bool lock = b.on[k] && b.isLFO[k] && !b.keyMode[k] && oscRestarted[k];
    g.lfoLockLanes[k][lane] = lock ? -1 : 0;
    if (lock)
    {
      g.lfoLock[k] = true;
      g.lfoLockPhase[k][lane] = zlut::PhaseFraction((b.beatPos + beatsPerSample * startIdx) * smoothed.ratio[k]);
      oscRestarted[k] = false;
    }
    g.phaseAdd[k][lane] = smoothed.phase[k] / 360.0;
    const bool phaseDyn = smoothed.phaseDyn[k] != 0.0;
    g.phaseDynOn[k] = g.phaseDynOn[k] || phaseDyn;
    g.phaseDynRoute[k][lane] = phaseDyn ? smoothed.phaseDyn[k] * route(at) : 0.0;
    g.cosPhase[k][lane] = smoothed.cosPhase[k];
    const bool cosPhaseDyn = smoothed.cosPhaseDyn[k] != 0.0;
    g.cosPhaseDynOn[k] = g.cosPhaseDynOn[k] || cosPhaseDyn;
    g.cosPhaseDynAdd[k][lane] = cosPhaseDyn ? smoothed.cosPhaseDyn[k] * route(at + 3) / 360.0 : 0.0;

    const OscLevels levels = LevelsOf(k, route);
    g.stripLevel[k][lane] = levels.strip;
    g.sineAmp[k][lane] = levels.sine;
    g.cosineAmp[k][lane] = levels.cosine;
    g.cosineMod[k][lane] = smoothed.cosineMod[k];
    g.cosineModOn[k] = g.cosineModOn[k] || smoothed.cosineMod[k] != 0.0;
    g.keyGain[k][lane] = b.keyGain[k];
    if (!speedAtOnce && g.stages[k] > 0) g.speedInVoice[k] = true;

    g.phase[k][lane] = oscState[k].phase;
    for (int ch = 0; ch < 2; ++ch)
    {
      g.oscOut[ch][k][lane] = oscOut[ch][k];
      g.lfoOut[ch][k][lane] = lfoOut[ch][k];
      for (int j = 0; j < spd::kMaxStages; ++j)
      {
        g.spdPos[k][ch][j][lane] = oscState[k].speed.ch[ch].pos[j];
        g.spdVel[k][ch][j][lane] = oscState[k].speed.ch[ch].vel[j];
      }
    }
  }
}

template <typename T>
void ZentarilVoice<T>::PrepareGroupChunk(voicegroup::GroupState& g, int lane, int start)
{
  bool speedInVoice = false;
  for (bool b : g.speedInVoice) speedInVoice = speedInVoice || b;
  const EngineShared& s = *shared;
  const double p = mStretch.pitch;
  double timeFactor = smoothed.time;
  const double timeDyn = s.timeDyn.Get();
  if (timeDyn != 0.0) timeFactor += timeDyn * mBlock.routeValue[voiceroute::kTimeDyn];
  if (!(timeFactor >= 0.01)) timeFactor = 0.01;
  const double invTime = 1.0 / timeFactor;
  const double invSqrtTime = timeFactor == 1.0 ? 1.0 : 1.0 / std::sqrt(timeFactor);
  const int pitchSrc = s.pitchSrc.Get();
  const bool envPitch = pitchSrc >= 1 && pitchSrc <= 7 && smoothed.egPitch != 0.0;

  // Envelopes, glide and pitch do not hear the oscillators, so each runs
  // through the chunk on its own.
  const int n = g.frames;
  for (int k = 0; k < kNumOscs; ++k)
  {
    Envelope& e = envs[k];
    auto& out = g.env[k];
    if (!mBlock.on[k])
    {
      if (e.stage == Envelope::kRelease) e.SilenceNow();
      for (int ci = 0; ci < n; ++ci) out[ci][lane] = 0;
      continue;
    }
    const double sa = mBlock.invRateScale[k] * invTime, sr = mBlock.invSqrtRateScale[k] * invSqrtTime;
    const double sustain = smoothed.sustain[k];
    if (e.stage == Envelope::kSustain)
    {
      // Holding: every sample gives what the first gives.
      const T held = n > 0 ? e.Process(sustain, sa, sr) : 0;
      for (int ci = 0; ci < n; ++ci) out[ci][lane] = held;
      continue;
    }
    for (int ci = 0; ci < n; ++ci) out[ci][lane] = e.Process(sustain, sa, sr);
  }
  auto monoAt = [&](int i) -> T { return (s.monoEnvOut && i < s.monoEnvCount) ? s.monoEnvOut[i] : 0; };

  for (int ci = 0; ci < n; ++ci)
  {
    const int i = start + ci;
    if (glideRemaining > 0)
    {
      if (--glideRemaining == 0)
      {
        glidePitch = p;
        mStretch.glideFreq = mStretch.tuneA * std::exp2(mStretch.bend + p);
      }
      else
      {
        mStretch.glideFreq *= std::exp2(glideStep);
        glidePitch += glideStep;
      }
    }
    double noteFreq = mStretch.glideFreq;
    if (envPitch)
    {
      const double env = pitchSrc <= kNumOscs ? g.env[pitchSrc - 1][ci][lane] : monoAt(i);
      noteFreq = mStretch.glideFreq * std::exp2(smoothed.egPitch * env / 12.0);
    }
    g.noteFreq[ci][lane] = noteFreq;
    if (lane == 0) MasterAt(i, g.master[0][ci], g.master[1][ci]);
    if (speedInVoice)
    {
      // The Speed section's followers of this sample, as the voice's loop has them.
      const SpeedFollow follow = SpeedFollowAt(g.master[0][ci], g.master[1][ci], monoAt(i));
      g.spdKeyFollow[ci][lane] = follow.key;
      g.spdMasterFollow[ci][lane] = follow.master;
      g.spdFollowTerm[ci][lane] = follow.term;
    }
  }
  if (n > 0)
  {
    for (int k = 0; k < kNumOscs; ++k) lastEnvValues[k] = g.env[k][n - 1][lane];
    lastEnvValues[kNumOscs] = monoAt(start + n - 1);
  }
}

template <typename T>
void ZentarilVoice<T>::StoreGroupLane(const voicegroup::GroupState& g, int lane)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    oscState[k].phase = g.phase[k][lane];
    for (int ch = 0; ch < 2; ++ch)
    {
      oscOut[ch][k] = prevOscOut[ch][k] = g.oscOut[ch][k][lane];
      lfoOut[ch][k] = prevLfoOut[ch][k] = g.lfoOut[ch][k][lane];
      for (int j = 0; j < (g.speedInVoice[k] ? 0 : g.stages[k]); ++j)
      {
        oscState[k].speed.ch[ch].pos[j] = g.spdPos[k][ch][j][lane];
        oscState[k].speed.ch[ch].vel[j] = g.spdVel[k][ch][j][lane];
      }
    }
    if (g.on[k]) stripLevel[k] = g.stripLevel[k][lane];
  }
}

template <typename T>
void ZentarilVoice<T>::RenderGroup(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g,
                                   iplug::sample** outputs, int nOutputs, int startIdx, int nFrames)
{
  count = std::clamp(count, 1, voicegroup::kLanes);
  const DenormalGuard noDenormals;
  g.lanes = count;
  // Lanes past the last voice keep whatever they held: finite values whose
  // results are dropped.
  for (int l = 0; l < count; ++l) voices[l]->LoadGroupLane(g, l, startIdx);
  voicegroup::BuildCells(g);

  iplug::sample* right = (nOutputs >= 2 && outputs[1]) ? outputs[1] : nullptr;
  for (int start = startIdx; start < startIdx + nFrames; start += voicegroup::kChunk)
  {
    g.frames = std::min(voicegroup::kChunk, startIdx + nFrames - start);
    for (int l = 0; l < count; ++l) voices[l]->PrepareGroupChunk(g, l, start);
    voicegroup::RenderChunk(g);
    for (bool& lock : g.lfoLock) lock = false; // only the stretch's first sample
    for (int ci = 0; ci < g.frames; ++ci)
      for (int l = 0; l < count; ++l)
      {
        outputs[0][start + ci] += g.outL[ci][l];
        if (right) right[start + ci] += g.outR[ci][l];
      }
  }
  for (int l = 0; l < count; ++l) voices[l]->StoreGroupLane(g, l);
}

template class ZentarilVoice<double>;
