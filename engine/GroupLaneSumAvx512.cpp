// Compiles the shared lane sum as avx512::AddLanes, the first choice when allowed.
#define ZEN_LANE_SUM_ISA avx512
#include "engine/GroupLaneSumBody.h"
