#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/EngineShared.h"
#include "engine/LUTEnvelope.h"
#include "engine/MatrixCells.h"
#include "engine/OscSpeedFilter.h"
#include "engine/VoiceGroup.h"
#include "engine/VoiceRoutes.h"
#include "engine/VoiceSmoothed.h"
#include "engine/WaveReads.h"
#include "engine/WaveSources.h"
#include "framework/dsp/SynthVoice.h"

template <typename T>
class ZentarilDSP;

// Process-wide sequences shared by every voice of every instance.
namespace zenvoice
{
constexpr uint32_t kSeqStep = 0x9E3779B9u;
constexpr uint32_t kZentSeed = 0x7A656E74u; // "zent" read big-endian
// Seeds for the per-trigger random numbers; each trigger takes the next value.
inline std::atomic<uint32_t> sSpaceTriggerSeq{kSeqStep};
// Release stamps: below every trigger time, so released voices go first.
inline std::atomic<int64_t> sReleaseSeq{INT64_MIN};

inline uint32_t XorShift(uint32_t x)
{
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}
} // namespace zenvoice

// The running state of one oscillator that a fresh note clears.
struct OscRunState
{
  double phase = 0; // turns, 0 <= phase < 1
  oscspeed::State speed;
};

// What the sample loop fixes once per call: the voice's own values, then
// the engine's (the same for every voice, from stageMask on).
struct VoiceBlockValues
{
  double invRate = 0;
  double rateScale[kNumOscs] = {};
  double invRateScale[kNumOscs] = {};     // attack and decay speed-up
  double invSqrtRateScale[kNumOscs] = {}; // release speed-up
  double keyGain[kNumOscs] = {};
  double stageMul[5][4] = {}; // by stage count 0..4
  // Routes whose value cannot change within the call, evaluated once.
  double routeValue[kNumModRoutes] = {};

  int stageMask = 0; // bit n set when an oscillator that is on runs n stages
  int largestStages = 0;
  const SpaceTableView* space[kNumOscs] = {};
  // The premix of the table in space (null for none); its serial tells a
  // new premix at a reused address from the old one.
  const SpacePremix* premix[kNumOscs] = {};
  uint64_t premixSerial[kNumOscs] = {};
  const FrameSample* frames[kNumOscs] = {};
  int spaceXfadeFrames[kNumOscs] = {};
  // Oscillator flags and live values.
  uint8_t on[kNumOscs] = {}, isLFO[kNumOscs] = {}, keyMode[kNumOscs] = {}, fixed[kNumOscs] = {};
  uint8_t muted[kNumOscs] = {};
  int waveMode[kNumOscs] = {};
  int poles[kNumOscs] = {};
  double fixedFreq[kNumOscs] = {};
  double stripModScale[kNumStrips] = {};
  uint8_t phaseScale[kNumOscs][kMatrixSources] = {};
  uint8_t ampMode[kNumOscs][kMatrixSources] = {};
  double tempo = 120, beatPos = 0;
  bool routeStatic[kNumModRoutes] = {};
  bool stripRouted[kNumOscs] = {};
  // Previous block's voice sum (null when absent).
  const double* masterL = nullptr;
  const double* masterR = nullptr;
  int masterCount = 0;
  // Engine values the group's lane values read besides the above.
  const double (*klsGain)[kKlsTableSize] = nullptr;
  uint64_t klsVersion = 0; // the gains' contents, whatever their address
  double kbdRate[kNumOscs] = {};
  ModRoute routes[kNumModRoutes] = {};
  double speedDyn = 0, amDyn = 0, fmDyn = 0, spdPower = 0, spdPowerBuiltFor = 0;
  int spdType = 0, spdBrake = 0, spdMixFlip = 0;
  // What the tables hold, whatever their addresses: a table or frame set
  // made in reused memory is a new one.
  uint64_t spaceSerial[kNumOscs] = {};
  uint64_t framesSerial[kNumOscs] = {};
};

// Whether two sets of block values agree byte by byte in everything but the
// host's beat position and the previous block's voice sum (which only the
// chunks read).
inline bool SameBlockValues(const VoiceBlockValues& a, const VoiceBlockValues& b)
{
  constexpr size_t beat = offsetof(VoiceBlockValues, beatPos), routes = offsetof(VoiceBlockValues, routeStatic),
                   master = offsetof(VoiceBlockValues, masterL),
                   after = offsetof(VoiceBlockValues, masterCount) + sizeof(int);
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  return std::memcmp(x, y, beat) == 0 && std::memcmp(x + routes, y + routes, master - routes) == 0 &&
         std::memcmp(x + after, y + after, sizeof(VoiceBlockValues) - after) == 0;
}

