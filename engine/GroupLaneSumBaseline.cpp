// Compiles the shared lane sum as baseline::AddLanes, used when neither AVX level is allowed.
#define ZEN_LANE_SUM_ISA baseline
#include "engine/GroupLaneSumBody.h"
