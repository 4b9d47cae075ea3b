// The voice's side of rendering voices side by side: which stretches can run
// in a group, and the lanes' values going in and coming out. Each value is
// worked out the way the voice's own sample loop works it out.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/DenormalGuard.h"
#include "engine/GroupRouteLaws.h"
#include "engine/ModLaw.h"
#include "engine/ModSources.h"
#include "engine/VoiceRoutes.h"
#include "engine/ZentarilDSP.h"
#include "engine/ZentarilVoice.h"

using voiceroute::ClampTo;

namespace
{
// The mono envelope at a block index; 0 outside what it has published.
double MonoEnvAt(const EngineShared& s, int i)
{
  return (s.monoEnvOut && i >= 0 && i < s.monoEnvCount) ? s.monoEnvOut[i] : 0.0;
}

// The amounts' routes (AM, FM, Speed) read the previous sample's envelopes,
// an oscillator's routes its own sample's.
bool ReadsPreviousEnvelopes(int route)
{
  return route == voiceroute::kAmDyn || route == voiceroute::kFmDyn || route == voiceroute::kSpeedDyn;
}
} // namespace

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
  if (smoothed.spdKeyFollow != 0.0 || smoothed.spdSrcMaster != 0.0 || smoothed.spdFollowSpd != 0.0 ||
      smoothed.spdFollowOwn != 0.0)
    return false;
  for (int k = 0; k < kNumOscs; ++k)
    if (mBlock.on[k] && mBlock.poles[k] > 1 && smoothed.spdPoleSpread != 0.0) return false;
  return StretchSpeedValue() >= 1.0;
}

template <typename T>
bool ZentarilVoice<T>::SpeedValuesSettled() const
{
  if (paramSmoothCount >= paramSmoothLength) return true;
  // A copy at its engine value stays there while the rest smooths.
  const EngineShared& s = *shared;
  return smoothed.speed == s.speed.Get() && smoothed.spdKeyFollow == s.spdKeyFollow.Get() &&
         smoothed.spdSrcMaster == s.spdSrcMaster.Get() && smoothed.spdFollowSpd == s.spdFollowSpd.Get() &&
         smoothed.spdFollowOwn == s.spdFollowOwn.Get() && smoothed.spdPoleSpread == s.spdPoleSpread.Get();
}

template <typename T>
void ZentarilVoice<T>::GroupOscSpeed(void* voice, int k, int ci, const voicegroup::GroupState& g, int lane, double env,
                                     double& l, double& r)
{
  auto* v = static_cast<ZentarilVoice*>(voice);
  if (g.restartInChunk[k] && g.restartAt[k][lane] == ci) v->oscState[k].speed.Clear();
  oscspeed::Params& p = v->mGroupSpeed;
  constexpr int kSpeed = voiceroute::kSpeedDyn;
  if (g.routeMoves[kSpeed])
  {
    // The Speed amount's route of this sample.
    double route = g.routePre[kSpeed][ci][lane];
    if (g.routeOscLaw[kSpeed] >= 0) route *= g.prevSum[g.routeOscLaw[kSpeed]][lane];
    const double gain = std::exp2(v->shared->speedDyn.Get() * route * voiceroute::kLog2Of10Over20);
    p.speedValue = ClampTo(v->smoothed.speed * gain, 0.0, 1.0);
  }
  p.keyFollowGain = g.spdKeyFollow[ci][lane];
  p.masterFollowGain = g.spdMasterFollow[ci][lane];
  p.followTerm = g.spdFollowTerm[ci][lane];
  oscspeed::Process(v->oscState[k].speed, p, v->mBlock.poles[k], env, l, r);
}

template <typename T>
bool ZentarilVoice<T>::SmoothGroupChunk(int n)
{
  if (paramSmoothCount >= paramSmoothLength || n <= 0) return false;
  // The one-pole's n steps toward a held target in one.
  const int steps = std::min(n, paramSmoothLength - paramSmoothCount);
  if (steps != mChunkStepLength || paramSmoothCoeff != mChunkStepCoeff)
  {
    mChunkStepLength = steps;
    mChunkStepCoeff = paramSmoothCoeff;
    mChunkStep = 1.0 - std::pow(1.0 - paramSmoothCoeff, steps);
  }
  paramSmoothCount += steps;
  if (engine)
  {
    if (engine->smoothTargetsFor != engine->stretchSerial)
    {
      engine->smoothTargets.SnapTo(*shared);
      engine->smoothTargetsFor = engine->stretchSerial;
    }
    smoothed.StepToward(engine->smoothTargets, mChunkStep);
    if (paramSmoothCount >= paramSmoothLength) smoothed = engine->smoothTargets;
  }
  else
  {
    smoothed.StepToward(*shared, mChunkStep);
    if (paramSmoothCount >= paramSmoothLength) smoothed.SnapTo(*shared);
  }
  BuildStageMul(mBlock.stageMask, mBlock.largestStages, smoothed.spdPoleSpread, mBlock.stageMul);
  return true;
}

