// What a voice fixes when a stretch starts (block values, pitch and glide,
// the smoothing's restart), the Speed section's values and a route's value
// sample by sample; the samples themselves render in ZentarilVoiceGroup.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/WaveInterpolation.h"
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
using voiceroute::ClampTo;
using voiceroute::kLog2Of10Over20;
// A law on its own counts as set, even when the route has no source.
inline bool RouteSet(const ModRoute& r) { return r.sourceMask != 0 || r.law != 0; }
} // namespace

// Fills out[n][j], the factor for stage j when n stages run, spreading the stages evenly about the
// centre. With n = 4, h is 1.5 and the positions are -1, -1/3, 1/3 and 1; their exponents sum to
// zero, so the factors of one row multiply to 1.
template <typename T>
void ZentarilVoice<T>::BuildStageMul(int mask, int largest, double spread, double out[5][4])
{
  // Every entry starts at 1, so a row that is skipped below stays neutral.
  for (int n = 0; n <= 4; ++n)
    for (int j = 0; j < 4; ++j) out[n][j] = 1.0;
  if (largest == 0 || spread == 0.0) return;
  // Starts at 2 because a single stage gives h = 0, which the position divides by.
  for (int n = 2; n <= 4; ++n)
  {
    if (!(mask & (1 << n))) continue;
    const double h = (n - 1) / 2.0;
    for (int j = 0; j < n; ++j) out[n][j] = std::exp2(((j - h) / h) * spread * 3.0 * kLog2Of10Over20);
  }
}

// An index outside the block or a null channel reads as silence.
template <typename T>
void ZentarilVoice<T>::MasterAt(int i, double& l, double& r) const
{
  const bool inside = i >= 0 && i < mBlock.masterCount;
  l = (inside && mBlock.masterL) ? mBlock.masterL[i] : 0.0;
  r = (inside && mBlock.masterR) ? mBlock.masterR[i] : 0.0;
}

// Everything fixed for one call: table pointers, oscillator flags, stage
// gains, key gains and rate scales, the routes that cannot move. The engine's
// part is worked out once a stretch for every voice. Voices rendered on their
// own (the reference loop) work out everything each time.
template <typename T>
void ZentarilVoice<T>::SetUpBlock(double notePitch)
{
  if (engine && !engine->renderAlone)
  {
    auto& shared = engine->sharedBlock;
    // The first voice to arrive in a stretch builds the engine's part; the others find builtFor
    // already equal to the serial and reuse it.
    if (shared.builtFor != engine->stretchSerial)
    {
      SetUpEngineBlock(shared.scratch);
      // Compared before the copy, so the version rises only on a real change and voices can skip
      // the large copy. The values are copied either way, since the ones the version leaves out
      // must still be fresh.
      if (!SameBlockValues(shared.scratch, shared.values)) ++shared.version;
      std::memcpy(static_cast<void*>(&shared.values), &shared.scratch, sizeof shared.values);
      shared.builtFor = engine->stretchSerial;
    }
    if (mBlockVersion != shared.version)
    {
      // Members declared ahead of stageMask are not copied and keep what the voice worked out, so
      // the order of members in VoiceBlockValues matters: an engine value placed before stageMask
      // would not arrive here.
      constexpr size_t from = offsetof(VoiceBlockValues, stageMask);
      std::memcpy(reinterpret_cast<unsigned char*>(&mBlock) + from,
                  reinterpret_cast<const unsigned char*>(&shared.values) + from, sizeof mBlock - from);
      mBlockVersion = shared.version;
    }
    else
    {
      // What the version leaves out.
      mBlock.beatPos = shared.values.beatPos;
      mBlock.masterL = shared.values.masterL;
      mBlock.masterR = shared.values.masterR;
      mBlock.masterCount = shared.values.masterCount;
    }
    // The voice's own values follow from the engine's, the note and the smoothed pole spread.
    OwnBlockInputs in{};
    // Clears the padding too, because the inputs are compared and stored as raw bytes.
    std::memset(static_cast<void*>(&in), 0, sizeof in);
    in.version = mBlockVersion;
    in.notePitch = notePitch;
    in.rate = rate;
    in.velocity = velocity;
    in.random = voiceRandom[0];
    in.poleSpread = smoothed.spdPoleSpread;
    in.note = NoteNumber();
    // Equal inputs mean that SetUpVoiceBlock would give the same values again. Whatever that
    // method comes to depend on must also go into OwnBlockInputs, or a voice keeps stale values.
    if (std::memcmp(&in, &mOwnBlockInputs, sizeof in) == 0) return;
    std::memcpy(static_cast<void*>(&mOwnBlockInputs), &in, sizeof in);
  }
  else
  {
    SetUpEngineBlock(mBlock);
    mBlockVersion = 0;
  }
  SetUpVoiceBlock(notePitch);
}

