#define ZEN_MASTER_STEADY_ISA baseline
#include "engine/MasterSteadyRunBody.h"
