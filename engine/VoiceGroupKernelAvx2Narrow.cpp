// Builds the copy that by default renders up to four voices when the in-time render returns false.
#define ZEN_GROUP_ISA avx2narrow
// 16 bytes hold four floats, one for each voice of such a group.
#define ZEN_LANE_BYTES 16
#include "engine/VoiceGroupKernelTimeLanes.h"
