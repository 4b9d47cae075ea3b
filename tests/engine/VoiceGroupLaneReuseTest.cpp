// The group keeps each lane's values from one stretch to the next while the
// lane holds the same voice and nothing they come from changed, and
// oscillators share a premix built for the same values. Each case here makes
// a kept value or a shared premix wrong unless the group notices the change,
// and checks the group against the voices rendered one by one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "tests/engine/GroupAndOracle.h"

namespace
{
using grouporacle::DSP;
using grouporacle::GroupAndOracle;

// Single-precision lanes against the double loop, without feedback.
constexpr double kToleranceDb = -100.0;

ModRoute VelocityRoute() { return ModRoute{1, kLawOff, 0}; }

// Three oscillators whose FM amounts and first sine level follow the velocity.
void VelocityPatch(EngineShared& s)
{
  for (int k = 0; k < 3; ++k)
  {
    s.osc[k].on = 1;
    s.osc[k].sine = 0.8;
    s.osc[k].cosine = 0.2;
    s.osc[k].ratio = 1.0 + k;
  }
  s.pmGrid[0][1] = 0.3;
  s.pmGrid[0][2] = 0.2;
  s.pmGrid[1][2] = 0.25;
  s.fmDyn = 0.9;
  s.modRoutes[voiceroute::kFmDyn] = VelocityRoute();
  s.osc[0].sineDyn = -0.6;
  s.modRoutes[voiceroute::kPerOsc * 0 + 1] = VelocityRoute();
}

// The engine's busy voices in the order its voice synth gives them.
std::vector<int> BusyVoices(DSP& dsp)
{
  std::vector<int> busy;
  for (int i = 0; i < DSP::kNumVoices; ++i)
    if (dsp.GetVoice(i)->GetBusy()) busy.push_back(i);
  return busy;
}
} // namespace

// Lanes that change voices between blocks, with the same count or a count
// that grows back: voices of two velocities, whose FM amounts and sine
// levels differ, in lanes whose order the blocks reshuffle. Voices left out
// of a block wait where they are, in both engines alike.
TEST(VoiceGroupLaneReuse, VoicesChangingLanesBringTheirOwnValues)
{
  GroupAndOracle r({VelocityPatch});
  // Two voices alike, the third played softly.
  r.Note(true, 50, 110, 0);
  r.Note(true, 57, 110, 0);
  r.Note(true, 62, 20, 0);
  for (int block = 0; block < 4; ++block) r.Block();
  const std::vector<int> busy = BusyVoices(r.Grouped());
  ASSERT_EQ(busy.size(), 3u);
  const int a = busy[0], b = busy[1], c = busy[2];
  // Two lanes swapped; the soft voice back in a lane of its own; every voice moved.
  const std::vector<std::vector<int>> orders = {{a, b, c}, {b, a}, {b, a, c}, {c, a, b}, {a, b, c}, {a, c, b}};
  for (const std::vector<int>& order : orders)
  {
    const int block = r.Blocks();
    r.VoicesBlock(order);
    EXPECT_LT(r.DifferenceDb(block, block + 1), kToleranceDb) << "order " << order[0] << order[1];
  }
  EXPECT_GT(r.Peak(), 0.01);
}

// An arpeggio: each block a note ends and another starts on a lane of a
// group that is otherwise settled, at a new velocity (which the FM amounts
// and a sine level follow), and with four voices the new note takes over a
// sounding one. The lanes whose notes started load their values again.
TEST(VoiceGroupLaneReuse, NotesStartingInASettledGroupBringTheirOwnValues)
{
  GroupAndOracle r({VelocityPatch, 48000.0, 128, 4});
  int keys[4] = {48, 55, 60, 67};
  for (int v = 0; v < 4; ++v) r.Note(true, keys[v], 100, 0);
  r.Block();
  for (int block = 1; block < 48; ++block)
  {
    const int i = (block * 3) % 4;
    r.Note(false, keys[i], 0, 5 * block % 100);
    keys[i] = 40 + (block * 11) % 40;
    r.Note(true, keys[i], 20 + (block * 37) % 107, 5 * block % 100 + 1);
    r.Block();
  }
  EXPECT_GT(r.Peak(), 0.01);
  EXPECT_LT(r.DifferenceDb(), kToleranceDb);
}

