// Compiles the shared lane sum as avx2::AddLanes, used when AVX-512 is not allowed.
#define ZEN_LANE_SUM_ISA avx2
#include "engine/GroupLaneSumBody.h"