template <typename T>
void ZentarilVoice<T>::LoadGroupValues(voicegroup::GroupState& g, int lane, bool first)
{
  const EngineShared& s = *shared;
  const VoiceBlockValues& b = mBlock;
  auto route = [&](int r) { return b.routeValue[r]; }; // the routes that hold still
  auto moves = [&](int r) { return !b.routeStatic[r]; };
  g.voices[lane] = this;
  // A Speed amount moved by a law or a controller (velocity alone is fixed).
  const ModRoute speedRoute = s.modRoutes[voiceroute::kSpeedDyn];
  const bool speedMoves = b.largestStages != 0 && s.speedDyn.Get() != 0.0 && moves(voiceroute::kSpeedDyn) &&
                          !(speedRoute.sourceMask == 1 && speedRoute.law == kLawOff);
  // Whether the Speed section follows at once is settled for the whole
  // stretch, so its state stays where it is.
  if (first) mGroupSpeedAtOnce = b.largestStages == 0 || (SpeedValuesSettled() && !speedMoves && SpeedFollowsAtOnce());
  const bool speedAtOnce = mGroupSpeedAtOnce;
  if (b.largestStages != 0) StretchSpeedParams(mGroupSpeed, speedMoves ? 1.0 : StretchSpeedValue());
  const double amDyn = s.amDyn.Get(), fmDyn = s.fmDyn.Get();
  if (lane == 0)
  {
    g.oscSpeed = &ZentarilVoice::GroupOscSpeed;
    g.invRate = b.invRate;
    for (int r = 0; r < kNumModRoutes; ++r)
    {
      g.routeMoves[r] = false;
      const int law = s.modRoutes[r].Get().law;
      g.routeOscLaw[r] = static_cast<int8_t>(law >= kLawOsc1 && law < kLawOsc1 + kNumOscs ? law - kLawOsc1 : -1);
    }
    // The amounts' routes and laws are the engine's: the same for every lane.
    g.amountsMove = (amDyn != 0.0 && moves(voiceroute::kAmDyn)) || (fmDyn != 0.0 && moves(voiceroute::kFmDyn));
    g.routeMoves[voiceroute::kAmDyn] = amDyn != 0.0 && moves(voiceroute::kAmDyn);
    g.routeMoves[voiceroute::kFmDyn] = fmDyn != 0.0 && moves(voiceroute::kFmDyn);
    g.routeMoves[voiceroute::kSpeedDyn] = speedMoves;
    g.keepPrevSum = speedMoves && g.routeOscLaw[voiceroute::kSpeedDyn] >= 0;
    for (int k = 0; k < kNumOscs; ++k)
    {
      g.on[k] = b.on[k];
      g.fixed[k] = b.fixed[k];
      g.isLFO[k] = b.isLFO[k];
      g.speedInVoice[k] = false;
      g.summed[k] = b.on[k] && !b.isLFO[k] && !b.muted[k];
      g.stages[k] = b.on[k] ? std::min(b.poles[k], spd::kMaxStages) : 0;
      g.phaseDynOn[k] = g.cosPhaseDynOn[k] = g.cosineModOn[k] = g.levelsMove[k] = false;
      g.wave[k] = !b.on[k] ? 0 : b.space[k] ? 3 : b.frames[k] ? static_cast<uint8_t>(b.waveMode[k] == 2 ? 2 : 1) : 0;
      g.frameSet[k] = b.frames[k];
      g.space[k] = b.space[k];
      g.premix[k] = g.wave[k] == 3 ? b.premix[k] : nullptr;
      g.spaceXfade[k] = b.spaceXfadeFrames[k];
      g.stripRouted[k] = b.stripRouted[k];
      g.stripScaleNeg[k] = b.stripModScale[k] < 0;
      g.levelAbs[k] = b.isLFO[k] || b.muted[k];
      for (int j = 0; j < kMatrixSources; ++j)
      {
        g.phaseScale[k][j] = b.phaseScale[k][j];
        g.ampMode[k][j] = b.ampMode[k][j];
      }
    }
  }

  // The FM and AM amounts: fixed, or a base the moving route adds to.
  double amAmount = smoothed.amMaster;
  if (amDyn != 0.0 && !moves(voiceroute::kAmDyn)) amAmount += amDyn * route(voiceroute::kAmDyn);
  double fmAmount = smoothed.fmMaster;
  if (fmDyn != 0.0 && !moves(voiceroute::kFmDyn)) fmAmount += fmDyn * route(voiceroute::kFmDyn);
  g.amMaster[lane] = amAmount;
  g.amDyn[lane] = amDyn;
  g.fmMaster[lane] = fmAmount;
  g.fmDyn[lane] = fmDyn;
  amAmount = ClampTo(amAmount, 0.0, 2.0);
  fmAmount = ClampTo(fmAmount, 0.0, 2.0);
  const double beatsPerSample = (b.tempo / 60.0) * b.invRate;

  for (int k = 0; k < kNumOscs; ++k)
  {
    for (int j = 0; j < kMatrixSources; ++j)
    {
      // With a moving amount the cells keep the matrix value and scale it per sample.
      g.phaseAmount[k][j][lane] = g.amountsMove ? smoothed.pmGrid[k][j] : smoothed.pmGrid[k][j] * fmAmount;
      g.ampAmount[k][j][lane] =
        g.amountsMove ? smoothed.amGrid[k][j] : ClampTo(smoothed.amGrid[k][j] * amAmount, -1.0, 1.0);
    }
    const int at = voiceroute::kPerOsc * k;
    const bool on = b.on[k];
    // A route an oscillator uses that moves within the stretch.
    auto moving = [&](int r, bool used) {
      const bool m = on && used && moves(r);
      if (m) g.routeMoves[r] = true;
      return m;
    };
    g.ratio[k][lane] = smoothed.ratio[k];
    g.fixedInc[k][lane] = b.fixedFreq[k] * b.invRate;
    // An LFO runs on the host's tempo.
    g.lfoInc[k][lane] = smoothed.ratio[k] * beatsPerSample;
    g.phaseAdd[k][lane] = smoothed.phase[k] / 360.0;

    const double phaseDyn = smoothed.phaseDyn[k];
    g.phaseDynOn[k] = g.phaseDynOn[k] || phaseDyn != 0.0;
    g.phaseDyn[k][lane] = phaseDyn;
    g.phaseDynRoute[k][lane] = phaseDyn != 0.0 && !moving(at, true) ? phaseDyn * route(at) : 0.0;
    g.cosPhase[k][lane] = smoothed.cosPhase[k];
    const double cosPhaseDyn = smoothed.cosPhaseDyn[k];
    g.cosPhaseDynOn[k] = g.cosPhaseDynOn[k] || cosPhaseDyn != 0.0;
    g.cosPhaseDyn[k][lane] = cosPhaseDyn;
    g.cosPhaseDynAdd[k][lane] = cosPhaseDyn != 0.0 && !moving(at + 3, true) ? cosPhaseDyn * route(at + 3) / 360.0 : 0.0;

    // Levels: the fixed result, and the parts a moving route works from.
    const bool stripMoves = moving(voiceroute::kStrip + k, b.stripRouted[k]);
    const bool sineMoves = moving(at + 1, smoothed.sineDyn[k] != 0.0);
    const bool cosineMoves = moving(at + 2, smoothed.cosineDyn[k] != 0.0);
    g.levelsMove[k] = g.levelsMove[k] || stripMoves || sineMoves || cosineMoves;
    const OscLevels levels = LevelsOf(k, route);
    g.stripLevel[k][lane] = levels.strip;
    g.sineAmp[k][lane] = levels.sine;
    g.cosineAmp[k][lane] = levels.cosine;
    const double strip = smoothed.strip[k];
    const double w = std::fabs(b.stripModScale[k]) / 100.0;
    g.strip[k][lane] = strip;
    g.stripLo[k][lane] = std::max(0.0, std::fabs(strip) - w * 0.5);
    g.stripHi[k][lane] = std::min(1.0, std::fabs(strip) + w * 0.5);
    double sine = smoothed.sine[k];
    if (smoothed.sineDyn[k] != 0.0 && !sineMoves) sine += smoothed.sineDyn[k] * route(at + 1);
    g.sine[k][lane] = sine;
    g.sineDyn[k][lane] = smoothed.sineDyn[k];
    const double cosine = smoothed.cosine[k];
    const double sign = cosine < 0 ? -1.0 : 1.0;
    double cosMag = std::fabs(cosine);
    if (smoothed.cosineDyn[k] != 0.0 && !cosineMoves) cosMag += sign * smoothed.cosineDyn[k] * route(at + 2);
    g.cosine[k][lane] = cosMag;
    g.cosineDyn[k][lane] = sign * smoothed.cosineDyn[k];
    g.cosSign[k][lane] = sign;

    // Wave blends.
    const int wave = g.wave[k];
    double ab = smoothed.mixAB[k];
    const bool abMoves = moving(at + 4, wave != 0 && smoothed.mixABDyn[k] != 0.0);
    if (smoothed.mixABDyn[k] != 0.0 && !abMoves) ab += smoothed.mixABDyn[k] * route(at + 4);
    g.mixAB[k][lane] = ab;
    g.mixABDyn[k][lane] = smoothed.mixABDyn[k];
    double mix = smoothed.mixABC[k];
    const bool mixMoves = moving(at + 5, wave >= 2 && smoothed.mixABCDyn[k] != 0.0);
    if (smoothed.mixABCDyn[k] != 0.0 && !mixMoves) mix += smoothed.mixABCDyn[k] * route(at + 5);
    g.mixABC[k][lane] = mix;
    g.mixABCDyn[k][lane] = smoothed.mixABCDyn[k];
    // The premix serves only lanes that all read the values it was built for.
    const SpacePremix* premix = g.premix[k];
    if (premix && (abMoves || mixMoves || spacepremix::LaneValue(g.mixAB[k][lane]) != premix->ab ||
                   spacepremix::LaneValue(g.mixABC[k][lane]) != premix->mix ||
                   (premix->thirdRead == SpacePremix::Third::Centre && g.cosPhase[k][lane] != premix->cosPhase)))
      g.premix[k] = nullptr;

    g.cosineMod[k][lane] = smoothed.cosineMod[k];
    // Wave values take the cosine modulation's full form, as the voice's loop has it.
    g.cosineModOn[k] = g.cosineModOn[k] || smoothed.cosineMod[k] != 0.0 || wave != 0;
    g.keyGain[k][lane] = b.keyGain[k];
    if (!speedAtOnce && g.stages[k] > 0) g.speedInVoice[k] = true;
  }
  if (lane == g.lanes - 1)
  {
    for (int k = 0; k < kNumOscs; ++k)
    {
      const int at = voiceroute::kPerOsc * k;
      if (g.routeMoves[at + 4] || g.routeMoves[at + 5]) g.premix[k] = nullptr;
      // Oscillators whose premixes hold the same values read one of them: the
      // voices' reads then share the cache.
      const SpacePremix* p = g.premix[k];
      for (int j = 0; p && j < k; ++j)
        if (g.premix[j] && spacepremix::Matches(*g.premix[j], *p->table, p->ab, p->mix, p->cosPhase))
        {
          g.premix[k] = g.premix[j];
          break;
        }
    }
    g.anyRouteMoves = g.anyOscLaw = false;
    for (int r = 0; r < kNumModRoutes; ++r)
      if (g.routeMoves[r])
      {
        g.anyRouteMoves = true;
        g.anyOscLaw = g.anyOscLaw || g.routeOscLaw[r] >= 0;
      }
  }
  NoteGroupValuesLoaded(first && paramSmoothCount >= paramSmoothLength, g, lane);
}

