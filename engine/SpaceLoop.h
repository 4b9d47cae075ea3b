#pragma once
#include "engine/SpaceTableView.h"

// How the group's lanes step through one oscillator's space table: its
// lengths in samples and the cross-fade's constants, worked out once a block
// instead of on every sample.
struct SpaceLoop
{
  int length = 0; // samples
  int offset = 0; // samples from the first cross-fade point back to the second
  int xfade = 0;  // cross-fade frames
  float frames = 0, xfadeFrames = 0;
  float fadeStart = 0; // the frame where the cross-fade starts
  float fadeScale = 0; // 1 / xfade
};

inline SpaceLoop SpaceLoopOf(const SpaceTableView* table, int xfade)
{
  SpaceLoop loop;
  if (!table) return loop;
  const int frames = table->frames;
  loop.length = frames * SpaceTableView::kFrameSamples;
  loop.offset = (frames - xfade) * SpaceTableView::kFrameSamples;
  loop.xfade = xfade;
  loop.frames = float(frames);
  loop.xfadeFrames = float(xfade);
  loop.fadeStart = float(frames - xfade);
  loop.fadeScale = xfade >= 1 ? 1.0f / float(xfade) : 0.0f;
  return loop;
}
