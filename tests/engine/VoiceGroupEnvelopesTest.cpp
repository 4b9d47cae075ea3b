// The group's envelope lanes step each envelope exactly as its own Process
// does: every sample's output and the state left behind agree bit for bit, in
// every copy this processor runs, whatever mix of stages the lanes hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/VoiceGroup.h"

namespace
{
using Env = LUTEnvelope<double>;
constexpr double kRate = 48000.0;

// Tables with curvature, so that every neighbour of a Catmull-Rom read counts.
std::vector<double> Curve(double power)
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = std::pow(i / 1023.0, power);
  return t;
}
const std::vector<double> kAttack = Curve(0.6), kDecay = Curve(1.7), kDecay2 = Curve(0.4), kRelease = Curve(2.3);
// A second decay table below 0 over its first half, and a first one that
// starts at -0 and sinks below 0 (its first read gives -0).
const std::vector<double> kDip = [] {
  std::vector<double> t = Curve(1.0);
  for (double& v : t) v -= 0.5;
  return t;
}();
const std::vector<double> kSink = [] {
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = -0.3 * std::sin(3.14159 * i / (Env::kTableSize - 1));
  return t;
}();

struct Tables
{
  const double* attack;
  const double* decay;
  const double* decay2;
  const double* release;
  bool rows = false; // the grouped envelopes read the tables' rows; the ones alone never do
};
const Tables kCurves{kAttack.data(), kDecay.data(), nullptr, kRelease.data()};

// A table's rows, built once per table for the whole run.
Env::Rows RowsOf(const double* table)
{
  if (!table) return nullptr;
  static std::vector<std::pair<const double*, std::unique_ptr<double[][4]>>> built;
  for (const auto& [t, rows] : built)
    if (t == table) return rows.get();
  built.emplace_back(table, std::make_unique<double[][4]>(Env::kTableSize));
  Env::BuildRows(table, built.back().second.get());
  return built.back().second.get();
}

void UseRows(Env& e)
{
  e.attackRows = RowsOf(e.attackLUT);
  e.decayRows = RowsOf(e.decayLUT);
  e.decay2Rows = RowsOf(e.decay2LUT);
  e.releaseRows = RowsOf(e.releaseLUT);
}

// How the lanes start: times scaled by `slower` (long stages read each table
// segment for many samples, short ones move on every sample or by many
// segments a sample); every lane in
// `stage`, or (-1) the stages spread over the lanes.
struct Start
{
  double slower = 1.0;
  int stage = -1;
  bool toSilence = false; // every lane sustains at 0
};

// Lane l's envelope: stages, times and levels spread over the lanes so that
// some cross from attack to decay, decay to sustain or release to idle
// inside a chunk.
Env LaneEnvelope(int l, const Tables& t, const Start& start)
{
  Env e;
  e.SetRate(kRate);
  e.attackLUT = t.attack;
  e.decayLUT = t.decay;
  e.decay2LUT = t.decay2;
  e.releaseLUT = t.release;
  e.attackInc = Env::StageIncrement(kRate, (0.5 + 0.9 * l) * start.slower);
  e.decayInc = Env::StageIncrement(kRate, (1.0 + 3.1 * l) * start.slower);
  e.releaseInc = Env::StageIncrement(kRate, (0.7 + 1.3 * l) * start.slower);
  e.timeScale = 1.0 + 0.01 * (l % 5);
  e.attackSpeed = 0.8 + 0.05 * (l % 7);
  e.attackStart = 0.1 * (l % 3);
  e.attackEnd = 0.7 + 0.01 * l;
  e.decayStartPos = 0.02 * (l % 4);
  e.gain = 0.5 + 0.015 * l;
  const int stages[3] = {Env::kAttack, Env::kDecay, Env::kRelease};
  e.stage = start.stage >= 0 ? start.stage : stages[l % 3];
  e.pos = 0.013 * l;
  e.releaseLevel = 0.9 - 0.02 * l;
  e.value = 0.3;
  return e;
}

