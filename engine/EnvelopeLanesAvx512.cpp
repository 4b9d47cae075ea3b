// Builds the avx512 per-sample lane functions; the macro must come before the include, or the body
// stops at its #error.
#define ZEN_ENVELOPE_ISA avx512
#include "engine/EnvelopeLanesBody.h"
