#pragma once
#include <atomic>
#include <cstdint>

#include "engine/EngineValue.h"
#include "engine/ModRoute.h"
#include "engine/SpaceTableView.h"
#include "engine/WaveFrames.h"

class SpacePremixes;

constexpr int kNumOscs = 6;
constexpr int kNumStrips = 7;       // six oscillators and the master
constexpr int kMatrixSources = 7;   // six oscillators and the master column
constexpr int kNumModSmoothers = 8; // pressure, CC1, CC2, CC4, CC11, user CC 1..3
constexpr int kNumUserCCs = 3;
constexpr int kNumCCValues = 129; // controllers 0..127 and the channel pressure
constexpr int kPressureCCIndex = 128;
constexpr int kKlsTableSize = 128;

// Every key at 0 dB: what the voices read before any table set was published.
inline constexpr auto kUnityKlsGains = [] {
  struct Gains
  {
    double g[kNumOscs][kKlsTableSize];
  } gains{};
  for (auto& row : gains.g)
    for (double& v : row) v = 1.0;
  return gains;
}();

// The analysis buffers the post-sum chain wrote in the previous block,
// published for the modulation laws; a pointer is null while its buffer is empty.
struct MasterAnalysisOut
{
  const double* sumL = nullptr;
  const double* sumR = nullptr;
  const double* compLevel = nullptr;
  const double* compGain = nullptr;
  const double* resoLevel = nullptr;
  int sumCount = 0;      // sumL, sumR
  int analysisCount = 0; // compLevel, compGain, resoLevel
};

// Engine values of one oscillator (written by the parameter dispatch).
struct OscEngineValues
{
  EngineValue<double> ratio{1.0};
  EngineValue<double> fixedFreq{1.0}; // Hz
  EngineValue<double> sine{0.0};
  EngineValue<double> cosine{0.0};    // negated when its cosine flip is set
  EngineValue<double> cosPhase{0.25}; // turns: (degrees + 90) / 360
  EngineValue<double> phase{0.0};     // degrees
  EngineValue<double> sustain{1.0};
  EngineValue<double> mixAB{0.0};
  EngineValue<double> mixABC{0.0};
  EngineValue<double> kbdRate{0.0};
  EngineValue<double> phaseDyn{0.0}; // degrees
  EngineValue<double> sineDyn{0.0};
  EngineValue<double> cosineDyn{0.0}; // negated when its cosine flip is set
  EngineValue<double> decayLo{0.0};
  EngineValue<double> cosPhaseDyn{0.0}; // degrees
  EngineValue<double> mixABDyn{0.0};
  EngineValue<double> mixABCDyn{0.0};
  EngineValue<double> attackHiVel{0.0}; // copy of the handle record's amount
  EngineValue<uint8_t> on{0};
  EngineValue<uint8_t> isLFO{0};
  EngineValue<uint8_t> keyMode{0};
  EngineValue<uint8_t> fixed{0};
  EngineValue<uint8_t> cosineMod{0};  // the oscillator's cosine mode
  EngineValue<uint8_t> cosineFlip{0}; // the dispatch signs cosine and cosineDyn with it
  EngineValue<int> waveMode{0};       // 0 Sine, 1 Table, 2 Morph, 3 Space
  EngineValue<int> spdPoles{1};       // 0..4
  EngineValue<int> spaceXfade{0};     // frames x 256
};

// The block every voice reads through its pointer: the engine values of the
// parameters, the non-parameter sound state, the table pointers and the
// per-block buffers published before the voices run.
struct EngineShared
{
  // Globals.
  EngineValue<double> amMaster{1.0};
  EngineValue<double> fmMaster{1.0};
  EngineValue<double> speed{1.0}; // per-sample coefficient 0..1
  EngineValue<double> time{1.0};
  EngineValue<double> stripLevel[kNumStrips]; // signed by the MFlip flips
  EngineValue<double> softClip{1.0};          // linear threshold
  EngineValue<double> compThresh{2.0};        // linear; 2 disables the gain computer
  EngineValue<double> amDyn{0.0};
  EngineValue<double> fmDyn{0.0};
  EngineValue<double> speedDyn{0.0}; // dB
  EngineValue<double> timeDyn{0.0};
  EngineValue<double> egPitch{0.0}; // semitones
  EngineValue<int> pitchSrc{0};
  EngineValue<int> oscSync{0};
  EngineValue<double> resoRatio{1.0};
  EngineValue<double> resoFeedback{0.0};
  EngineValue<double> resoMix{0.0};
  EngineValue<double> resoFbDyn{0.0};

