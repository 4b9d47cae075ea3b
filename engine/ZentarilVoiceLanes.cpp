// The hand-over of a voice's running state between the voice and a group
// lane: a lane that keeps its voice from one stretch to the next keeps the
// state too, and the voice takes it back only when something outside the
// group needs it (a note start, a reset, another voice taking the lane).
#include "engine/ZentarilVoice.h"

namespace
{
voicegroup::LaneShape ShapeOf(const voicegroup::GroupState& g)
{
  voicegroup::LaneShape s;
  for (int k = 0; k < kNumOscs; ++k)
  {
    s.isLFO[k] = g.isLFO[k];
    if (!g.on[k]) continue;
    s.on[k] = 1;
    if (g.wave[k] == 3)
    {
      s.spaceWave[k] = 1;
      s.space[k] = g.space[k];
    }
    s.stages[k] = g.speedInVoice[k] ? 0 : g.stages[k];
  }
  return s;
}
} // namespace

template <typename T>
void ZentarilVoice<T>::FlushGroupLane()
{
  if (mHeldLane < 0) return;
  StoreGroupLane(*mHeldIn, mHeldLane);
  mHeldIn->heldVoices[mHeldLane] = nullptr;
  mHeldLane = -1;
}

template <typename T>
void ZentarilVoice<T>::HandOverGroupLanes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g)
{
  // Every lane may be overwritten (the kernel runs lanes past the last voice
  // too): only a lane with the same voice in an unchanged shape stays.
  const bool sameShape = ShapeOf(g) == g.heldShape;
  for (int l = 0; l < g.heldBound; ++l)
  {
    auto* held = static_cast<ZentarilVoice*>(g.heldVoices[l]);
    if (held && !(sameShape && l < count && voices[l] == held)) held->FlushGroupLane();
  }
  for (int l = 0; l < count; ++l)
    if (!g.heldVoices[l])
    {
      voices[l]->FlushGroupLane(); // from another group's lane
      voices[l]->LoadGroupState(g, l);
    }
}

template <typename T>
void ZentarilVoice<T>::HoldGroupLanes(ZentarilVoice* const* voices, int count, voicegroup::GroupState& g)
{
  // The Speed stages go back at once: a later load of a one-sample chunk
  // reads them from the voice.
  g.heldShape = ShapeOf(g);
  g.heldBound = count; // HandOverGroupLanes let go of every lane past them
  for (int l = 0; l < count; ++l)
  {
    ZentarilVoice& v = *voices[l];
    v.StoreGroupSpeedStages(g, l);
    g.heldVoices[l] = &v;
    v.mHeldIn = &g;
    v.mHeldLane = l;
  }
}

template class ZentarilVoice<double>;
