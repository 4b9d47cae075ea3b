#include "engine/MasterSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int MasterSection::DelayLengthForRate(double rate)
{
  const int needed = static_cast<int>(std::ceil(rate / 20.0)) + 4;
  int length = 1;
  while (length < needed) length <<= 1;
  return length;
}

void MasterSection::Reserve(int maxFrames, double maxRate)
{
  for (BlockBuffer* b : {&sumBufL, &sumBufR, &compLevelBuf, &compGainBuf, &resoLevelBuf}) b->Reserve(maxFrames);
  const size_t delay = static_cast<size_t>(DelayLengthForRate(maxRate > 0 ? maxRate : 44100.0));
  resoDelayL.reserve(delay);
  resoDelayR.reserve(delay);
}

void MasterSection::SnapCopies(const EngineShared& s)
{
  softClip = s.softClip;
  masterLevel = s.stripLevel[kNumStrips - 1];
  speed = s.speed;
  spdMix = s.spdMix;
  spdReso = s.spdReso;
  spdKeyFollow = s.spdKeyFollow;
  spdPoleSpread = s.spdPoleSpread;
  spdFollowOwn = s.spdFollowOwn;
  spdFollowSpd = s.spdFollowSpd;
  smoothCount = smoothLength;
}

void MasterSection::ClearResonator(const EngineShared& s)
{
  std::fill(resoDelayL.begin(), resoDelayL.end(), 0.0);
  std::fill(resoDelayR.begin(), resoDelayR.end(), 0.0);
  resoWriteIndex = 0;
  for (ResoNote& n : resoNotes) n = ResoNote{};
  for (int c = 0; c < 2; ++c) resoLp1[c] = resoLp2[c] = resoHp[c] = resoOut[c] = 0;
  resoFeedbackSmoothed = s.resoFeedback;
  resoMixSmoothed = s.resoMix;
}

void MasterSection::ApplyRate(double runRate, const EngineShared& s)
{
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
  resoMask = length - 1;
  const double twoPi = 2.0 * std::numbers::pi;
  resoCoef2k = 1.0 - std::exp(-twoPi * 2000.0 / resoRate);
  resoCoef50 = 1.0 - std::exp(-twoPi * 50.0 / resoRate);
  resoSmoothCoef = 1.0 - std::exp(-1.0 / (0.01 * resoRate));
  resoAttackStep = 1.0 / (0.0015 * resoRate);
  resoReleaseStep = 1.0 / (0.5 * resoRate);
  ClearResonator(s);
}

void MasterSection::Reset(const EngineShared& s)
{
  SnapCopies(s);
  seenGeneration = s.paramGeneration.load(std::memory_order_relaxed);
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k) stagePos[c][k] = stageVel[c][k] = 0;
  ClearResonator(s);
  detectorState = 0;
  lastPeak = 0;
  gainState = compGain = 1;
  sumBufL.Zero();
  sumBufR.Zero();
  for (BlockBuffer* b : {&sumBufL, &sumBufR, &compLevelBuf, &compGainBuf, &resoLevelBuf}) b->SetCount(0);
}

// The filter, resonator and gain computer come with the post-sum chain; for
// now the section records the voice sum and reports a resonator and gain
// computer at rest, leaving the audio as it is.
void MasterSection::Process(double** outputs, int nOutputs, int nFrames, const double*, double,
                            const EngineShared&)
{
  if (nFrames <= 0 || nOutputs <= 0) return;
  double* sumL = sumBufL.Grow(nFrames);
  double* sumR = sumBufR.Grow(nFrames);
  double* level = compLevelBuf.Grow(nFrames);
  double* gain = compGainBuf.Grow(nFrames);
  double* reso = resoLevelBuf.Grow(nFrames);
  for (int i = 0; i < nFrames; ++i)
  {
    sumL[i] = outputs[0][i];
    sumR[i] = nOutputs >= 2 ? outputs[1][i] : 0.0;
    level[i] = 0.0;
    gain[i] = 1.0;
    reso[i] = 0.0;
  }
  compGain = 1.0;
}

void MasterSection::PublishAnalysis(MasterAnalysisOut& out) const
{
  out.sumL = sumBufL.Published();
  out.sumR = sumBufR.Published();
  out.compLevel = compLevelBuf.Published();
  out.compGain = compGainBuf.Published();
  out.resoLevel = resoLevelBuf.Published();
  out.sumCount = sumBufL.Count();
  out.analysisCount = compLevelBuf.Count();
}
