// A lone voice fills one lane of a vector and pays for all of them. In a
// plain chunk without matrix cells nothing carries from one sample to the
// next but the phases, so its lanes can hold successive samples instead:
// the phases step ahead one by one in double, exactly as on a lane, and the
// oscillators then run through the same code as on lanes, a vector of
// samples at a time. A chunk that doesn't fit goes to the lanes.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/VoiceGroupKernelChunk.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Whether the lone voice's chunk can run in time: plain, no restart, no
// cells, every running oscillator on a held note.
bool FitsTime(const GroupState& g)
{
  if (g.lanes != 1 || !g.noteHeld || AnyRestart(g) || !PlainChunk(g)) return false;
  for (int k = 0; k < kNumOscs; ++k)
    if (g.phaseCount[k] != 0 || g.ampCount[k] != 0 || (g.on[k] && g.fixed[k])) return false;
  return true;
}

// Lane 0's values on every lane of the first vector, for what a lean
// oscillator reads by lane: lanes past the voice hold nothing it needs.
ZEN_INLINE void Spread(float* lanes) { Store(lanes, Splat(lanes[0])); }
ZEN_INLINE void Spread(double* lanes)
{
  const D first = D{} + lanes[0];
  StoreD(lanes, first);
  StoreD(lanes + kHalf, first);
}
void SpreadLaneZero(GroupState& g)
{
  Spread(g.noteHold);
  for (int k = 0; k < kNumOscs; ++k)
  {
    for (double* lanes : {g.envHold[k], g.ratio[k], g.phase[k]}) Spread(lanes);
    for (float* lanes : {g.phaseAdd[k], g.cosPhase[k], g.sineAmp[k], g.cosineAmp[k], g.cosineMod[k], g.keyGain[k],
                         g.stripLevel[k], g.mixAB[k], g.mixABC[k]})
      Spread(lanes);
  }
}

// A frame counter's step on a sample, as SpaceStep takes it: a fresh one
// (-1) starts at init; a wrap counts a frame, past the last into the cross-fade.
float StepFrameCounter(const SpaceLoop& loop, float cnt, bool wrapped, float init)
{
  if (cnt < 0.0f) return init;
  if (!wrapped) return cnt;
  cnt = cnt + 1.0f;
  return cnt >= loop.frames ? loop.xfadeFrames : cnt;
}

// The oscillators' phases for the chunk, stepped as StepPhase's lean path
// steps them (every oscillator on a lane of its own), and the space
// tables' frame counters with them; the rows' tail repeats the last ones.
void StepPhasesAhead(GroupState& g, const HeldValues<1>& held, TimeRows& t)
{
  constexpr int kVectors = (kNumOscs + kHalf - 1) / kHalf;
  alignas(64) double phase[kVectors * kHalf] = {}, inc[kVectors * kHalf] = {};
  alignas(64) int64_t wraps[kVectors * kHalf];
  float counter[kNumOscs];
  bool anySpace = false;
  for (int k = 0; k < kNumOscs; ++k)
  {
    phase[k] = g.phase[k][0];
    inc[k] = held.inc[k][0][0][0];
    counter[k] = g.spaceCounter[k][0];
    anySpace = anySpace || (g.on[k] && g.wave[k] == 3);
  }
  D p[kVectors], step[kVectors];
  for (int v = 0; v < kVectors; ++v)
  {
    p[v] = LoadD(phase + v * kHalf);
    step[v] = LoadD(inc + v * kHalf);
  }
  for (int ci = 0; ci < g.frames; ++ci)
  {
    for (int v = 0; v < kVectors; ++v)
    {
      const D q = p[v] + step[v];
      const DM wrapped = q >= 1.0;
      p[v] = SelectD(wrapped, q - 1.0, q);
      StoreD(phase + v * kHalf, p[v]);
      std::memcpy(wraps + v * kHalf, &wrapped, sizeof wrapped);
    }
    for (int k = 0; k < kNumOscs; ++k) t.phase[k][ci] = phase[k];
    if (anySpace)
      for (int k = 0; k < kNumOscs; ++k)
        if (g.wave[k] == 3)
        {
          counter[k] = StepFrameCounter(g.spaceLoop[k], counter[k], wraps[k] != 0, g.spaceCounterInit[k][0]);
          t.counter[k][ci] = counter[k];
        }
  }
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (!g.on[k]) continue;
    for (int ci = g.frames; ci < TimeRows::kLength; ++ci)
    {
      t.phase[k][ci] = phase[k];
      t.counter[k][ci] = counter[k];
    }
    g.phase[k][0] = phase[k];
    if (g.wave[k] == 3) g.spaceCounter[k][0] = counter[k];
  }
}