template <typename T>
bool ZentarilVoice<T>::GroupValuesCurrent() const
{
  if (!mLoadedSettled || paramSmoothCount < paramSmoothLength) return false;
  if (mBlockVersion == 0 || mBlockVersion != mLoadedBlockVersion) return false;
  return mOwnValuesSerial == mLoadedOwnSerial;
}

template <typename T>
void ZentarilVoice<T>::NoteGroupValuesLoaded(bool settled, const voicegroup::GroupState& g, int lane)
{
  mLoadedSettled = settled;
  if (!settled) return;
  mLoadedBlockVersion = mBlockVersion;
  mLoadedOwnSerial = mOwnValuesSerial;
  for (int k = 0; k < kNumOscs; ++k) mLoadedStrip[k] = g.stripLevel[k][lane];
}

template <typename T>
void ZentarilVoice<T>::RestoreGroupValues(voicegroup::GroupState& g, int lane) const
{
  // The group leaves a moving strip level's last value in the lane; the others stay as loaded.
  for (int k = 0; k < kNumOscs; ++k)
    if (g.levelsMove[k]) g.stripLevel[k][lane] = mLoadedStrip[k];
}

template <typename T>
void ZentarilVoice<T>::LoadGroupState(voicegroup::GroupState& g, int lane)
{
  // Only what the lanes read: an oscillator that is off keeps its phase and
  // frame counter in the voice, a source's output pair is read on or off, an
  // LFO's pair wherever a phase cell may take it.
  for (int k = 0; k < kNumOscs; ++k)
  {
    for (int ch = 0; ch < 2; ++ch) g.oscOut[ch][k][lane] = oscOut[ch][k];
    if (g.isLFO[k])
      for (int ch = 0; ch < 2; ++ch) g.lfoOut[ch][k][lane] = lfoOut[ch][k];
    if (!g.on[k]) continue;
    g.phase[k][lane] = oscState[k].phase;
    if (g.wave[k] == 3)
    {
      // A space table's first frame: from the start, or a random one (read
      // only while the counter is below 0).
      const int counter = spaceFrameCounter[k];
      g.spaceCounter[k][lane] = counter;
      if (counter < 0)
        g.spaceCounterInit[k][lane] =
          oscSyncMode == 0
            ? 0
            : static_cast<int>(oscRandom[k] % static_cast<uint32_t>(std::max(1, 3 * g.space[k]->frames / 4)));
    }
    // Only the stages the group runs itself (StoreGroupLane's), and only for
    // a one-sample chunk: stages that follow at once keep their input's last
    // two values, which a chunk of two samples or more writes before it reads.
    const int stages = g.speedInVoice[k] || g.frames >= 2 ? 0 : g.stages[k];
    for (int ch = 0; ch < 2; ++ch)
      for (int j = 0; j < stages; ++j)
      {
        g.spdPos[k][ch][j][lane] = oscState[k].speed.ch[ch].pos[j];
        g.spdVel[k][ch][j][lane] = oscState[k].speed.ch[ch].vel[j];
      }
  }
}

