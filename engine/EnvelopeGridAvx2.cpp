// Builds the grid stepper that EnvelopeGridFor(1) hands out, with a private RunLanes for spans
// that GridSpan refuses.
#define ZEN_ENVELOPE_ISA avx2grid
#include "engine/EnvelopeLanesBody.h"
#include "engine/EnvelopeGridBody.h"
