// The voice's side of rendering voices side by side: which stretches can run
// in a group, and the lanes' values going in and coming out. Each value is
// worked out the way the voice's own sample loop works it out.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/DenormalGuard.h"
#include "engine/EnvelopeFade.h"
#include "engine/GroupLaneSum.h"
#include "engine/GroupRouteRows.h"
#include "engine/GroupRouteLaws.h"
#include "engine/ModLaw.h"
#include "engine/ModSources.h"
#include "engine/RouteRowCopies.h"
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

// After the last lane's values: what the group works out from every lane's.
void FinishGroupValues(voicegroup::GroupState& g)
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

// The amounts' routes (AM, FM, Speed) read the previous sample's envelopes,
// an oscillator's routes its own sample's.
bool ReadsPreviousEnvelopes(int route)
{
  return route == voiceroute::kAmDyn || route == voiceroute::kFmDyn || route == voiceroute::kSpeedDyn;
}
} // namespace

template <typename T>
double ZentarilVoice<T>::StretchSpeedGain() const
{
  const EngineShared& s = *shared;
  const ModRoute speedRoute = s.modRoutes[voiceroute::kSpeedDyn];
  const double speedDyn = s.speedDyn.Get();
  if (speedRoute.sourceMask == 1 && speedRoute.law == kLawOff) return speedVelGain;
  if (speedDyn != 0.0)
    return std::exp2(speedDyn * mBlock.routeValue[voiceroute::kSpeedDyn] * voiceroute::kLog2Of10Over20);
  return 1.0;
}

template <typename T>
double ZentarilVoice<T>::StretchSpeedValue() const
{
  return ClampTo(smoothed.speed * StretchSpeedGain(), 0.0, 1.0);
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
  // A copy at its target stays there while the rest smooths.
  return !mSmoothingChunk || !mSmoothSpeedMoves;
}

template <typename T>
bool ZentarilVoice<T>::GroupOscSpeed(void* voice, int k, int ci, const voicegroup::GroupState& g, int lane, double env,
                                     double& l, double& r)
{
  auto* v = static_cast<ZentarilVoice*>(voice);
  if (g.restartInChunk[k] && g.restartAt[k][lane] == ci) v->oscState[k].speed.Clear();
  oscspeed::Params& p = v->mGroupSpeed;
  constexpr int kSpeed = voiceroute::kSpeedDyn;
  double speed = v->smoothed.speed;
  if (v->mSmoothingChunk && v->mSmoothSpeedMoves)
  {
    // This sample's values of the smoothing.
    const VoiceSmoothed& c = v->smoothed;
    speed = v->SmoothedAt(c.speed, g, ci, lane);
    p.mix = v->SmoothedAt(c.spdMix, g, ci, lane);
    p.reso = v->SmoothedAt(c.spdReso, g, ci, lane);
    p.followOwn = v->SmoothedAt(c.spdFollowOwn, g, ci, lane);
    const double spread = v->SmoothedAt(c.spdPoleSpread, g, ci, lane);
    if (spread != p.poleSpread)
    {
      p.poleSpread = spread;
      BuildStageMul(v->mBlock.stageMask, v->mBlock.largestStages, spread, v->mBlock.stageMul);
    }
    if (!g.routeMoves[kSpeed]) p.speedValue = ClampTo(speed * v->StretchSpeedGain(), 0.0, 1.0);
  }
  if (g.routeMoves[kSpeed])
  {
    // The Speed amount's route of this sample.
    double route = g.routePre[kSpeed][ci][lane];
    if (g.routeOscLaw[kSpeed] >= 0) route *= g.prevSum[g.routeOscLaw[kSpeed]][lane];
    const double gain = std::exp2(v->shared->speedDyn.Get() * route * voiceroute::kLog2Of10Over20);
    p.speedValue = ClampTo(speed * gain, 0.0, 1.0);
  }
  p.keyFollowGain = g.spdKeyFollow[ci][lane];
  p.masterFollowGain = g.spdMasterFollow[ci][lane];
  p.followTerm = g.spdFollowTerm[ci][lane];
  return oscspeed::ProcessBeforeLimit(v->oscState[k].speed, p, v->mBlock.poles[k], env, l, r);
}

template <typename T>
int ZentarilVoice<T>::SmoothGroupChunk(int n)
{
  mSmoothingChunk = paramSmoothCount < paramSmoothLength && n > 0;
  if (!mSmoothingChunk) return 0;
  // The targets are the engine values as the stretch starts; new ones (a
  // change, or a value written without one) start from where the copies are.
  // Targets this voice has compared already stand.
  if (!engine)
  {
    VoiceSmoothed own;
    own.SnapTo(*shared);
    return SmoothToward(own, false, n);
  }
  if (engine->smoothTargetsFor != engine->stretchSerial)
  {
    VoiceSmoothed& fresh = engine->smoothTargetsScratch;
    fresh.SnapTo(*shared);
    if (std::memcmp(&fresh, &engine->smoothTargets, sizeof fresh) != 0)
    {
      if (!VoiceSmoothed::SameOutsideCells(fresh, engine->smoothTargets)) ++engine->smoothTargetsOutsideCells;
      engine->smoothTargets = fresh;
      ++engine->smoothTargetsVersion;
    }
    engine->smoothTargetsFor = engine->stretchSerial;
  }
  const bool seen = mSmoothAnchored && mSmoothTargetsSeen == engine->smoothTargetsVersion;
  mSmoothTargetsSeen = engine->smoothTargetsVersion;
  return SmoothToward(engine->smoothTargets, seen, n);
}