template <typename T>
double ZentarilVoice<T>::RoutePre(int route, const T* envValues, int i) const
{
  const ModRoute r = shared->modRoutes[route];
  if (r.law >= kLawOsc1 && r.law < kLawOsc1 + kNumOscs)
  {
    // The group multiplies in the oscillator's previous output pair.
    const double key = std::clamp(NoteNumber() / 127.0, 0.0, 1.0);
    return modsrc::SumSources(*shared, r.sourceMask, velocity, key, voiceRandom[0], i) * 0.5;
  }
  return ResolveMod(route, 0, envValues, i);
}

template <typename T>
void ZentarilVoice<T>::PrepareGroupChunk(voicegroup::GroupState& g, int lane, int start, bool first)
{
  bool speedInVoice = false;
  for (bool b : g.speedInVoice) speedInVoice = speedInVoice || b;
  const EngineShared& s = *shared;
  const VoiceBlockValues& b = mBlock;
  const double p = mStretch.pitch;
  const double timeDyn = s.timeDyn.Get();
  const bool timeMoves = timeDyn != 0.0 && !b.routeStatic[voiceroute::kTimeDyn];
  auto timeScales = [&](double route, double& invTime, double& invSqrtTime) {
    double timeFactor = smoothed.time;
    if (timeDyn != 0.0) timeFactor += timeDyn * route;
    if (!(timeFactor >= 0.01)) timeFactor = 0.01;
    invTime = 1.0 / timeFactor;
    invSqrtTime = timeFactor == 1.0 ? 1.0 : 1.0 / std::sqrt(timeFactor);
  };
  const int pitchSrc = s.pitchSrc.Get();
  const bool envPitch = pitchSrc >= 1 && pitchSrc <= 7 && smoothed.egPitch != 0.0;
  const int n = g.frames;

  // The envelopes. A retrigger fade's end is noted for the group to restart
  // the oscillator at that sample.
  for (int k = 0; k < kNumOscs; ++k)
  {
    mGroupRestart[k] = -1;
    if (!b.on[k] && envs[k].stage == Envelope::kRelease) envs[k].SilenceNow();
  }
  auto envelope = [&](int k, int ci, double invTime, double invSqrtTime) -> T {
    mGroupChunkAt = ci;
    return envs[k].Process(smoothed.sustain[k], b.invRateScale[k] * invTime, b.invSqrtRateScale[k] * invSqrtTime);
  };
  if (timeMoves)
  {
    // The Time amount's route reads the previous sample's envelopes; an
    // oscillator law reads the output pair as the chunk starts (the
    // envelopes run ahead of the oscillators).
    const int timeOsc = g.routeOscLaw[voiceroute::kTimeDyn];
    const double timeOscFactor = timeOsc < 0 ? 1.0 : g.oscOut[0][timeOsc][lane] + g.oscOut[1][timeOsc][lane];
    T last[kNumOscs + 1];
    std::copy(lastEnvValues, lastEnvValues + kNumOscs + 1, last);
    for (int k = 0; k < kNumOscs; ++k) g.envHoldLanes[k] &= ~(1u << lane);
    for (int ci = 0; ci < n; ++ci)
    {
      double invTime, invSqrtTime;
      timeScales(RoutePre(voiceroute::kTimeDyn, last, start + ci) * timeOscFactor, invTime, invSqrtTime);
      for (int k = 0; k < kNumOscs; ++k)
        last[k] = g.env[k][ci][lane] = b.on[k] ? envelope(k, ci, invTime, invSqrtTime) : 0;
      last[kNumOscs] = MonoEnvAt(s, start + ci);
    }
  }
  else
  {
    double invTime, invSqrtTime;
    timeScales(timeDyn != 0.0 ? b.routeValue[voiceroute::kTimeDyn] : 0.0, invTime, invSqrtTime);
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!b.on[k] || envs[k].stage == Envelope::kSustain)
      {
        // Holding (or off): every sample gives what the first gives.
        g.envHold[k][lane] = b.on[k] && n > 0 ? envelope(k, 0, invTime, invSqrtTime) : 0;
        g.envHoldLanes[k] |= 1u << lane;
        continue;
      }
      g.envHoldLanes[k] &= ~(1u << lane);
      auto& out = g.env[k];
      // Attack and decay run in one go; the other stages (a retrigger fade
      // notes its end) a sample at a time.
      const double sa = b.invRateScale[k] * invTime;
      if (!envPitch && !speedInVoice && voicegroup::EnvelopeRunsInLanes(envs[k]))
      {
        // Nothing below reads it: the group steps it with the other lanes'.
        voicegroup::NoteEnvelopeLane(g, k, lane, envs[k], lastEnvValues[k], smoothed.sustain[k], sa,
                                     b.invSqrtRateScale[k] * invSqrtTime);
        continue;
      }
      for (int ci = 0; ci < n;)
      {
        const int done = envs[k].RunAttackDecay(smoothed.sustain[k], sa, &out[ci][lane], voicegroup::kLanes, n - ci);
        if (done > 0)
          ci += done;
        else
        {
          out[ci][lane] = envelope(k, ci, invTime, invSqrtTime);
          ++ci;
        }
      }
    }
  }
  mGroupChunkAt = -1;

  // Restarts, and LFOs that start on the host's beat (at a note's first
  // sample or at a restart).
  const double beatsPerSample = (b.tempo / 60.0) * b.invRate;
  for (int k = 0; k < kNumOscs; ++k)
  {
    const int restart = mGroupRestart[k];
    g.restartAt[k][lane] = restart;
    if (restart >= 0)
    {
      g.restartInChunk[k] = true;
      startPhase[k] = 0.0;
      oscRestarted[k] = true;
    }
    const bool lock = b.on[k] && b.isLFO[k] && !b.keyMode[k] && oscRestarted[k] && (first || restart >= 0);
    const int lockAt = restart >= 0 ? restart : 0;
    g.lfoLockAt[k][lane] = lock ? lockAt : -1;
    if (lock)
    {
      g.lfoLock[k] = true;
      g.lfoLockPhase[k][lane] =
        zlut::PhaseFraction((b.beatPos + beatsPerSample * (start + lockAt)) * smoothed.ratio[k]);
      oscRestarted[k] = false;
    }
  }

  if (lane == 0)
  {
    // MasterAt's values over the chunk: the previous block's voice sum where it reaches.
    const int inside = std::clamp(b.masterCount - start, 0, n);
    for (int ch = 0; ch < 2; ++ch)
    {
      const double* sum = ch == 0 ? b.masterL : b.masterR;
      const int reach = sum && start >= 0 ? inside : 0;
      for (int ci = 0; ci < reach; ++ci) g.master[ch][ci] = sum[start + ci];
      std::fill(g.master[ch] + reach, g.master[ch] + n, 0.0);
    }
  }
  if (glideRemaining <= 0 && !envPitch && !speedInVoice)
  {
    // The usual chunk: a held pitch and nothing else per sample.
    g.noteHold[lane] = mStretch.glideFreq;
    g.noteHoldLanes |= 1u << lane;
  }
  else
  {
    T envValues[kNumOscs + 1];
    g.noteHoldLanes &= ~(1u << lane);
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
      for (int k = 0; k < kNumOscs; ++k) envValues[k] = voicegroup::EnvAt(g, k, ci, lane);
      envValues[kNumOscs] = MonoEnvAt(s, i);
      double noteFreq = mStretch.glideFreq;
      if (envPitch) noteFreq = mStretch.glideFreq * std::exp2(smoothed.egPitch * envValues[pitchSrc - 1] / 12.0);
      g.noteFreq[ci][lane] = noteFreq;
      if (speedInVoice)
      {
        // The Speed section's followers of this sample, as the voice's loop has them.
        const SpeedFollow follow = SpeedFollowAt(g.master[0][ci], g.master[1][ci], envValues[kNumOscs]);
        g.spdKeyFollow[ci][lane] = follow.key;
        g.spdMasterFollow[ci][lane] = follow.master;
        g.spdFollowTerm[ci][lane] = follow.term;
      }
    }
  }
  if (n > 0)
  {
    for (int k = 0; k < kNumOscs; ++k) lastEnvValues[k] = voicegroup::EnvAt(g, k, n - 1, lane);
    lastEnvValues[kNumOscs] = MonoEnvAt(s, start + n - 1);
  }
}

