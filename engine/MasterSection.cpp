/*
 * Runs the last stage of the mix in place on the output buffers: an optional resonator, the Speed
 * filter stages, the master level and a soft clip. A gain computer follows the finished output;
 * its gain is not multiplied into the sound here but offered to modulation routes and published
 * with the other analysis buffers. Parameters are read through smoothed copies that glide for a
 * fixed number of samples after the parameter generation changes. Reserve and ApplyRate must come
 * before Process, since they size the delay lines and set the glide length. Process takes samples
 * one at a time while something moves and hands the rest of the block to a faster steady path.
 */
#include "engine/MasterSection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/ModLaw.h"
#include "engine/ModSources.h"
#include "engine/SpdShape.h"

namespace
{
constexpr int kMasterStripRoute = 46;
constexpr int kResoFeedbackRoute = 47;
constexpr double kDbToLog2 = 0.1660964047443681; // 10^(dB/20) = 2^(dB x this)
// Span above the threshold, on the detector's level scale, over which the ratio climbs from 1 to
// the hard ratio.
constexpr double kKneeWidth = 0.2;
// Stands in for an infinite ratio: the excess divided by it all but vanishes.
constexpr double kHardRatio = 1e12;

double DbToGain(double db) { return db == 0.0 ? 1.0 : std::exp2(db * kDbToLog2); }

double SignOf(double v) { return v < 0 ? -1.0 : 1.0; }

// Lock-free maximum. A failed exchange reloads current, so the loop ends once this value is stored
// or another thread has stored one at least as high. Zero, negative and NaN values are dropped.
void RaiseMeter(std::atomic<float>& meter, double value)
{
  const float v = static_cast<float>(value);
  if (!(v > 0.0f)) return;
  float current = meter.load(std::memory_order_relaxed);
  while (v > current && !meter.compare_exchange_weak(current, v, std::memory_order_relaxed))
  {
  }
}

// The resonator's note sum saturates softly above 0.01.
double SaturateResoSum(double y)
{
  const double m = std::fabs(y);
  if (m <= 0.01) return y;
  const double out = 0.01 + 0.99 * SpdSoftSat((m - 0.01) / 0.99);
  return y < 0 ? -out : out;
}

// Looks at the law alone, whether or not the route has sources; pass the same law twice to ask
// about one.
bool AnyRouteUsesLaw(const EngineShared& shared, int lawA, int lawB)
{
  for (const auto& route : shared.modRoutes)
  {
    const int law = route.Get().law;
    if (law == lawA || law == lawB) return true;
  }
  return false;
}

// Keeps a published analysis pointer on the buffer's current storage.
void Repoint(const double*& published, const BlockBuffer& buffer)
{
  // A null pointer stays null, so a buffer that was not published does not become so here.
  if (published) published = buffer.Data();
}
} // namespace

// Room for a twentieth of a second plus a few samples for interpolation, rounded up to a power of
// two so that indices wrap with a mask. At 44100 Hz, 2205 + 4 = 2209 becomes 4096.
int MasterSection::DelayLengthForRate(double rate)
{
  const int needed = static_cast<int>(std::ceil(rate / 20.0)) + 4;
  int length = 1;
  while (length < needed) length <<= 1;
  return length;
}

// Spreads the stages evenly in decibels around 0, so their product stays 1: four stages at spread
// 1 get -3, -1, +1 and +3 dB. A single stage returns early, as half would be 0 and divide by zero.
void MasterSection::StageGains(double spread, int stages, double gains[kMaxStages])
{
  for (int k = 0; k < kMaxStages; ++k) gains[k] = 1.0;
  if (spread == 0.0 || stages <= 1) return;
  const int n = std::min(stages, kMaxStages);
  const double half = (n - 1) / 2.0;
  for (int k = 0; k < n; ++k) gains[k] = std::exp2((k - half) / half * spread * 3.0 * kDbToLog2);
}

void MasterSection::Reserve(int maxFrames, double maxRate)
{
  for (BlockBuffer* b : {&sumBufL, &sumBufR, &compLevelBuf, &compGainBuf, &resoLevelBuf}) b->Reserve(maxFrames);
  const size_t delay = static_cast<size_t>(DelayLengthForRate(maxRate > 0 ? maxRate : 44100.0));
  resoDelayL.reserve(delay);
  resoDelayR.reserve(delay);
}

