#pragma once
#include "engine/WaveFrames.h"

// The memory of frame sets, process-wide. A fresh set costs the system 4100
// page faults, each clearing a page, before a bake can write it: as much time
// as the bake itself. Memory of sets let go is kept a while and handed to the
// next bakes (a preset load after a preset load), already in place.
// Any thread but the audio thread.
namespace framesetmemory
{
// Room for one set (1024 frames): kept memory, else fresh; null when the
// system has none.
FrameSample* Take();
// Memory from Take that no set uses any more.
void Give(FrameSample* memory);
// Frees memory kept and not taken again for a while (the idle timer).
void ReleaseIdle();
// Frees every piece kept (the last instance closing).
void ReleaseAll();
// Pieces kept (for tests and figures).
int KeptCount();
} // namespace framesetmemory