template <typename T>
int ZentarilVoice<T>::SmoothToward(const VoiceSmoothed& targets, bool seen, int n)
{
  if (!seen && (!mSmoothAnchored || std::memcmp(&mSmoothTarget, &targets, sizeof mSmoothTarget) != 0))
  {
    mSmoothTarget = targets;
    TakeSmoothDistance();
    mSmoothFactor = 1.0;
    mSmoothAnchored = true;
    ++mCopiesSerial;
    const VoiceSmoothed& d = mSmoothDistance;
    mSmoothSpeedMoves = d.speed != 0.0 || d.spdMix != 0.0 || d.spdReso != 0.0 || d.spdKeyFollow != 0.0 ||
                        d.spdPoleSpread != 0.0 || d.spdFollowOwn != 0.0 || d.spdFollowSpd != 0.0 ||
                        d.spdSrcMaster != 0.0;
    mSmoothCellsAlone = true;
    for (int i = 0; i < mSmoothRowCount && mSmoothCellsAlone; ++i)
      mSmoothCellsAlone = VoiceSmoothed::CellRow(mSmoothRows[i]);
  }
  // The steps the chunk takes (FillSmoothFactors writes them); the last one
  // lands on the targets.
  const int steps = std::min(n, paramSmoothLength - paramSmoothCount);
  paramSmoothCount += steps;
  mSmoothSteps = steps;
  mSmoothLands = paramSmoothCount >= paramSmoothLength;
  return steps;
}

template <typename T>
void ZentarilVoice<T>::FillSmoothFactors(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g, int frames)
{
  // Every lane's factor a sample, one step a sample as the voice's own loop
  // takes them, all lanes side by side (each lane's products in its own
  // order); a lane that does not smooth, or past its steps, takes 0.
  using voicegroup::kLanes;
  alignas(64) double factor[kLanes], keep[kLanes], steps[kLanes];
  for (int l = 0; l < count; ++l)
  {
    const ZentarilVoice& v = *voices[l];
    const bool smooths = v.mSmoothingChunk;
    factor[l] = smooths ? v.mSmoothFactor : 0.0;
    keep[l] = smooths ? 1.0 - v.paramSmoothCoeff : 0.0;
    steps[l] = smooths ? v.mSmoothSteps : 0;
  }
  for (int ci = 0; ci < frames; ++ci)
  {
    double* row = g.smoothFactor[ci];
    const double at = ci;
    for (int l = 0; l < count; ++l)
    {
      factor[l] *= keep[l];
      row[l] = at < steps[l] ? factor[l] : 0.0;
    }
  }
  for (int l = 0; l < count; ++l)
  {
    ZentarilVoice& v = *voices[l];
    if (!v.mSmoothingChunk) continue;
    double& last = g.smoothFactor[v.mSmoothSteps - 1][l];
    if (v.mSmoothLands) last = 0.0;
    v.mSmoothFactor = last;
  }
}

template <typename T>
void ZentarilVoice<T>::TakeSmoothDistance()
{
  auto* last = engine ? &engine->lastSmoothDistance : nullptr;
  if (last && last->targetsVersion == engine->smoothTargetsVersion &&
      std::memcmp(&last->from, &smoothed, sizeof smoothed) == 0)
  {
    mSmoothDistance = last->distance;
    mSmoothRowCount = last->rowCount;
    std::copy(last->rows, last->rows + last->rowCount, mSmoothRows);
    return;
  }
  smoothed.DistanceTo(mSmoothTarget, mSmoothDistance);
  mSmoothRowCount = mSmoothDistance.MovingRows(mSmoothRows);
  if (!last) return;
  last->from = smoothed;
  last->distance = mSmoothDistance;
  last->rowCount = mSmoothRowCount;
  std::copy(mSmoothRows, mSmoothRows + mSmoothRowCount, last->rows);
  last->targetsVersion = engine->smoothTargetsVersion;
}

template <typename T>
void ZentarilVoice<T>::EndSmoothChunk(bool last)
{
  if (!mSmoothingChunk) return;
  mSmoothingChunk = false;
  if (paramSmoothCount >= paramSmoothLength)
  {
    smoothed = mSmoothTarget;
    ++mCopiesSerial;
  }
  else if (last)
    smoothed.SetAlong(mSmoothTarget, mSmoothDistance, mSmoothFactor, mSmoothRows, mSmoothRowCount);
  else
    return;
  BuildStageMul(mBlock.stageMask, mBlock.largestStages, smoothed.spdPoleSpread, mBlock.stageMul);
}

template <typename T>
void ZentarilVoice<T>::NoteGroupSmooths(voicegroup::GroupState& g) const
{
  if (!mSmoothingChunk) return;
  const VoiceSmoothed& d = mSmoothDistance;
  for (int k = 0; k < kNumOscs; ++k)
  {
    voicegroup::GroupState::OscSmooths& m = g.smooths[k];
    m.ratio = m.ratio || d.ratio[k] != 0.0;
    m.phase = m.phase || d.phase[k] != 0.0 || d.phaseDyn[k] != 0.0;
    m.cosPhase = m.cosPhase || d.cosPhase[k] != 0.0 || d.cosPhaseDyn[k] != 0.0;
    m.levels = m.levels || d.strip[k] != 0.0 || d.sine[k] != 0.0 || d.sineDyn[k] != 0.0 || d.cosine[k] != 0.0 ||
               d.cosineDyn[k] != 0.0;
    m.ab = m.ab || d.mixAB[k] != 0.0 || d.mixABDyn[k] != 0.0;
    m.mix = m.mix || d.mixABC[k] != 0.0 || d.mixABCDyn[k] != 0.0;
    m.cosineMod = m.cosineMod || d.cosineMod[k] != 0.0;
  }
  g.mastersSmooth = g.mastersSmooth || d.amMaster != 0.0 || d.fmMaster != 0.0;
}

namespace
{
// Whether a lane's cells take the AM and FM amounts per sample: where the
// amounts move, or smooth on this lane. A lane whose amounts hold while
// another lane's smooth has its cells scaled at the load, as a plain chunk
// has them, so it sounds the same (the kernel reads the distances in float).
bool CellsScaledPerSample(const voicegroup::GroupState& g, const VoiceSmoothed& d)
{
  return g.cellsMove &&
         (g.amountsMove || static_cast<float>(d.amMaster) != 0.0f || static_cast<float>(d.fmMaster) != 0.0f);
}
} // namespace