// Reads only the engine and its shared values, nothing of the note, which is why one voice's
// result can serve all of them.
template <typename T>
void ZentarilVoice<T>::SetUpEngineBlock(VoiceBlockValues& b) const
{
  const EngineShared& s = *shared;
  b.tempo = s.tempo.Get();
  b.beatPos = s.beatPos.Get();
  b.stageMask = 0;
  b.largestStages = 0;
  for (int k = 0; k < kNumOscs; ++k)
  {
    const OscEngineValues& o = s.osc[k];
    b.on[k] = o.on.Get();
    b.isLFO[k] = o.isLFO.Get();
    b.keyMode[k] = o.keyMode.Get();
    b.fixed[k] = o.fixed.Get();
    b.muted[k] = s.oscStripMute[k].Get();
    b.fixedFreq[k] = o.fixedFreq.Get();
    b.waveMode[k] = o.waveMode.Get();
    // The clamp keeps the count usable both as a bit number in stageMask and as a row of stageMul,
    // which has rows 0 to 4.
    b.poles[k] = std::clamp(o.spdPoles.Get(), 0, 4);
    b.kbdRate[k] = o.kbdRate.Get();
    // Only oscillators that are on count: with 2 and 4 poles the mask is 4 + 16 = 20 and the
    // largest is 4.
    if (b.on[k])
    {
      b.stageMask |= 1 << b.poles[k];
      b.largestStages = std::max(b.largestStages, b.poles[k]);
    }

    // Wave tables taken once; the owner keeps them alive for the block.
    b.space[k] = nullptr;
    b.premix[k] = nullptr;
    b.premixSerial[k] = 0;
    b.frames[k] = nullptr;
    b.spaceSerial[k] = b.framesSerial[k] = 0;
    b.spaceXfadeFrames[k] = 0;
    if (b.waveMode[k] == 3)
    {
      const SpaceTableView* t = s.spaceTables[k].load(std::memory_order_acquire);
      if (t && t->frames >= 1 && t->arr[0])
      {
        b.space[k] = t;
        b.spaceSerial[k] = t->serial;
        const SpacePremix* p =
          s.spacePremixes && (!engine || engine->usePremixes) ? s.spacePremixes->Current(k) : nullptr;
        // A premix is taken only when both the table's address and its serial match, so one made
        // from earlier contents at the same address is passed over.
        if (p && p->table == t && p->tableSerial == t->serial)
        {
          b.premix[k] = p;
          b.premixSerial[k] = p->serial;
        }
        // The engine keeps the cross-fade in samples; the table counts frames.
        const int frames = std::max(0, o.spaceXfade.Get()) / SpaceTableView::kFrameSamples;
        // At most half the table may fade; 5 frames allow 2.
        b.spaceXfadeFrames[k] = std::min(frames, t->frames / 2);
      }
    }
    else if (b.waveMode[k] == 1 || b.waveMode[k] == 2)
    {
      // The serial is loaded before the pointer, and acquire keeps that order: a swap falling
      // between the two loads pairs the older serial with the newer frames, not the reverse.
      b.framesSerial[k] = s.morphFramesSerial[k].load(std::memory_order_acquire);
      b.frames[k] = s.morphFrames[k].load(std::memory_order_acquire);
    }

    for (int j = 0; j < kMatrixSources; ++j)
    {
      b.phaseScale[k][j] = s.phaseScale[k][j].Get();
      b.ampMode[k][j] = s.ampMode[k][j].Get();
    }
  }
  for (int k = 0; k < kNumStrips; ++k) b.stripModScale[k] = s.stripModScale[k].Get();

  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const ModRoute route = s.modRoutes[r];
    b.routes[r] = route;
    // Such a route holds one value for the whole stretch, which SetUpVoiceBlock works out.
    b.routeStatic[r] = route.law == kLawOff && !(route.sourceMask & kControllerSourceMask);
    if (r >= voiceroute::kStrip && r < voiceroute::kStrip + kNumOscs)
      b.stripRouted[r - voiceroute::kStrip] = RouteSet(route);
  }
  b.klsGain = s.klsGain;
  b.klsVersion = s.klsVersion;
  b.speedDyn = s.speedDyn.Get();
  b.amDyn = s.amDyn.Get();
  b.fmDyn = s.fmDyn.Get();
  b.spdPower = s.spdPower.Get();
  b.spdPowerBuiltFor = engine ? engine->spdPowerBuiltFor : -1.0;
  b.spdType = s.spdType.Get();
  b.spdBrake = s.spdBrake.Get();
  b.spdMixFlip = s.spdMixFlip.Get();

  const MasterAnalysisOut& m = s.masterAnalysisOut;
  b.masterL = m.sumL;
  b.masterR = m.sumR;
  b.masterCount = m.sumCount;
}

