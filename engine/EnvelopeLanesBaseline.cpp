// Exports the baseline lane loop, column copy and held fill through three function pointers, their
// bodies staying local to this translation unit.
#define ZEN_ENVELOPE_ISA baseline
#include "engine/EnvelopeLanesBody.h"