  OscEngineValues osc[kNumOscs];

  // Matrices [destination][source].
  EngineValue<double> amGrid[kNumOscs][kMatrixSources];
  EngineValue<double> pmGrid[kNumOscs][kMatrixSources];
  EngineValue<uint8_t> ampMode[kMatrixSources][kMatrixSources]; // 0 AM, 1 Ring, 2 Pong
  EngineValue<uint8_t> phaseScale[kNumOscs][kMatrixSources];    // 0 x0.1 .. 4 isqrt

  // Speed section.
  EngineValue<double> spdMix{0.0};
  EngineValue<int> spdMasterPoles{1};
  EngineValue<double> spdPoleSpread{0.0};
  EngineValue<double> spdReso{0.0};
  EngineValue<double> spdPower{1.0};
  EngineValue<double> spdKeyFollow{0.0};
  EngineValue<double> spdSustain{1.0};
  EngineValue<double> spdFollowOwn{0.0};
  EngineValue<double> spdFollowSpd{0.0};
  EngineValue<double> spdSrcMaster{0.0};
  EngineValue<double> compTime{1.0};
  EngineValue<double> spdMonoToAmp{0.0};
  EngineValue<double> spdDecayLo{0.0};
  EngineValue<double> spdAttackHiVel{0.0};
  EngineValue<int> spdType{0};
  EngineValue<uint8_t> spdBrake{0};
  EngineValue<uint8_t> spdMixFlip{0};

  // Setup.
  EngineValue<double> tuneA{440.0}; // Hz
  EngineValue<double> glide{0.0};   // seconds
  EngineValue<double> pbLo{0.0};    // whole semitones
  EngineValue<double> pbHi{0.0};

  // Host time, set by the block processing.
  EngineValue<double> tempo{120.0};
  EngineValue<double> beatPos{0.0};

  // Non-parameter sound state.
  EngineValue<ModRoute> modRoutes[kNumModRoutes];
  EngineValue<double> stripModScale[kNumStrips]; // -100..100
  EngineValue<uint8_t> oscStripMute[kNumOscs];
  EngineValue<int> userCCs[kNumUserCCs] = {-1, -1, -1};
  EngineValue<double> ccValues[kNumCCValues]; // value / 127; entry 128 the channel pressure

  // Tables: the key-scaling gains of the voice table set the engine took at
  // the start of the audio call (audio thread only), and the hand-over
  // pointers of the background-built frame sets and space tables.
  const double (*klsGain)[kKlsTableSize] = kUnityKlsGains.g;
  // Moves with every change of the key-scaling gains (a new set, or rows
  // rebuilt in place on the audio thread): the voices' cached gains follow it.
  uint64_t klsVersion = 0;
  std::atomic<const FrameSample*> morphFrames[kNumOscs] = {}; // load once per block
  // Moves after every store of a frame set: a new set may reuse an old one's memory.
  std::atomic<uint64_t> morphFramesSerial[kNumOscs] = {};
  std::atomic<const SpaceTableView*> spaceTables[kNumOscs] = {};
  // The oscillators' space arrays mixed ahead for their held A/B and AB/C
  // (null without them: the voices mix as they read).
  const SpacePremixes* spacePremixes = nullptr;

  // Every parameter change moves it; the voices restart their smoothing.
  std::atomic<int64_t> paramGeneration{0};

  // Counts completed audio blocks; a replaced frame set is reused only once
  // it moved past the value seen at the hand-over.
  std::atomic<uint64_t> blockEpoch{0};
  // Audio thread only, its one writer: a releasing store, no locked add.
  void BlockDone() { blockEpoch.store(blockEpoch.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  // Published by the block body before the voices run (audio thread only).
  const double* monoEnvOut = nullptr;
  int monoEnvCount = 0;
  const double* modSourceOut[kNumModSmoothers] = {};
  int modSourceCount = 0;
  MasterAnalysisOut masterAnalysisOut;

  EngineShared()
  {
    for (auto& s : stripLevel) s = 1.0;
    for (auto& row : ampMode)
      for (auto& m : row) m = 0;
    for (auto& row : phaseScale)
      for (auto& s : row) s = 1;
  }

  void BumpParamGeneration() { paramGeneration.fetch_add(1, std::memory_order_relaxed); }
};