// Needs the engine's part of mBlock in place first. The serial rises with each recalculation.
template <typename T>
void ZentarilVoice<T>::SetUpVoiceBlock(double notePitch)
{
  const EngineShared& s = *shared;
  VoiceBlockValues& b = mBlock;
  ++mOwnValuesSerial;
  b.invRate = rate > 0 ? 1.0 / rate : 0.0;
  // Pitch counts octaves from note 69: 0 gives 69, and 1 gives 81.
  const double note = 69.0 + 12.0 * notePitch;
  for (int k = 0; k < kNumOscs; ++k)
  {
    const double* kls = b.klsGain[k];
    if (note <= 0)
      b.keyGain[k] = kls[0];
    else if (note >= 127)
      b.keyGain[k] = kls[127];
    else
    {
      // Notes between keys are interpolated: 60.25 takes three quarters of kls[60] and one quarter
      // of kls[61].
      const int n0 = static_cast<int>(note);
      const double f = note - n0;
      b.keyGain[k] = kls[n0] + (kls[std::min(n0 + 1, 127)] - kls[n0]) * f;
    }
    const double r = b.kbdRate[k];
    if (r <= 0)
    {
      b.rateScale[k] = b.invRateScale[k] = b.invSqrtRateScale[k] = 1.0;
      continue;
    }
    // With r = 7 and note 45, two octaves above 21, the scale is exp2(-1) = 0.5 and its inverse 2.
    // Notes below 21 stay at 1.
    b.rateScale[k] = std::exp2(-(r / 7.0) * std::max(0.0, (note - 21.0) / 12.0) * 0.5);
    b.invRateScale[k] = 1.0 / b.rateScale[k];
    b.invSqrtRateScale[k] = 1.0 / std::sqrt(b.rateScale[k]);
  }
  BuildStageMul(b.stageMask, b.largestStages, smoothed.spdPoleSpread, b.stageMul);

  // A route without a law or controllers sums this note's velocity, key and
  // random value: what ResolveMod gives for it, without its per-sample set-up.
  const double key = std::clamp(NoteNumber() / 127.0, 0.0, 1.0);
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const ModRoute route = b.routes[r];
    if (!b.routeStatic[r])
      b.routeValue[r] = 0.0;
    else if (route.sourceMask == 1)
      b.routeValue[r] = velocity;
    else
      b.routeValue[r] = modsrc::SumSources(s, route.sourceMask, velocity, key, voiceRandom[0], 0);
  }
}

// Settles the glide first, since the frequency uses glidePitch, then restarts smoothing if a
// parameter changed, then sets up the block. All of this happens even when the result is false,
// which means there is no output to write.
template <typename T>
bool ZentarilVoice<T>::BeginStretch(iplug::sample** outputs, int nFrames)
{
  const EngineShared& s = *shared;
  const double p = mInputs.pitch;
  if (pitchPending)
  {
    const double d = p - glidePitch;
    if (glideSamples <= 0)
    {
      glidePitch = p;
      glideRemaining = 0;
      glideStep = 0;
    }
    else if (std::fabs(d) < 1e-12)
    {
      glideRemaining = 0;
      glideStep = 0;
    }
    else
    {
      glideRemaining = glideSamples;
      // A linear glide: one octave over 4800 samples moves 1/4800 octave a sample.
      glideStep = d / glideSamples;
    }
    pitchPending = false;
    // Used up by this pitch change; the next one jumps unless a new length is set.
    glideSamples = 0;
  }
  // The wheel (every channel, or an MPE zone's master) follows PB Lo / PB Hi; an MPE
  // member channel's bend and the note's tuning expression come in their own units.
  // (The volume and pan expressions would need a gain at the voice's output sum; the
  // voice leaves them unapplied.)
  const double wheel = mInputs.wheel;
  mStretch.pitch = p;
  mStretch.tuneA = s.tuneA.Get();
  // The sum is in octaves. With pbHi at 2, a wheel at 1 adds 2/12; the wheel's sign picks the
  // range and also gives the direction.
  mStretch.bend =
    (wheel >= 0 ? smoothed.pbHi : smoothed.pbLo) * wheel / 12.0 + mInputs.memberBend + mInputs.noteTuning / 12.0;
  mStretch.glideFreq = mStretch.tuneA * std::exp2(mStretch.bend + glidePitch);

  const int64_t generation = s.paramGeneration.load(std::memory_order_relaxed);
  if (generation != seenGeneration)
  {
    seenGeneration = generation;
    paramSmoothCount = 0;
    mSmoothAnchored = false; // the distance is taken again from where the copies are
    mLoadedSettled = false;  // the smoothed copies move
    ++mCopiesSerial;
  }

  // Takes the target pitch, not glidePitch, so key gains and rate scales do not follow a glide.
  SetUpBlock(p);
  return nFrames > 0 && outputs && outputs[0];
}

