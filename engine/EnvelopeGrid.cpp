#include "engine/EnvelopeGrid.h"

#include "engine/CpuLevels.h"
#include "engine/VoiceGroup.h"

namespace voicegroup
{
namespace baselinegrid
{
extern const EnvelopeGridFn kEnvelopeGrid;
}
namespace avx2grid
{
extern const EnvelopeGridFn kEnvelopeGrid;
}
namespace avx512grid
{
extern const EnvelopeGridFn kEnvelopeGrid;
}

EnvelopeGridFn EnvelopeGridFor(int isa)
{
  switch (isa)
  {
    case 2: return cpulevels::HasAvx512Level() ? avx512grid::kEnvelopeGrid : nullptr;
    case 1: return cpulevels::HasAvx2Level() ? avx2grid::kEnvelopeGrid : nullptr;
    default: return baselinegrid::kEnvelopeGrid;
  }
}

namespace
{
// Each copy's grid twin, so that the grid points round as the copy in use
// rounds; looked up at load, not on the audio thread.
const EnvelopeLanesFn kCopies[3] = {EnvelopeLanesFor(0), EnvelopeLanesFor(1), EnvelopeLanesFor(2)};
const EnvelopeGridFn kTwins[3] = {EnvelopeGridFor(0), EnvelopeGridFor(1), EnvelopeGridFor(2)};
} // namespace

void StepEnvelopeLanes(EnvelopeLanesFn fn, const GroupState& g, EnvelopeLaneBlock& block, int n,
                       double (*out)[kEnvelopeLanes])
{
  if (g.oversampleFactor >= kEnvelopeGridFewestFactor)
    for (int isa = 2; isa >= 0; --isa)
      if (fn == kCopies[isa] && kTwins[isa])
      {
        kTwins[isa](block, n, out, g.oversampleFactor, g.gridPhase);
        return;
      }
  fn(block, n, out);
}
} // namespace voicegroup
