// States the group render meets seldom, each played through to where it
// matters and checked against the voices rendered one by one: notes starting
// on voices whose lanes keep their state between stretches, stolen voices
// restarting their oscillators mid-chunk, space reads whose cross-fade
// falls outside the table, frame counters past a table that got shorter, a
// beat-locked LFO starting on a wrap, a third read at the first channel's
// phase while the channels read apart, and loud stages in the soft limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "engine/MatrixCells.h"
#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "tests/engine/GroupAndOracle.h"

namespace
{
using grouporacle::DSP;
using grouporacle::GroupAndOracle;
using grouporacle::TestTable;

constexpr double kToleranceDb = -100.0;

struct Scene
{
  const char* name;
  grouporacle::EngineSetup setup;
  // Notes and changes before block `block`.
  std::function<void(GroupAndOracle&, int block)> script;
  int blocks;
  double toleranceDb = kToleranceDb;
};
void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

// Four oscillators feeding down, the lowest moved by a beat-locked LFO.
void StackWithBeatLfo(EngineShared& s)
{
  for (int k = 0; k < 4; ++k)
  {
    s.osc[k].on = 1;
    s.osc[k].sine = 0.8;
    s.osc[k].cosine = 0.3;
    s.osc[k].ratio = 1.0 + 0.5 * k;
  }
  s.pmGrid[0][1] = 0.3;
  s.pmGrid[1][2] = 0.2;
  s.amGrid[2][3] = 0.4;
  s.osc[5].on = 1;
  s.osc[5].isLFO = 1; // the host's beat, restarted with each note and restart
  s.osc[5].ratio = 2.0;
  s.osc[5].sine = 0.6;
  s.osc[5].cosine = 0.4;
  s.pmGrid[0][5] = 0.3;
}

// Four voices for eleven notes: each note after the fourth takes over the
// oldest voice, which fades for 3 ms and restarts its oscillators at a
// sample of its own while the other lanes play on.
void StealingNotes(GroupAndOracle& r, int block)
{
  const int notes[][3] = {{0, 48, 0},   {0, 52, 20},  {0, 55, 40}, {0, 60, 61},   {8, 64, 10}, {8, 67, 70},
                          {15, 71, 33}, {15, 45, 99}, {22, 50, 0}, {23, 58, 127}, {27, 62, 64}};
  for (const auto& n : notes)
    if (n[0] == block) r.Note(true, n[1], 50 + n[1], n[2]);
}

// Oscillator 0 reading table (eight frames) through a cross-fade of four
// frames, its phase 11.5 turns back and its cosine phase at cosPhase turns.
void FadingReadOutsideItsCycle(EngineShared& s, const TestTable& table, double cosPhase)
{
  auto& o = s.osc[0];
  o.on = 1;
  o.sine = 0.7;
  o.cosine = 0.5;
  o.waveMode = 3;
  o.mixAB = 0.6;
  o.mixABC = 0.8;
  o.cosPhase = cosPhase;
  o.spaceXfade = 4 * SpaceTableView::kFrameSamples;
  o.phase = -11.5 * 360.0;
  s.spaceTables[0].store(&table.view);
}
// The premixes published, then one note.
void PublishPremixesAndPlay(GroupAndOracle& r, int block)
{
  if (block != 0) return;
  r.Both([](DSP& dsp) { grouporacle::PublishPremixes(dsp); });
  r.Note(true, 57, 100, 0);
}

// Notes on voices whose lanes keep their running state between stretches:
// a key played again, a note on a free voice, one
// taking over a sounding voice, an oscillator turned on, a reset. Each must
// reach the lanes as it reaches the voices rendered one by one.
void NotesOnKeptLanes(GroupAndOracle& r, int block)
{
  const int notes[][3] = {{0, 48, 0}, {0, 55, 10}, {0, 60, 20}, {8, 55, 30}, {12, 64, 5}, {16, 67, 40}, {28, 50, 0}};
  for (const auto& n : notes)
    if (n[0] == block) r.Note(true, n[1], 40 + n[1], n[2]);
  if (block == 6) r.Note(false, 55, 0, 7);
  if (block == 20)
    r.Both([](DSP& dsp) {
      dsp.shared.osc[4].on = 1;
      dsp.shared.BumpParamGeneration();
    });
  if (block == 26) r.Both([](DSP& dsp) { dsp.HardResetAllVoices(); });
}

const Scene kScenes[] = {
  {"NotesStartOnVoicesKeptInTheirLanes",
   {[](EngineShared& s) {
      static const TestTable table(0x3F, 8);
      StackWithBeatLfo(s);
      auto& o = s.osc[1];
      o.waveMode = 3;
      o.mixAB = 0.6;
      o.mixABC = 0.8;
      s.spaceTables[1].store(&table.view);
      s.osc[4].sine = 0.5;
      s.osc[4].ratio = 3.0;
      s.amGrid[3][4] = 0.3;
      s.osc[3].spdPoles = 2;
      s.spdMix = 1.0;
    },
    48000.0, 64, 4},
   NotesOnKeptLanes,
   40},
  {"StolenVoicesRestartWithStagesFollowingAtOnce",
   {[](EngineShared& s) {
      StackWithBeatLfo(s);
      s.osc[3].spdPoles = 2;
      s.spdMix = 1.0;
    },
    48000.0, 128, 4},
   StealingNotes,
   35},
  {"StolenVoicesRestartWhileTheSpeedSectionFilters",
   {[](EngineShared& s) {
      StackWithBeatLfo(s);
      s.speed = 0.4;
      s.spdType = 1;
      s.spdMix = 0.7;
      s.osc[0].spdPoles = 2;
      s.osc[2].spdPoles = 3;
    },
    48000.0, 128, 4},
   StealingNotes,
   35,
   -90.0},
  // A phase offset of -11.5 turns puts the cross-fade's second point a table
  // length below the first: within the cross-fade's first frames the first
  // point wraps into the table once, the second falls outside it and reads
  // the table's first sample with the lane's own cosine (the premix's pairs
  // carry a cosine for their own point). The large phase costs the lanes
  // about -90 dB of rounding.
  {"FadingPairReadOutsideItsCycle",
   {[](EngineShared& s) {
     static const TestTable table(0x27, 8);
     FadingReadOutsideItsCycle(s, table, 0.25);
   }},
   PublishPremixesAndPlay,
   40,
   -80.0},
  // The same with a stacked third and the cosine a fifth of a turn on, so
  // that the lanes read the first value at its own phase from the premix's
  // array with its cosine mixed in: the lanes outside the table make their
  // own cosines.
  {"FadingCosineReadOutsideItsCycle",
   {[](EngineShared& s) {
     static const TestTable table(0x3F, 8);
     FadingReadOutsideItsCycle(s, table, 0.45);
   }},
   PublishPremixesAndPlay,
   40,
   -80.0},
  // A table of eight frames replaced by one of four while the notes hold:
  // counters at frame 4 or later stand past the new cross-fade's end until
  // their next wrap, where its weight holds at 1.
  {"CountersPastATableThatGotShorter",
   {[](EngineShared& s) {
     static const TestTable table(0x03, 8, false);
     for (int k = 0; k < 2; ++k)
     {
       auto& o = s.osc[k];
       o.on = 1;
       o.sine = 0.7;
       o.cosine = 0.3;
       o.waveMode = 3;
       o.mixAB = 0.4 + 0.5 * k;
       o.mixABC = 0.9;
       o.spaceXfade = 2 * SpaceTableView::kFrameSamples;
       o.ratio = 1.0 + 2.0 * k;
       s.spaceTables[k].store(&table.view);
     }
   }},
   [](GroupAndOracle& r, int block) {
     static const TestTable shorter(0x03, 4, false, 1.0, 2);
     if (block == 0)
       for (int v = 0; v < 6; ++v) r.Note(true, 40 + 5 * v, 100, 0);
     if (block == 20)
       r.Both([](DSP& dsp) {
         for (int k = 0; k < 2; ++k) dsp.shared.spaceTables[k].store(&shorter.view);
       });
   },
   40},
  // A space-table LFO running free (key mode) turned to follow the beat: it
  // locks at the next stretch's first sample, where its own step would have
  // wrapped (13 blocks of 1/555 turn a sample leave it 0.0013 short of a
  // turn). The lock is no wrap: its frame counter stays.
  {"BeatLockOnAWrapLeavesTheFrameCounter",
   {[](EngineShared& s) {
     static const TestTable table(0x03, 8);
     s.osc[0].on = 1;
     s.osc[0].sine = 0.8;
     s.osc[0].cosine = 0.2;
     s.pmGrid[0][5] = 0.4;
     auto& lfo = s.osc[5];
     lfo.on = 1;
     lfo.isLFO = 1;
     lfo.keyMode = 1;
     lfo.ratio = 43.25; // 1/555 turn a sample at 120 beats a minute
     lfo.sine = 0.8;
     lfo.cosine = 0.5;
     lfo.waveMode = 3;
     lfo.mixAB = 0.5;
     lfo.mixABC = 1.0;
     s.spaceTables[5].store(&table.view);
   }},
   [](GroupAndOracle& r, int block) {
     if (block == 0)
       for (int v = 0; v < 3; ++v) r.Note(true, 50 + 7 * v, 100, 0);
     if (block == 13) r.Both([](DSP& dsp) { dsp.shared.osc[5].keyMode = 0; });
   },
   25},
  // A stopped LFO (ratio 0, its stacked third reading exactly 0.25 at its
  // phase) sets the channels a quarter turn apart, by as much as the cosine
  // phase puts the third ahead: the third reads exactly at the first
  // channel's phase while the second channel reads apart, so the premix's
  // pairs (both values at one phase) cannot serve it.
  {"ThirdAtTheFirstPhaseWhileTheChannelsReadApart",
   {[](EngineShared& s) {
     static const TestTable table(0x3F, 8);
     static const TestTable& held = []() -> const TestTable& {
       static TestTable t(0x3F, 4);
       for (int a : {3, 4})
       {
         std::fill(t.arrays[a].begin(), t.arrays[a].end(), 0.25);
         std::fill(t.singles[a].begin(), t.singles[a].end(), 0.25f);
         t.view.scale[a] = 1.0;
       }
       return t;
     }();
     auto& o = s.osc[0];
     o.on = 1;
     o.sine = 0.6;
     o.cosine = 0.5;
     o.waveMode = 3;
     o.mixAB = 0.6;
     o.mixABC = 0.8;
     s.spaceTables[0].store(&table.view);
     auto& lfo = s.osc[5];
     lfo.on = 1;
     lfo.isLFO = 1;
     lfo.keyMode = 1;
     lfo.ratio = 0.0;
     lfo.cosine = 1.0;
     lfo.waveMode = 3;
     s.spaceTables[5].store(&held.view);
     s.pmGrid[0][5] = 1.0;
     s.phaseScale[0][5] = matrixcell::kScaleOne;
   }},
   [](GroupAndOracle& r, int block) {
     if (block != 0) return;
     r.Both([](DSP& dsp) {
       const OscEngineValues& o = dsp.shared.osc[0];
       dsp.spacePremixes.Update(0, dsp.shared.spaceTables[0].load(), o.mixAB.Get(), o.mixABC.Get(), o.cosPhase.Get());
     });
     r.Note(true, 57, 100, 0);
   },
   30},
  // Arrays scaled up tenfold drive the Speed stages (following at once) well
  // past 1, through the soft limit's curve and its knee; the strip brings the
  // sum back down.
  {"LoudStagesThroughTheSoftLimitsKnee",
   {[](EngineShared& s) {
     static const TestTable table(0x03, 4, true, 10.0);
     auto& o = s.osc[0];
     o.on = 1;
     o.sine = 1.0;
     o.cosine = 0.3;
     o.waveMode = 3;
     o.mixAB = 0.5;
     o.mixABC = 1.0;
     o.spdPoles = 2;
     s.spdMix = 1.0;
     s.stripLevel[0] = 0.1;
     s.spaceTables[0].store(&table.view);
   }},
   [](GroupAndOracle& r, int block) {
     if (block == 0)
       for (int v = 0; v < 2; ++v) r.Note(true, 52 + 9 * v, 100, 30 * v);
   },
   20},
};

class VoiceGroupRareStates : public ::testing::TestWithParam<Scene>
{
};

TEST_P(VoiceGroupRareStates, SoundLikeVoicesRenderedOneByOne)
{
  const Scene& scene = GetParam();
  GroupAndOracle r(scene.setup);
  for (int block = 0; block < scene.blocks; ++block)
  {
    scene.script(r, block);
    r.Block();
  }
  EXPECT_GT(r.Grouped().groupedVoiceStretches, 0u);
  EXPECT_GT(r.Peak(), 0.01) << "the scene should sound";
  EXPECT_LT(r.DifferenceDb(), scene.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(Scenes, VoiceGroupRareStates, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });
} // namespace
