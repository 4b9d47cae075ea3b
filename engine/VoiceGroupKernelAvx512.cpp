// Builds the copy for groups past eight voices; its in-time render runs only when
// UseInstructionSet pins this set.
#define ZEN_GROUP_ISA avx512
#include "engine/VoiceGroupKernelTimeLanes.h"