namespace
{
// A lane's sources of a route outside the controllers: the part summed
// before them (velocity, key) and after (random). A mask of 0 is a full amount.
template <typename Voice>
void LaneSourceParts(const Voice& v, uint16_t mask, double& pre, double& post)
{
  pre = mask == 0 ? 1.0 : 0.0;
  post = 0.0;
  if (mask & (1u << kSrcVelocity)) pre += v.velocity;
  if (mask & (1u << kSrcKey)) pre += std::clamp(v.NoteNumber() / 127.0, 0.0, 1.0);
  if (mask & (1u << kSrcRandom)) post = v.voiceRandom[0];
}

// SumSources' result from a lane's parts and the controllers' sum of a sample.
inline double SourceSum(double pre, double controllers, double post) { return std::min(pre + controllers + post, 1.0); }

// One sample's route values on the first W lanes: the sources' sum times a factor.
template <int W>
void RouteRow(const double* pre, double controllers, const double* post, const double* factor, float* out)
{
  for (int l = 0; l < W; ++l) out[l] = static_cast<float>(SourceSum(pre[l], controllers, post[l]) * factor[l]);
}

// One sample's route values on the first `width` lanes for an analysis law:
// the sources' sum times half, times the factor, as ApplyModLaw multiplies.
void AnalysisRow(int width, const double* pre, double controllers, const double* post, double half, double factor,
                 float* out)
{
  for (int l = 0; l < width; ++l) out[l] = static_cast<float>(SourceSum(pre[l], controllers, post[l]) * half * factor);
}
} // namespace

