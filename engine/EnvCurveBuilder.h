#pragma once

// Turns the user's envelope curve handles into the 1024-entry stage tables
// the envelopes read. The plug-in owns every handle array and table; the
// builder only points at them and rewrites the tables in place, so it works on
// a draft that no voice reads (the voices get published copies). Nothing here
// allocates.
namespace zlut
{
constexpr int kEnvLUTSize = 1024;
constexpr int kNumEnvOscs = 6;
constexpr int kNumEnvStages = 3; // attack, decay, release
constexpr int kEasingHandleCount = 8;
constexpr int kDecayHandleCount = 12;

// Two chained cubic easings from (0, 0) to (1, 1), given by their inner
// control points {x1a, y1a, x2a, y2a, x1b, y1b, x2b, y2b}.
void BuildDoubleEasingLUT(const float handles[kEasingHandleCount], double out[kEnvLUTSize]);

// The two-segment decay curve; splits it at the end level so that the end
// level lands on the sustain level: level = decay + decay2 x sustain.
void BuildDecayLUTs(const float handles[kDecayHandleCount], double decay[kEnvLUTSize], double decay2[kEnvLUTSize]);
} // namespace zlut

class EnvCurveBuilder
{
public:
  using OscEnvHandles = float[zlut::kNumEnvOscs][zlut::kNumEnvStages][zlut::kEasingHandleCount];
  using MonoEnvHandles = float[zlut::kNumEnvStages][zlut::kEasingHandleCount];
  using OscDecayHandles = float[zlut::kNumEnvOscs][zlut::kDecayHandleCount];
  using OscEnvTables = double[zlut::kNumEnvOscs][zlut::kNumEnvStages][zlut::kEnvLUTSize];
  using OscDecay2Tables = double[zlut::kNumEnvOscs][zlut::kEnvLUTSize];
  using MonoEnvTables = double[zlut::kNumEnvStages][zlut::kEnvLUTSize];

  EnvCurveBuilder(const OscEnvHandles& oscEnvHandles, const MonoEnvHandles& monoEnvHandles,
                  const OscDecayHandles& oscDecayHandles, OscEnvTables& oscEnvTables, OscDecay2Tables& oscDecay2Tables,
                  MonoEnvTables& monoEnvTables)
    : mOscEnvHandles(oscEnvHandles), mMonoEnvHandles(monoEnvHandles), mOscDecayHandles(oscDecayHandles),
      mOscEnvTables(oscEnvTables), mOscDecay2Tables(oscDecay2Tables), mMonoEnvTables(monoEnvTables)
  {
  }

  // osc 0..5, stage 0..2; anything else is ignored. Stage 1 builds the
  // decay table and the second decay table from the decay handles.
  void RecalcOscEnvLUT(int osc, int stage);
  void RebuildAllOscEnvLUTs();
  void RecalcMonoEnvLUT(int stage);
  void RebuildAllMonoEnvLUTs();
  // The table side of restoring handles in bulk.
  void RebuildAll()
  {
    RebuildAllOscEnvLUTs();
    RebuildAllMonoEnvLUTs();
  }

private:
  const OscEnvHandles& mOscEnvHandles;
  const MonoEnvHandles& mMonoEnvHandles;
  const OscDecayHandles& mOscDecayHandles;
  OscEnvTables& mOscEnvTables;
  OscDecay2Tables& mOscDecay2Tables;
  MonoEnvTables& mMonoEnvTables;
};
