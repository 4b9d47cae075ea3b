// Envelope lanes on the base-rate grid: long, gently curved stages are joined
// by straight lines between base-rate samples, within the grid's error of
// every sample stepped alone; whatever bends or ends inside a base-rate
// sample is stepped sample by sample; and how the chunks are cut changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/EnvelopeGrid.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"

namespace
{
using Env = LUTEnvelope<double>;
using voicegroup::EnvelopeLaneBlock;
using voicegroup::kEnvelopeLanes;
constexpr double kRunRate = 48000.0 * 16;

std::vector<double> Curve(double power)
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = std::pow(i / 1023.0, power);
  return t;
}
// A table with a corner: its Catmull-Rom bends hard over a few segments.
std::vector<double> Corner()
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = i < 300 ? 0.0 : (i - 300) / 723.0;
  return t;
}
std::vector<double> Falling(double power)
{
  std::vector<double> t = Curve(power);
  for (double& y : t) y = 1.0 - y;
  return t;
}
// With the second table the decay falls from one to the sustain level.
const std::vector<double> kAttack = Curve(0.6), kDecay = Curve(1.7), kRelease = Curve(2.3), kCorner = Corner(),
                          kFirstOfTwo = Falling(1.7);

enum Expect
{
  kPerSample, // every sample as the lanes step it alone
  kOnGrid,    // most samples on the grid's lines
  kEither     // straight tables: the lines are the samples
};

struct Case
{
  const char* name;
  double ms;     // every stage's length on lane 0; later lanes a little longer
  int stage;     // where every lane starts
  bool decay2;   // the second decay table
  bool cornered; // the decay and release tables have a corner
  bool nearEnd;  // the lanes start close to their stage's end
  Expect expect;
};

// The block of `lanes` envelopes as RunEnvelopeLanes loads it. Lanes that
// reach their sustain or idle stay in it (the group would leave them out),
// which keeps every lane's later spans sample by sample: those cases only
// show the stage ends.
EnvelopeLaneBlock MakeBlock(int lanes, const Case& c)
{
  EnvelopeLaneBlock b;
  b.count = lanes;
  const double* decay = c.cornered ? kCorner.data() : c.decay2 ? kFirstOfTwo.data() : kDecay.data();
  const double* tables[4] = {kAttack.data(), decay, c.decay2 ? kDecay.data() : nullptr,
                             c.cornered ? kCorner.data() : kRelease.data()};
  static const double kNone[Env::kTableSize] = {};
  for (int t = 0; t < 4; ++t)
  {
    b.has[t] = tables[t] != nullptr;
    b.table[t] = tables[t] ? tables[t] : kNone;
  }
  for (int j = 0; j < kEnvelopeLanes; ++j)
  {
    const double longer = 1.0 + 0.07 * j;
    b.stage[j] = j < lanes ? c.stage : Env::kIdle;
    b.pos[j] = j >= lanes ? 0.0 : c.nearEnd ? 1.0 - 0.0004 * (j + 1) : 0.05 + 0.9 * j / kEnvelopeLanes;
    b.stepA[j] = Env::StageIncrement(kRunRate, c.ms * longer);
    b.stepD[j] = Env::StageIncrement(kRunRate, 1.3 * c.ms * longer);
    b.stepR[j] = Env::StageIncrement(kRunRate, 0.8 * c.ms * longer);
    b.attackStart[j] = 0.1 * (j % 3);
    b.attackEnd[j] = 0.7 + 0.01 * j;
    b.decayStartPos[j] = 0.02 * (j % 4);
    b.sustain[j] = 0.1 * (j % 6);
    b.releaseLevel[j] = 0.9 - 0.02 * j;
    b.gain[j] = j < lanes ? 0.5 + 0.015 * j : 0.0;
    b.level[j] = j < lanes ? 0.3 : 0.0;
  }
  return b;
}

// The block reading its tables' rows (built once per table for the run).
EnvelopeLaneBlock WithRows(EnvelopeLaneBlock b)
{
  static std::vector<std::pair<const double*, std::unique_ptr<double[][4]>>> built;
  for (int t = 0; t < 4; ++t)
  {
    if (!b.has[t]) continue;
    auto it = std::find_if(built.begin(), built.end(), [&](const auto& r) { return r.first == b.table[t]; });
    if (it == built.end())
    {
      built.emplace_back(b.table[t], std::make_unique<double[][4]>(Env::kTableSize));
      Env::BuildRows(b.table[t], built.back().second.get());
      it = built.end() - 1;
    }
    b.rows[t] = it->second.get();
  }
  return b;
}