// The one list pairing each smoothed copy with its parameter. Snapping, gliding, catching up and
// the on-target test all walk it, so a pair added here is handled by all four.
template <typename F>
void MasterSection::ForEachCopy(const EngineShared& s, F&& f)
{
  f(softClip, s.softClip);
  f(masterLevel, s.stripLevel[kNumStrips - 1]);
  f(speed, s.speed);
  f(spdMix, s.spdMix);
  f(spdReso, s.spdReso);
  f(spdKeyFollow, s.spdKeyFollow);
  f(spdPoleSpread, s.spdPoleSpread);
  f(spdFollowOwn, s.spdFollowOwn);
  f(spdFollowSpd, s.spdFollowSpd);
}

// A count equal to the length marks the glide as finished.
void MasterSection::SnapCopies(const EngineShared& s)
{
  ForEachCopy(s, [](double& copy, double target) { copy = target; });
  smoothCount = smoothLength;
}

// The exponential step alone would only approach the target, so the last sample of the glide lands
// on it exactly.
void MasterSection::SmoothCopies(const EngineShared& s, double coeff)
{
  if (++smoothCount >= smoothLength)
  {
    SnapCopies(s);
    return;
  }
  ForEachCopy(s, [coeff](double& copy, double target) { copy += (target - copy) * coeff; });
}

bool MasterSection::CopiesOnTargets(const EngineShared& s)
{
  bool on = true;
  // A glide step leaves a copy equal to its target as it is, apart from -0 (which
  // it turns into +0).
  ForEachCopy(s, [&on](double& copy, double target) {
    // The bit comparison tells +0 from -0, which == treats as equal.
    on = on && copy == target && std::bit_cast<uint64_t>(copy) == std::bit_cast<uint64_t>(target) &&
         !(copy == 0.0 && std::signbit(copy));
  });
  return on;
}

void MasterSection::ClearResonator(const EngineShared& s)
{
  std::fill(resoDelayL.begin(), resoDelayL.end(), 0.0);
  std::fill(resoDelayR.begin(), resoDelayR.end(), 0.0);
  resoWriteIndex = 0;
  for (ResoNote& n : resoNotes) n = ResoNote{};
  for (int c = 0; c < 2; ++c) resoLp1[c] = resoLp2[c] = resoHp[c] = resoOut[c] = 0;
  // Feedback and mix start on their targets, so a cleared resonator does not fade in from old
  // settings.
  resoFeedbackSmoothed = s.resoFeedback;
  resoMixSmoothed = s.resoMix;
}

void MasterSection::ApplyRate(double runRate, const EngineShared& s)
{
  // The glide lasts 0.15 s, 7200 samples at 48 kHz. It must be set before SnapCopies, which copies
  // it into the count.
  smoothLength = static_cast<int>(0.15 * runRate);
  SnapCopies(s);

  resoRate = runRate > 0 ? runRate : 44100.0;
  const int length = DelayLengthForRate(resoRate);
  // Within the reserved capacity these resizes do not allocate.
  if (static_cast<int>(resoDelayL.size()) != length)
  {
    resoDelayL.resize(static_cast<size_t>(length));
    resoDelayR.resize(static_cast<size_t>(length));
  }
  // Valid as a wrap mask only because the length is a power of two.
  resoMask = length - 1;
  const double twoPi = 2.0 * std::numbers::pi;
  // One-pole coefficients for the 2 kHz low-passes and the 50 Hz low-pass that RunResonator
  // subtracts; at 48 kHz the first is about 0.23.
  resoCoef2k = 1.0 - std::exp(-twoPi * 2000.0 / resoRate);
  resoCoef50 = 1.0 - std::exp(-twoPi * 50.0 / resoRate);
  resoSmoothCoef = 1.0 - std::exp(-1.0 / (0.01 * resoRate));
  // Linear steps from 0 to 1: 1.5 ms up and half a second down, or 72 and 24000 samples at 48 kHz.
  resoAttackStep = 1.0 / (0.0015 * resoRate);
  resoReleaseStep = 1.0 / (0.5 * resoRate);
  ClearResonator(s);
}

