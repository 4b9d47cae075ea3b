// A voice sounds the same whichever voices share its group. The voices in a
// group change where the host's blocks fall (a voice that has died leaves at
// the next block), so anything a lane takes from its neighbours, or from the
// copy of the kernel their number picks, makes a render turn on the host's
// block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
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
    size_t firstDiff = other.size();
    for (size_t i = 0; i < other.size() && firstDiff == other.size(); ++i)
      if (other[i] != first[i]) firstDiff = i;
    EXPECT_EQ(firstDiff, other.size()) << "first differs at sample " << firstDiff % kLength;
  }
}
} // namespace