// The stageMul pointer leads into mBlock, so these parameters hold only until the block is set up
// again.
template <typename T>
void ZentarilVoice<T>::StretchSpeedParams(oscspeed::Params& p, double speedValue) const
{
  const EngineShared& s = *shared;
  const double spdPower = s.spdPower.Get();
  // The tables serve only the power they were built for; otherwise both pointers are null.
  const bool powerTables = engine && spdPower != 1.0 && spdPower == engine->spdPowerBuiltFor;
  p.type = s.spdType.Get();
  p.brake = s.spdBrake.Get() != 0;
  p.mixFlip = s.spdMixFlip.Get() != 0;
  p.stageMul = mBlock.stageMul;
  p.warpShape = powerTables ? engine->spdPowerLut[0] : nullptr;
  p.warpInverse = powerTables ? engine->spdPowerLut[1] : nullptr;
  p.speedValue = speedValue;
  p.mix = smoothed.spdMix;
  p.reso = smoothed.spdReso;
  p.poleSpread = smoothed.spdPoleSpread;
  p.followOwn = smoothed.spdFollowOwn;
}

template <typename T>
typename ZentarilVoice<T>::SpeedFollow ZentarilVoice<T>::SpeedFollowAt(double masterL, double masterR, double monoEnv,
                                                                       double keyFollow, double srcMaster,
                                                                       double followSpd) const
{
  SpeedFollow f;
  // The offset of 0.75 octave makes note 60 the neutral key, where the factor is 1 for any
  // keyFollow.
  const double kf = (glidePitch + 0.75) * keyFollow;
  f.key = kf != 0.0 ? std::exp2(kf * kLog2Of10Over20) : 1.0;
  // Without stages, master and term keep their defaults.
  if (mBlock.largestStages != 0)
  {
    const double m = srcMaster;
    if (m != 0.0)
    {
      const double v = std::min(1.0, (std::fabs(masterL) + std::fabs(masterR)) * 0.5);
      // At level v = 0.2, m = 0.5 gives 1 - 0.5 * 0.8 = 0.6, rising with the level; m = -0.5 gives
      // 0.9, falling with it.
      f.master = m > 0 ? 1.0 - m * (1.0 - v) : 1.0 + m * v;
    }
    f.term = monoEnv * followSpd * 24.0;
  }
  return f;
}

// Resolves one route at sample i, reading the shared routes directly and not the copies in mBlock.
// A missing shared state or a route out of range falls back to velocity.
template <typename T>
T ZentarilVoice<T>::ResolveMod(int route, int, const T* envValues, int i) const
{
  if (!shared || route < 0 || route >= kNumModRoutes) return velocity;
  const ModRoute r = shared->modRoutes[route];
  if (r.sourceMask == 1 && r.law == kLawOff) return velocity;
  const double key = std::clamp(NoteNumber() / 127.0, 0.0, 1.0);
  const double value = modsrc::SumSources(*shared, r.sourceMask, velocity, key, voiceRandom[0], i);
  ModLawCtx<T> ctx;
  ctx.shared = shared;
  ctx.envValues = envValues;
  ctx.sampleIndex = i;
  ctx.monoValue = 0;
  ctx.law16Value = 1;
  // The laws see the oscillator outputs held in prevOscOut.
  ctx.oscOutA = prevOscOut[0];
  ctx.oscOutB = prevOscOut[1];
  ctx.voiceValue = voiceRandom[1];
  ctx.perSample = true;
  return ApplyModLaw<T>(r.law, T(value), ctx);
}

template class ZentarilVoice<double>;
