// Builds the copy that serves every group size when DefaultAllowsAvx2 is false.
#define ZEN_GROUP_ISA baseline
#include "engine/VoiceGroupKernelTimeLanes.h"