// Moves the smoothers on by runFrames samples without running any audio, so they stand where
// per-sample steps would have left them, up to rounding.
void MasterSection::CatchUp(int64_t runFrames, double coeff, const EngineShared& s)
{
  if (runFrames <= 0) return;
  const int64_t generation = s.paramGeneration.load(std::memory_order_relaxed);
  if (generation != seenGeneration)
  {
    seenGeneration = generation;
    smoothCount = 0;
  }
  if (smoothCount < smoothLength)
  {
    // Each sample moves the copies by coeff and counts; the last one of the glide snaps.
    if (runFrames >= smoothLength - smoothCount)
      SnapCopies(s);
    else
    {
      // Each step leaves 1 - coeff of the distance, so n steps leave its nth power: with coeff
      // 0.01, 100 samples leave about 0.37.
      const double keep = std::pow(1.0 - coeff, static_cast<double>(runFrames));
      ForEachCopy(s, [keep](double& copy, double target) { copy = target + (copy - target) * keep; });
      smoothCount += static_cast<int>(runFrames);
    }
  }
  // Feedback and mix have their own 10 ms smoothing and no count, so they move for the whole run.
  const double resoKeep = std::pow(1.0 - resoSmoothCoef, static_cast<double>(runFrames));
  resoFeedbackSmoothed = s.resoFeedback + (resoFeedbackSmoothed - s.resoFeedback) * resoKeep;
  resoMixSmoothed = s.resoMix + (resoMixSmoothed - s.resoMix) * resoKeep;
}

void MasterSection::Reset(const EngineShared& s)
{
  SnapCopies(s);
  // Taking over the current generation keeps the next block from starting a glide toward values
  // already snapped to.
  seenGeneration = s.paramGeneration.load(std::memory_order_relaxed);
  for (spd::Channel& ch : speedStages) ch.Clear();
  ClearResonator(s);
  detectorState = 0;
  lastPeak = 0;
  gainState = compGain = 1;
  sumBufL.Zero();
  sumBufR.Zero();
  for (BlockBuffer* b : {&sumBufL, &sumBufR, &compLevelBuf, &compGainBuf, &resoLevelBuf}) b->SetCount(0);
}

MasterSection::GainComputerCoeffs MasterSection::GainCoeffs(double coeff, double compTime) const
{
  // Inverts coeff = 1 - exp(-1 / (0.01 x rate)) to recover the sample rate behind a 10 ms
  // coefficient: ln(1 - coeff) = -1/480 gives 48000. A coefficient outside 0..1 falls back on the
  // resonator's rate.
  const double rate = (coeff > 0.0 && coeff < 1.0) ? -1.0 / (0.01 * std::log(1.0 - coeff)) : resoRate;
  GainComputerCoeffs c;
  if (!(rate > 0.0)) return c;
  // Scales the times below, 50 ms for detector and release and 25 ms for attack at a compTime of
  // 1; the floor of 0.01 keeps the divisors above zero.
  const double scale = std::max(compTime, 0.01) * rate;
  c.detector = 1.0 - std::exp(-1.0 / (0.05 * scale));
  c.attack = 1.0 - std::exp(-1.0 / (0.025 * scale));
  c.release = c.detector;
  return c;
}

// There is no voice at this level, so the last note and its velocity serve as the key and velocity
// sources.
double MasterSection::EngineRouteValue(const EngineShared& shared, const MasterBlockInputs& in, int route, int index,
                                       double mono) const
{
  const ModRoute r = shared.modRoutes[route];
  const double key = std::clamp(in.lastNote / 127.0, 0.0, 1.0);
  const double value = modsrc::SumSources(shared, r.sourceMask, in.lastVelocity, key, 0.0, index);
  ModLawCtx<double> ctx;
  ctx.shared = &shared;
  ctx.sampleIndex = index;
  ctx.monoValue = mono;
  // The gain left by the sample before, since the analysis runs after the audio.
  ctx.law16Value = compGain;
  return ApplyModLaw(r.law, value, ctx);
}

// The routed value moves the level inside a window centred on its magnitude and cut to 0..1. Level
// 0.8 with scale 50 gives 0.55 to 1.0, so a value of 0.5 yields 0.775. A negative scale reverses
// the direction, and a negative level keeps its sign.
double MasterSection::MasterGain(const EngineShared& shared, const MasterBlockInputs& in, int index, double mono) const
{
  const double level = masterLevel;
  const ModRoute route = shared.modRoutes[kMasterStripRoute];
  if (route.sourceMask == 0 && route.law == 0) return level;
  double v = EngineRouteValue(shared, in, kMasterStripRoute, index, mono);
  const double scale = shared.stripModScale[kNumStrips - 1];
  if (scale < 0) v = 1.0 - v;
  const double width = std::fabs(scale) / 100.0;
  const double magnitude = std::fabs(level);
  const double lo = std::max(0.0, magnitude - width / 2.0);
  const double hi = std::min(1.0, magnitude + width / 2.0);
  return SignOf(level) * (lo + (hi - lo) * v);
}