template <typename T>
void ZentarilVoice<T>::GroupRoutes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g, int start,
                                   const LaneEnvs& before)
{
  // What ResolveMod gives, route by route for every lane at once: the
  // controllers summed once a sample for all voices, the law chosen once a
  // route, an envelope law one product a lane and sample. Lanes past the last
  // voice in its vectors get finite values nobody reads; the rest keep theirs.
  using voicegroup::kLanes;
  const EngineShared& s = *voices[0]->shared;
  const int n = g.frames;
  // Whole vectors, as few as cover the voices.
  const int width = count <= 8 ? 8 : count <= 16 ? 16 : kLanes;
  alignas(64) double pre[kLanes] = {}, post[kLanes] = {};
  alignas(64) double monoRow[kLanes], factorRow[kLanes];
  double controllers[voicegroup::kChunk];
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    if (!g.routeMoves[r]) continue;
    const ModRoute route = s.modRoutes[r];
    const int law = route.law;
    for (int l = 0; l < count; ++l) LaneSourceParts(*voices[l], route.sourceMask, pre[l], post[l]);
    modsrc::ControllerSums(s, route.sourceMask & kControllerSourceMask, start, n, controllers);
    const bool previous = ReadsPreviousEnvelopes(r);
    const bool envLaw = law >= kLawAdsr1 && law <= kLawAdsr7;
    const bool oscLaw = law >= kLawOsc1 && law < kLawOsc1 + kNumOscs;
    const bool analysis = grouproutelaw::ReadsAnalysis(law);
    // Without an envelope every lane's factor is one (an oscillator law: a
    // half, the group multiplies in the oscillator's previous output pair; a
    // random law: the voice's own value).
    if (!envLaw) std::fill(factorRow, factorRow + kLanes, oscLaw ? 0.5 : law == kLawRandom ? 0.0 : 1.0);
    if (law == kLawRandom)
      for (int l = 0; l < count; ++l) factorRow[l] = voices[l]->voiceRandom[1];
    const double* lastE = nullptr;
    for (int ci = 0; ci < n; ++ci)
    {
      float* out = g.routePre[r][ci];
      const double c = controllers[ci];
      if (analysis)
      {
        // One factor for every lane, from the engine's analysis at this sample.
        double half, factor;
        if (grouproutelaw::AnalysisFactor(s, law, start + ci, half, factor))
          AnalysisRow(width, pre, c, post, half, factor, out);
        else
          std::fill(out, out + width, 0.0f);
        continue;
      }
      const int at = previous ? ci - 1 : ci; // -1: the stretch's previous sample
      const double* e = factorRow;
      if (law == kLawAdsr7)
      {
        if (at >= 0) std::fill(monoRow, monoRow + width, MonoEnvAt(s, start + at));
        e = at >= 0 ? monoRow : before[kNumOscs];
      }
      else if (envLaw)
      {
        const int k = law - kLawAdsr1;
        e = at < 0 ? before[k] : g.envHeld[k] ? g.envHold[k] : g.env[k][at];
      }
      // Held envelopes and still controllers: the sample before's values.
      if (e == lastE && e != monoRow && c == controllers[ci - 1])
      {
        std::memcpy(out, g.routePre[r][ci - 1], sizeof(voicegroup::Lanes));
        continue;
      }
      lastE = e;
      if (width == 8)
        RouteRow<8>(pre, c, post, e, out);
      else if (width == 16)
        RouteRow<16>(pre, c, post, e, out);
      else
        RouteRow<kLanes>(pre, c, post, e, out);
    }
  }
}