// One voice: six envelopes and the per-oscillator state the sample loop uses.
template <typename T>
class ZentarilVoice : public iplug::SynthVoice
{
public:
  using Envelope = LUTEnvelope<T>;

  ZentarilVoice();
  void Attach(int index, const int* voiceLimit, EngineShared* sharedBlock, ZentarilDSP<T>* owner)
  {
    voiceIndex = index;
    limit = voiceLimit;
    shared = sharedBlock;
    engine = owner;
  }

  bool GetBusy() const override;
  void Trigger(double level, bool retrigger) override;
  void Release() override;
  void ProcessSamplesAccumulating(iplug::sample** inputs, iplug::sample** outputs, int nInputs, int nOutputs,
                                  int startIdx, int nFrames) override;
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize) override;
  void SetProgramNumber(int) override {}
  void SetControl(int, float) override {}
  // A hard kill silences at once; a soft one releases.
  void Kill(bool isSoft) override;

  // A stretch in two steps, so the engine can render voices side by side:
  // StartStretch takes the glide, the parameter generation and the block
  // values (false when there is nothing to render). RenderStretch is the
  // plain per-voice loop the tests check the group against (defined there:
  // tests/engine/VoiceLoopOracle.cpp).
  bool StartStretch(iplug::sample** outputs, int nFrames);
  void RenderStretch(iplug::sample** outputs, int nOutputs, int startIdx, int nFrames);
  // Renders the started stretches of 1..32 voices side by side; g is working memory.
  static void RenderGroup(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g, iplug::sample** outputs,
                          int nOutputs, int startIdx, int nFrames);

  // One frame of a drawn frame set at phase x (turns).
  static double CustomLUTLookup(const FrameSample* frame, double x) { return wavereads::FrameRead(frame, x); }
  // Stage gains of every stage count for a pole spread s (-1..1) over the
  // stage counts whose bit is set in mask.
  static void BuildStageMul(int mask, int largest, double spread, double out[5][4]);

  // Route value for this voice at block index i (the second argument is
  // unused). envValues: six oscillator envelopes and the mono envelope.
  T ResolveMod(int route, int unused, const T* envValues, int i) const;

  bool IsParked() const { return limit && voiceIndex >= *limit; }
  // Hands back the running state the group keeps in a lane for this voice
  // between stretches: called before anything else reads or writes it.
  void FlushGroupLane();
  // Back to idle at once, oscillators cleared, glide forgotten.
  void HardReset();
  // Voice parking and the mono flag for a new Max Voices limit.
  void ApplyVoiceLimit(int voiceLimit);
  // MIDI note number of the pitch input (69 = the tuning reference).
  double NoteNumber() const { return 69.0 + 12.0 * mInputs.pitch; }

  EngineShared* shared = nullptr;
  ZentarilDSP<T>* engine = nullptr;
  int voiceIndex = 0;
  const int* limit = nullptr;

  double velocity = 0;
  double voiceRandom[2] = {};
  bool monoMode = false;

  double glidePitch = 0;
  double glideStep = 0;
  int glideRemaining = 0;
  bool pitchPending = false;
  int glideSamples = 0;

  Envelope envs[kNumOscs];

  double startPhase[kNumOscs] = {};
  int spaceFrameCounter[kNumOscs];
  uint32_t oscRandom[kNumOscs] = {};
  bool oscRestarted[kNumOscs] = {};
  OscRunState oscState[kNumOscs];
  // Oscillator output pairs by channel, this sample and the previous one.
  T oscOut[2][kNumOscs] = {};
  T prevOscOut[2][kNumOscs] = {};
  T lfoOut[2][kNumOscs] = {};
  T prevLfoOut[2][kNumOscs] = {};
  T lastEnvValues[kNumOscs + 1] = {};
  int oscSyncMode = 0;
  uint32_t rngState = zenvoice::kZentSeed;

  double rate = 44100;
  double paramSmoothCoeff = 0;
  int paramSmoothLength = 6615;
  int64_t seenGeneration = -1;
  int paramSmoothCount = 0;
  VoiceSmoothed smoothed;
  double speedVelGain = 1;

  // Each oscillator's signed strip level of the current sample.
  double stripLevel[kNumOscs] = {};