// One sample of the resonator: the input and the last output go into the delay lines, each
// sounding note reads them at its own delay, and the saturated, filtered sum becomes the output
// that the next call feeds back.
void MasterSection::RunResonator(double inL, double inR, double feedback, double amplitude)
{
  const int j = resoWriteIndex;
  // The amplitude scales the feedback as well as the input, so lowering it also damps what is
  // ringing.
  resoDelayL[static_cast<size_t>(j)] = (resoOut[0] * feedback + 0.5 * inL) * amplitude;
  resoDelayR[static_cast<size_t>(j)] = (resoOut[1] * feedback + 0.5 * inR) * amplitude;

  double sumL = 0, sumR = 0;
  for (ResoNote& note : resoNotes)
  {
    if (note.key < 0 && !(note.level > 0)) continue;
    // The level moves in a straight line, and min and max stop it from overshooting the target.
    if (note.level < note.target)
      note.level = std::min(note.target, note.level + note.step);
    else if (note.level > note.target)
      note.level = std::max(note.target, note.level - note.step);
    // A released note gives up its slot only once its level has reached zero, so its tail is heard
    // out.
    if (note.released && note.level <= 0)
    {
      note.key = -1;
      note.level = 0;
      note.released = 0;
      continue;
    }
    // The position may be negative, hence floor rather than a cast: j = 2 with delay 100.25 gives
    // -98.25, base -99 and fraction 0.75, and in a line of 4096 the index wraps to 3997.
    const double pos = j - note.delay;
    const double base = std::floor(pos);
    const double frac = pos - base;
    // Any finite delay lands inside the line once masked.
    const int i0 = static_cast<int>(static_cast<int64_t>(base) & resoMask);
    const int i1 = (i0 + 1) & resoMask;
    const double l = resoDelayL[static_cast<size_t>(i0)] * (1.0 - frac) + resoDelayL[static_cast<size_t>(i1)] * frac;
    const double r = resoDelayR[static_cast<size_t>(i0)] * (1.0 - frac) + resoDelayR[static_cast<size_t>(i1)] * frac;
    sumL += note.level * l;
    sumR += note.level * r;
  }
  resoWriteIndex = (j + 1) & resoMask;

  const double sums[2] = {SaturateResoSum(sumL), SaturateResoSum(sumR)};
  for (int c = 0; c < 2; ++c)
  {
    resoLp1[c] += (sums[c] - resoLp1[c]) * resoCoef2k;
    resoLp2[c] += (resoLp1[c] - resoLp2[c]) * resoCoef2k;
    // Subtracting the 50 Hz low-pass removes the constant part, which would otherwise circulate in
    // the feedback.
    resoHp[c] += (resoLp2[c] - resoHp[c]) * resoCoef50;
    resoOut[c] = resoLp2[c] - resoHp[c];
  }
}

// Follows the peak of the previous output sample, smoothed as a square root and squared again, and
// turns it into a gain that falls at the attack rate and recovers at the release rate.
double MasterSection::RunGainComputer(double threshold, const GainComputerCoeffs& c)
{
  detectorState += (std::sqrt(lastPeak) - detectorState) * c.detector;
  const double level = detectorState * detectorState;
  double target = 1.0;
  if (level > threshold)
  {
    const double over = level - threshold;
    double ratio;
    if (level <= threshold + kKneeWidth)
    {
      // Inside the knee the ratio grows as 1 / (1 - t). Threshold 0.5 and level 0.6 give t = 0.5
      // and ratio 2, so the target is (0.05 + 0.5) / 0.6, about 0.917.
      const double t = over / kKneeWidth;
      ratio = t >= 1.0 ? kHardRatio : 1.0 / (1.0 - t);
    }
    else
    {
      // Above the knee the ratio runs down from the hard ratio to -1, where a louder input asks
      // for a lower output.
      const double t = (level - threshold - kKneeWidth) / (1.0 - threshold - kKneeWidth);
      ratio = t >= 1.0 ? -1.0 : kHardRatio - t * (kHardRatio + 1.0);
    }
    // The clamp matters where the ratio passes near zero and the quotient grows without limit. The
    // level is above the threshold here.
    target = std::clamp((over / ratio + threshold) / level, 0.0, 1.0);
  }
  gainState += (target - gainState) * (target < gainState ? c.attack : c.release);
  compGain = gainState;
  return level;
}