// A turned strip level, on an oscillator whose sine level a route moves:
// the group works that level out sample by sample from the lanes' strip
// level, so the turned value must replace the one kept from before the turn.
// The voices render in stretches of 100 samples (the voice synth's are at
// most a chunk long), so the smoothing (7200 samples) ends within a stretch.
TEST(VoiceGroupLaneReuse, StripTurnedWhileALevelRouteMovesReachesTheLanes)
{
  GroupAndOracle r({[](EngineShared& s) {
                      for (int k = 0; k < 3; ++k)
                      {
                        s.osc[k].on = 1;
                        s.osc[k].sine = 0.7;
                        s.osc[k].cosine = 0.3;
                        s.osc[k].ratio = 1.0 + 0.5 * k;
                      }
                      s.osc[1].sineDyn = 0.3;
                      s.modRoutes[voiceroute::kPerOsc * 1 + 1] = ModRoute{1, uint8_t(kLawAdsr1 + 1), 0};
                    },
                    48000.0, 100});
  for (int v = 0; v < 4; ++v) r.Note(true, 48 + 5 * v, 60 + 15 * v, 7 * v);
  r.Block();
  const std::vector<int> voices = BusyVoices(r.Grouped());
  ASSERT_EQ(voices.size(), 4u);
  constexpr int kTurnAt = 10, kSettledAt = kTurnAt + 73;
  for (int block = 1; block < kSettledAt + 10; ++block)
  {
    if (block == kTurnAt)
      r.Both([](DSP& dsp) {
        dsp.shared.stripLevel[1] = 0.2;
        dsp.shared.BumpParamGeneration();
      });
    r.VoicesBlock(voices);
  }
  EXPECT_GT(r.Peak(), 0.01);
  EXPECT_LT(r.DifferenceDb(0, kTurnAt), kToleranceDb);
  EXPECT_LT(r.DifferenceDb(kSettledAt), kToleranceDb);
}

// Oscillators on one table read one premix where theirs hold the same
// values; equal A/B with a different AB/C is not the same.
TEST(VoiceGroupLaneReuse, PremixesOfEqualABAndDifferentMixStayApart)
{
  static const grouporacle::TestTable table(0x3F, 8);
  GroupAndOracle r({[](EngineShared& s) {
    const double mixes[3][2] = {{0.7, 0.7}, {0.7, 1.6}, {0.7, 0.7}};
    for (int k = 0; k < 3; ++k)
    {
      s.osc[k].on = 1;
      s.osc[k].sine = 0.6;
      s.osc[k].cosine = 0.4;
      s.osc[k].cosPhase = 0.0;
      s.osc[k].ratio = 1.0 + k;
      s.osc[k].waveMode = 3;
      s.osc[k].mixAB = mixes[k][0];
      s.osc[k].mixABC = mixes[k][1];
      s.spaceTables[k].store(&table.view);
    }
  }});
  r.Both([](DSP& dsp) { grouporacle::PublishPremixes(dsp); });
  r.Note(true, 52, 90, 0);
  r.Note(true, 59, 70, 30);
  for (int block = 0; block < 20; ++block) r.Block();
  const voicegroup::GroupState& g = r.Grouped().GroupMemory();
  ASSERT_NE(g.premix[0], nullptr);
  EXPECT_EQ(g.premix[2], g.premix[0]);
  ASSERT_NE(g.premix[1], nullptr);
  EXPECT_NE(g.premix[1], g.premix[0]);
  EXPECT_GT(r.Peak(), 0.01);
  EXPECT_LT(r.DifferenceDb(), kToleranceDb);
}