template <typename T>
void ZentarilVoice<T>::LoadGroupValues(voicegroup::GroupState& g, int lane, bool decideSpeed)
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
  // stretch (or the rest of it, once the smoothing ends), so its state stays
  // where it is.
  if (decideSpeed)
    mGroupSpeedAtOnce = b.largestStages == 0 || (SpeedValuesSettled() && !speedMoves && SpeedFollowsAtOnce());
  const bool speedAtOnce = mGroupSpeedAtOnce;
  if (b.largestStages != 0) StretchSpeedParams(mGroupSpeed, speedMoves ? 1.0 : StretchSpeedValue());
  // While this voice smooths, the lanes take the targets and the distances
  // (the kernel adds them up per sample); otherwise the distances are 0.
  static const VoiceSmoothed kNoDistance{};
  const VoiceSmoothed& v = mSmoothingChunk ? mSmoothTarget : smoothed;
  const VoiceSmoothed& d = mSmoothingChunk ? mSmoothDistance : kNoDistance;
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
    g.cellsMove = g.amountsMove || g.mastersSmooth;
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
      g.spaceLoop[k] = SpaceLoopOf(b.space[k], g.spaceXfade[k]);
      g.stripRouted[k] = b.stripRouted[k];
      g.stripScaleNeg[k] = b.stripModScale[k] < 0;
      g.levelAbs[k] = b.isLFO[k] || b.muted[k];
      g.stripWidth[k] = static_cast<float>(std::fabs(b.stripModScale[k]) / 100.0);
      for (int j = 0; j < kMatrixSources; ++j)
      {
        g.phaseScale[k][j] = b.phaseScale[k][j];
        g.ampMode[k][j] = b.ampMode[k][j];
      }
    }
  }

  double amAmount, fmAmount;
  CellAmounts(v, amAmount, fmAmount);
  // A lane whose cells are scaled here takes amounts of 1 per sample.
  if (g.cellsMove && !CellsScaledPerSample(g, d)) amAmount = fmAmount = 1.0;
  g.amMaster[lane] = amAmount;
  g.amDyn[lane] = amDyn;
  g.fmMaster[lane] = fmAmount;
  g.fmDyn[lane] = fmDyn;
  if (g.smoothing)
  {
    g.amMasterD[lane] = static_cast<float>(d.amMaster);
    g.fmMasterD[lane] = static_cast<float>(d.fmMaster);
    for (int r = 0; r < kNumModRoutes; ++r) g.routeValue[r][lane] = static_cast<float>(b.routeValue[r]);
  }
  WriteGroupCells(g, lane, v, d);
  const double beatsPerSample = (b.tempo / 60.0) * b.invRate;

  for (int k = 0; k < kNumOscs; ++k)
  {
    const int at = voiceroute::kPerOsc * k;
    const bool on = b.on[k];
    // A route an oscillator uses that moves within the stretch.
    auto moving = [&](int r, bool used) {
      const bool m = on && used && moves(r);
      if (m) g.routeMoves[r] = true;
      return m;
    };
    g.ratio[k][lane] = v.ratio[k];
    g.fixedInc[k][lane] = b.fixedFreq[k] * b.invRate;
    // An LFO runs on the host's tempo.
    g.lfoInc[k][lane] = v.ratio[k] * beatsPerSample;
    g.phaseAdd[k][lane] = v.phase[k] / 360.0;

    const double phaseDyn = v.phaseDyn[k];
    g.phaseDynOn[k] = g.phaseDynOn[k] || phaseDyn != 0.0 || d.phaseDyn[k] != 0.0;
    g.phaseDyn[k][lane] = phaseDyn;
    // A value smoothing from or to 0 uses its route too.
    const bool phaseDynUsed = phaseDyn != 0.0 || d.phaseDyn[k] != 0.0;
    g.phaseDynRoute[k][lane] = phaseDynUsed && !moving(at, true) ? phaseDyn * route(at) : 0.0;
    g.cosPhase[k][lane] = v.cosPhase[k];
    const double cosPhaseDyn = v.cosPhaseDyn[k];
    g.cosPhaseDynOn[k] = g.cosPhaseDynOn[k] || cosPhaseDyn != 0.0 || d.cosPhaseDyn[k] != 0.0;
    g.cosPhaseDyn[k][lane] = cosPhaseDyn;
    const bool cosPhaseDynUsed = cosPhaseDyn != 0.0 || d.cosPhaseDyn[k] != 0.0;
    g.cosPhaseDynAdd[k][lane] = cosPhaseDynUsed && !moving(at + 3, true) ? cosPhaseDyn * route(at + 3) / 360.0 : 0.0;

    // Levels: the fixed result, and the parts a moving route works from.
    const bool stripMoves = moving(voiceroute::kStrip + k, b.stripRouted[k]);
    const bool sineMoves = moving(at + 1, v.sineDyn[k] != 0.0 || d.sineDyn[k] != 0.0);
    const bool cosineMoves = moving(at + 2, v.cosineDyn[k] != 0.0 || d.cosineDyn[k] != 0.0);
    g.levelsMove[k] = g.levelsMove[k] || stripMoves || sineMoves || cosineMoves;
    const OscLevels levels = LevelsOf(v, k, route);
    g.stripLevel[k][lane] = levels.strip;
    g.sineAmp[k][lane] = levels.sine;
    g.cosineAmp[k][lane] = levels.cosine;
    const double strip = v.strip[k];
    const double w = std::fabs(b.stripModScale[k]) / 100.0;
    g.strip[k][lane] = strip;
    g.stripLo[k][lane] = std::max(0.0, std::fabs(strip) - w * 0.5);
    g.stripHi[k][lane] = std::min(1.0, std::fabs(strip) + w * 0.5);
    double sine = v.sine[k];
    if (v.sineDyn[k] != 0.0 && !sineMoves) sine += v.sineDyn[k] * route(at + 1);
    g.sine[k][lane] = sine;
    g.sineDyn[k][lane] = v.sineDyn[k];
    const double cosine = v.cosine[k];
    const double sign = cosine < 0 ? -1.0 : 1.0;
    double cosMag = std::fabs(cosine);
    if (v.cosineDyn[k] != 0.0 && !cosineMoves) cosMag += sign * v.cosineDyn[k] * route(at + 2);
    g.cosine[k][lane] = cosMag;
    g.cosineDyn[k][lane] = sign * v.cosineDyn[k];
    g.cosSign[k][lane] = sign;

    // Wave blends.
    const int wave = g.wave[k];
    double ab = v.mixAB[k];
    const bool abMoves = moving(at + 4, wave != 0 && (v.mixABDyn[k] != 0.0 || d.mixABDyn[k] != 0.0));
    if (v.mixABDyn[k] != 0.0 && !abMoves) ab += v.mixABDyn[k] * route(at + 4);
    g.mixAB[k][lane] = ab;
    g.mixABDyn[k][lane] = v.mixABDyn[k];
    double mix = v.mixABC[k];
    const bool mixMoves = moving(at + 5, wave >= 2 && (v.mixABCDyn[k] != 0.0 || d.mixABCDyn[k] != 0.0));
    if (v.mixABCDyn[k] != 0.0 && !mixMoves) mix += v.mixABCDyn[k] * route(at + 5);
    g.mixABC[k][lane] = mix;
    g.mixABCDyn[k][lane] = v.mixABCDyn[k];
    // The premix serves only lanes that all read the values it was built for.
    const SpacePremix* premix = g.premix[k];
    const bool blendsSmooth =
      d.mixAB[k] != 0.0 || d.mixABC[k] != 0.0 || d.mixABDyn[k] != 0.0 || d.mixABCDyn[k] != 0.0 || d.cosPhase[k] != 0.0;
    if (premix && (abMoves || mixMoves || blendsSmooth || spacepremix::LaneValue(g.mixAB[k][lane]) != premix->ab ||
                   spacepremix::LaneValue(g.mixABC[k][lane]) != premix->mix ||
                   (premix->thirdRead == SpacePremix::Third::Centre && g.cosPhase[k][lane] != premix->cosPhase)))
      g.premix[k] = nullptr;

    g.cosineMod[k][lane] = v.cosineMod[k];
    // Wave values take the cosine modulation's full form, as the voice's loop has it.
    g.cosineModOn[k] = g.cosineModOn[k] || v.cosineMod[k] != 0.0 || d.cosineMod[k] != 0.0 || wave != 0;
    // The parts the kernel adds up per sample (SmoothedLevels, Blend), for
    // what smooths on some lane.
    const voicegroup::GroupState::OscSmooths& sm = g.smooths[k];
    if (sm.ratio)
    {
      g.ratioD[k][lane] = d.ratio[k];
      g.lfoIncD[k][lane] = d.ratio[k] * beatsPerSample;
    }
    if (sm.phase)
    {
      g.phaseAddD[k][lane] = d.phase[k] / 360.0;
      g.phaseDynD[k][lane] = d.phaseDyn[k];
    }
    if (sm.cosPhase)
    {
      g.cosPhaseD[k][lane] = d.cosPhase[k];
      g.cosPhaseDynD[k][lane] = d.cosPhaseDyn[k];
    }
    // A lane whose values here hold (its distances 0) keeps them as a plain
    // chunk has them: the kernel takes the plain result there, so the lane
    // sounds the same whether or not another lane smooths.
    // (As the kernel reads them: in float.)
    const auto smoothsBy = [](double distance) { return static_cast<float>(distance) != 0.0f; };
    const bool levelsSmooth = smoothsBy(d.strip[k]) || smoothsBy(d.sine[k]) || smoothsBy(d.sineDyn[k]) ||
                              smoothsBy(d.cosine[k]) || smoothsBy(d.cosineDyn[k]);
    if (sm.levels)
    {
      g.stripD[k][lane] = d.strip[k];
      g.sineD[k][lane] = d.sine[k];
      g.sineDynD[k][lane] = d.sineDyn[k];
      g.cosineD[k][lane] = d.cosine[k];
      g.cosineDynD[k][lane] = d.cosineDyn[k];
      if (levelsSmooth)
      {
        g.sine[k][lane] = v.sine[k];
        g.cosine[k][lane] = v.cosine[k];
        g.cosineDyn[k][lane] = v.cosineDyn[k];
      }
    }
    if (sm.ab)
    {
      g.mixABD[k][lane] = d.mixAB[k];
      g.mixABDynD[k][lane] = d.mixABDyn[k];
      if (smoothsBy(d.mixAB[k]) || smoothsBy(d.mixABDyn[k])) g.mixAB[k][lane] = v.mixAB[k];
    }
    if (sm.mix)
    {
      g.mixABCD[k][lane] = d.mixABC[k];
      g.mixABCDynD[k][lane] = d.mixABCDyn[k];
      if (smoothsBy(d.mixABC[k]) || smoothsBy(d.mixABCDyn[k])) g.mixABC[k][lane] = v.mixABC[k];
    }
    if (sm.cosineMod) g.cosineModD[k][lane] = d.cosineMod[k];
    g.keyGain[k][lane] = b.keyGain[k];
    if (!speedAtOnce && g.stages[k] > 0) g.speedInVoice[k] = true;
  }
  if (lane == g.lanes - 1) FinishGroupValues(g);
  NoteGroupValuesLoaded(decideSpeed && !g.smoothing, g, lane);
}

