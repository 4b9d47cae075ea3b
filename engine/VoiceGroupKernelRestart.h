// A retrigger fade's end restarts an oscillator before the sample's routes
// and oscillators read it: phase, outputs and following stages cleared. A
// chunk with restarts stays plain where nothing else moves: the plain copy
// reads each phase and stage from the lanes every sample, so a restart's
// clearing there is seen from that sample on.
#pragma once
#include "engine/VoiceGroupKernelOsc.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
ZEN_INLINE bool AnyRestart(const GroupState& g)
{
  bool any = false;
  for (bool r : g.restartInChunk) any = any || r;
  return any;
}

// Oscillator k's lanes that restart at sample ci.
template <int N>
ZEN_INLINE void RestartOsc(GroupState& g, int o, int ci, int k, W<N> (&outs)[2][kNumOscs], W<N> (&lfoOuts)[2][kNumOscs])
{
  for (int s = 0; s < N; ++s)
  {
    const int at = o + s * kWidth;
    const M now = Load(g.restartAt[k] + at) == float(ci);
    if (!Any(now)) continue;
    for (int ch = 0; ch < 2; ++ch)
    {
      outs[ch][k].v[s] = Select(now, V{}, outs[ch][k].v[s]);
      lfoOuts[ch][k].v[s] = Select(now, V{}, lfoOuts[ch][k].v[s]);
      for (int j = 0; j < g.stages[k]; ++j)
      {
        Store(g.spdPos[k][ch][j] + at, Select(now, V{}, Load(g.spdPos[k][ch][j] + at)));
        Store(g.spdVel[k][ch][j] + at, Select(now, V{}, Load(g.spdVel[k][ch][j] + at)));
      }
    }
    for (int w = 0; w < kWidth; ++w)
      if (now[w]) g.phase[k][at + w] = 0.0;
  }
}

template <int N>
ZEN_INLINE void Restarts(GroupState& g, int o, int ci, W<N> (&outs)[2][kNumOscs], W<N> (&lfoOuts)[2][kNumOscs])
{
  for (int k = 0; k < kNumOscs; ++k)
    if (g.restartInChunk[k]) RestartOsc<N>(g, o, ci, k, outs, lfoOuts);
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
