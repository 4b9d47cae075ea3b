#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/BlockBuffer.h"
#include "engine/EngineShared.h"
#include "engine/MasterSteadyRun.h"
#include "engine/SpeedStages.h"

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

// What the chain reads of the engine besides the shared block, per block.
struct MasterBlockInputs
{
  const double* monoEnv = nullptr; // this block's mono-envelope values, or null
  double coeff = 0;                // the block's 10 ms smoothing coefficient
  int lastNote = 60;
  double lastVelocity = 0;
  // The Speed power tables and the "Spd Power" value they hold.
  const double* powerShape = nullptr;
  const double* powerInverse = nullptr;
  double powerBuiltFor = -1;
};

// The section after the voice sum: resonator, the master Speed section and
// its mix, soft limit, master level and "SoftClip", and a level detector with
// a gain computer whose gain only feeds the routes and meters. It also keeps
// the analysis buffers the modulation laws read and the master fader's
// meters. Audio thread only, apart from the meters.
class MasterSection
{
public:
  static constexpr int kNumResoNotes = 32;
  static constexpr int kMaxStages = spd::kMaxStages;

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
  // Frames at the running rate that passed without a block (asleep): the smoothed
  // copies and the resonator's smoothers move where those samples would have taken
  // them, in O(1).
  void CatchUp(int64_t runFrames, double coeff, const EngineShared& shared);
  // The plug-in reset on top of ApplyRate: filter and detector states
  // cleared, analysis emptied, nothing glides.
  void Reset(const EngineShared& shared);

  // Runs in place on the block's outputs after the voices; one channel is a
  // left channel with a silent right input. The shared block's analysis
  // pointers are kept valid should a buffer have to grow.
  void Process(double** outputs, int nOutputs, int nFrames, const MasterBlockInputs& in, EngineShared& shared);

  // The buffers of the last block, for the next block's voices.
  void PublishAnalysis(MasterAnalysisOut& out) const;

  // Takes the meter values held since the last call (idle handler).
  float TakeMeter(int meter) { return outMeters[meter].exchange(0.0f, std::memory_order_relaxed); }

  static int DelayLengthForRate(double rate);
  // A resonator note is held, or still fading while the resonator runs.
  bool ResonatorPlaying() const
  {
    for (const ResoNote& note : resoNotes)
      if ((note.key >= 0 && !note.released) || (resoRan && note.level > 0)) return true;
    return false;
  }
  // Stage gains from -3 s dB at the first stage to +3 s dB at the last, 1
  // beyond the stage count (and everywhere without spread).
  static void StageGains(double spread, int stages, double gains[kMaxStages]);

  // Smoothed copies.
  double softClip = 1, masterLevel = 1, speed = 1, spdMix = 0, spdReso = 0, spdKeyFollow = 0;
  double spdPoleSpread = 0, spdFollowOwn = 0, spdFollowSpd = 0;
  int smoothCount = 0, smoothLength = 0;
  int64_t seenGeneration = 0;

  // Speed stages per channel (left, right).
  spd::OwnedChannel speedStages[2];

  // Gain computer.
  double detectorState = 0, gainState = 1, compGain = 1, lastPeak = 0;

  // Analysis buffers (laws 14 to 17).
  BlockBuffer sumBufL, sumBufR, compLevelBuf, compGainBuf, resoLevelBuf;

  // Resonator.
  double resoRate = 44100;
  std::vector<double> resoDelayL, resoDelayR;
  int resoMask = 0; // delay-line length minus one; 0 before the first reset
  int resoWriteIndex = 0;
  bool resoRan = false; // the resonator ran in the last block
  ResoNote resoNotes[kNumResoNotes];
  uint64_t resoNoteSeq = 0;
  double resoCoef2k = 0, resoCoef50 = 0, resoSmoothCoef = 0;
  double resoAttackStep = 0, resoReleaseStep = 0;
  double resoFeedbackSmoothed = 0, resoMixSmoothed = 0;
  double resoLp1[2] = {}, resoLp2[2] = {}, resoHp[2] = {}, resoOut[2] = {};

  std::atomic<float> outMeters[kNumMeters] = {};

private:
  struct GainComputerCoeffs
  {
    double detector = 1, attack = 1, release = 1;
  };

  // f(copy, target) for each smoothed copy and the value it follows.
  template <typename F>
  void ForEachCopy(const EngineShared& shared, F&& f);
  void SnapCopies(const EngineShared& shared);
  void SmoothCopies(const EngineShared& shared, double coeff);
  bool CopiesOnTargets(const EngineShared& shared);
  void ClearResonator(const EngineShared& shared);
  GainComputerCoeffs GainCoeffs(double coeff, double compTime) const;
  // One resonator sample: writes the delay lines, sums the notes and returns
  // the filtered outputs in resoOut.
  void RunResonator(double inL, double inR, double feedback, double amplitude);
  double RunGainComputer(double threshold, const GainComputerCoeffs& c);
  double MasterGain(const EngineShared& shared, const MasterBlockInputs& in, int index, double mono) const;
  // The samples from..from+n-1 of a block past its glide, with nothing routed to
  // the level and no resonator; false, with nothing done, when they still move
  // each sample.
  bool RunSteady(double** outputs, double* sumL, double* sumR, int from, int n, mastersteady::ChannelRun run,
                 double keyGain, spd::Settings& speedSettings, double& clipMeter);
  double EngineRouteValue(const EngineShared& shared, const MasterBlockInputs& in, int route, int index,
                          double mono) const;

  double mStageGains[kMaxStages] = {1, 1, 1, 1};
};