// Overwrites the outputs with the processed signal. An empty block or a missing first channel
// returns before any state changes; a missing second channel means mono.
void MasterSection::Process(double** outputs, int nOutputs, int nFrames, const MasterBlockInputs& in,
                            EngineShared& shared)
{
  if (nFrames <= 0 || nOutputs <= 0 || !outputs || !outputs[0]) return;
  const bool stereo = nOutputs >= 2 && outputs[1];
  double* outL = outputs[0];
  double* outR = stereo ? outputs[1] : nullptr;

  double* sumL = sumBufL.Grow(nFrames);
  double* sumR = sumBufR.Grow(nFrames);
  double* levelBuf = compLevelBuf.Grow(nFrames);
  double* gainBuf = compGainBuf.Grow(nFrames);
  double* resoBuf = resoLevelBuf.Grow(nFrames);
  // The engine-level routes below read the published buffers, which share
  // this storage.
  MasterAnalysisOut& published = shared.masterAnalysisOut;
  Repoint(published.sumL, sumBufL);
  Repoint(published.sumR, sumBufR);
  Repoint(published.compLevel, compLevelBuf);
  Repoint(published.compGain, compGainBuf);
  Repoint(published.resoLevel, resoLevelBuf);

  const double resoFeedbackTarget = shared.resoFeedback;
  const double resoMixTarget = shared.resoMix;
  // The smoothed values are tested too, so switching the resonator off lets it fade until both are
  // within 1e-6 of zero. A route that reads its level also keeps it running.
  const bool resoRuns = resoFeedbackTarget != 0.0 || resoMixTarget != 0.0 || std::fabs(resoFeedbackSmoothed) > 1e-6 ||
                        std::fabs(resoMixSmoothed) > 1e-6 || AnyRouteUsesLaw(shared, kLawReso, kLawReso);
  resoRan = resoRuns;
  const bool gainRuns = AnyRouteUsesLaw(shared, kLawMVURMS, kLawMCCV);
  const GainComputerCoeffs gc = GainCoeffs(in.coeff, shared.compTime);
  const double threshold = shared.compThresh;

  const int64_t generation = shared.paramGeneration.load(std::memory_order_relaxed);
  if (generation != seenGeneration)
  {
    seenGeneration = generation;
    // Only the count restarts: the copies glide on from wherever they are.
    smoothCount = 0;
  }

  // The clamp keeps the stage count within the gain array.
  const int stages = std::clamp(shared.spdMasterPoles.Get(), 0, kMaxStages);
  StageGains(spdPoleSpread, stages, mStageGains);
  // Octaves from note 60, so note 72 adds the key-follow amount once in decibels and note 48 takes
  // it away.
  const double keyOctaves = (in.lastNote - 60) / 12.0;
  const double mixSign = shared.spdMixFlip ? -1.0 : 1.0;
  const double power = shared.spdPower;
  // The warp tables are used only when they were built for the current power; until then the
  // stages run without warping.
  const bool warp = power != 1.0 && in.powerBuiltFor == power && in.powerShape && in.powerInverse;
  const double monoToAmp = shared.spdMonoToAmp;
  const double resoFbDyn = shared.resoFbDyn;

  spd::Settings speedSettings;
  speedSettings.type = shared.spdType;
  speedSettings.stages = stages;
  speedSettings.stageGain = mStageGains;
  speedSettings.brake = shared.spdBrake != 0;
  speedSettings.warpShape = warp ? in.powerShape : nullptr;
  speedSettings.warpInverse = warp ? in.powerInverse : nullptr;

  // The key's part of the Speed amount moves only while the copies smooth.
  double keyGain = DbToGain(spdKeyFollow * keyOctaves);
  double clipMeter = 0, levelMeter = 0, reductionMeter = 0;
  // Must run before lastPeak takes this sample's peak, because the detector works on the sample
  // before.
  auto analyse = [&](int i) {
    if (gainRuns)
    {
      const double level = RunGainComputer(threshold, gc);
      levelBuf[i] = level;
      levelMeter = std::max(levelMeter, level);
      reductionMeter = std::max(reductionMeter, 1.0 - compGain);
    }
    else
    {
      compGain = 1.0;
      levelBuf[i] = 0.0;
    }
    gainBuf[i] = compGain;
  };

  // Past the glide, with nothing routed to the master level and no resonator,
  // the rest of the block runs as a steady stretch.
  const ModRoute levelRoute = shared.modRoutes[kMasterStripRoute];
  const bool steady = stereo && !resoRuns && levelRoute.sourceMask == 0 && levelRoute.law == 0;
  // In a steady block only the rest of the glide goes sample by sample: with 100 samples left in a
  // block of 256, the other 156 take the steady path.
  int perSample = steady ? std::clamp(smoothLength - smoothCount, 0, nFrames) : nFrames;
  if (perSample > 0 && steady && CopiesOnTargets(shared))
  {
    // A parameter touched elsewhere: copies on their targets stay there while
    // the glide counts down.
    if (nFrames >= smoothLength - smoothCount)
      SnapCopies(shared);
    else
      smoothCount += nFrames;
    perSample = 0;
  }
  auto runSample = [&](int i) {
    const double inL = outL[i];
    const double inR = stereo ? outR[i] : 0.0;
    // The input is kept before the outputs are overwritten, and before the routes below may read
    // it from the published buffers.
    sumL[i] = inL;
    sumR[i] = inR;

    // Stage gains and key gain derive from copies that have just moved, so they are rebuilt with
    // them.
    if (smoothCount < smoothLength)
    {
      SmoothCopies(shared, in.coeff);
      StageGains(spdPoleSpread, stages, mStageGains);
      keyGain = DbToGain(spdKeyFollow * keyOctaves);
    }

    // Without a mono envelope e is 0, so the amplitude is 1 - monoToAmp, held at zero or above.
    const double e = in.monoEnv ? in.monoEnv[i] : 0.0;
    const double amplitude = std::max(0.0, 1.0 + monoToAmp * (e - 1.0));
    // In decibels: follow amounts summing to 1 raise the Speed by 24 dB at full envelope.
    const double follow = 24.0 * (spdFollowOwn + spdFollowSpd) * e;
    const double fullSpeed = speed * keyGain * DbToGain(follow);
    speedSettings.speed = std::min(1.0, fullSpeed);
    speedSettings.reso = spdReso;
    // The stages may be bypassed only at full Speed, with an unflipped mix and no spread that
    // would give them differing gains.
    speedSettings.passThrough = fullSpeed >= 1.0 && mixSign > 0 && (spdPoleSpread == 0.0 || stages == 1);

    const double gain = MasterGain(shared, in, i, e);

    double resoL = 0, resoR = 0;
    if (resoRuns)
    {
      double feedback = resoFbDyn != 0.0 ? resoFbDyn * EngineRouteValue(shared, in, kResoFeedbackRoute, i, e) : 0.0;
      resoFeedbackSmoothed += (resoFeedbackTarget - resoFeedbackSmoothed) * resoSmoothCoef;
      resoMixSmoothed += (resoMixTarget - resoMixSmoothed) * resoSmoothCoef;
      // The limit applies to the sum of the routed and the smoothed feedback.
      feedback = std::clamp(feedback + resoFeedbackSmoothed, -2.0, 2.0);
      RunResonator(inL, inR, feedback, amplitude);
      resoBuf[i] = 0.5 * e * (std::fabs(resoOut[0]) + std::fabs(resoOut[1]));
      resoL = e * resoMixSmoothed * resoOut[0];
      resoR = e * resoMixSmoothed * resoOut[1];
    }
    else
    {
      resoBuf[i] = 0.0;
    }

    const double inputs[2] = {inL, inR};
    const double resoAdd[2] = {resoL, resoR};
    double outs[2];
    for (int c = 0; c < 2; ++c)
    {
      const double x = amplitude * inputs[c] * 0.5 + resoAdd[c];
      double y;
      if (stages == 0)
      {
        y = x * gain;
      }
      else
      {
        const double z = spd::Process(speedStages[c], x, speedSettings);
        // Crossfades from dry to filtered, with the flip applied to the filtered side: x 0.4, z
        // 0.2 and mix 0.5 give 0.3, or 0.1 when flipped. With no stages the limiter is skipped as
        // well.
        y = SpdSoftLimit(x + (z * mixSign - x) * spdMix) * gain;
      }
      outs[c] = SpdSoftClip(y, softClip);
      // The meter shows the most that the clip took off any sample.
      clipMeter = std::max(clipMeter, std::fabs(y - outs[c]));
    }
    outL[i] = outs[0];
    if (stereo) outR[i] = outs[1];

    analyse(i);
    lastPeak = stereo ? std::max(std::fabs(outs[0]), std::fabs(outs[1])) : std::fabs(outs[0]);
  };
  for (int i = 0; i < perSample; ++i) runSample(i);
  mastersteady::ChannelRun run;
  run.monoEnv = in.monoEnv;
  run.monoToAmp = monoToAmp;
  run.stages = stages;
  run.mixSign = mixSign;
  const int from = perSample, n = nFrames - perSample;
  // A refusal from RunSteady comes before it changes anything, so the same samples can go through
  // runSample instead.
  if (n > 0 && RunSteady(outputs, sumL, sumR, from, n, run, keyGain, speedSettings, clipMeter))
  {
    std::fill_n(resoBuf + from, n, 0.0);
    if (gainRuns)
      for (int i = from; i < nFrames; ++i)
      {
        // The analysis can follow the finished audio because nothing in a steady stretch reads its
        // gain; the order matches runSample, peak last.
        analyse(i);
        lastPeak = std::max(std::fabs(outL[i]), std::fabs(outR[i]));
      }
    else
    {
      compGain = 1.0;
      std::fill_n(levelBuf + from, n, 0.0);
      std::fill_n(gainBuf + from, n, 1.0);
      // With the gain computer off, only the final peak matters, as the starting point for a later
      // block.
      lastPeak = std::max(std::fabs(outL[nFrames - 1]), std::fabs(outR[nFrames - 1]));
    }
  }
  else
    for (int i = from; i < nFrames; ++i) runSample(i);

  RaiseMeter(outMeters[kMeterSoftClip], clipMeter);
  RaiseMeter(outMeters[kMeterLevel], levelMeter);
  RaiseMeter(outMeters[kMeterGainReduction], reductionMeter);
}

