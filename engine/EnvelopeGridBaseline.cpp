// Supplies the grid stepper EnvelopeGridFor falls back to by default, returned without a CPU level
// test.
#define ZEN_ENVELOPE_ISA baselinegrid
#include "engine/EnvelopeLanesBody.h"
#include "engine/EnvelopeGridBody.h"