private:
  struct RestartContext
  {
    ZentarilVoice* voice;
    int osc;
  };
  static void OnEnvRestart(void* context, T value, T gain);
  void ClearOsc(int osc, double phase);
  void SeedRandoms();
  bool BeginStretch(iplug::sample** outputs, int nFrames);
  // The group's view of this voice as lane `lane`: its values (at the
  // stretch's start, and where the smoothing starts or ends; `decideSpeed`
  // chooses how the Speed section runs), its running state, and back.
  void LoadGroupValues(voicegroup::GroupState& g, int lane, bool decideSpeed);
  void LoadGroupCells(voicegroup::GroupState& g, int lane);
  void CellAmounts(const VoiceSmoothed& v, double& am, double& fm) const;
  void WriteGroupCells(voicegroup::GroupState& g, int lane, const VoiceSmoothed& v, const VoiceSmoothed& d) const;
  static void WriteGroupCell(voicegroup::GroupState& g, int lane, const VoiceSmoothed& v, const VoiceSmoothed& d, int k,
                             int j, double am, double fm, bool perSample);
  // The AM and FM amounts the lane's cells are scaled by here; true where
  // they are scaled per sample instead (both 1).
  bool CellScales(const voicegroup::GroupState& g, const VoiceSmoothed& v, const VoiceSmoothed& d, double& am,
                  double& fm) const;
  void NoteLoadedCellRows();
  void LoadGroupState(voicegroup::GroupState& g, int lane);
  // The Speed stages that follow at once, for a chunk of one sample.
  void LoadGroupSpeedStages(voicegroup::GroupState& g, int lane) const;
  void StoreGroupLane(const voicegroup::GroupState& g, int lane);
  void StoreGroupSpeedStages(const voicegroup::GroupState& g, int lane);
  // At a stretch's start: lanes that keep their voice and shape stay, the
  // others hand their voice's state back and load the new one's. At its end
  // the lanes keep what they ran.
  static void HandOverGroupLanes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g);
  static void HoldGroupLanes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g);
  // Steps the smoothing over up to n samples of a chunk: the samples it
  // smooths (0 once it has ended).
  int SmoothGroupChunk(int n);
  // The rest of it, with this stretch's targets (`seen`: compared already).
  int SmoothToward(const VoiceSmoothed& targets, bool seen, int n);
  // The smoothing factors of a chunk of `frames` samples on every lane, once
  // each voice's SmoothGroupChunk has counted its steps.
  static void FillSmoothFactors(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g, int frames);
  // The copies where the chunk's smoothing left them: at the smoothing's end
  // and at the call's last chunk (between, only the targets, distances and
  // factor are read).
  void EndSmoothChunk(bool last);
  // The distance from the copies to mSmoothTarget and its moving rows; with
  // an engine, shared with the voice before when it smooths from the same values.
  void TakeSmoothDistance();
  // Marks in g what this voice smooths in the chunk (a distance not 0).
  void NoteGroupSmooths(voicegroup::GroupState& g) const;
  // The value of a copy (a member of smoothed, not an angle) at chunk sample
  // ci of the group: while smoothing, its target + distance x factor.
  double SmoothedAt(const double& copy, const voicegroup::GroupState& g, int ci, int lane) const
  {
    if (!mSmoothingChunk) return copy;
    const std::ptrdiff_t at = &copy - reinterpret_cast<const double*>(&smoothed);
    return reinterpret_cast<const double*>(&mSmoothTarget)[at] +
           reinterpret_cast<const double*>(&mSmoothDistance)[at] * g.smoothFactor[ci][lane];
  }
  // A route's value, without the previous output pair an oscillator law multiplies in.
  double RoutePre(int route, const T* envValues, int i) const;
  // Each lane's envelopes (six and the mono one) as a chunk starts.
  using LaneEnvs = double[kNumOscs + 1][voicegroup::kLanes];
  // The chunk's values of every moving route on every lane (RoutePre, sample
  // by sample), once the held rows are settled.
  static void GroupRoutes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g, int start,
                          const LaneEnvs& before);
  // The Speed section's values fixed for a stretch, and its followers of one
  // sample (key, the previous block's voice sum, the mono envelope).
  void StretchSpeedParams(oscspeed::Params& p, double speedValue) const;
  struct SpeedFollow
  {
    double key = 1, master = 1, term = 0;
  };
  SpeedFollow SpeedFollowAt(double masterL, double masterR, double monoEnv) const
  {
    return SpeedFollowAt(masterL, masterR, monoEnv, smoothed.spdKeyFollow, smoothed.spdSrcMaster,
                         smoothed.spdFollowSpd);
  }
  SpeedFollow SpeedFollowAt(double masterL, double masterR, double monoEnv, double keyFollow, double srcMaster,
                            double followSpd) const;
  // The Speed value's gain from its route when the route holds still.
  double StretchSpeedGain() const;
  double StretchSpeedValue() const;
  bool SpeedFollowsAtOnce() const;
  // The values the Speed section's choice reads are where the smoothing ends.
  bool SpeedValuesSettled() const;
  // A lane's Speed section, run by the group render on the voice's own state
  // (see voicegroup::OscSpeedFn).
  static bool GroupOscSpeed(void* voice, int k, int ci, const voicegroup::GroupState& g, int lane, double env,
                            double& l, double& r);
  // Glide, envelopes, restarts, note frequencies and moving routes of
  // samples start.. of the chunk.
  void PrepareGroupChunk(voicegroup::GroupState& g, int lane, int start, bool first);
  void SetUpBlock(double notePitch);
  // The block values that are the same for every voice, and this voice's own.
  void SetUpEngineBlock(VoiceBlockValues& b) const;
  void SetUpVoiceBlock(double notePitch);
  double Route(int route, const T* envValues, int i) const
  {
    return mBlock.routeStatic[route] ? mBlock.routeValue[route] : ResolveMod(route, 0, envValues, i);
  }
  void MasterAt(int i, double& l, double& r) const;
  // The reference loop's: one oscillator of one sample (phase, matrix
  // input, wave, levels, filter and amplitude matrix; leaves its pair in
  // oscOut and lfoOut), the cells' amounts and the wave values.
  void RenderOsc(int k, int i, const T* envValues, double noteFreq, const oscspeed::Params& speed);
  // An oscillator's signed strip level and its sine and cosine amounts
  // (the strip level applied where the oscillator is not summed itself);
  // route(r) gives route r's value when a level is routed.
  struct OscLevels
  {
    double strip, sine, cosine;
  };
  template <typename RouteFn>
  OscLevels LevelsOf(int k, RouteFn route) const
  {
    return LevelsOf(smoothed, k, route);
  }
  template <typename RouteFn>
  OscLevels LevelsOf(const VoiceSmoothed& values, int k, RouteFn route) const;
  // Every matrix cell's amount for the given FM and AM master amounts.
  void SetCellAmounts(double fmAmount, double amAmount);
  // Wave values of oscillator k from its three cosine reads.
  void WaveValues(int k, int i, const T* envValues, bool wrapped, const double c[3], const wavesources::ReadPhases& ph,
                  double out[3]);

  double mMasterNow[2] = {}; // the previous block's voice sum at this sample
  // The matrix cells that are not 0, in source order, with their amounts
  // (phase cells times the FM amount, amplitude cells times the AM amount and
  // clamped) and where their sources live; they move only while smoothing
  // runs or a route moves an amount.
  struct PhaseCell
  {
    double a;
    const double* u1; // channel sources: oscillator pair, LFO pair or master sum
    const double* u2;
    uint8_t scale;
    bool lfo;
  };
  struct AmpCell
  {
    matrixcell::AmpCell gain;
    const double* m1;
    const double* m2;
  };
  PhaseCell mPhaseCells[kNumOscs][kMatrixSources] = {};
  AmpCell mAmpCells[kNumOscs][kMatrixSources] = {};
  int mPhaseCellCount[kNumOscs] = {};
  int mAmpCellCount[kNumOscs] = {};
  // Every phase cell of the row is an "x1" cell on an audio source; every
  // amplitude cell of the row is AM or Ring.
  bool mPhaseRowPlain[kNumOscs] = {};
  bool mAmpRowPlain[kNumOscs] = {};
  VoiceBlockValues mBlock;
  // Set when a stretch starts.
  struct StretchStart
  {
    double pitch = 0, tuneA = 440, bend = 0;
    double glideFreq = 0; // moves with the glide
  };
  StretchStart mStretch;
  oscspeed::Params mGroupSpeed; // the Speed section's values while rendering in a group
  // Whether the lane values last loaded, at a stretch's start with no
  // smoothing running, came from exactly the inputs there are now; they are
  // then loaded again as they were (the strip levels the group moves). The
  // smoothed copies move only by a note's start or a parameter change, which
  // clear mLoadedSettled; the engine's part of the block values has a version.
  bool GroupValuesCurrent() const;
  // The same while smoothing: the lanes were loaded in a smoothing chunk from
  // the very targets and distances (or copies) this voice has now.
  bool GroupSmoothValuesCurrent() const;
  // Or only the matrix cells' amounts moved since (a knob smoothing): then
  // only the lane's cells load again (LoadGroupCells).
  bool GroupSmoothCellsAloneMoved() const;
  void NoteGroupValuesLoaded(bool settled, const voicegroup::GroupState& g, int lane);
  void RestoreGroupValues(voicegroup::GroupState& g, int lane) const;
  uint64_t mBlockVersion = 0; // the engine's part of mBlock; 0: not shared
  // What the voice's own block values were last worked out from.
  struct OwnBlockInputs
  {
    uint64_t version;
    double notePitch, rate, velocity, random, poleSpread, note;
  };
  OwnBlockInputs mOwnBlockInputs{};
  bool mLoadedSettled = false;
  bool mLoadedWhileSmoothing = false; // some lane smoothed in the last load
  bool mLoadedSmoothing = false;      // and this voice did
  // Moves when the copies or the smoothing's targets and distances move: a
  // note's start, a parameter change, a new anchor, the smoothing's end.
  uint64_t mCopiesSerial = 0;
  uint64_t mLoadedCopies = 0;
  uint64_t mLoadedBlockVersion = 0;
  // Counts the writes of this voice's own values the lane values read (the
  // block's rate, key gains and fixed routes, the Speed velocity gain).
  uint64_t mOwnValuesSerial = 0;
  uint64_t mLoadedOwnSerial = 0;
  double mLoadedStrip[kNumOscs] = {};
  bool mGroupSpeedAtOnce = true;
  // While the group works out envelopes: the chunk sample, and where a
  // retrigger fade ended (-1: none).
  int mGroupChunkAt = -1;
  int mGroupRestart[kNumOscs] = {};
  // The group's smoothing: the copies run at target + distance x factor, the
  // factor shrinking by (1 - coefficient) a sample from 1 where the distance
  // was taken, so a sample's values do not depend on where blocks or chunks
  // begin.
  VoiceSmoothed mSmoothTarget, mSmoothDistance;
  uint16_t mSmoothRows[VoiceSmoothed::kRows] = {}; // the copies the distance moves
  int mSmoothRowCount = 0;
  double mSmoothFactor = 0;
  int mSmoothSteps = 0;      // the steps of this chunk's smoothing
  bool mSmoothLands = false; // and whether its last lands on the targets
  bool mSmoothAnchored = false;
  uint64_t mSmoothTargetsSeen = 0;  // the engine's targets last compared (smoothTargetsVersion)
  bool mSmoothingChunk = false;     // this voice smooths in the group's current chunk
  bool mSmoothSpeedMoves = false;   // and its Speed section's values move
  bool mSmoothCellsAlone = false;   // and the distance moves matrix cells alone
  bool mLoadedCellsAlone = false;   // as it did when the lanes were last loaded,
  uint64_t mLoadedOutsideCells = 0; // from the engine's targets of that serial
  // The cells that distance moved: with the ones moving now, all that can differ.
  uint16_t mLoadedCellRows[2 * kNumOscs * kMatrixSources] = {};
  int mLoadedCellRowCount = 0;
  // The group and lane holding this voice's running state, -1: none.
  voicegroup::GroupState* mHeldIn = nullptr;
  int mHeldLane = -1;

  RestartContext mRestart[kNumOscs];
};