// Steps `chunks` of 32 samples (every fifth 7, starting off the grid) of the
// same block sample by sample and on the grid; both outputs, row after row,
// and after each chunk the differences of each lane's stage, position and level.
void StepBoth(voicegroup::EnvelopeLanesFn fine, voicegroup::EnvelopeGridFn grid, EnvelopeLaneBlock b, int factor,
              int chunks, bool cutShort, std::vector<double>& exact, std::vector<double>& gridded,
              std::vector<double>& stages)
{
  EnvelopeLaneBlock f = b;
  int at = 0;
  for (int chunk = 0; chunk < chunks; ++chunk)
  {
    const int n = cutShort && chunk % 5 == 4 ? 7 : 32;
    alignas(64) double a[32][kEnvelopeLanes], g[32][kEnvelopeLanes];
    fine(f, n, a);
    grid(b, n, g, factor, at % factor);
    at += n;
    for (int ci = 0; ci < n; ++ci)
      for (int j = 0; j < b.count; ++j)
      {
        exact.push_back(a[ci][j]);
        gridded.push_back(g[ci][j]);
      }
    for (int j = 0; j < b.count; ++j)
    {
      stages.push_back(f.stage[j] - b.stage[j]);
      stages.push_back(f.pos[j] - b.pos[j]);
      stages.push_back(f.level[j] - b.level[j]);
    }
  }
}

class EnvelopeGrid : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(EnvelopeGrid, StraightLinesStayWithinTheGridErrorOfEverySample)
{
  const voicegroup::EnvelopeLanesFn fine = voicegroup::EnvelopeLanesFor(GetParam());
  const voicegroup::EnvelopeGridFn grid = voicegroup::EnvelopeGridFor(GetParam());
  if (!fine || !grid) GTEST_SKIP() << "the processor lacks this copy";
  const Case cases[] = {
    {"long decay", 2000.0, Env::kDecay, false, false, false, kOnGrid},
    {"long decay to the sustain", 2000.0, Env::kDecay, false, false, true, kEither},
    {"long decay, second table", 2000.0, Env::kDecay, true, false, false, kOnGrid},
    {"long attack", 600.0, Env::kAttack, true, false, false, kOnGrid},
    // Each lane's last table segment bends (its far neighbour is clamped): spans there stay per sample.
    {"long attack into decay", 600.0, Env::kAttack, true, false, true, kEither},
    {"long release", 900.0, Env::kRelease, false, false, false, kOnGrid},
    {"long release to idle", 900.0, Env::kRelease, false, false, true, kEither},
    {"short stages end inside a base-rate sample", 0.5, Env::kAttack, true, false, false, kPerSample},
    {"a table's corner", 4.0, Env::kDecay, false, true, false, kEither},
  };
  for (const Case& c : cases)
    for (int factor : {2, 4, 8, 16})
      for (int lanes : {1, 5, 16, 29})
        for (bool cutShort : {false, true})
        {
          SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(factor) + "x, " + std::to_string(lanes) + " lanes" +
                       (cutShort ? ", short chunks" : ""));
          std::vector<double> exact, gridded, stages;
          StepBoth(fine, grid, MakeBlock(lanes, c), factor, 300, cutShort, exact, gridded, stages);
          double largest = 0.0;
          size_t differing = 0;
          for (size_t i = 0; i < exact.size(); ++i)
          {
            largest = std::max(largest, std::fabs(exact[i] - gridded[i]));
            differing += exact[i] != gridded[i];
          }
          EXPECT_LE(largest, voicegroup::kEnvelopeGridError);
          // What the envelope keeps between chunks is the per-sample loop's, bit for bit.
          for (size_t i = 0; i < stages.size(); i += 3)
          {
            ASSERT_EQ(stages[i], 0.0) << "a stage ends at another sample";
            ASSERT_EQ(stages[i + 1], 0.0) << "the position";
            ASSERT_EQ(stages[i + 2], 0.0) << "the level kept";
          }
          if (factor < voicegroup::kEnvelopeGridFewestFactor || c.expect == kPerSample)
          {
            EXPECT_EQ(differing, 0u) << "stepped sample by sample";
          }
          else if (c.expect == kOnGrid && !cutShort)
          {
            EXPECT_GT(differing, exact.size() / 4) << "most samples lie on the grid's lines";
          }
        }
}

// Segments taken whole from the tables' rows: the same bits on the grid as
// worked out from the tables.
TEST_P(EnvelopeGrid, RowsGiveTheSameSamples)
{
  const voicegroup::EnvelopeLanesFn fine = voicegroup::EnvelopeLanesFor(GetParam());
  const voicegroup::EnvelopeGridFn grid = voicegroup::EnvelopeGridFor(GetParam());
  if (!fine || !grid) GTEST_SKIP() << "the processor lacks this copy";
  const Case cases[] = {
    {"long decay, second table", 2000.0, Env::kDecay, true, false, false, kOnGrid},
    {"long attack into decay", 600.0, Env::kAttack, true, false, true, kEither},
    {"long release to idle", 900.0, Env::kRelease, false, false, true, kEither},
    {"short stages", 0.5, Env::kAttack, true, false, false, kPerSample},
    {"a table's corner", 4.0, Env::kDecay, false, true, false, kEither},
  };
  for (const Case& c : cases)
    for (int factor : {4, 16})
      for (int lanes : {5, 29})
      {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(factor) + "x, " + std::to_string(lanes) + " lanes");
        std::vector<double> exact, gridded, stages, exactRows, griddedRows, stagesRows;
        StepBoth(fine, grid, MakeBlock(lanes, c), factor, 200, true, exact, gridded, stages);
        StepBoth(fine, grid, WithRows(MakeBlock(lanes, c)), factor, 200, true, exactRows, griddedRows, stagesRows);
        ASSERT_EQ(exact.size(), exactRows.size());
        for (size_t i = 0; i < exact.size(); ++i)
        {
          ASSERT_EQ(std::memcmp(&exact[i], &exactRows[i], sizeof(double)), 0) << "sample by sample, at " << i;
          ASSERT_EQ(std::memcmp(&gridded[i], &griddedRows[i], sizeof(double)), 0) << "on the grid, at " << i;
        }
        EXPECT_EQ(stages, stagesRows);
      }
}