template <typename T>
void ZentarilVoice<T>::CellAmounts(const VoiceSmoothed& v, double& am, double& fm) const
{
  // The FM and AM amounts: fixed, or a base the moving route adds to.
  const EngineShared& s = *shared;
  const double amDyn = s.amDyn.Get(), fmDyn = s.fmDyn.Get();
  const bool amMoves = !mBlock.routeStatic[voiceroute::kAmDyn], fmMoves = !mBlock.routeStatic[voiceroute::kFmDyn];
  am = v.amMaster;
  if (amDyn != 0.0 && !amMoves) am += amDyn * mBlock.routeValue[voiceroute::kAmDyn];
  fm = v.fmMaster;
  if (fmDyn != 0.0 && !fmMoves) fm += fmDyn * mBlock.routeValue[voiceroute::kFmDyn];
}

template <typename T>
bool ZentarilVoice<T>::CellScales(const voicegroup::GroupState& g, const VoiceSmoothed& v, const VoiceSmoothed& d,
                                  double& am, double& fm) const
{
  // With a moving amount the cells keep the matrix value and scale it per
  // sample; otherwise it is scaled here.
  CellAmounts(v, am, fm);
  const bool perSample = CellsScaledPerSample(g, d);
  am = perSample ? 1.0 : ClampTo(am, 0.0, 2.0);
  fm = perSample ? 1.0 : ClampTo(fm, 0.0, 2.0);
  return perSample;
}