template <typename T>
template <typename RouteFn>
typename ZentarilVoice<T>::OscLevels ZentarilVoice<T>::LevelsOf(const VoiceSmoothed& smoothed, int k,
                                                                RouteFn route) const
{
  using voiceroute::ClampTo;
  const VoiceBlockValues& b = mBlock;
  const double strip = smoothed.strip[k];
  double level = strip;
  if (b.stripRouted[k])
  {
    double r = route(voiceroute::kStrip + k);
    const double scale = b.stripModScale[k];
    if (scale < 0) r = 1.0 - r;
    const double w = std::fabs(scale) / 100.0;
    const double lo = std::max(0.0, std::fabs(strip) - w * 0.5);
    const double hi = std::min(1.0, std::fabs(strip) + w * 0.5);
    level = lo + (hi - lo) * r;
    if (strip < 0) level = -level;
  }
  const double oscLevel = (b.isLFO[k] || b.muted[k]) ? std::fabs(level) : 1.0;

  const int at = voiceroute::kPerOsc * k;
  double sineAmp = smoothed.sine[k];
  if (smoothed.sineDyn[k] != 0.0) sineAmp += smoothed.sineDyn[k] * route(at + 1);
  sineAmp = ClampTo(sineAmp, 0.0, 1.0) * oscLevel;
  const double cosine = smoothed.cosine[k];
  const double sign = cosine < 0 ? -1.0 : 1.0;
  double cosMag = std::fabs(cosine);
  if (smoothed.cosineDyn[k] != 0.0) cosMag += sign * smoothed.cosineDyn[k] * route(at + 2);
  const double cosineAmp = sign * ClampTo(cosMag, 0.0, 1.0) * oscLevel;
  return {level, sineAmp, cosineAmp};
}