void CopyEnvelopeRow(const GroupState& g, int k, TimeRows& t)
{
  for (int ci = 0; ci < g.frames; ++ci) t.env[k][ci] = g.env[k][ci][0];
  for (int ci = g.frames; ci < TimeRows::kLength; ++ci) t.env[k][ci] = t.env[k][g.frames - 1];
}

ZEN_INLINE void RenderOscInTime(GroupState& g, int k, const SampleCtx<1>& sx, W<1> (&outs)[2][kNumOscs],
                                W<1> (&lfoOuts)[2][kNumOscs], W<1> (&stripNow)[kNumOscs], const HeldValues<1>& held,
                                TimeRows& t)
{
  if (!g.on[k])
  {
    outs[0][k] = outs[1][k] = SplatW<1>(0.0);
    return;
  }
  if (held.kind[k] == kLeanSine)
    RenderOsc<1, true, true, true, true, true>(g, 0, k, sx, outs, lfoOuts, stripNow, held, &t);
  else
    RenderOsc<1, true, true, false, true, true>(g, 0, k, sx, outs, lfoOuts, stripNow, held, &t);
}

// What the chunk leaves on the voice's lane: the last sample's outputs and
// the Speed stages as the lanes' SpeedSection leaves them.
void KeepLastSample(GroupState& g, const TimeRows& t, const float (&lastOut)[2][kNumOscs])
{
  const int last = g.frames - 1;
  for (int k = 0; k < kNumOscs; ++k)
  {
    g.oscOut[0][k][0] = lastOut[0][k];
    g.oscOut[1][k][0] = lastOut[1][k];
    g.lfoOut[0][k][0] = g.lfoOut[1][k][0] = 0.0f;
    if (!g.on[k]) continue;
    for (int ch = 0; ch < 2; ++ch)
    {
      const float* pre = ch == 0 ? t.l[k] : t.r[k];
      for (int j = 0; j < g.stages[k]; ++j)
      {
        const float before = last >= 1 ? pre[last - 1] : g.spdPos[k][ch][j][0];
        g.spdVel[k][ch][j][0] = pre[last] - before;
        g.spdPos[k][ch][j][0] = pre[last];
      }
    }
  }
}

// The lone voice's chunk in time, or false where it doesn't fit (nothing
// changed but lanes past the voice).
[[maybe_unused]] bool RenderInTime(GroupState& g)
{
  if (!FitsTime(g)) return false;
  SpreadLaneZero(g);
  HeldValues<1> held{};
  HoldValues<1>(g, 0, LiveLanes<1>(kWidth, 0), held);
  for (int k = 0; k < kNumOscs; ++k)
    if (g.on[k] && held.kind[k] == kFull) return false;

  TimeRows t;
  StepPhasesAhead(g, held, t);
  for (int k = 0; k < kNumOscs; ++k)
    if (g.on[k] && !g.envHeld[k]) CopyEnvelopeRow(g, k, t);

  W<1> outs[2][kNumOscs], lfoOuts[2][kNumOscs], stripNow[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k)
  {
    lfoOuts[0][k] = lfoOuts[1][k] = SplatW<1>(0.0);
    stripNow[k] = LoadW<1>(g.stripLevel[k]);
  }
  SampleCtx<1> sx{};
  sx.live = LiveLanes<1>(kWidth, 0);
  alignas(64) float left[TimeRows::kLength], right[TimeRows::kLength];
  int ci = 0;
  for (; ci < g.frames; ci += kWidth)
  {
    sx.ci = ci;
    for (int k = kNumOscs - 1; k >= 0; --k) RenderOscInTime(g, k, sx, outs, lfoOuts, stripNow, held, t);
    W<1> l = SplatW<1>(0.0), r = SplatW<1>(0.0);
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.summed[k]) continue;
      l += stripNow[k] * outs[0][k];
      r += stripNow[k] * outs[1][k];
    }
    StoreW<1>(left + ci, l);
    StoreW<1>(right + ci, r);
  }
  for (int i = 0; i < g.frames; ++i)
  {
    g.outL[i][0] = left[i];
    g.outR[i][0] = right[i];
  }
  // The last vector holds the chunk's last sample at this lane.
  const int lastLane = g.frames - 1 - (ci - kWidth);
  float lastOut[2][kNumOscs];
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k) lastOut[ch][k] = outs[ch][k].v[0][lastLane];
  KeepLastSample(g, t, lastOut);
  return true;
}
} // namespace

bool RenderLoneChunk(GroupState& g) { return RenderInTime(g); }
} // namespace voicegroup::ZEN_GROUP_ISA