// The same envelope in chunks cut on the grid at different places gives the
// same samples, bit for bit.
TEST_P(EnvelopeGrid, ChunksCutAnywhereOnTheGridGiveTheSameSamples)
{
  const voicegroup::EnvelopeGridFn grid = voicegroup::EnvelopeGridFor(GetParam());
  if (!grid) GTEST_SKIP() << "the processor lacks this copy";
  const Case c{"long attack into decay", 600.0, Env::kAttack, true, false, true, kOnGrid};
  for (int factor : {4, 16})
  {
    std::vector<std::vector<double>> renders;
    for (int cut : {32, 16 * factor / 4, factor, 5 * factor})
    {
      EnvelopeLaneBlock b = MakeBlock(16, c);
      std::vector<double> out;
      for (int done = 0; done < 20000;)
      {
        const int n = std::min(cut, 32);
        alignas(64) double rows[32][kEnvelopeLanes];
        grid(b, n, rows, factor, done % factor);
        for (int ci = 0; ci < n; ++ci) out.insert(out.end(), rows[ci], rows[ci] + b.count);
        done += n;
      }
      renders.push_back(out);
    }
    for (size_t r = 1; r < renders.size(); ++r) EXPECT_EQ(renders[r], renders[0]) << factor << "x, cut " << r;
  }
}

namespace
{
std::string GridCopyName(const ::testing::TestParamInfo<int>& info)
{
  static const char* const kNames[] = {"Baseline", "Avx2", "Avx512"};
  return kNames[info.param];
}
} // namespace
INSTANTIATE_TEST_SUITE_P(Copies, EnvelopeGrid, ::testing::Values(0, 1, 2), GridCopyName);

namespace
{
// Notes with long envelopes at 16x, rendered in host blocks of `block`
// samples: notes start and end at the same samples whatever the block.
std::vector<double> RenderAt16x(int block)
{
  using DSP = ZentarilDSP<double>;
  auto dsp = std::make_unique<DSP>();
  for (int k = 0; k < kNumOscs; ++k)
  {
    OscEngineValues& o = dsp->shared.osc[k];
    o.sustain = k % 2 ? 0.0 : 0.4;
    o.on = k < 3;
    o.sine = 0.8;
    o.ratio = 1.0 + k;
  }
  dsp->shared.pmGrid[0][1] = 0.5;
  dsp->oversampleModeWanted = 4;
  DSP* raw = dsp.get();
  dsp->rateCallback = [raw] {
    for (int k = 0; k < kNumOscs; ++k)
    {
      raw->SetEnvStage(k, 0, 30.0 + 20 * k);
      raw->SetEnvStage(k, 1, 400.0 + 100 * k);
      raw->SetEnvStage(k, 3, 200.0);
    }
  };
  dsp->Reset(48000.0, 256);
  dsp->SetMaxVoices(32);
  struct Note
  {
    int at, key;
    bool on;
  };
  const Note notes[] = {{300, 60, true}, {1111, 64, true}, {2500, 67, true}, {9000, 60, false}, {12345, 64, false}};
  constexpr int kFrames = 16000;
  std::vector<double> out;
  for (int start = 0; start < kFrames; start += block)
  {
    const int n = std::min(block, kFrames - start);
    for (const Note& note : notes)
      if (note.at >= start && note.at < start + n)
      {
        iplug::IMidiMsg msg;
        // Queued at the run rate, as the plug-in queues them.
        const int offset = 16 * (note.at - start);
        if (note.on)
          msg.MakeNoteOnMsg(note.key, 100, offset);
        else
          msg.MakeNoteOffMsg(note.key, offset);
        dsp->QueueMidiMsg(msg);
      }
    std::vector<double> left(n), right(n);
    double* outs[2] = {left.data(), right.data()};
    dsp->ProcessBlock(outs, 2, n);
    out.insert(out.end(), left.begin(), left.end());
  }
  return out;
}
} // namespace

TEST(EnvelopeGridRender, HostBlocksRenderTheSameAt16x)
{
  const std::vector<double> first = RenderAt16x(64);
  double peak = 0.0;
  for (double s : first) peak = std::max(peak, std::fabs(s));
  ASSERT_GT(peak, 0.01) << "the notes sound";
  for (int block : {100, 256, 7}) EXPECT_EQ(RenderAt16x(block), first) << "host blocks of " << block;
}