// A sounding envelope taken over by a new note: it fades out, then attacks.
void Retrigger(Env& e)
{
  e.stage = Env::kRetriggerFade;
  e.envReleased = false;
  e.releaseLevel = e.value;
  e.nextGain = 0.8;
  e.ramp = 1;
  e.pos = 0;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Chunks of every lane's envelope of the oscillators `oscs` (those reading
// the same tables step side by side) through the group, beside a copy
// stepped by Process; lanes whose envelope left the lane stages step on
// their own, as the voices do.
void CheckLanes(int lanes, const Tables& tables, const Tables* lastLaneTables, const std::string& what,
                const Start& start = {}, const std::vector<int>& oscs = {2})
{
  SCOPED_TRACE(what);
  auto g = std::make_unique<voicegroup::GroupState>();
  const int count = lanes * int(oscs.size());
  // Envelope e: oscillator oscs[e / lanes], lane e % lanes, each its own times and levels.
  std::vector<Env> grouped, alone;
  auto laneOf = [&](int e) { return e % lanes; };
  auto lastLane = [&](int e) { return laneOf(e) == lanes - 1 && lastLaneTables; };
  for (int e = 0; e < count; ++e)
    grouped.push_back(LaneEnvelope(e % 32, lastLane(e) ? *lastLaneTables : tables, start));
  alone = grouped;
  if (tables.rows)
    for (int e = 0; e < count; ++e)
      if (!lastLane(e)) UseRows(grouped[e]);
  std::vector<double> last(count, -1.0);
  int stepped = 0;
  auto inputs = [&start](int e, double& sustain, double& sa, double& sr) {
    sustain = start.toSilence ? 0.0 : 0.1 * (e % 6);
    sa = 1.0 + 0.1 * (e % 2);
    sr = 0.9 + 0.05 * (e % 3);
  };
  for (int chunk = 0; chunk < 40; ++chunk)
  {
    const int n = chunk % 5 == 4 ? 7 : voicegroup::kChunk; // short chunks too
    g->frames = n;
    std::vector<bool> noted(count);
    for (int e = 0; e < count; ++e)
    {
      double sustain, sa, sr;
      inputs(e, sustain, sa, sr);
      if (!voicegroup::EnvelopeRunsInLanes(grouped[e])) continue;
      voicegroup::NoteEnvelopeLane(*g, oscs[e / lanes], laneOf(e), grouped[e], last[e], sustain, sa, sr);
      noted[e] = true;
      ++stepped;
    }
    voicegroup::RunEnvelopeLanes(*g);
    for (int e = 0; e < count; ++e)
    {
      double sustain, sa, sr;
      inputs(e, sustain, sa, sr);
      const int k = oscs[e / lanes], l = laneOf(e);
      for (int ci = 0; ci < n; ++ci)
      {
        const double expected = alone[e].Process(sustain, sa, sr);
        // The voice steps what the group left alone (a retrigger fade, a sustain) itself.
        const double got = noted[e] ? g->env[k][ci][l] : grouped[e].Process(sustain, sa, sr);
        ASSERT_TRUE(SameBits(got, expected)) << "oscillator " << k << " lane " << l << " chunk " << chunk << " sample "
                                             << ci << ": " << got << " grouped, " << expected << " alone";
      }
      if (noted[e])
      {
        ASSERT_TRUE(SameBits(last[e], alone[e].output)) << "oscillator " << k << " lane " << l;
      }
      ASSERT_EQ(grouped[e].stage, alone[e].stage) << "oscillator " << k << " lane " << l << " chunk " << chunk;
      ASSERT_TRUE(SameBits(grouped[e].pos, alone[e].pos)) << "oscillator " << k << " lane " << l;
      ASSERT_TRUE(SameBits(grouped[e].value, alone[e].value)) << "oscillator " << k << " lane " << l;
      ASSERT_TRUE(SameBits(grouped[e].output, alone[e].output)) << "oscillator " << k << " lane " << l;
    }
    // Note-offs release a few lanes, in their sustain or mid-attack; a few
    // others are taken over by new notes and fade out first.
    for (int e = chunk % 4; e < count; e += 4)
    {
      const int stage = grouped[e].stage;
      if ((stage == Env::kSustain && chunk % 3 == 0) || (stage == Env::kAttack && chunk % 7 == 3))
      {
        grouped[e].Release();
        alone[e].Release();
      }
      else if (chunk % 11 == 5 && stage != Env::kRetriggerFade)
      {
        Retrigger(grouped[e]);
        Retrigger(alone[e]);
      }
    }
  }
  // (Stages of a fraction of a millisecond end within a chunk or two.)
  if (start.slower >= 1)
  {
    EXPECT_GT(stepped, count * 4) << "the lanes should stay in their timed stages for a while";
  }
}

class VoiceGroupEnvelopes : public ::testing::TestWithParam<int>
{
protected:
  void TearDown() override { voicegroup::UseEnvelopeLanes(-1); }
};
} // namespace