template <typename T>
void ZentarilVoice<T>::WriteGroupCells(voicegroup::GroupState& g, int lane, const VoiceSmoothed& v,
                                       const VoiceSmoothed& d) const
{
  double am, fm;
  const bool perSample = CellScales(g, v, d, am, fm);
  for (int k = 0; k < kNumOscs; ++k)
    for (int j = 0; j < kMatrixSources; ++j) WriteGroupCell(g, lane, v, d, k, j, am, fm, perSample);
}

template <typename T>
void ZentarilVoice<T>::WriteGroupCell(voicegroup::GroupState& g, int lane, const VoiceSmoothed& v,
                                      const VoiceSmoothed& d, int k, int j, double am, double fm, bool perSample)
{
  // A smoothing amplitude cell is clamped per sample.
  const double pmD = d.pmGrid[k][j], amD = d.amGrid[k][j];
  g.phaseAmount[k][j][lane] = v.pmGrid[k][j] * fm;
  g.phaseAmountD[k][j][lane] = pmD * fm;
  const double amp = v.amGrid[k][j] * am;
  g.ampAmount[k][j][lane] = perSample || amD != 0.0 ? amp : ClampTo(amp, -1.0, 1.0);
  g.ampAmountD[k][j][lane] = amD * am;
}

template <typename T>
void ZentarilVoice<T>::NoteLoadedCellRows()
{
  mLoadedCellRowCount = 0;
  if (!mSmoothingChunk || !mSmoothCellsAlone) return;
  std::copy(mSmoothRows, mSmoothRows + mSmoothRowCount, mLoadedCellRows);
  mLoadedCellRowCount = mSmoothRowCount;
}

template <typename T>
void ZentarilVoice<T>::LoadGroupCells(voicegroup::GroupState& g, int lane)
{
  // A cell moving neither then nor now kept its target and its distance of 0:
  // only the cells either distance moves load again.
  double am, fm;
  const bool perSample = CellScales(g, mSmoothTarget, mSmoothDistance, am, fm);
  auto write = [&](int row) {
    const int cell = VoiceSmoothed::CellIndex(row);
    WriteGroupCell(g, lane, mSmoothTarget, mSmoothDistance, cell / kMatrixSources, cell % kMatrixSources, am, fm,
                   perSample);
  };
  for (int i = 0; i < mLoadedCellRowCount; ++i) write(mLoadedCellRows[i]);
  for (int i = 0; i < mSmoothRowCount; ++i) write(mSmoothRows[i]);
  NoteLoadedCellRows();
  mLoadedCopies = mCopiesSerial;
}

template <typename T>
bool ZentarilVoice<T>::GroupSmoothCellsAloneMoved() const
{
  // Both loads smoothing toward targets equal outside the cells, every other
  // copy at its target (the Speed values the load takes from the copies
  // included): the rest of the lane stands.
  if (!engine || !mLoadedWhileSmoothing || !mLoadedSmoothing || !mSmoothingChunk) return false;
  if (mBlockVersion == 0 || mBlockVersion != mLoadedBlockVersion || mOwnValuesSerial != mLoadedOwnSerial) return false;
  return mLoadedCellsAlone && mSmoothCellsAlone && mLoadedOutsideCells == engine->smoothTargetsOutsideCells;
}

template <typename T>
bool ZentarilVoice<T>::GroupValuesCurrent() const
{
  if (!mLoadedSettled || paramSmoothCount < paramSmoothLength) return false;
  if (mBlockVersion == 0 || mBlockVersion != mLoadedBlockVersion) return false;
  return mOwnValuesSerial == mLoadedOwnSerial;
}

template <typename T>
bool ZentarilVoice<T>::GroupSmoothValuesCurrent() const
{
  if (!mLoadedWhileSmoothing || mLoadedSmoothing != mSmoothingChunk || mLoadedCopies != mCopiesSerial) return false;
  if (mBlockVersion == 0 || mBlockVersion != mLoadedBlockVersion) return false;
  return mOwnValuesSerial == mLoadedOwnSerial;
}

template <typename T>
void ZentarilVoice<T>::NoteGroupValuesLoaded(bool settled, const voicegroup::GroupState& g, int lane)
{
  mLoadedSettled = settled;
  mLoadedWhileSmoothing = g.smoothing;
  mLoadedSmoothing = mSmoothingChunk;
  mLoadedCopies = mCopiesSerial;
  mLoadedCellsAlone = mSmoothingChunk && mSmoothCellsAlone;
  mLoadedOutsideCells = engine ? engine->smoothTargetsOutsideCells : 0;
  NoteLoadedCellRows();
  if (!settled && !g.smoothing) return;
  mLoadedBlockVersion = mBlockVersion;
  mLoadedOwnSerial = mOwnValuesSerial;
  for (int k = 0; k < kNumOscs; ++k) mLoadedStrip[k] = g.stripLevel[k][lane];
}

