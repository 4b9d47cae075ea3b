// Compiles the shared body into avx2::Unshaped; the define must precede the include.
#define ZEN_MASTER_STEADY_ISA avx2
#include "engine/MasterSteadyRunBody.h"