TEST_P(VoiceGroupEnvelopes, LanesStepAsTheEnvelopeAlone)
{
  if (!voicegroup::EnvelopeLanesFor(GetParam())) GTEST_SKIP() << "the processor lacks this copy";
  voicegroup::UseEnvelopeLanes(GetParam());
  const Tables withDecay2{kAttack.data(), kDecay.data(), kDecay2.data(), kRelease.data()};
  const Tables missing{nullptr, kDecay.data(), nullptr, nullptr};
  const Tables other{kRelease.data(), kAttack.data(), nullptr, kDecay.data()};
  for (int lanes : {1, 3, 8, 13, 16, 29, 32})
  {
    const std::string at = std::to_string(lanes) + " lanes";
    CheckLanes(lanes, kCurves, nullptr, at);
    CheckLanes(lanes, withDecay2, nullptr, at + ", a second decay table");
    CheckLanes(lanes, missing, nullptr, at + ", missing tables read as straight lines");
    // A lane reading other tables (a set published between voices): each alone.
    if (lanes > 1) CheckLanes(lanes, kCurves, &other, at + ", one lane's tables differ");
    // Chords: every lane in one stage, long and short, until some end.
    for (int stage : {Env::kAttack, Env::kDecay, Env::kRelease})
      for (double slower : {0.3, 6.0, 30.0, 400.0})
      {
        const std::string chord = at + ", all in stage " + std::to_string(stage) + ", " + std::to_string(slower) + "x";
        CheckLanes(lanes, withDecay2, nullptr, chord, {slower, stage});
        CheckLanes(lanes, kCurves, nullptr, chord + ", one decay table", {slower, stage});
      }
    CheckLanes(lanes, withDecay2, nullptr, at + ", long stages", {400.0});
    // Several oscillators' envelopes on the same tables: a few voices' share
    // a block, more fill blocks of their own; one lane's other tables step alone.
    CheckLanes(lanes, withDecay2, nullptr, at + ", three oscillators", {}, {0, 3, 5});
    CheckLanes(lanes, {kAttack.data(), kDecay.data(), nullptr, kRelease.data(), true}, nullptr,
               at + ", six oscillators, rows", {6.0}, {0, 1, 2, 3, 4, 5});
    if (lanes > 1) CheckLanes(lanes, kCurves, &other, at + ", two oscillators, one lane's tables differ", {}, {1, 4});
    // Segments taken whole from the tables' rows, in every stage mix and speed.
    Tables rows = withDecay2;
    rows.rows = true;
    CheckLanes(lanes, rows, nullptr, at + ", rows");
    CheckLanes(lanes, {kAttack.data(), kDecay.data(), nullptr, kRelease.data(), true}, nullptr,
               at + ", rows, one decay table");
    if (lanes > 1) CheckLanes(lanes, rows, &other, at + ", rows, one lane's tables differ and have none");
    for (int stage : {Env::kAttack, Env::kDecay, Env::kRelease})
      for (double slower : {0.3, 6.0, 30.0, 400.0}) // 30x: some vectors move segments on most samples, some not
        CheckLanes(lanes, rows, nullptr, at + ", rows, all in stage " + std::to_string(stage), {slower, stage});
    // Decays to silence: the second table adds only zeros, whose signs still
    // count where the first reads 0 (as at its start).
    Tables dipping = rows, sinking = rows;
    dipping.decay2 = kDip.data();
    sinking.decay = kSink.data();
    for (const Tables& t : {rows, dipping, sinking})
      for (double slower : {0.3, 30.0, 400.0})
        CheckLanes(lanes, t, nullptr, at + ", rows, decays to silence, " + std::to_string(slower) + "x",
                   {slower, Env::kDecay, true});
  }
}

std::string CopyName(const ::testing::TestParamInfo<int>& info)
{
  static const char* const kNames[] = {"Baseline", "Avx2", "Avx512"};
  return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(Copies, VoiceGroupEnvelopes, ::testing::Values(0, 1, 2), CopyName);
