/*
 * Lays out one flat run of 413 indices: globals 0 to 26, six oscillator blocks 27 to 290, the amp
 * and phase matrices 291 to 374, seven flips 375 to 381, then the speed parameters 382 to 401 and
 * the setup group 402 to 412. The helper functions turn a block or matrix cell into an index
 * without a range check, so a bad argument lands on some other parameter. Base values are
 * literals, so a new entry means moving the bases after it.
 */
#pragma once

// Parameter indices. An index is a parameter's identity everywhere: CLAP id,
// state-chunk position, preset-record position and dispatch key.
constexpr int kNumParams = 413;
constexpr int kNumOscBlocks = 6;

enum EGlobalParam
{
  kOctave = 0,
  kDyn,
  kAMMaster,
  kFMMaster,
  kSpeed,
  kTime,
  kOsc1Level,
  kOsc2Level,
  kOsc3Level,
  kOsc4Level,
  kOsc5Level,
  kOsc6Level,
  kMaster,
  kSoftClip,
  kCThresh,
  kAMDyn,
  kFMDyn,
  kSpeedDyn,
  kTimeDyn,
  kEGPitch,
  kPitchSrc,
  kOscSync,
  kResoCoarse,
  kResoDenom,
  kResoDetune,
  kResoFeedback,
  kResoMix
};

constexpr int kOscParamBase = 27;
// This is the stride between blocks: kOscDecay (9) of osc 2 is 27 + 44 * 2 + 9 = 124.
constexpr int kOscParamCount = 44;

// Offsets inside an oscillator's block of 44.
enum EOscParam
{
  kOscCoarse = 0,
  kOscDenom,
  kOscFine,
  kOscDetune,
  kOscSine,
  kOscCosine,
  kOscCosPhase,
  kOscPhase,
  kOscAttack,
  kOscDecay,
  kOscSustain,
  kOscRelease,
  kOscAB,
  kOscABC,
  kOscKbdBreak,
  kOscKbdLDepth,
  kOscKbdRDepth,
  kOscKbdLCurve,
  kOscKbdRCurve,
  kOscKbdRate,
  kOscPhaseDyn,
  kOscSineDyn,
  kOscCosineDyn,
  kOscDecayLo,
  kOscCosPhaseDyn,
  kOscABDyn,
  kOscABCDyn,
  kOscOn,
  kOscIsLFO,
  kOscKeyMode,
  kOscWaveMode,
  kOscFixed,
  kOscSpdPoles,
  kOscSpaceMode,
  kOscSpacePlanet,
  kOscSpaceTune,
  kOscSpaceXFade,
  kOscSpaceMod,
  kOscSpaceYear,
  kOscSpaceMonth,
  kOscSpaceDay,
  kOscSpaceLon,
  kOscSpaceLat,
  kOscSpaceCurve
};

// osc 0..5
constexpr int OscParam(int osc, int offset) { return kOscParamBase + kOscParamCount * osc + offset; }

constexpr int kAmpMatrixBase = 291;
constexpr int kPhaseMatrixBase = 333;
constexpr int kMatrixParamSources = 7;
// destination 1..6, source 1..7
constexpr int AmpMatrixParam(int dest, int src)
{
  // Both numbers count from 1, hence the subtractions: destination 2, source 3 gives 291 + 7 + 2 =
  // 300.
  return kAmpMatrixBase + kMatrixParamSources * (dest - 1) + (src - 1);
}
constexpr int PhaseMatrixParam(int dest, int src)
{
  return kPhaseMatrixBase + kMatrixParamSources * (dest - 1) + (src - 1);
}

constexpr int kMFlipBase = 375; // MFlip1..MFlip7

enum ESpeedParam
{
  kSpdMix = 382,
  kSpdMasterPoles,
  kSpdPoleSpread,
  kSpdReso,
  kSpdPower,
  kSpdKeyFollow,
  kSpdAttack,
  kSpdDecay,
  kSpdSustain,
  kSpdRelease,
  kSpdFollowOwn,
  kSpdFollowSpd,
  kSpdSrcMaster,
  kCTime,
  kSpdMonoToAmp,
  kSpdDecayLo,
  kSpdType,
  kSpdBrake,
  kSpdMonoSrc,
  kSpdMixFlip
};

enum ESetupParam
{
  kTuneA = 402,
  kRootNote,
  kRootOctave,
  kTuning,
  kTranspose,
  kGlide,
  kPBLo,
  kPBHi,
  kOversample,
  kMaxVoices,
  kResoFBDyn
};

// Setup parameters are never captured into slots nor applied from slots or presets.
constexpr int kFirstSetupParam = kTuneA;
// kResoFBDyn (412) sits in the enum above but lies past this range.
constexpr int kLastSetupParam = kMaxVoices;

// These tie the end of each group to the literal base of the next, so a shifted enum stops the
// build.
static_assert(kResoMix == 26);
static_assert(OscParam(5, kOscSpaceCurve) == 290);
static_assert(AmpMatrixParam(6, 7) == 332 && PhaseMatrixParam(6, 7) == 374);
static_assert(kSpdMixFlip == 401 && kResoFBDyn == 412 && kResoFBDyn + 1 == kNumParams);