// Runs n samples from `from` with constant settings, or returns false when the Speed would have to
// move with the envelope.
bool MasterSection::RunSteady(double** outputs, double* sumL, double* sumR, int from, int n,
                              mastersteady::ChannelRun run, double keyGain, spd::Settings& speedSettings,
                              double& clipMeter)
{
  // A Speed that follows the mono envelope moves each sample.
  if (run.monoEnv && spdFollowOwn + spdFollowSpd != 0.0) return false;
  // Past the test above, either there is no envelope or the follow amounts cancel, so the follow
  // term is 0 dB.
  const double fullSpeed = speed * keyGain * DbToGain(24.0 * (spdFollowOwn + spdFollowSpd) * 0.0);
  speedSettings.speed = std::min(1.0, fullSpeed);
  speedSettings.reso = spdReso;
  speedSettings.passThrough = fullSpeed >= 1.0 && run.mixSign > 0 && (spdPoleSpread == 0.0 || run.stages == 1);
  run.speed = &speedSettings;
  run.mix = spdMix;
  run.gain = masterLevel;
  run.softClip = softClip;
  // The channel run counts from zero, so the envelope is moved to the stretch's first sample.
  if (run.monoEnv) run.monoEnv += from;
  double* sums[2] = {sumL + from, sumR + from};
  // One whole channel after the other is possible because each has its own filter state and the
  // resonator, which reads both, is off.
  for (int c = 0; c < 2; ++c)
  {
    std::copy_n(outputs[c] + from, n, sums[c]);
    clipMeter = std::max(clipMeter, mastersteady::RunChannel(sums[c], outputs[c] + from, n, run, speedStages[c]));
  }
  return true;
}

void MasterSection::PublishAnalysis(MasterAnalysisOut& out) const
{
  // These pointers lead into this object's own buffers; Process repoints them after growing the
  // storage.
  out.sumL = sumBufL.Published();
  out.sumR = sumBufR.Published();
  out.compLevel = compLevelBuf.Published();
  out.compGain = compGainBuf.Published();
  out.resoLevel = resoLevelBuf.Published();
  out.sumCount = sumBufL.Count();
  // One count serves the level, gain and resonator buffers, which Process grows to the same frame
  // count.
  out.analysisCount = compLevelBuf.Count();
}
