// Builds the default copy for five to eight voices; its in-time render also serves up to four,
// even where AVX-512 is allowed.
#define ZEN_GROUP_ISA avx2
#include "engine/VoiceGroupKernelTimeLanes.h"