template <typename T>
void ZentarilVoice<T>::RestoreGroupValues(voicegroup::GroupState& g, int lane) const
{
  // The group leaves a moving strip level's last value in the lane; the others stay as loaded.
  for (int k = 0; k < kNumOscs; ++k)
    if (g.levelsMove[k] || g.smooths[k].levels) g.stripLevel[k][lane] = mLoadedStrip[k];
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
  }
  LoadGroupSpeedStages(g, lane);
}

template <typename T>
void ZentarilVoice<T>::LoadGroupSpeedStages(voicegroup::GroupState& g, int lane) const
{
  // Only the stages the group runs itself (StoreGroupLane's), and only for
  // a one-sample chunk: stages that follow at once keep their input's last
  // two values, which a chunk of two samples or more writes before it reads.
  if (g.frames >= 2) return;
  for (int k = 0; k < kNumOscs; ++k)
  {
    const int stages = g.on[k] && !g.speedInVoice[k] ? g.stages[k] : 0;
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
  // While smoothing, Time, the sustain levels and EG>Pitch take each sample's value.
  const bool smooths = mSmoothingChunk;
  const VoiceSmoothed& dist = mSmoothDistance;
  const bool timeSmooths = smooths && dist.time != 0.0;
  const bool timeMoves = (timeDyn != 0.0 && !b.routeStatic[voiceroute::kTimeDyn]) || timeSmooths;
  double timeNow = smoothed.time;
  auto timeScales = [&](double route, double& invTime, double& invSqrtTime) {
    double timeFactor = timeNow;
    if (timeDyn != 0.0) timeFactor += timeDyn * route;
    if (!(timeFactor >= 0.01)) timeFactor = 0.01;
    invTime = 1.0 / timeFactor;
    invSqrtTime = timeFactor == 1.0 ? 1.0 : 1.0 / std::sqrt(timeFactor);
  };
  const int pitchSrc = s.pitchSrc.Get();
  const bool egPitchSmooths = smooths && dist.egPitch != 0.0;
  const bool envPitch = pitchSrc >= 1 && pitchSrc <= 7 && (smoothed.egPitch != 0.0 || egPitchSmooths);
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
    return envs[k].Process(SmoothedAt(smoothed.sustain[k], g, ci, lane), b.invRateScale[k] * invTime,
                           b.invSqrtRateScale[k] * invSqrtTime);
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
    const bool timeRouted = timeDyn != 0.0 && !b.routeStatic[voiceroute::kTimeDyn];
    for (int ci = 0; ci < n; ++ci)
    {
      double invTime, invSqrtTime;
      timeNow = SmoothedAt(smoothed.time, g, ci, lane);
      const double route = timeRouted       ? RoutePre(voiceroute::kTimeDyn, last, start + ci) * timeOscFactor
                           : timeDyn != 0.0 ? b.routeValue[voiceroute::kTimeDyn]
                                            : 0.0;
      timeScales(route, invTime, invSqrtTime);
      for (int k = 0; k < kNumOscs; ++k)
        last[k] = g.env[k][ci][lane] = b.on[k] ? envelope(k, ci, invTime, invSqrtTime) : 0;
      last[kNumOscs] = MonoEnvAt(s, start + ci);
    }
  }
  else
  {
    double invTime, invSqrtTime;
    timeScales(timeDyn != 0.0 ? b.routeValue[voiceroute::kTimeDyn] : 0.0, invTime, invSqrtTime);
    // The oscillators taken over by a note fade out together, on one ramp.
    SharedFadeRamp<T, voicegroup::kChunk> fade;
    for (int k = 0; k < kNumOscs; ++k)
    {
      const bool sustainSmooths = smooths && dist.sustain[k] != 0.0;
      if (!b.on[k] || (envs[k].stage == Envelope::kSustain && !sustainSmooths))
      {
        // Holding (or off): every sample gives what the first gives.
        g.envHold[k][lane] = b.on[k] && n > 0 ? envelope(k, 0, invTime, invSqrtTime) : 0;
        g.envHoldLanes[k] |= 1u << lane;
        continue;
      }
      g.envHoldLanes[k] &= ~(1u << lane);
      auto& out = g.env[k];
      // A retrigger fade, attack and decay run in one go; the fade's last
      // sample (which notes the restart) and the other stages a sample at a time.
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
        int done = ci == 0 ? fade.Run(envs[k], &out[0][lane], voicegroup::kLanes, n)
                           : envs[k].RunFade(&out[ci][lane], voicegroup::kLanes, n - ci);
        if (done == 0 && !sustainSmooths)
          done = envs[k].RunAttackDecay(smoothed.sustain[k], sa, &out[ci][lane], voicegroup::kLanes, n - ci);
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
      const double beatsPerSample = (b.tempo / 60.0) * b.invRate;
      g.lfoLock[k] = true;
      g.lfoLockPhase[k][lane] = zlut::PhaseFraction((b.beatPos + beatsPerSample * (start + lockAt)) *
                                                    SmoothedAt(smoothed.ratio[k], g, lockAt, lane));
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
      if (reach > 0) std::copy_n(sum + start, reach, g.master[ch]);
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
      if (envPitch)
        noteFreq =
          mStretch.glideFreq * std::exp2(SmoothedAt(smoothed.egPitch, g, ci, lane) * envValues[pitchSrc - 1] / 12.0);
      g.noteFreq[ci][lane] = noteFreq;
      if (speedInVoice)
      {
        // The Speed section's followers of this sample, as the voice's loop has them.
        const SpeedFollow follow = SpeedFollowAt(
          g.master[0][ci], g.master[1][ci], envValues[kNumOscs], SmoothedAt(smoothed.spdKeyFollow, g, ci, lane),
          SmoothedAt(smoothed.spdSrcMaster, g, ci, lane), SmoothedAt(smoothed.spdFollowSpd, g, ci, lane));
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
  const int width = voicegroup::RouteRowWidth(count);
  alignas(64) double pre[kLanes] = {}, post[kLanes] = {};
  alignas(64) double monoRow[kLanes], factorRow[kLanes];
  double controllers[voicegroup::kChunk];
  // Routes with the same sources and law that read the same sample's
  // envelopes have the same rows: the first one's are copied.
  struct Done
  {
    uint16_t mask;
    uint8_t law;
    bool previous;
    int route;
  };
  Done done[kNumModRoutes];
  int doneCount = 0;
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    if (!g.routeMoves[r]) continue;
    const ModRoute route = s.modRoutes[r];
    const int law = route.law;
    const bool previous = ReadsPreviousEnvelopes(r);
    const Done* same = nullptr;
    for (int j = 0; j < doneCount && !same; ++j)
      if (done[j].mask == route.sourceMask && done[j].law == route.law && done[j].previous == previous) same = &done[j];
    // Shared rows and rows that hold to the chunk's end are left to
    // FillRouteRows, for the lanes: in time they are read where they lie.
    g.routeRowsBack[r] = static_cast<uint8_t>(same ? r - same->route : 0);
    g.routeRowsHeld[r] = same ? g.routeRowsHeld[same->route] : 0;
    if (same)
    {
      voicegroup::MarkUnwritten(g.routePre[r], width, n);
      continue;
    }
    done[doneCount++] = {route.sourceMask, route.law, previous, r};
    for (int l = 0; l < count; ++l) LaneSourceParts(*voices[l], route.sourceMask, pre[l], post[l]);
    modsrc::ControllerSums(s, route.sourceMask & kControllerSourceMask, start, n, controllers);
    const bool noControllers = (route.sourceMask & kControllerSourceMask) == 0; // their sums stay 0
    const bool envLaw = law >= kLawAdsr1 && law <= kLawAdsr7;
    const bool oscLaw = law >= kLawOsc1 && law < kLawOsc1 + kNumOscs;
    const bool analysis = grouproutelaw::ReadsAnalysis(law);
    // Without an envelope every lane's factor is one (an oscillator law: a
    // half, the group multiplies in the oscillator's previous output pair; a
    // random law: the voice's own value).
    if (!envLaw) std::fill(factorRow, factorRow + kLanes, oscLaw ? 0.5 : law == kLawRandom ? 0.0 : 1.0);
    if (law == kLawRandom)
      for (int l = 0; l < count; ++l) factorRow[l] = voices[l]->voiceRandom[1];
    // Factors that hold under controllers still moving at the chunk's end
    // (a wheel turning): every row at once, the same bits as one by one.
    if (!envLaw && !analysis && !noControllers && n >= 2 && controllers[n - 1] != controllers[n - 2])
    {
      grouprouterows::Rows(width, pre, controllers, post, factorRow, g.routePre[r][0], kLanes, n);
      continue;
    }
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
        voicegroup::CopyRows<false>(&g.routePre[r][ci - 1], width, &g.routePre[r][ci], 1);
        continue;
      }
      lastE = e;
      grouprouterows::Row(width, pre, c, post, e, out);
      // Factors that hold from here to the chunk's end (no envelope, or one
      // held): the samples after with the same controllers copy this one.
      const bool factorsHold = !envLaw || (law != kLawAdsr7 && at >= 0 && g.envHeld[law - kLawAdsr1]);
      if (factorsHold)
      {
        int last = noControllers ? n - 1 : ci;
        while (last + 1 < n && controllers[last + 1] == c) ++last;
        if (last == n - 1)
        {
          g.routeRowsHeld[r] = static_cast<uint8_t>(n - 1 - ci);
          voicegroup::MarkUnwritten(&g.routePre[r][ci + 1], width, n - 1 - ci);
          break;
        }
        voicegroup::CopyRows<true>(&g.routePre[r][ci], width, &g.routePre[r][ci + 1], last - ci);
        ci = last;
      }
    }
  }
}

