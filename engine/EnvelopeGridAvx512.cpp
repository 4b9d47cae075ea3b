// Compiles the lane loop, then the grid over it, into avx512grid, which EnvelopeGridFor(2) returns
// where HasAvx512Level() holds.
#define ZEN_ENVELOPE_ISA avx512grid
#include "engine/EnvelopeLanesBody.h"
#include "engine/EnvelopeGridBody.h"