template <typename T>
void ZentarilVoice<T>::StoreGroupLane(const voicegroup::GroupState& g, int lane)
{
  // The mirror of LoadGroupState: the group zeroes the LFO pair of an
  // oscillator that is not an LFO, and leaves an off oscillator's phase alone.
  for (int k = 0; k < kNumOscs; ++k)
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      oscOut[ch][k] = prevOscOut[ch][k] = g.oscOut[ch][k][lane];
      lfoOut[ch][k] = prevLfoOut[ch][k] = g.isLFO[k] ? T(g.lfoOut[ch][k][lane]) : T(0);
    }
    if (!g.on[k]) continue;
    oscState[k].phase = g.phase[k][lane];
    if (g.wave[k] == 3) spaceFrameCounter[k] = static_cast<int>(g.spaceCounter[k][lane]);
    const int stages = g.speedInVoice[k] ? 0 : g.stages[k];
    for (int ch = 0; ch < 2; ++ch)
      for (int j = 0; j < stages; ++j)
      {
        oscState[k].speed.ch[ch].pos[j] = g.spdPos[k][ch][j][lane];
        oscState[k].speed.ch[ch].vel[j] = g.spdVel[k][ch][j][lane];
      }
    stripLevel[k] = g.stripLevel[k][lane];
  }
}

