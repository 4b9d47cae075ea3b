// Parameter changes during notes, through the built plug-in: a host delivers them with a
// block and they hold from its first sample, so a render depends on the host's block size
// only through where the changes fall. Placed where all three sizes start a block, the
// renders are the same to the bit, notes (which land at their own samples) included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "presets/ZentarilParamIds.h"
#include "tests/render/InProcessPlayer.h"

namespace
{
constexpr uint64_t kFrames = 48000;

TEST(BlockSizeRender, ParameterChangesRenderTheSameAtEveryHostBlock)
{
  for (double oversample : {0.0, 1.0}) // Off, 2x
  {
    const ParamList patch = {{kOversample, oversample},
                             {OscParam(0, kOscWaveMode), 0},
                             {OscParam(1, kOscOn), 1},
                             {OscParam(1, kOscWaveMode), 0},
                             {kOsc2Level, 0.5}};
    const std::vector<TimedNote> notes = {{2400, 57, 0.9}, {7001, 64, 0.6}, {30011, 57, 0.0}, {41003, 64, 0.0}};
    // A ratio, a level, the FM master, a fine tune, a phase and the master level, each on a
    // multiple of 6400 samples (a block start at 64, 100 and 256).
    const std::vector<TimedParam> changes = {{6400, OscParam(0, kOscCoarse), 2},
                                             {12800, kOsc1Level, 0.3},
                                             {19200, kFMMaster, 0.7},
                                             {25600, OscParam(1, kOscFine), 0.4},
                                             {32000, OscParam(0, kOscPhase), 0.25},
                                             {38400, kMaster, 0.6}};
    std::vector<Rendered> renders;
    for (uint32_t block : {64u, 100u, 256u})
    {
      std::string error;
      renders.push_back(PlayInProcess(patch, notes, changes, kFrames, block, error));
      ASSERT_TRUE(error.empty()) << error;
    }
    double peak = 0.0;
    for (double s : renders[0].left) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.01) << "the notes sound";
    for (size_t i = 1; i < renders.size(); ++i)
    {
      EXPECT_EQ(renders[i].left, renders[0].left) << "oversample " << oversample << ", render " << i;
      EXPECT_EQ(renders[i].right, renders[0].right) << "oversample " << oversample << ", render " << i;
    }
  }
}
} // namespace
