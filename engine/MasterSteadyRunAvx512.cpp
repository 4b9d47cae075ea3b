// Gives the shared body's Unshaped the avx512 namespace that sUnshaped selects from.
#define ZEN_MASTER_STEADY_ISA avx512
#include "engine/MasterSteadyRunBody.h"