namespace
{
// Adds the lanes of each sample to the output: eight partial sums side by
// side, in double as the voices' own sums are. The order of the additions is
// not the voices' one by one; the difference is far below the lanes' own
// single-precision rounding.
void AddLanes(const voicegroup::Lanes* lanes, int count, int frames, iplug::sample* out)
{
  constexpr int kPartials = 8;
  const int whole = count / kPartials * kPartials;
  for (int ci = 0; ci < frames; ++ci)
  {
    const float* row = lanes[ci];
    double part[kPartials] = {};
    for (int l = 0; l < whole; l += kPartials)
      for (int j = 0; j < kPartials; ++j) part[j] += row[l + j];
    for (int l = whole; l < count; ++l) part[l - whole] += row[l];
    out[ci] += ((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7]));
  }
}
} // namespace

template <typename T>
void ZentarilVoice<T>::RenderGroup(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g,
                                   iplug::sample** outputs, int nOutputs, int startIdx, int nFrames)
{
  if (nFrames <= 0) return;
  count = std::clamp(count, 1, voicegroup::kLanes);
  const DenormalGuard noDenormals;
  g.lanes = count;
  // Lanes past the last voice keep whatever they held: finite values whose
  // results are dropped. A voice that smooths after a parameter change steps
  // its values once a chunk, and the lanes are loaded again.
  iplug::sample* right = (nOutputs >= 2 && outputs[1]) ? outputs[1] : nullptr;
  alignas(64) LaneEnvs before = {};
  for (int start = startIdx; start < startIdx + nFrames; start += voicegroup::kChunk)
  {
    const bool first = start == startIdx;
    g.frames = std::min(voicegroup::kChunk, startIdx + nFrames - start);
    bool smoothing = false;
    for (int l = 0; l < count; ++l) smoothing = voices[l]->SmoothGroupChunk(g.frames) || smoothing;
    if (first || smoothing)
    {
      // The lanes hold the same voices' values from unchanged inputs: the
      // last load stands (cells included).
      bool current = first && !smoothing && g.loadedLanes == count;
      for (int l = 0; l < count && current; ++l) current = g.voices[l] == voices[l] && voices[l]->GroupValuesCurrent();
      if (current)
        for (int l = 0; l < count; ++l) voices[l]->RestoreGroupValues(g, l);
      else
      {
        for (int l = 0; l < count; ++l) voices[l]->LoadGroupValues(g, l, first);
        voicegroup::BuildCells(g);
        g.loadedLanes = count;
      }
    }
    if (first)
      for (int l = 0; l < count; ++l) voices[l]->LoadGroupState(g, l);
    for (int k = 0; k < kNumOscs; ++k) g.lfoLock[k] = g.restartInChunk[k] = false;
    // Moving routes that read the previous sample's envelopes start from the
    // lanes' values before the chunk.
    if (g.anyRouteMoves)
      for (int l = 0; l < count; ++l)
        for (int k = 0; k <= kNumOscs; ++k) before[k][l] = voices[l]->lastEnvValues[k];
    for (int l = 0; l < count; ++l) voices[l]->PrepareGroupChunk(g, l, start, first);
    voicegroup::RunEnvelopeLanes(g);
    voicegroup::SettleHeldRows(g);
    if (g.anyRouteMoves) GroupRoutes(voices, count, g, start, before);
    voicegroup::RenderChunk(g);
    AddLanes(g.outL, count, g.frames, outputs[0] + start);
    if (right) AddLanes(g.outR, count, g.frames, right + start);
  }
  for (int l = 0; l < count; ++l) voices[l]->StoreGroupLane(g, l);
}

template class ZentarilVoice<double>;
