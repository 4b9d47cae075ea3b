// Puts the per-sample lane loop, column copy and held fill in avx2, apart from avx2grid's own set
// of them.
#define ZEN_ENVELOPE_ISA avx2
#include "engine/EnvelopeLanesBody.h"