template <typename T>
void ZentarilVoice<T>::StoreGroupLane(const voicegroup::GroupState& g, int lane)
{
  // The mirror of LoadGroupState, in the shape the lane was left with: the
  // group zeroes the LFO pair of an oscillator that is not an LFO, and leaves
  // an off oscillator's phase alone.
  const voicegroup::LaneShape& shape = g.heldShape;
  for (int k = 0; k < kNumOscs; ++k)
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      oscOut[ch][k] = prevOscOut[ch][k] = g.oscOut[ch][k][lane];
      lfoOut[ch][k] = prevLfoOut[ch][k] = shape.isLFO[k] ? T(g.lfoOut[ch][k][lane]) : T(0);
    }
    if (!shape.on[k]) continue;
    oscState[k].phase = g.phase[k][lane];
    if (shape.spaceWave[k]) spaceFrameCounter[k] = static_cast<int>(g.spaceCounter[k][lane]);
    stripLevel[k] = g.stripLevel[k][lane];
  }
}

template <typename T>
void ZentarilVoice<T>::StoreGroupSpeedStages(const voicegroup::GroupState& g, int lane)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    const int stages = g.on[k] && !g.speedInVoice[k] ? g.stages[k] : 0;
    for (int ch = 0; ch < 2; ++ch)
      for (int j = 0; j < stages; ++j)
      {
        oscState[k].speed.ch[ch].pos[j] = g.spdPos[k][ch][j][lane];
        oscState[k].speed.ch[ch].vel[j] = g.spdVel[k][ch][j][lane];
      }
  }
}

