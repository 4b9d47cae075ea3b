#pragma once
#include <cstdint>
#include <cstring>

#include "engine/EngineShared.h"
#include "engine/EnvelopeLanes.h"
#include "engine/SpaceLoop.h"
#include "engine/SpacePremix.h"
#include "engine/SpaceTableView.h"
#include "engine/SpeedStages.h"

// Up to 32 voices rendered side by side: one lane a voice. The voices are
// independent, so running them in lock-step turns the long per-sample chain
// through six oscillators into work the processor can overlap and vectorise.
// A lone voice is a group of one: this is the only sample loop the voices have.
namespace voicegroup
{
constexpr int kLanes = 32; // every voice of an engine in one group
// Samples whose envelopes and pitches are worked out ahead of the oscillators.
constexpr int kChunk = 32;

// The lanes the oscillators compute in: single precision, twice the lanes
// per vector. What must stay exact (the phase and what steps it, the values
// the voices read back) is held in double.
using Lanes = float[kLanes];
using WideLanes = double[kLanes];

// An amplitude cell of one row with the same mode on every lane; a lane whose
// amount is 0 gets a gain of exactly 1.
struct AmpCellLanes
{
  int source = 0; // 0..5 an oscillator, 6 the previous block's voice sum
  uint8_t mode = 0;
  bool uniform = false;    // every lane has lane 0's amount
  uint32_t sourceMask = 0; // clears the source's sign bit for AM
  bool smooths = false;    // some lane's amount smooths: d holds the distances
  alignas(64) Lanes a = {};
  alignas(64) Lanes d = {}; // while smoothing: the amount's distance, times the factor
  alignas(64) Lanes base = {};
  alignas(64) Lanes slope = {};
};

struct PhaseCellLanes
{
  int source = 0;
  uint8_t scale = 0;
  bool lfo = false; // the source is an LFO: its pair moves the rate and the phases
  bool uniform = false;
  bool smooths = false; // some lane's amount smooths: d holds the distances
  alignas(64) Lanes a = {};
  alignas(64) Lanes d = {}; // while smoothing: the amount's distance, times the factor
};

// What a group's cells were last gathered from, and where each row's cell
// went (-1: unused), so a gather rewrites only the rows whose amounts moved.
struct CellSources
{
  bool valid = false;
  int lanes = 0;
  uint8_t isLFO[kNumOscs] = {};
  uint8_t phaseScale[kNumOscs][kMatrixSources] = {};
  uint8_t ampMode[kNumOscs][kMatrixSources] = {};
  int8_t phaseSlot[kNumOscs][kMatrixSources] = {};
  int8_t ampSlot[kNumOscs][kMatrixSources] = {};
  // The amounts and, while smoothing, their distances (0 otherwise).
  alignas(64) WideLanes phaseAmount[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes ampAmount[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes phaseAmountD[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes ampAmountD[kNumOscs][kMatrixSources] = {};
};

// A cell's figure on every lane of the widest vector, as the kernels splat
// it (0 + x: -0 reads as 0), so that every sample reads it in place.
template <typename T>
struct alignas(64) OnEveryLane
{
  T lanes[16] = {};
  // Every lane at once, so lane 0 tells what all hold.
  void Fill(T x)
  {
    const T now = T{} + x;
    if (std::memcmp(&lanes[0], &now, sizeof now) == 0) return;
    for (T& l : lanes) l = now;
  }
};

// The cells of one oscillator in their plain form, where each of them is:
// the same amount and distance on every lane, an "x1" phase cell from an
// oscillator that is no LFO or an AM or Ring amplitude cell (any mode while
// it smooths). A sample reads them with no test per cell, unless one smooths.
struct PlainPhaseCell
{
  int source = 0;
  float a = 0;
  float d = 0; // while smoothing: the amount's distance
  bool smooths = false;
};

struct PlainAmpCell
{
  int source = 0;
  uint32_t sourceMask = 0;
  float base = 1, slope = 0;
  // While smoothing: the cell's amount and distance, and its mode.
  float a = 0, d = 0;
  uint8_t mode = 0;
  bool smooths = false;
  OnEveryLane<float> baseLanes, slopeLanes;
  OnEveryLane<int32_t> maskLanes;
};

struct PlainCells
{
  bool phase[kNumOscs] = {}; // every phase cell of oscillator k is plain
  bool amp[kNumOscs] = {};
  // How many of oscillator k's cells come from oscillators: a master cell
  // comes last (the cells are in source order).
  int phaseFromOscs[kNumOscs] = {}, ampFromOscs[kNumOscs] = {};
  PlainPhaseCell phaseCells[kNumOscs][kMatrixSources];
  PlainAmpCell ampCells[kNumOscs][kMatrixSources];
  bool phaseSmooths[kNumOscs] = {}; // some plain phase cell of oscillator k smooths
  bool ampSmooths[kNumOscs] = {};
  // Bit j: oscillator k has a cell from oscillator j.
  uint8_t phaseSources[kNumOscs] = {}, ampSources[kNumOscs] = {};
};

struct GroupState;

// What a lane's running state was left with besides its voice: the
// oscillators that run, the LFOs, the space tables read and the Speed stages
// the group runs itself.
struct LaneShape
{
  uint8_t on[kNumOscs] = {};
  uint8_t isLFO[kNumOscs] = {};
  uint8_t spaceWave[kNumOscs] = {};
  const SpaceTableView* space[kNumOscs] = {};
  int stages[kNumOscs] = {};
  bool operator==(const LaneShape&) const = default;
};

// Runs lane `lane`'s Speed section of oscillator k on its voice's own state;
// true where its stages follow at once and the soft limit is left to the
// caller (see oscspeed::ProcessBeforeLimit).
using OscSpeedFn = bool (*)(void* voice, int k, int ci, const GroupState& g, int lane, double env, double& l,
                            double& r);

struct GroupState
{
  int lanes = 0; // voices in the group, 1..kLanes
  void* voices[kLanes] = {};
  int loadedLanes = 0; // the lanes of the last load of values (voices above)
  OscSpeedFn oscSpeed = nullptr;
  int frames = 0; // samples of this chunk

  // The same for every lane (engine values read once per stretch).
  uint8_t on[kNumOscs] = {};
  uint8_t fixed[kNumOscs] = {};
  uint8_t isLFO[kNumOscs] = {};
  bool lfoLock[kNumOscs] = {};      // some lane's LFO starts on the host's beat this stretch
  bool speedInVoice[kNumOscs] = {}; // the Speed section filters: each lane runs its voice's
  uint8_t summed[kNumOscs] = {};    // on, not an LFO, not muted
  int stages[kNumOscs] = {};        // Speed stages, 0..4
  double invRate = 0;
  PhaseCellLanes phaseCells[kNumOscs][kMatrixSources];
  AmpCellLanes ampCells[kNumOscs][kMatrixSources];
  int phaseCount[kNumOscs] = {};
  int ampCount[kNumOscs] = {};
  bool phaseDynOn[kNumOscs] = {};
  bool cosPhaseDynOn[kNumOscs] = {};
  bool cosineModOn[kNumOscs] = {};

  // Wave sources: 0 the cosine reads, 1 table, 2 morph, 3 space; the first
  // lane's frame set or table serves every lane.
  uint8_t wave[kNumOscs] = {};
  const FrameSample* frameSet[kNumOscs] = {};
  const SpaceTableView* space[kNumOscs] = {};
  // The table's premix where every lane holds the A/B and AB/C it was built
  // for and no route moves them (null: the lanes mix both arrays).
  const SpacePremix* premix[kNumOscs] = {};
  int spaceXfade[kNumOscs] = {}; // cross-fade frames
  // The table's loop with that cross-fade.
  SpaceLoop spaceLoop[kNumOscs] = {};

  // Routes that move within the stretch (a law or a controller), each lane's
  // value per sample before an oscillator law's factor; routeOscLaw is the
  // oscillator whose previous output pair scales the value, or -1.
  bool routeMoves[kNumModRoutes] = {};
  int8_t routeOscLaw[kNumModRoutes] = {};
  bool anyOscLaw = false;
  bool keepPrevSum = false; // the Speed amount's route reads an oscillator: prevSum below is kept
  bool anyRouteMoves = false;
  bool levelsMove[kNumOscs] = {}; // a strip, sine or cosine route moves
  bool amountsMove = false;       // the AM or FM amount's route moves
  // Oscillators restarted by a retrigger fade's end within the chunk.
  bool restartInChunk[kNumOscs] = {};
  // Some lane smooths its values this chunk: each value that smooths on some
  // lane is then its target plus a distance times the lane's factor of the
  // sample, and the lanes hold its parts (targets, distances, route values)
  // instead of the finished value. Values whose distance is 0 on every lane
  // load as fixed values and cost nothing per sample.
  bool smoothing = false;
  struct OscSmooths
  {
    bool ratio = false, phase = false, cosPhase = false, levels = false, ab = false, mix = false, cosineMod = false;
  };
  OscSmooths smooths[kNumOscs] = {};
  bool mastersSmooth = false; // the AM or FM Master: the cells' amounts are scaled per sample
  bool cellsMove = false;     // amountsMove or mastersSmooth
  float stripWidth[kNumOscs] = {};
  alignas(64) WideLanes smoothFactor[kChunk] = {};
  alignas(64) WideLanes ratioD[kNumOscs] = {};
  alignas(64) WideLanes lfoIncD[kNumOscs] = {};
  alignas(64) Lanes phaseAddD[kNumOscs] = {};
  alignas(64) Lanes phaseDynD[kNumOscs] = {};
  alignas(64) Lanes cosPhaseD[kNumOscs] = {};
  alignas(64) Lanes cosPhaseDynD[kNumOscs] = {};
  alignas(64) Lanes stripD[kNumOscs] = {};
  alignas(64) Lanes sineD[kNumOscs] = {};
  alignas(64) Lanes sineDynD[kNumOscs] = {};
  alignas(64) Lanes cosineD[kNumOscs] = {};
  alignas(64) Lanes cosineDynD[kNumOscs] = {};
  alignas(64) Lanes mixABD[kNumOscs] = {};
  alignas(64) Lanes mixABCD[kNumOscs] = {};
  alignas(64) Lanes mixABDynD[kNumOscs] = {};
  alignas(64) Lanes mixABCDynD[kNumOscs] = {};
  alignas(64) Lanes cosineModD[kNumOscs] = {};
  alignas(64) Lanes amMasterD = {}, fmMasterD = {};
  alignas(64) Lanes routeValue[kNumModRoutes] = {}; // routes that hold still

  // Each lane's values, fixed for the stretch.
  alignas(64) WideLanes ratio[kNumOscs] = {};
  alignas(64) WideLanes fixedInc[kNumOscs] = {};
  alignas(64) WideLanes lfoInc[kNumOscs] = {};
  alignas(64) WideLanes lfoLockPhase[kNumOscs] = {};
  // The chunk sample where the lane's LFO starts on the beat, -1 for none.
  alignas(64) WideLanes lfoLockAt[kNumOscs] = {};
  // The chunk sample where a retrigger fade restarts the lane's oscillator, -1 for none.
  alignas(64) Lanes restartAt[kNumOscs] = {};
  alignas(64) Lanes phaseAdd[kNumOscs] = {}; // phase offset in turns
  alignas(64) Lanes phaseDynRoute[kNumOscs] = {};
  alignas(64) Lanes cosPhase[kNumOscs] = {};
  alignas(64) Lanes cosPhaseDynAdd[kNumOscs] = {};
  alignas(64) Lanes sineAmp[kNumOscs] = {};
  alignas(64) Lanes cosineAmp[kNumOscs] = {};
  alignas(64) Lanes cosineMod[kNumOscs] = {};
  alignas(64) Lanes keyGain[kNumOscs] = {};
  alignas(64) Lanes stripLevel[kNumOscs] = {};
  // Wave blends: fixed (routes held) or base and route amount (routes moving).
  alignas(64) Lanes mixAB[kNumOscs] = {};
  alignas(64) Lanes mixABC[kNumOscs] = {};
  alignas(64) Lanes mixABDyn[kNumOscs] = {};
  alignas(64) Lanes mixABCDyn[kNumOscs] = {};
  alignas(64) Lanes spaceCounterInit[kNumOscs] = {};
  // Levels and phases whose routes move: the route amounts and the fixed parts.
  alignas(64) Lanes phaseDyn[kNumOscs] = {};
  alignas(64) Lanes cosPhaseDyn[kNumOscs] = {};
  alignas(64) Lanes strip[kNumOscs] = {};
  alignas(64) Lanes stripLo[kNumOscs] = {};
  alignas(64) Lanes stripHi[kNumOscs] = {};
  alignas(64) Lanes sine[kNumOscs] = {};
  alignas(64) Lanes sineDyn[kNumOscs] = {};
  alignas(64) Lanes cosine[kNumOscs] = {};
  alignas(64) Lanes cosineDyn[kNumOscs] = {}; // times the cosine's sign
  alignas(64) Lanes cosSign[kNumOscs] = {};
  bool stripScaleNeg[kNumOscs] = {};
  bool stripRouted[kNumOscs] = {};
  bool levelAbs[kNumOscs] = {}; // an LFO or muted oscillator: the strip level scales it
  alignas(64) Lanes amMaster = {}, amDyn = {}, fmMaster = {}, fmDyn = {};
  alignas(64) Lanes prevSum[kNumOscs] = {}; // this sample's previous output pairs, summed
  // Amounts before cells are gathered: phase and (clamped) amplitude.
  alignas(64) WideLanes phaseAmount[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes ampAmount[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes phaseAmountD[kNumOscs][kMatrixSources] = {};
  alignas(64) WideLanes ampAmountD[kNumOscs][kMatrixSources] = {};
  uint8_t phaseScale[kNumOscs][kMatrixSources] = {};
  uint8_t ampMode[kNumOscs][kMatrixSources] = {};
  CellSources cellSources; // BuildCells' own
  PlainCells plainCells;   // BuildCells' plain copies of the cells

  // Each lane's running state.
  alignas(64) WideLanes phase[kNumOscs] = {};
  alignas(64) Lanes spaceCounter[kNumOscs] = {}; // -1 before the first sample
  alignas(64) Lanes oscOut[2][kNumOscs] = {};
  alignas(64) Lanes lfoOut[2][kNumOscs] = {};
  alignas(64) Lanes spdPos[kNumOscs][2][spd::kMaxStages] = {};
  alignas(64) Lanes spdVel[kNumOscs][2][spd::kMaxStages] = {};
  // Lanes whose running state stays here between stretches while they hold
  // the same voice (that voice's own copy lags until it is handed back), and
  // the shape they were left with.
  void* heldVoices[kLanes] = {};
  int heldBound = 0; // no lane from here on holds a voice
  LaneShape heldShape;

  // The chunk worked out ahead: envelopes, note frequencies, the voice sum
  // of the previous block; and the lanes' output.
  alignas(64) WideLanes env[kNumOscs][kChunk] = {};
  alignas(64) WideLanes noteFreq[kChunk] = {};
  // An envelope or note frequency that holds through the chunk is one value
  // a lane (bit l of the mask marks lane l); a row held on every lane is read
  // from there (envHeld, noteHeld), the others are spread over the chunk.
  uint32_t envHoldLanes[kNumOscs] = {};
  uint32_t noteHoldLanes = 0;
  bool envHeld[kNumOscs] = {};
  bool noteHeld = false;
  alignas(64) WideLanes envHold[kNumOscs] = {};
  alignas(64) WideLanes noteHold = {};
  alignas(64) WideLanes spdKeyFollow[kChunk] = {};
  alignas(64) WideLanes spdMasterFollow[kChunk] = {};
  alignas(64) WideLanes spdFollowTerm[kChunk] = {};
  double master[2][kChunk] = {};
  alignas(64) Lanes routePre[kNumModRoutes][kChunk] = {};
  // Rows a route leaves to others (see FillRouteRows): route r's values are
  // the rows of route r - routeRowsBack[r], of which the last
  // routeRowsHeld[r] are not written but repeat the row before them. Zeros:
  // every row its own.
  uint8_t routeRowsBack[kNumModRoutes] = {};
  uint8_t routeRowsHeld[kNumModRoutes] = {};
  alignas(64) Lanes outL[kChunk] = {};
  alignas(64) Lanes outR[kChunk] = {};
  // A few voices laid out in time leave here, instead of in outL and outR,
  // each sample's sum of their lanes as the voice sum adds them.
  alignas(64) double sumOut[2][kChunk] = {};
  bool outSummed = false;
  // Envelopes the voices noted for the group to step side by side.
  EnvelopeLaneJobs envLanes;
  // The run rate over the base rate, and how many samples the chunk starts
  // past a base-rate sample (where every oversampled block starts).
  int oversampleFactor = 1;
  int gridPhase = 0;
};

// Gathers the cells of every row from the lanes' amounts (after every lane is loaded).
void BuildCells(GroupState& g);

// Lane l's envelope k at chunk sample ci, held or not.
inline double EnvAt(const GroupState& g, int k, int ci, int lane)
{
  return (g.envHoldLanes[k] >> lane) & 1u ? g.envHold[k][lane] : g.env[k][ci][lane];
}

// Notes lane `lane`'s envelope of oscillator k (in its attack, decay or
// release) for RunEnvelopeLanes; `last` gets the chunk's last value.
inline void NoteEnvelopeLane(GroupState& g, int k, int lane, LUTEnvelope<double>& env, double& last, double sustain,
                             double sa, double sr)
{
  g.envLanes.jobs[k][g.envLanes.count[k]++] = EnvelopeLaneJob{&env, &last, lane, sustain, sa, sr, k, env.stage};
}

// After every lane has prepared the chunk: the noted envelopes' rows of the
// chunk, each sample as the envelope's own Process gives it.
void RunEnvelopeLanes(GroupState& g);
// The copy RunEnvelopeLanes uses: 0 baseline, 1 AVX2, 2 AVX-512, -1 the widest.
void UseEnvelopeLanes(int isa);
// The lanes in `lanes` of n rows take their held value, in that copy's vectors.
void FillHeldLanes(WideLanes* rows, const WideLanes& hold, uint32_t lanes, int n);

// After every lane has prepared the chunk: rows held on every lane are read
// as held, the held lanes of the others are spread over the chunk.
void SettleHeldRows(GroupState& g);

// The oscillators of every lane over g.frames samples of the chunk, in the
// narrowest vectors the group's voices fill, up to the widest the processor
// has within the ZEN_ISA cap (every copy computes the same).
void RenderChunk(GroupState& g);

// Picks a copy by instruction set (false when the processor lacks it), so
// tests can run each copy; UseWidestInstructionSet goes back.
enum class InstructionSet
{
  kBaseline,
  kAvx2,
  kAvx512,
  kAvx2Narrow // four lanes a vector in the AVX2 instructions (small groups)
};
bool UseInstructionSet(InstructionSet set);
void UseWidestInstructionSet();
// Tests render up to four voices' chunks on lanes (true) to compare them
// with the same chunks laid out in time (false, the default).
void RenderFewVoicesOnLanes(bool onLanes);
} // namespace voicegroup
