// A voice sounds the same whichever voices share its group. The voices in a
// group change where the host's blocks fall (a voice that has died leaves at
// the next block), so anything a lane takes from its neighbours, or from the
// copy of the kernel their number picks, makes a render turn on the host's
// block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "engine/WaveFrames.h"
#include "tests/engine/MorphTestFrames.h"
#include "tests/engine/GroupAndOracle.h"

namespace
{
using grouporacle::DSP;

constexpr int kLength = 9600;
constexpr int kSoftNoteOff = 2000;

// Loud oscillators: the sine and the cosine read in phase, so the pair goes
// past 1 and the Speed section's soft limit bends it. A Speed of one half
// that the velocity raises: loud notes follow at once, a soft one filters on
// its voice's own state.
void LoudPatch(EngineShared& s)
{
  for (int k = 0; k < 3; ++k)
  {
    s.osc[k].on = 1;
    s.osc[k].sine = 1.0;
    s.osc[k].cosine = 1.0;
    s.osc[k].cosPhase = 0.75;
    s.osc[k].ratio = 1.0 + k;
    s.osc[k].spdPoles = 1;
  }
  s.pmGrid[0][1] = 0.4;
  s.pmGrid[1][2] = 0.3;
  s.speed = 0.5;
  s.speedDyn = 20.0;
  s.modRoutes[voiceroute::kSpeedDyn] = ModRoute{1, kLawOff, 0};
}

// Eight loud notes and a soft one, released early: it dies and leaves the
// group (nine lanes, then eight) at the block after its release ends.
std::vector<double> Render(int block)
{
  auto dsp = grouporacle::MakeEngine({LoudPatch}, true);
  for (int n = 0; n < 8; ++n)
  {
    iplug::IMidiMsg msg;
    msg.MakeNoteOnMsg(45 + 3 * n, 127, 0);
    dsp->QueueMidiMsg(msg);
  }
  iplug::IMidiMsg soft;
  soft.MakeNoteOnMsg(40, 5, 0);
  dsp->QueueMidiMsg(soft);

  std::vector<double> out(2 * size_t(kLength));
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  double* outs[2] = {left.data(), right.data()};
  for (int at = 0; at < kLength;)
  {
    if (at == kSoftNoteOff)
    {
      iplug::IMidiMsg off;
      off.MakeNoteOffMsg(40, 0);
      dsp->QueueMidiMsg(off);
    }
    int n = std::min(block, kLength - at);
    if (at < kSoftNoteOff) n = std::min(n, kSoftNoteOff - at);
    dsp->ProcessBlock(outs, 2, n);
    std::copy_n(left.data(), n, out.begin() + at);
    std::copy_n(right.data(), n, out.begin() + kLength + at);
    at += n;
  }
  return out;
}

// The first sample that differs, or the length when none does.
size_t FirstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

TEST(VoiceGroupSharing, ADyingVoiceLeavesTheOthersAsTheyWouldSoundWhateverTheBlocks)
{
  const std::vector<double> first = Render(64);
  double peak = 0;
  for (double v : first) peak = std::max(peak, std::abs(v));
  ASSERT_GT(peak, 0.1) << "the notes should sound";
  for (int block : {100, 256, 37})
  {
    SCOPED_TRACE("host block " + std::to_string(block));
    const std::vector<double> other = Render(block);
    const size_t firstDiff = FirstDifference(other, first);
    EXPECT_EQ(firstDiff, other.size()) << "first differs at sample " << firstDiff % kLength;
  }
}

// Values that velocity routes move (a phase amount, sine and cosine amounts,
// a cosine phase, a strip, a table's A/B): fixed for a note, they are folded
// in once a stretch, and smoothing lanes fold them sample by sample.
void RoutedPatch(EngineShared& s)
{
  static const std::vector<FrameSample> frames = MorphTestFrames(0.6);
  const ModRoute velocity{1, kLawOff, 0};
  for (int k = 0; k < 2; ++k)
  {
    s.osc[k].on = 1;
    s.osc[k].sine = 0.7;
    s.osc[k].cosine = 0.4;
    s.osc[k].ratio = 1.0 + 2 * k;
    s.osc[k].phaseDyn = 40.0;
    s.osc[k].sineDyn = 0.3;
    s.osc[k].cosineDyn = -0.2;
    s.osc[k].cosPhaseDyn = 30.0;
    for (int r = 0; r < 4; ++r) s.modRoutes[voiceroute::kPerOsc * k + r] = velocity;
  }
  s.osc[1].waveMode = 1;
  s.osc[1].mixAB = 0.4;
  s.osc[1].mixABDyn = 0.5;
  s.modRoutes[voiceroute::kPerOsc * 1 + 4] = velocity;
  s.morphFrames[1].store(frames.data());
  s.stripModScale[0] = 40.0;
  s.modRoutes[voiceroute::kStrip + 0] = velocity;
  s.pmGrid[0][1] = 0.3;
  s.amGrid[1][0] = 0.2;
}

constexpr int kChange = 1500, kFirstNoteOff = 1600, kSecondNote = 1700;

// A note released just after a knob turns, so it dies while it smooths; a
// second note starts after the turn, at the knob's new value, so it does not
// smooth. The first leaves the group at the block after it dies, and the
// chunks turn from smoothing to plain there.
using Turn = void (*)(EngineShared&);

std::vector<double> RenderTurn(int block, Turn turn)
{
  auto dsp = grouporacle::MakeEngine({RoutedPatch}, true);
  const auto note = [&](bool on, int key, int velocity) {
    iplug::IMidiMsg msg;
    if (on)
      msg.MakeNoteOnMsg(key, velocity, 0);
    else
      msg.MakeNoteOffMsg(key, 0);
    dsp->QueueMidiMsg(msg);
  };
  note(true, 50, 90);
  std::vector<double> out(2 * size_t(kLength));
  std::vector<double> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  double* outs[2] = {left.data(), right.data()};
  for (int at = 0; at < kLength;)
  {
    if (at == kChange)
    {
      turn(dsp->shared);
      dsp->shared.BumpParamGeneration();
    }
    if (at == kFirstNoteOff) note(false, 50, 0);
    if (at == kSecondNote) note(true, 62, 70);
    int n = std::min(block, kLength - at);
    for (int event : {kChange, kFirstNoteOff, kSecondNote})
      if (event > at) n = std::min(n, event - at);
    dsp->ProcessBlock(outs, 2, n);
    std::copy_n(left.data(), n, out.begin() + at);
    std::copy_n(right.data(), n, out.begin() + kLength + at);
    at += n;
  }
  return out;
}

struct TurnCase
{
  const char* name;
  Turn turn;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

const TurnCase kTurns[] = {
  {"Levels",
   [](EngineShared& s) {
     s.osc[0].sine = 0.9;
     s.osc[1].cosine = 0.6;
   }},
  {"WaveBlend", [](EngineShared& s) { s.osc[1].mixAB = 1.1; }},
  {"MastersAndCells",
   [](EngineShared& s) {
     s.amMaster = 1.37;
     s.fmMaster = 0.71;
     s.pmGrid[0][1] = 0.43;
     s.amGrid[1][0] = -0.29;
   }},
};

class VoiceGroupSharingTurns : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(VoiceGroupSharingTurns, AVoiceThatDoesNotSmoothSoundsAlikeBesideOneThatDoes)
{
  const std::vector<double> first = RenderTurn(64, GetParam().turn);
  double peak = 0;
  for (double v : first) peak = std::max(peak, std::abs(v));
  ASSERT_GT(peak, 0.1) << "the notes should sound";
  for (int block : {100, 256, 37})
  {
    SCOPED_TRACE("host block " + std::to_string(block));
    const size_t firstDiff = FirstDifference(RenderTurn(block, GetParam().turn), first);
    EXPECT_EQ(firstDiff, first.size()) << "first differs at sample " << firstDiff % kLength;
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, VoiceGroupSharingTurns, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });
} // namespace