namespace
{
// The lanes' sums of a chunk laid out in time, added to the output.
void AddSums(const double* sums, int frames, iplug::sample* out)
{
  for (int ci = 0; ci < frames; ++ci) out[ci] += sums[ci];
}

// Adds the lanes of each sample to the output: eight partial sums side by
// side, in double as the voices' own sums are. The order of the additions is
// not the voices' one by one; the difference is far below the lanes' own
// single-precision rounding.
void AddLanes(const voicegroup::Lanes* lanes, int count, int frames, iplug::sample* out)
{
  // A few voices: the same sums without the empty partials' zeros.
  if (count == 1)
  {
#pragma GCC unroll 4
    for (int ci = 0; ci < frames; ++ci) out[ci] += double(lanes[ci][0]);
    return;
  }
  if (count <= 4)
  {
    for (int ci = 0; ci < frames; ++ci)
    {
      const float* row = lanes[ci];
      const double low = double(row[0]) + double(row[1]);
      out[ci] += count <= 2 ? low : low + (count == 3 ? double(row[2]) : double(row[2]) + double(row[3]));
    }
    return;
  }
  grouplanesum::AddLanes(lanes, count, frames, out);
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
  // results are dropped. While a voice smooths after a parameter change the
  // lanes hold its targets and distances, and a chunk ends where the last
  // voice's smoothing ends, so the values are loaded again at the very
  // sample they settle, whatever the blocks.
  iplug::sample* right = (nOutputs >= 2 && outputs[1]) ? outputs[1] : nullptr;
  // Cleared once, for a group whose routes move: lanes past the last voice
  // keep finite values.
  alignas(64) LaneEnvs before;
  bool beforeCleared = false;
  bool wasSmoothing = false;
  for (int start = startIdx; start < startIdx + nFrames; start += g.frames)
  {
    const bool first = start == startIdx;
    int frames = std::min(voicegroup::kChunk, startIdx + nFrames - start);
    int smoothSteps = 0;
    for (int l = 0; l < count; ++l) smoothSteps = std::max(smoothSteps, voices[l]->SmoothGroupChunk(frames));
    const bool smoothing = smoothSteps > 0;
    if (smoothing)
    {
      frames = smoothSteps;
      FillSmoothFactors(voices, count, g, frames);
    }
    g.frames = frames;
    g.smoothing = smoothing;
    if (first || smoothing != wasSmoothing)
    {
      // The lanes hold the same voices' values from unchanged inputs: the
      // last load stands (cells included).
      bool current = first && g.loadedLanes == count;
      uint32_t stale = 0; // settled lanes whose values changed (a note started there)
      uint32_t cells = 0; // smoothing lanes whose cells alone moved (a knob)
      for (int l = 0; l < count && current; ++l)
      {
        current = g.voices[l] == voices[l];
        if (current && !(smoothing ? voices[l]->GroupSmoothValuesCurrent() : voices[l]->GroupValuesCurrent()))
        {
          if (smoothing && voices[l]->GroupSmoothCellsAloneMoved())
            cells |= 1u << l;
          else if (smoothing)
            current = false;
          else
            stale |= 1u << l;
        }
      }
      if (current && stale == 0 && cells == 0)
        for (int l = 0; l < count; ++l) voices[l]->RestoreGroupValues(g, l);
      else if (current && cells != 0)
      {
        for (int l = 0; l < count; ++l)
        {
          voices[l]->RestoreGroupValues(g, l);
          if ((cells >> l) & 1u) voices[l]->LoadGroupCells(g, l);
        }
        voicegroup::BuildCells(g);
      }
      else if (current && !(stale & 1u))
      {
        // Only those lanes load again, lane 0 (which sets what the lanes
        // share) standing: what the group gathers from its lanes' values
        // keeps the other lanes' share and adds theirs.
        for (int l = 0; l < count; ++l)
          if ((stale >> l) & 1u)
            voices[l]->LoadGroupValues(g, l, true);
          else
            voices[l]->RestoreGroupValues(g, l);
        if (!((stale >> (count - 1)) & 1u)) FinishGroupValues(g);
        voicegroup::BuildCells(g);
      }
      else
      {
        // What smooths on some lane (the last load's marks stand for a restore).
        g.mastersSmooth = false;
        for (auto& m : g.smooths) m = {};
        if (smoothing)
          for (int l = 0; l < count; ++l) voices[l]->NoteGroupSmooths(g);
        for (int l = 0; l < count; ++l) voices[l]->LoadGroupValues(g, l, true);
        voicegroup::BuildCells(g);
        g.loadedLanes = count;
        // The Speed section may follow at once from here on.
        if (!first)
          for (int l = 0; l < count; ++l) voices[l]->LoadGroupSpeedStages(g, l);
      }
    }
    wasSmoothing = smoothing;
    if (first) HandOverGroupLanes(voices, count, g);
    for (int k = 0; k < kNumOscs; ++k) g.lfoLock[k] = g.restartInChunk[k] = false;
    // Moving routes that read the previous sample's envelopes start from the
    // lanes' values before the chunk.
    if (g.anyRouteMoves)
    {
      if (!beforeCleared) std::memset(before, 0, sizeof before);
      beforeCleared = true;
      for (int l = 0; l < count; ++l)
        for (int k = 0; k <= kNumOscs; ++k) before[k][l] = voices[l]->lastEnvValues[k];
    }
    for (int l = 0; l < count; ++l) voices[l]->PrepareGroupChunk(g, l, start, first);
    g.gridPhase = start % std::max(g.oversampleFactor, 1);
    voicegroup::RunEnvelopeLanes(g);
    voicegroup::SettleHeldRows(g);
    if (g.anyRouteMoves) GroupRoutes(voices, count, g, start, before);
    voicegroup::RenderChunk(g);
    if (g.outSummed)
    {
      AddSums(g.sumOut[0], g.frames, outputs[0] + start);
      if (right) AddSums(g.sumOut[1], g.frames, right + start);
    }
    else
    {
      AddLanes(g.outL, count, g.frames, outputs[0] + start);
      if (right) AddLanes(g.outR, count, g.frames, right + start);
    }
    if (smoothing)
      for (int l = 0; l < count; ++l) voices[l]->EndSmoothChunk(start + g.frames >= startIdx + nFrames);
  }
  HoldGroupLanes(voices, count, g);
}

template class ZentarilVoice<double>;
