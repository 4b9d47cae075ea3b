#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/BlockBuffer.h"
#include "engine/EngineShared.h"

// A resonator note, started and released by the MIDI handling.
struct ResoNote
{
  int key = -1; // -1: free
  double delay = 0;
  double level = 0;
  double target = 0;
  double step = 0;
  uint8_t released = 0;
  uint64_t seq = 0;
};

// State of the section after the voice sum: its smoothed copies, the
// resonator, the gain computer, the analysis buffers the modulation laws
// read and the meters for the master fader.
class MasterSection
{
public:
  static constexpr int kNumResoNotes = 32;

  enum EMeter
  {
    kMeterSoftClip = 0,
    kMeterLevel,
    kMeterGainReduction,
    kNumMeters
  };

  // Off the audio path: room for blocks of up to maxFrames samples and for
  // the delay lines at up to maxRate.
  void Reserve(int maxFrames, double maxRate);

  // Everything that follows the running rate (the oversampling change).
  void ApplyRate(double runRate, const EngineShared& shared);
  // The plug-in reset on top of ApplyRate: filter and detector states
  // cleared, analysis emptied, nothing glides.
  void Reset(const EngineShared& shared);

  // Runs on the block's outputs after the voices.
  void Process(double** outputs, int nOutputs, int nFrames, const double* monoEnvValues, double coeff,
               const EngineShared& shared);

  // The buffers of the last block, for the next block's voices.
  void PublishAnalysis(MasterAnalysisOut& out) const;

  static int DelayLengthForRate(double rate);

  // Smoothed copies.
  double softClip = 1, masterLevel = 1, speed = 1, spdMix = 0, spdReso = 0, spdKeyFollow = 0;
  double spdPoleSpread = 0, spdFollowOwn = 0, spdFollowSpd = 0;
  int smoothCount = 0, smoothLength = 0;
  int64_t seenGeneration = 0;

  // Speed stages per channel: position and velocity of four stages.
  double stagePos[2][4] = {}, stageVel[2][4] = {};

  // Gain computer.
  double detectorState = 0, gainState = 1, compGain = 1, lastPeak = 0;

  // Analysis buffers (laws 14 to 17).
  BlockBuffer sumBufL, sumBufR, compLevelBuf, compGainBuf, resoLevelBuf;

  // Resonator.
  double resoRate = 44100;
  std::vector<double> resoDelayL, resoDelayR;
  int resoMask = 0; // delay-line length minus one; 0 before the first reset
  int resoWriteIndex = 0;
  ResoNote resoNotes[kNumResoNotes];
  uint64_t resoNoteSeq = 0;
  double resoCoef2k = 0, resoCoef50 = 0, resoSmoothCoef = 0;
  double resoAttackStep = 0, resoReleaseStep = 0;
  double resoFeedbackSmoothed = 0, resoMixSmoothed = 0;
  double resoLp1[2] = {}, resoLp2[2] = {}, resoHp[2] = {}, resoOut[2] = {};

  std::atomic<float> outMeters[kNumMeters] = {};

private:
  void SnapCopies(const EngineShared& shared);
  void ClearResonator(const EngineShared& shared);
};
